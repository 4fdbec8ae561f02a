// Text-mode and untranslated file handles, the line-end form of a file, refusing what is not
// a regular file, replacing a file's bytes, exclusive creation and the path rules.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/platform.h"

namespace morak {
namespace {

// These tests exercise the platform file layer on real files. SetUp gives each Files test a fresh
// temp directory and TearDown removes it, and path() turns a short name into a full one inside it.
// write_raw puts exact bytes on disk and read_all collects a whole file through the layer,
// translated or not, so a test fixes the bytes on one side of the translation and checks the
// other. POSIX calls such as stat, link and chmod set up or inspect what the layer's own functions
// should not be asked to confirm about themselves. The Paths test needs no directory and checks
// the string rules for names.
class Files : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // The template must be a writable array, since mkdtemp replaces the X's in place with the
        // name it chose.
        char pattern[] = "/tmp/morak_files_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // The "!" uses the result of system, because a plain cast to void does not silence every
    // compiler's unused-result warning. A subdirectory without write permission would keep its
    // files from rm, so a test that takes the permission away gives it back.
    void TearDown() override { (void)!::system(("rm -rf " + dir).c_str()); }
    std::string path(const char* name) const { return dir + "/" + name; }

    // Takes a full path, not a short name. The chunk must not exceed the 4096 bytes of buf.
    std::string read_all(const std::string& name, bool text, std::size_t chunk = 4096) const {
        int fd = file_open(name.c_str(), OPEN_READ, text);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string does not allow.
        EXPECT_GE(fd, 0);
        std::string got;
        char buf[4096];
        for (long n; (n = file_read(fd, buf, chunk)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        file_close(fd);
        return got;
    }
    // Opens untranslated, so a "\n" in the data reaches the disk as one byte. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void write_raw(const std::string& name, const std::string& data) const {
        int fd = file_open(name.c_str(), OPEN_WRITE, false);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(file_write(fd, data.data(), data.size()), static_cast<long>(data.size()));
        file_close(fd);
    }
};

// In text mode a CR directly before a newline is dropped, and so is a Ctrl-Z that is the last byte
// of the file. Other bytes come through unchanged.
TEST_F(Files, TextModeReading) {
    struct Case {
        const char* what;
        std::string raw;
        std::string text;
    };
    // In "a\rb\r\r\n" only the third CR touches the newline, so the first two stay. "ab\x1a"
    // "cd\n" is two literals because a hex escape takes in all hex digits after it and would
    // swallow the "cd". The last row gives its length, as the string would otherwise end at its
    // leading NUL.
    const Case cases[] = {
        {"CR LF lines",          "a\r\nb\r\n",        "a\nb\n"},
        {"lone CRs kept",        "a\rb\r\r\n",        "a\rb\r\n"},
        {"closing Ctrl-Z",       "ab\r\n\x1a",        "ab\n"},
        {"Ctrl-Z inside kept",   "ab\x1a" "cd\n",     "ab\x1a" "cd\n"},
        {"only a Ctrl-Z",        "\x1a",              ""},
        {"one Ctrl-Z of two",    "a\x1a\x1a",         "a\x1a"},
        {"CR before the Ctrl-Z", "a\r\x1a",           "a\r"},
        {"only CRs",             "\r\r\r",            "\r\r\r"},
        {"bytes kept",           std::string("\0\xff\t\n", 4), std::string("\0\xff\t\n", 4)},
    };
    for (const Case& c : cases) {
        write_raw(path("t"), c.raw);
        // Small reads split a CR from its newline and hold a Ctrl-Z back to the end.
        for (std::size_t chunk : {4096, 1, 2, 3}) {
            EXPECT_EQ(read_all(path("t"), true, chunk), c.text) << c.what << ", reads of " << chunk;
        }
        EXPECT_EQ(read_all(path("t"), false), c.raw) << c.what << " (untranslated)";
    }
}

TEST_F(Files, TextModeWritingAndAppend) {
    int fd = file_open(path("w").c_str(), OPEN_WRITE, true);
    ASSERT_GE(fd, 0);
    // The result counts the caller's bytes: 5 are accepted although 7 reach the disk,
    // "a\r\nbc\r\n".
    EXPECT_EQ(file_write(fd, "a\nbc\n", 5), 5);
    // Nothing but newlines is the worst case for growth: 5000 bytes become 10000 on disk, and the
    // result must still be 5000.
    std::string big(5000, '\n');
    EXPECT_EQ(file_write(fd, big.data(), big.size()), 5000);
    file_close(fd);
    // Appending untranslated to a file written in text mode leaves this last newline without a CR,
    // so the mode belongs to the handle and not to the file.
    fd = file_open(path("w").c_str(), OPEN_APPEND, false);
    EXPECT_EQ(file_write(fd, "z\n", 2), 2);
    file_close(fd);
    std::string expected = "a\r\nbc\r\n";
    for (int i = 0; i < 5000; ++i) expected += "\r\n";
    EXPECT_EQ(read_all(path("w"), false), expected + "z\n");
    // 7 bytes, 10000 bytes and the 2 appended ones make 10009.
    EXPECT_EQ(file_size(path("w").c_str()), static_cast<long>(expected.size() + 2));
}

// The rows fix the three answers: newline means at least one newline, dos that there is one and
// each has a CR before it, control_z that the last byte is a Ctrl-Z.
TEST_F(Files, TheFormOfATextFile) {
    struct Case {
        const char* what;
        std::string raw;
        bool newline, dos, control_z;
    };
    const std::string wide(65535, 'x');  // puts the CR at the end of the first 64 KB read
    // In "LF across reads" the bare newline sits at offset 65535, the last byte of the first
    // 65536, and the CR LF after it must not turn dos back on. In the last row the first newline
    // already settles dos, yet the scan has to reach the final byte to find the Ctrl-Z.
    const Case cases[] = {
        {"empty",              "",                   false, false, false},
        {"no newline",         "a\r",                false, false, false},
        {"LF",                 "a\nb\n",             true,  false, false},
        {"CR LF",              "a\r\nb\r\n",         true,  true,  false},
        {"mixed",              "a\r\nb\n",           true,  false, false},
        {"CR LF and Ctrl-Z",   "a\r\n\x1a",          true,  true,  true},
        {"LF and Ctrl-Z",      "a\n\x1a",            true,  false, true},
        {"CR across reads",    wide + "\r\n",        true,  true,  false},
        {"LF across reads",    wide + "\n\r\n",      true,  false, false},
        {"LF, Ctrl-Z reads on", "a\n" + wide + "\x1a", true,  false, true},
    };
    for (const Case& c : cases) {
        write_raw(path("t"), c.raw);
        int fd = file_open(path("t").c_str(), OPEN_READ, false);
        ASSERT_GE(fd, 0);
        TextForm form;
        ASSERT_TRUE(file_text_form(fd, &form));
        EXPECT_EQ(form.newline, c.newline) << c.what;
        EXPECT_EQ(form.dos, c.dos) << c.what;
        EXPECT_EQ(form.control_z, c.control_z) << c.what;
        char first;
        // A scan that left the handle at the end of the file would make this read return 0 for the
        // files with bytes in them.
        EXPECT_EQ(file_read(fd, &first, 1), c.raw.empty() ? 0 : 1) << "the position is left alone";
        file_close(fd);
    }
}

// A FIFO, a directory or a device is refused by every open, at once: nothing waits for a
// writer or reads without end.
TEST_F(Files, WhatIsNotARegularFileIsRefused) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("dir").c_str(), 0700), 0);
    for (std::string name : {path("fifo"), path("dir"), std::string("/dev/zero"), std::string("/dev/null")}) {
        // A plain open(2) of a FIFO for reading blocks until a writer appears, so a lost check can
        // show as a hanging test instead of a failed expectation.
        for (OpenMode mode : {OPEN_READ, OPEN_WRITE, OPEN_APPEND, OPEN_READWRITE}) {
            EXPECT_EQ(file_open(name.c_str(), mode, true), -1) << name << " mode " << mode;
            EXPECT_EQ(file_error(), FILE_ERROR_NOT_REGULAR) << name << " mode " << mode;
        }
        FileReplacement r;
        EXPECT_EQ(file_replace_begin(name.c_str(), false, &r), -1) << name;
        EXPECT_EQ(file_error(), FILE_ERROR_NOT_REGULAR) << name;
    }
    EXPECT_EQ(file_open(path("none").c_str(), OPEN_READ, false), -1);
    // Both kinds of refusal return -1, and only file_error tells a missing file from one of the
    // wrong type.
    EXPECT_EQ(file_error(), FILE_ERROR_MISSING);
    write_raw(path("f"), "x");
    int fd = file_open(path("f").c_str(), OPEN_READ, false);
    EXPECT_GE(fd, 0);
    // A successful open also clears the error left by the failed one before it.
    EXPECT_EQ(file_error(), FILE_ERROR_NONE);
    file_close(fd);
}

