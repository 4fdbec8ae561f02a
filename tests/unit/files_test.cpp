// Loading files into the block store and writing them back: odd bytes, long and unended
// lines, size limits, files that cannot be edited, the bytes written, the name block,
// abandoning a text, modelines and the per-file start-up script.
#include "store/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cut/cut.h"
#include "ex/option_cmds.h"
#include "ex/parser.h"
#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/lines.h"
#include "store/modify.h"
#include "store/undo.h"
#include "store_fixture.h"
#include "test_support.h"
#include "term/term.h"

namespace morak {
namespace {

using test::read_bytes;
using test::write_bytes;

// Every test works in a fresh directory of its own, which also holds the temp files.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(opt_directory, sizeof opt_directory, "%s", dir.c_str());
        edit_mode = EX_MODE;
        opt_pcbios = 0;
        build_char_classes(opt_flipcase);
        block_reset();
    }
    void TearDown() override {
        if (temp_fd >= 0) file_close(temp_fd);
        temp_fd = -1;
    }

    // Messages since the last call, one per line.
    std::string output() { return messages.take(); }

    // The temp files of this process in the test directory.
    int temp_files() {
        int n = 0;
        for (int i = 1; i <= temp_number; ++i) n += file_exists(store_temp_name(i).c_str());
        return n;
    }

    // Every temp file in the test directory, of any process.
    int temp_files_in_directory() {
        int n = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) n += std::strncmp(e->d_name, "mrk_", 4) == 0;
            closedir(d);
        }
        return n;
    }

    test::WorkDirectory work{"files_test"};
    const std::string& dir = work.path();
    test::CapturedOutput messages;
};

// One file to load: its bytes, whether beautify is on, and what the store then holds.
struct LoadCase {
    const char* name;
    std::string bytes;
    bool beautify;
    std::string text;
    std::string messages;
    std::uint16_t flags;
};

TEST_F(FilesTest, LoadingTurnsAnyBytesIntoWholeLinesWithItsNotices) {
    std::string broken;
    for (int i = 0; i < 37; ++i) broken += std::string(80, 'x') + "\n";
    broken += std::string(2040, 'x') + "\n";
    const char* nuls = "This file contained NULs.  They've been changed to \\x80 chars\n";
    const char* added = "Newline characters have been inserted to break up long lines\n";
    const char* backspaces = "Backspace characters deleted due to ':set beautify'\n";
    const LoadCase cases[] = {
        {"plain",     "a\nbc\n",              false, "a\nbc\n",      "\"f\"  2 lines, 5 chars\n", 0},
        {"nul",       std::string("a\0b\n", 4), false, "a\x80" "b\n", std::string("\"f\"  1 line, 4 chars\n") + nuls, FILE_HAD_NULS},
        {"unended",   "a\nlast",              false, "a\nlast\n",    std::string("\"f\"  2 lines, 6 chars\n") + added, FILE_ADDED_NEWLINES},
        {"empty",     "",                     false, "\n",           "\"f\"  1 line, 0 chars\n", 0},
        {"long line", std::string(5000, 'x') + "\n", false, broken,
         "\"f\"  38 lines, 5001 chars\n" + std::string(added), FILE_ADDED_NEWLINES},
        {"controls",  "a\bb\x1b" "c\f\t\n",   false, "a\bb\x1b" "c\f\t\n", "\"f\"  1 line, 8 chars\n", 0},
        {"beautify",  "a\bb\x1b" "c\f\t\x01\n", true, "abc\f\t\n",    std::string("\"f\"  1 line, 9 chars\n") + backspaces, FILE_HAD_BACKSPACES},
        {"high bytes", "\xb0\xa1\xff\n",      false, "\xb0\xa1\xff\n", "\"f\"  1 line, 4 chars\n", 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("f", c.bytes);
        opt_beautify = c.beautify;
        output();
        EXPECT_EQ(load_file("f"), 0);
        EXPECT_EQ(output(), c.messages);
        EXPECT_EQ(store_text(), c.text);
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(file_flags, c.flags);
        EXPECT_EQ(opt_newfile, 0);
        EXPECT_EQ(cursor, make_mark(1, 0));
        EXPECT_STREQ(orig_name, "f");
        EXPECT_EQ(discard_file(1), 1);
    }
}

// A file keeps its line ends: a DOS file (a CR before every newline) loses those CRs and its
// closing Ctrl-Z on the way in and gets them back on the way out; any other file is text
// byte for byte. The crlf option says which form is written; the counts are bytes on disk.
TEST_F(FilesTest, LineEndsAreKeptAndCanBeConverted) {
    struct Case {
        const char* name;
        std::string disk;      // the file before loading
        std::string text;      // what the store holds
        int crlf;              // the option after loading
        int set_crlf;          // -1 leaves it, else the value set before writing
        int controlz;
        std::string written;   // the file after writing
    } cases[] = {
        {"LF file",          "a\nb\n",               "a\nb\n",          0, -1, 0, "a\nb\n"},
        {"CR LF file",       "a\r\nb\r\n",           "a\nb\n",          1, -1, 0, "a\r\nb\r\n"},
        {"mixed",            "a\r\nb\n",             "a\r\nb\n",        0, -1, 0, "a\r\nb\n"},
        {"lone CR in DOS",   "a\rb\r\n",             "a\rb\n",          1, -1, 0, "a\rb\r\n"},
        {"0x1A inside",      "a\x1a" "b\nc\n",       "a\x1a" "b\nc\n",  0, -1, 0, "a\x1a" "b\nc\n"},
        {"0x1A inside DOS",  "a\x1a\r\nb\r\n",       "a\x1a\nb\n",      1, -1, 0, "a\x1a\r\nb\r\n"},
        {"final Ctrl-Z DOS", "a\r\nb\r\n\x1a",       "a\nb\n",          1, -1, 0, "a\r\nb\r\n\x1a"},
        {"final Ctrl-Z LF",  "a\nb\n\x1a",           "a\nb\n\x1a\n",    0, -1, 0, "a\nb\n\x1a\n"},
        {"no newline",       "a\r",                  "a\r\n",           0, -1, 0, "a\r\n"},
        {"set crlf",         "a\nb\n",               "a\nb\n",          0, 1,  0, "a\r\nb\r\n"},
        {"set nocrlf",       "a\r\nb\r\n\x1a",       "a\nb\n",          1, 0,  0, "a\nb\n"},
        {"controlz",         "a\nb\n",               "a\nb\n",          0, -1, 1, "a\nb\n\x1a"},
        {"controlz DOS",     "a\r\nb\r\n\x1a",       "a\nb\n",          1, -1, 1, "a\r\nb\r\n\x1a"},
    };
    auto first_line = [](const std::string& s) { return s.substr(0, s.find('\n') + 1); };
    auto ends_with = [](const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("f", c.disk);
        opt_crlf = static_cast<unsigned char>(!c.crlf);
        opt_controlz = static_cast<unsigned char>(c.controlz);
        output();
        load_file("f");
        EXPECT_EQ(store_text(), c.text);
        EXPECT_EQ(opt_crlf, c.crlf);
        std::string loaded = first_line(output());
        EXPECT_TRUE(ends_with(loaded, ", " + std::to_string(c.disk.size()) + " chars\n")) << loaded;
        if (c.set_crlf >= 0) opt_crlf = static_cast<unsigned char>(c.set_crlf);
        EXPECT_EQ(save_file(nullptr, 0), 1);
        EXPECT_EQ(read_bytes("f"), c.written);
        std::string saved = output();
        EXPECT_TRUE(ends_with(saved, ", " + std::to_string(c.written.size()) + " characters\n")) << saved;
        discard_file(1);
    }
}

// Loading keeps every byte; in UTF-8 mode the status says when the text is not UTF-8, and
// in either mode a line too long for a block is broken between characters.
TEST_F(FilesTest, LoadingFollowsTheCharacterMode) {
    struct Case {
        const char* name;
        bool        utf8;
        std::string bytes;
        std::string text;
        std::string messages;
    };
    const char* added = "Newline characters have been inserted to break up long lines\n";
    std::string ga, pairs_of_ga;
    for (int i = 0; i < 700; ++i) ga += "\xea\xb0\x80";
    for (int i = 0; i < 1040; ++i) pairs_of_ga += "\xb0\xa1";
    // Byte 80 is inside a character: the break goes before it, at byte 79.
    std::string ga_text = "x" + ga.substr(0, 78) + "\n" + ga.substr(78) + "\n";
    std::string pairs_text = "x" + pairs_of_ga.substr(0, 78) + "\n" + pairs_of_ga.substr(78) + "\n";
    const Case cases[] = {
        {"utf-8",             true,  "\xea\xb0\x80\nb\n", "\xea\xb0\x80\nb\n", "\"f\"  2 lines, 6 chars\n"},
        {"not utf-8",         true,  "\xb0\xa1\n",        "\xb0\xa1\n",        "\"f\" [not UTF-8] 1 line, 3 chars\n"},
        {"two-byte",          false, "\xb0\xa1\n",        "\xb0\xa1\n",        "\"f\"  1 line, 3 chars\n"},
        {"long utf-8 line",   true,  "x" + ga + "\n",     ga_text,
         "\"f\"  2 lines, " + std::to_string(ga.size() + 2) + " chars\n" + added},
        {"long two-byte line", false, "x" + pairs_of_ga + "\n", pairs_text,
         "\"f\"  2 lines, " + std::to_string(pairs_of_ga.size() + 2) + " chars\n" + added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opt_utf8 = c.utf8;
        write_bytes("f", c.bytes);
        output();
        EXPECT_EQ(load_file("f"), 0);
        EXPECT_EQ(output(), c.messages);
        EXPECT_EQ(store_text(), c.text);
        EXPECT_EQ(discard_file(1), 1);
    }
    opt_utf8 = 0;
}

TEST_F(FilesTest, ALargeFileLoadsWholeAndOneOverTheLimitEndsTheEditor) {
    auto make = [](long size) {
        std::string text;
        for (int i = 0; static_cast<long>(text.size()) < size; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "line %07d of a generated file for the size limit\n", i);
            text += line;
        }
        return text;
    };
    std::string big = make(1900000);
    write_bytes("big", big);
    load_file("big");
    EXPECT_EQ(store_text(), big);
    EXPECT_EQ(store_fault(), "");
    discard_file(1);

    // Refused loads leave no temp file behind, nor one that a cut buffer kept.
    write_bytes("keep", "kept in a cut buffer\n");
    load_file("keep");
    std::string kept = temp_name;
    cut_text(make_mark(1, 0), make_mark(2, 0));
    discard_file(1);
    ASSERT_EQ(temp_files(), 1);
    std::string lines(MAX_TEXT_LINES + 1, '\n');
    write_bytes("huge", make(2100000));
    write_bytes("lines", lines);
    const struct { const char* name; const char* message; } refused[] = {
        {"huge", "File too big.  Limit is approx 2048 kbytes."},
        {"lines", "File too big.  Limit is 1048574 lines."},
    };
    for (const auto& c : refused) {
        EXPECT_EXIT((test::messages_to_stderr(), load_file(c.name)), ::testing::ExitedWithCode(9), c.message);
        EXPECT_EQ(temp_files_in_directory(), 0) << c.name;
        write_bytes(kept, "");  // the cut buffer's file again, for the next case
    }
}

// The last line of the longest text is still followed by a position a Mark holds, so the
// commands that work on whole lines reach it; copying cannot grow the text past it.
TEST_F(FilesTest, TheLongestTextIsWholeToItsLastLine) {
    write_bytes("f", std::string(MAX_TEXT_LINES, '\n'));
    load_file("f");
    ASSERT_EQ(line_count, MAX_TEXT_LINES);
    auto ex = [](const char* command) {
        char line[64];
        std::snprintf(line, sizeof line, "%s", command);
        run_ex_command(line, '\\');
    };
    output();
    ex("1co$");
    EXPECT_EQ(output(), "Too many lines to copy\n");
    ex("$d");
    EXPECT_EQ(line_count, MAX_TEXT_LINES - 1);
    ex("w");
    EXPECT_EQ(output().find("already exists"), std::string::npos);
    std::string written = read_bytes("f");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), MAX_TEXT_LINES - 1);
    ex("$t$");
    EXPECT_EQ(line_count, MAX_TEXT_LINES);
}