// access(2) grants root writing even to a 0444 file, so an answer taken from it would depend on
// who runs the test.
TEST_F(Files, WritePermissionIsTheModesWriteBits) {
    write_raw(path("f"), "x");
    ASSERT_EQ(::chmod(path("f").c_str(), 0444), 0);
    EXPECT_FALSE(file_is_writable(path("f").c_str())) << "even for root";
    ASSERT_EQ(::chmod(path("f").c_str(), 0644), 0);
    EXPECT_TRUE(file_is_writable(path("f").c_str()));
}

// Replacing a file: a new file renamed over the old one, which keeps its mode; in place when
// other names share the file; through a symbolic link to its target, never over the link.
TEST_F(Files, ReplacingAFileKeepsItWhatItWas) {
    // stat follows symbolic links, so for a link this is the inode of its target. 0 stands for a
    // failed stat.
    auto ino = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    auto mode = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // Replaces in text mode, which is why "new\n" is read back below as "new\r\n".
    auto replace = [&](const std::string& name, const std::string& bytes, bool* in_place) {
        FileReplacement r;
        int fd = file_replace_begin(name.c_str(), true, &r);
        EXPECT_GE(fd, 0) << name;
        if (fd < 0) return;
        *in_place = r.in_place;
        EXPECT_EQ(file_write(fd, bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
        FileIdentity written;
        EXPECT_EQ(file_replace_commit(&r, &written), 0);
        // The identity reported by commit must be that of the file now found under the name, also
        // when the name is a link.
        EXPECT_TRUE(written == file_identity(name.c_str())) << name;
    };
    bool in_place = false;

    write_raw(path("plain"), "old old old\n");
    // 0640 is neither the 0644 of a new file under umask 022 nor the 0600 of an exclusively
    // created one, so it can only have come from the old file.
    ASSERT_EQ(::chmod(path("plain").c_str(), 0640), 0);
    auto before = ino(path("plain"));
    replace(path("plain"), "new\n", &in_place);
    EXPECT_FALSE(in_place);
    EXPECT_EQ(read_all(path("plain"), false), "new\r\n");
    EXPECT_EQ(mode(path("plain")), 0640u);
    EXPECT_NE(ino(path("plain")), before);

    // The old text is longer than the new, so a file written over without being cut would show
    // leftover bytes.
    write_raw(path("linked"), "old old old\n");
    ASSERT_EQ(::link(path("linked").c_str(), path("other").c_str()), 0);
    before = ino(path("linked"));
    replace(path("linked"), "new\n", &in_place);
    EXPECT_TRUE(in_place);
    EXPECT_EQ(read_all(path("other"), false), "new\r\n") << "the other name sees the new text";
    EXPECT_EQ(ino(path("linked")), before);

    write_raw(path("target"), "old\n");
    // The relative target is resolved from the directory of the link, not from the working
    // directory.
    ASSERT_EQ(::symlink("target", path("symlink").c_str()), 0);
    replace(path("symlink"), "new\n", &in_place);
    EXPECT_FALSE(in_place);
    struct stat st;
    ASSERT_EQ(::lstat(path("symlink").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(read_all(path("target"), false), "new\r\n");

    ASSERT_EQ(::symlink("missing", path("dangling").c_str()), 0);
    replace(path("dangling"), "made\n", &in_place);
    ASSERT_EQ(::lstat(path("dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_all(path("missing"), false), "made\r\n");

    // The mode of a new file depends on the process umask, so it is fixed for this step: 0666
    // without 022 gives 0644.
    mode_t mask = ::umask(022);
    replace(path("new"), "x\n", &in_place);
    ::umask(mask);
    EXPECT_EQ(mode(path("new")), 0644u);

    // Given up half-way, the old bytes stay and nothing is left beside them.
    FileReplacement r;
    ASSERT_GE(file_replace_begin(path("plain").c_str(), false, &r), 0);
    file_write(r.fd, "half", 4);
    file_replace_abort(&r);
    EXPECT_EQ(read_all(path("plain"), false), "new\r\n");
    // The listing covers the whole test: a temporary file left by any of the replacements above
    // would show up as an extra name.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"dangling", "linked", "missing", "new", "other", "plain", "symlink", "target"}));
}

// Where the directory cannot take a new file, the file is written over.
TEST_F(Files, ADirectoryThatCannotBeWrittenIsWrittenInPlace) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every directory";
    ASSERT_EQ(::mkdir(path("ro").c_str(), 0700), 0);
    write_raw(path("ro/f"), "old\n");
    // 0500 still allows looking up names but not adding any, while the file itself stays writable.
    // The file must therefore be made before this call.
    ASSERT_EQ(::chmod(path("ro").c_str(), 0500), 0);
    FileReplacement r;
    int fd = file_replace_begin(path("ro/f").c_str(), false, &r);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(r.in_place);
    // Two bytes go over four: without the cut, "old\n" would end up as "n\nd\n".
    file_write(fd, "n\n", 2);
    EXPECT_EQ(file_replace_commit(&r, nullptr), 0);
    EXPECT_EQ(read_all(path("ro/f"), false), "n\n") << "cut to the new length";
    ::chmod(path("ro").c_str(), 0700);
}

TEST_F(Files, ExclusiveCreate) {
    int fd = file_create_exclusive(path("x").c_str(), false);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file_close(fd);
    // A taken name has its own result, distinct from the -1 of other failures such as the missing
    // directory below.
    EXPECT_EQ(file_create_exclusive(path("x").c_str(), false), FILE_NAME_TAKEN);
    // A dangling link is a taken name, never followed; a missing directory is no clash.
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(file_create_exclusive(path("link").c_str(), false), FILE_NAME_TAKEN);
    EXPECT_FALSE(file_exists(path("target").c_str()));
    EXPECT_EQ(file_create_exclusive(path("none/x").c_str(), false), -1);
}

TEST_F(Files, PositionedReadAndWriteLeaveThePositionAlone) {
    write_raw(path("p"), "0123456789");
    int fd = file_open(path("p").c_str(), OPEN_READWRITE, false);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(file_seek(fd, 2, 0), 2);
    EXPECT_EQ(file_write_at(fd, "ab", 2, 12), 2);   // past the end: the gap reads as NUL
    char buf[16] = {};
    // The file now has 14 bytes, so a read of up to 16 from offset 8 returns 6: "89", the two NULs
    // of the gap at 10 and 11, and "ab".
    EXPECT_EQ(file_read_at(fd, buf, sizeof buf, 8), 6);
    EXPECT_EQ(std::string(buf, 6), std::string("89\0\0ab", 6));
    EXPECT_EQ(file_read(fd, buf, 3), 3);             // still at 2
    EXPECT_EQ(std::string(buf, 3), "234");
    file_close(fd);
}

TEST_F(Files, StatusQueries) {
    write_raw(path("f"), "abc");
    EXPECT_TRUE(file_exists(path("f").c_str()));
    EXPECT_TRUE(file_readable(path("f").c_str()));
    EXPECT_TRUE(file_is_regular(path("f").c_str()));
    EXPECT_FALSE(file_is_directory(path("f").c_str()));
    EXPECT_TRUE(file_is_directory(dir.c_str()));
    EXPECT_FALSE(file_is_regular(dir.c_str()));
    EXPECT_EQ(file_size(path("f").c_str()), 3);
    // A missing file gives -1, since 0 is the size of an empty one.
    EXPECT_EQ(file_size(path("none").c_str()), -1);
    EXPECT_FALSE(file_exists(path("none").c_str()));
    EXPECT_EQ(file_open(path("none").c_str(), OPEN_READ, true), -1);
    EXPECT_EQ(file_delete(path("f").c_str()), 0);
    EXPECT_NE(file_delete(path("f").c_str()), 0);

    char cwd[4096];
    // The working directory belongs to the whole process, so tests that run later must keep to
    // absolute paths.
    ASSERT_EQ(change_directory(dir.c_str()), 0);
    ASSERT_TRUE(current_directory(cwd, sizeof cwd));
    char real[4096];
    // The temp directory may lie behind a symbolic link, and the current directory is reported
    // with links resolved, so the expected path is resolved too.
    ASSERT_NE(::realpath(dir.c_str(), real), nullptr);
    EXPECT_STREQ(cwd, real);
    EXPECT_FALSE(current_directory(cwd, 2));
    EXPECT_EQ(change_directory(path("none").c_str()), -1);
}

TEST(Paths, JoinAndTests) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // A "/" is put between the parts unless the directory is empty or already ends in "/", "\" or
    // ":".
    const Case cases[] = {
        {"/tmp",  "f",  "/tmp/f"},
        {"/tmp/", "f",  "/tmp/f"},
        {"c:",    "f",  "c:f"},
        {"a\\",   "f",  "a\\f"},
        {"",      "f",  "f"},
    };
    for (const Case& c : cases) {
        char out[64];
        path_join(out, sizeof out, c.dir, c.name);
        EXPECT_STREQ(out, c.joined) << c.dir;
    }
    // "/tmp/file" needs 10 bytes with its NUL. With room for 5 the result is cut to 4 characters
    // and still terminated.
    char small[5];
    path_join(small, sizeof small, "/tmp", "file");
    EXPECT_STREQ(small, "/tmp");
    for (const char* yes : {"a:", "a/", "a\\", ":"}) EXPECT_TRUE(ends_in_separator(yes)) << yes;
    for (const char* no : {"", "a", "a:b"}) EXPECT_FALSE(ends_in_separator(no)) << no;
    for (const char* yes : {"/x", "\\x", "c:x", "c:"}) EXPECT_TRUE(is_absolute_path(yes)) << yes;
    // Only a single character before the colon makes a drive, so "ab:" is relative while "c:"
    // alone is absolute.
    for (const char* no : {"", "x", "x/y", "ab:"}) EXPECT_FALSE(is_absolute_path(no)) << no;
}

}  // namespace
}  // namespace morak