TEST_F(FilesTest, FilesThatCannotBeEditedGiveAnUnnamedEmptyText) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    struct Case {
        const char* name;
        const char* messages;
    } cases[] = {
        {"sub", "\"sub\" is not a regular file\n\"[NO FILE]\"  1 line, 1 char\n"},
        {"pipe", "\"pipe\" is not a regular file\n\"[NO FILE]\"  1 line, 1 char\n"},
        {"",    "\"[NO FILE]\"  1 line, 1 char\n"},
    };
    for (const Case& c : cases) {
        output();
        load_file(c.name);
        EXPECT_EQ(output(), c.messages);
        EXPECT_STREQ(orig_name, "");
        EXPECT_EQ(store_text(), "\n");
        EXPECT_EQ(opt_newfile, 1);
        EXPECT_EQ(save_file(nullptr, 0), 0);
        EXPECT_EQ(output(), "Don't know a name for this file -- NOT WRITTEN\n");
        discard_file(1);
    }
}

TEST_F(FilesTest, WithoutATempDirectoryTheEditorEnds) {
    std::snprintf(opt_directory, sizeof opt_directory, "%s/missing", dir.c_str());
    EXPECT_EXIT((test::messages_to_stderr(), load_file(nullptr)), ::testing::ExitedWithCode(9),
                "Can't create temp file... Does directory \"" + std::string(opt_directory) + "\" exist");
}

// Whatever lies at the next names, a file or a link to nowhere, is skipped and left alone.
TEST_F(FilesTest, TakenTempNamesAreSkipped) {
    write_bytes(store_temp_name(temp_number + 1), "theirs\n");
    std::string planted = dir + "/planted";
    ASSERT_EQ(symlink(planted.c_str(), store_temp_name(temp_number + 2).c_str()), 0);
    write_bytes("f", "text\n");
    load_file("f");
    EXPECT_EQ(store_text(), "text\n");
    EXPECT_EQ(std::string(temp_name), store_temp_name(temp_number));
    EXPECT_EQ(read_bytes(store_temp_name(temp_number - 2)), "theirs\n");
    EXPECT_FALSE(file_exists(planted.c_str()));
}

TEST_F(FilesTest, AnUnreadableFileIsNotOpened) {
    // root reads every file, so the case cannot be made there.
    if (geteuid() == 0) GTEST_SKIP() << "running as root";
    write_bytes("secret", "text\n");
    ASSERT_EQ(chmod("secret", 0), 0);
    load_file("secret");
    EXPECT_EQ(output(), "Can't open \"secret\"\n\"[NO FILE]\"  1 line, 1 char\n");
    EXPECT_STREQ(orig_name, "");
}

TEST_F(FilesTest, AMissingFileIsANewFile) {
    load_file("new.txt");
    EXPECT_EQ(output(), "\"new.txt\" [NEW FILE]  1 line, 1 char\n");
    EXPECT_STREQ(orig_name, "new.txt");
    EXPECT_EQ(opt_newfile, 1);
    EXPECT_FALSE(file_exists("new.txt"));
    EXPECT_EQ(save_file(nullptr, 0), 1);
    EXPECT_EQ(read_bytes("new.txt"), "\n");
}

TEST_F(FilesTest, WritingGivesTheTextsBytesAndClearsTheExitStatusBit) {
    write_bytes("f", std::string("one\ntwo\0\n", 9));
    load_file("f");
    exit_status = 1;
    file_flags |= FILE_MODIFIED | FILE_NOT_EDITED;
    output();
    for (int controlz : {1, 0}) {
        opt_controlz = static_cast<unsigned char>(controlz);
        EXPECT_EQ(save_file(nullptr, 0), 1);
        EXPECT_EQ(output(), controlz ? "Wrote \"f\"  2 lines, 10 characters\n" : "Wrote \"f\"  2 lines, 9 characters\n");
        EXPECT_EQ(read_bytes("f"), std::string("one\ntwo\x80\n") + (controlz ? "\x1a" : ""));
    }
    EXPECT_EQ(exit_status, 0);
    EXPECT_EQ(file_flags & (FILE_MODIFIED | FILE_NOT_EDITED), 0);

    // Appending under its own name counts as writing the file too.
    exit_status = 1;
    file_flags |= FILE_MODIFIED;
    EXPECT_EQ(save_file(">>f", 0), 1);
    EXPECT_EQ(read_bytes("f"), "one\ntwo\x80\none\ntwo\x80\n");
    EXPECT_EQ(exit_status, 0);
    EXPECT_EQ(file_flags & FILE_MODIFIED, 0);
    EXPECT_STREQ(prev_orig_name, "");
}

TEST_F(FilesTest, WritingElsewhereNeedsForceAndBecomesTheAlternateName) {
    write_bytes("f", "text\n");
    write_bytes("other", "old\n");
    load_file("f");
    exit_status = 1;
    opt_controlz = 0;
    output();
    struct Case {
        const char* name;
        int force;
        int written;
        const char* messages;
        const char* other;
    } cases[] = {
        {"other",     0, 0, "File already exists - Use :w! to overwrite\n", "old\n"},
        {">>other",   0, 1, "Wrote \"other\"  1 lines, 5 characters\n", "old\ntext\n"},
        {">> \tother", 0, 1, "Wrote \"other\"  1 lines, 5 characters\n", "old\ntext\ntext\n"},
        {"other",     1, 1, "Wrote \"other\"  1 lines, 5 characters\n", "text\n"},
        {">>missing", 0, 0, "Can't write to \"missing\" -- NOT WRITTEN\n", "text\n"},
        {"sub/x",     0, 0, "Can't write to \"sub/x\" -- NOT WRITTEN\n", "text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prev_orig_name[0] = 0;
        EXPECT_EQ(save_file(c.name, c.force), c.written);
        EXPECT_EQ(output(), c.messages);
        EXPECT_EQ(read_bytes("other"), c.other);
        EXPECT_STREQ(prev_orig_name, c.written ? "other" : "");
    }
    EXPECT_EQ(exit_status, 1);
    EXPECT_FALSE(file_exists("missing"));
    opt_writeany = 1;
    EXPECT_EQ(save_file("other", 0), 1);
}

// Added lines take the form of the file they are added to.
TEST_F(FilesTest, AppendingKeepsTheFormOfTheFileAddedTo) {
    write_bytes("f", "text\n");
    load_file("f");
    opt_controlz = 0;
    const struct { const char* name; std::string before; std::string after; } cases[] = {
        {"DOS file with Ctrl-Z",   "old\r\n\x1a", "old\r\ntext\r\ntext\r\n\x1a"},
        {"DOS file",               "old\r\n",     "old\r\ntext\r\ntext\r\n"},
        {"LF file ending in 0x1A", "old\n\x1a",   "old\n\x1atext\ntext\n"},
        {"empty file",             "",            "text\ntext\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("other", c.before);
        EXPECT_EQ(save_file(">>other", 0), 1);
        EXPECT_EQ(save_file(">>other", 0), 1);
        EXPECT_EQ(read_bytes("other"), c.after);
    }
}

// A write that cannot finish (here: past the file size limit, as on a full disk) leaves the
// file as it was and the text modified.
TEST_F(FilesTest, AFailedWriteLeavesTheOldFileAndTheTextModified) {
    write_bytes("f", "old\n");
    write_bytes("other", "kept\n");
    load_file("f");
    begin_change(0);
    for (int k = 0; k < 100; ++k) add_text(make_mark(1, 0), (std::string(99, 'x') + "\n").c_str());
    end_change();
    block_sync();
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct { const char* why; const char* name; int force; std::uint16_t modified; } cases[] = {
        {"own name",     nullptr, 0, FILE_MODIFIED},
        {"another name", "other", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        file_flags = 0;
        exit_status = 1;
        output();
        EXPECT_EQ(save_file(c.name, c.force), 0);
        EXPECT_EQ(output(), "Trouble writing to \"" + std::string(c.name ? c.name : "f") + "\"\n");
        EXPECT_EQ(file_flags & FILE_MODIFIED, c.modified);
        EXPECT_EQ(exit_status, 1);
    }
    EXPECT_EQ(read_bytes("f"), "old\n");
    EXPECT_EQ(read_bytes("other"), "kept\n");
    EXPECT_NE(std::system("ls -a | grep -q '^\\.f\\.\\|^\\.other\\.'"), 0) << "no new file is left beside them";
}

// Another program changed the file (or made it) since it was loaded or last written here:
// writing it needs force. A file that has gone is simply written again.
TEST_F(FilesTest, AFileChangedOnDiskIsWrittenOnlyWithForce) {
    const char* changed = "File changed since it was read - Use :w! to overwrite\n";
    write_bytes("f", "one\n");
    load_file("f");
    output();
    EXPECT_EQ(save_file(nullptr, 0), 1) << "unchanged";
    write_bytes("f", "someone else\n");
    output();
    EXPECT_EQ(save_file(nullptr, 0), 0);
    EXPECT_EQ(output(), changed);
    EXPECT_EQ(read_bytes("f"), "someone else\n");
    EXPECT_EQ(save_file(nullptr, 1), 1);
    EXPECT_EQ(read_bytes("f"), "one\n");
    EXPECT_EQ(save_file(nullptr, 0), 1) << "the forced write is the file's state now";

    // The same size, but a new file put in its place.
    write_bytes("g", "two\n");
    ASSERT_EQ(rename("g", "f"), 0);
    output();
    EXPECT_EQ(save_file(nullptr, 0), 0);
    EXPECT_EQ(output(), changed);

    ASSERT_EQ(unlink("f"), 0);
    EXPECT_EQ(save_file(nullptr, 0), 1) << "a file that has gone is no one else's";
    discard_file(1);

    load_file("new");
    write_bytes("new", "made meanwhile\n");
    output();
    EXPECT_EQ(save_file(nullptr, 0), 0);
    EXPECT_EQ(output(), changed);
    EXPECT_EQ(read_bytes("new"), "made meanwhile\n");
}

// A file with other names is written over in place. While it is, the temp file's header
// names the text being written, so that a preserved copy holds it; afterwards the header of
// the last change is back, for undo.
TEST_F(FilesTest, AFileWithOtherNamesIsWrittenInPlace) {
    std::string text;
    for (int k = 0; k < 100; ++k) text += std::string(99, 'x') + "\n";
    write_bytes("f", "old\n");
    ASSERT_EQ(link("f", "g"), 0);
    load_file("f");
    begin_change(0);
    add_text(make_mark(1, 0), text.c_str());
    end_change();
    block_sync();
    std::uint16_t header[MAX_BLOCKS];
    ASSERT_TRUE(read_block_at(temp_fd, 0, reinterpret_cast<char*>(header)));
    ASSERT_NE(std::memcmp(header, block_map, BLOCK_SIZE), 0) << "block 0 holds the header of the change";

    // Killed half-way through the write (by the file size limit), the editor leaves a temp
    // file whose header maps the new text.
    EXPECT_EXIT(({
                    struct rlimit limit = {4096, 4096};
                    setrlimit(RLIMIT_FSIZE, &limit);
                    save_file(nullptr, 0);
                }),
                ::testing::KilledBySignal(SIGXFSZ), "");
    std::uint16_t during[MAX_BLOCKS];
    ASSERT_TRUE(read_block_at(temp_fd, 0, reinterpret_cast<char*>(during)));
    EXPECT_EQ(std::memcmp(during, block_map, BLOCK_SIZE), 0);
    ASSERT_EQ(file_write_at(temp_fd, header, BLOCK_SIZE, 0), BLOCK_SIZE);

    struct stat before, after;
    ASSERT_EQ(stat("f", &before), 0);
    EXPECT_EQ(save_file(nullptr, 1), 1);
    ASSERT_EQ(stat("f", &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(read_bytes("g"), text + "old\n");
    std::uint16_t restored[MAX_BLOCKS];
    ASSERT_TRUE(read_block_at(temp_fd, 0, reinterpret_cast<char*>(restored)));
    EXPECT_EQ(std::memcmp(restored, header, BLOCK_SIZE), 0);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(store_text(), "old\n");
}

TEST_F(FilesTest, AReadOnlyTextIsWrittenOnlyWithForce) {
    write_bytes("f", "text\n");
    opt_readonly = 1;
    load_file("f");
    EXPECT_EQ(output(), "\"f\" [READONLY] 1 line, 5 chars\n");
    for (const char* name : {"f", ">>f"}) {
        EXPECT_EQ(save_file(name, 0), 0);
        EXPECT_EQ(output(), "\"f\" [READONLY] -- NOT WRITTEN\n");
    }
    EXPECT_EQ(read_bytes("f"), "text\n");
    EXPECT_EQ(save_file(nullptr, 1), 1);
    EXPECT_EQ(read_bytes("f"), "text\n");
    opt_readonly = 0;

    // A file without write bits is read-only for every user, root too; "!" writes it and it
    // keeps its mode.
    discard_file(1);
    write_bytes("locked", "text\n");
    ASSERT_EQ(chmod("locked", 0444), 0);
    output();
    load_file("locked");
    EXPECT_EQ(output(), "\"locked\" [READONLY] 1 line, 5 chars\n");
    file_flags |= FILE_MODIFIED;
    EXPECT_EQ(save_file(nullptr, 0), 0);
    EXPECT_EQ(output(), "\"locked\" [READONLY] -- NOT WRITTEN\n");
    EXPECT_EQ(save_file(nullptr, 1), 1);
    struct stat st;
    ASSERT_EQ(stat("locked", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    opt_readonly = 1;

    // The option guards a file that does not exist yet just the same.
    discard_file(1);
    load_file("new");
    output();
    EXPECT_EQ(save_file(nullptr, 0), 0);
    EXPECT_EQ(output(), "\"new\" [READONLY] -- NOT WRITTEN\n");
    EXPECT_FALSE(file_exists("new"));
}

TEST_F(FilesTest, TheNameBlockHoldsTheFullPathUntilTheTextIsAbandoned) {
    auto name_block = [] {
        char block[BLOCK_SIZE];
        file_seek(temp_fd, BLOCK_SIZE, 0);
        EXPECT_EQ(file_read(temp_fd, block, sizeof block), BLOCK_SIZE);
        return std::string(block, sizeof block);
    };
    auto padded = [](const std::string& s) { return s + std::string(BLOCK_SIZE - s.size(), '\0'); };
    char cwd[1024];
    ASSERT_TRUE(current_directory(cwd, sizeof cwd));

    write_bytes("f", "text\n");
    load_file("f");
    EXPECT_EQ(name_block(), padded(std::string(cwd) + "/f"));
    const struct { const char* name; std::string block; } cases[] = {
        {"/abs/name", padded("/abs/name")},
        {"rel/name",  padded(std::string(cwd) + "/rel/name")},
        {"",          padded(std::string(cwd) + "/foo")},
        {nullptr,     padded(std::string("\0\x7f", 2))},
    };
    for (const auto& c : cases) {
        write_name_block(c.name);
        EXPECT_EQ(name_block(), c.block) << (c.name ? c.name : "null");
    }

    // After the name, the form the file is written in, for the recover program; set keeps
    // it up to date.
    discard_file(1);
    write_bytes("dos", "text\r\n\x1a");
    load_file("dos");
    EXPECT_EQ(name_block(), padded(std::string(cwd) + "/dos" + std::string(1, '\0') + "form=crlf+ctrl-z"));
    char off[] = "nocrlf";
    set_options(off);
    EXPECT_EQ(name_block(), padded(std::string(cwd) + "/dos"));
}

// The editor ends; a changed text goes to the preserve program first and, as that cannot
// run here, its temp file stays.
TEST_F(FilesTest, ANameBlockThatCannotBeWrittenEndsTheEditor) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        load_file(nullptr);
        if (changed) file_flags |= FILE_MODIFIED;
        file_close(temp_fd);
        temp_fd = file_open(temp_name, OPEN_READ, false);  // every write fails
        EXPECT_EXIT((test::messages_to_stderr(), write_name_block("/abs/name")), ::testing::ExitedWithCode(9),
                    "Error stuffing name \"/abs/name\" into temp file");
        EXPECT_EQ(file_exists(temp_name), changed);
        file_close(temp_fd);
        temp_fd = -1;
        file_delete(temp_name);
        file_flags = 0;
    }
}

TEST_F(FilesTest, DiscardKeepsAModifiedTextUnlessForcedOrAutowritten) {
    write_bytes("f", "one\ntwo\n");
    load_file("f");
    file_flags |= FILE_MODIFIED;
    EXPECT_EQ(discard_file(0), 0);
    EXPECT_GE(temp_fd, 0);

    opt_autowrite = 1;
    opt_controlz = 0;
    begin_change(0);
    add_text(make_mark(1, 0), "new\n");
    end_change();
    cursor = make_mark(2, 1);
    EXPECT_EQ(discard_file(0), 1);
    EXPECT_EQ(read_bytes("f"), "new\none\ntwo\n");
    EXPECT_EQ(temp_fd, -1);
    EXPECT_EQ(temp_files(), 0);
    EXPECT_STREQ(prev_orig_name, "f");
    EXPECT_STREQ(orig_name, "");
    EXPECT_EQ(prev_line, 2);
    EXPECT_EQ(file_flags, 0);
    EXPECT_EQ(line_count, 0);
    EXPECT_EQ(discard_file(0), 1);
}

TEST_F(FilesTest, SaveAndDiscardKeepsTheTextWhenTheWriteFails) {
    write_bytes("f", "text\n");
    load_file("f");
    file_flags |= FILE_MODIFIED;
    std::snprintf(orig_name, sizeof orig_name, "sub/f");  // a directory that does not exist
    EXPECT_EQ(save_and_discard(0), 0);
    EXPECT_GE(temp_fd, 0);
    EXPECT_EQ(save_and_discard(1), 1);
    EXPECT_EQ(temp_fd, -1);
}

TEST_F(FilesTest, ModelinesRunUnderSaferOnlyWithTheOption) {
    struct Case {
        const char* name;
        std::string text;
        int modelines;
        int tabstop;
    } cases[] = {
        {"off",            "ex:set ts=4:\n", 0, 8},
        {"ex",             "ex:set ts=4:\n", 1, 4},
        {"vi inside",      "/* vi:set ts=5: */\n", 1, 5},
        {"last colon",     "ex:set ts=4:set ts=7: more\n", 1, 7},
        {"no end colon",   "vi:set ts=6\n", 1, 8},
        {"inside a word",  "index: set ts=2:\n", 1, 2},
        {"too long",       "ex:set ts=4" + std::string(80, ' ') + ":\n", 1, 8},
        {"unsafe",         "ex:set sh=/bin/false:\n", 1, 8},
        {"line 5 of 12",   "a\na\na\na\nex:set ts=4:\na\na\na\na\na\na\na\n", 1, 4},
        {"line 6 of 12",   "a\na\na\na\na\nex:set ts=4:\na\na\na\na\na\na\n", 1, 8},
        {"line 8 of 12",   "a\na\na\na\na\na\na\nex:set ts=4:\na\na\na\na\n", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes("f", c.text);
        opt_modelines = static_cast<unsigned char>(c.modelines);
        opt_tabstop.value = 8;
        opt_safer = 0;
        load_file("f");
        EXPECT_EQ(opt_tabstop.value, c.tabstop);
        EXPECT_STREQ(opt_shell, "/bin/sh");
        EXPECT_EQ(opt_safer, 0);
        discard_file(1);
    }
}

TEST_F(FilesTest, TheHomeScriptRunsAfterEveryLoadAndLeavesTheTextUnmodified) {
    write_bytes("exfile.rc", "set ts=3\n");
    write_bytes("f", "text\n");
    load_file("f");
    EXPECT_EQ(opt_tabstop.value, 3);
    EXPECT_EQ(file_flags & FILE_MODIFIED, 0);
}

TEST_F(FilesTest, TheTempFileIsPrivateAndSurvivesReopening) {
    write_bytes("f", "one\ntwo\n");
    load_file("f");
    struct stat st;
    ASSERT_EQ(stat(temp_name, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    reopen_temp();
    ASSERT_GE(temp_fd, 0);
    // Forget the cached blocks so that the text is read back through the new handle.
    block_sync();
    for (CacheEntry& entry : block_cache) entry.logical = 0;
    EXPECT_EQ(store_text(), "one\ntwo\n");
}

// After 65535 temp files the numbers wrap round, past 0 and past the numbers whose name
// exists or whose blocks a cut buffer holds.
TEST_F(FilesTest, TempNumbersWrapRoundPastTheNamesInUse) {
    temp_number = 0xFFFE;
    load_file(nullptr);
    EXPECT_EQ(temp_number, 0xFFFF);
    discard_file(1);
    write_bytes(store_temp_name(1), "another text");
    CutBuffer& held = cut_buffers[9];
    held.blocks.assign(1, 2);
    held.nblocks = 1;
    held.temp_id = 2;
    load_file(nullptr);
    EXPECT_EQ(temp_number, 3);
    EXPECT_GE(temp_fd, 0);
    EXPECT_STREQ(temp_name, store_temp_name(3).c_str());
    EXPECT_EQ(read_bytes(store_temp_name(1)), "another text");
    held.nblocks = 0;
}

TEST_F(FilesTest, MarksOfTheAbandonedTextDoNotCarryOver) {
    write_bytes("a", "1\n2\n3\n4\n5\n");
    write_bytes("b", "x\n");
    load_file("a");
    marks[0] = make_mark(5, 0);
    marks[MARK_CUT] = make_mark(4, 0);
    ASSERT_EQ(discard_file(1), 1);
    load_file("b");
    for (Mark m : marks) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace morak
