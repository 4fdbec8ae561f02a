// Cut buffers: numbered shifting, named buffers and appending, puts of lines and characters,
// the block records, text carried from one file's temp file to another, the learn buffer.
#include <gtest/gtest.h>

#include <string>

#include "cut/cut.h"
#include "main/entry.h"
#include "options/options.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

std::string lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + "\n";
    return text;
}

struct Cut : ::testing::Test {
    void SetUp() override { opt_pcbios = 0; }  // messages as text on standard output
    void TearDown() override {
        for (CutBuffer& b : cut_buffers) b = CutBuffer{};
        close_store();
    }
    test::CapturedOutput messages;
    void yank(int name, Mark from, Mark to) {
        select_cut_buffer(name);
        cut_text(from, to);
    }
    // Delete whole lines as the "d" operator does: yank, then delete, in one bracket.
    void cut_lines(int name, std::int32_t first, std::int32_t last) {
        begin_change(0);
        yank(name, make_mark(first, 0), make_mark(last + 1, 0));
        delete_text(make_mark(first, 0), make_mark(last + 1, 0));
        end_change();
    }
    Mark put(int name, Mark at, int after) {
        select_cut_buffer(name);
        return paste_text(at, after, 0);
    }
};

TEST_F(Cut, UnnamedCutsShiftThroughTheNumberedBuffers) {
    open_store(lines(1, 20));
    cut_lines(0, 1, 1);
    cut_lines(0, 1, 2);
    cut_lines(0, 1, 3);
    const char* expected[] = {"line 4\nline 5\nline 6\n", "line 2\nline 3\n", "line 1\n"};
    for (int n = 0; n < 3; n++) {
        SCOPED_TRACE(n + 1);
        open_store("\n");
        put('1' + n, make_mark(1, 0), 0);
        EXPECT_EQ(store_text(), std::string(expected[n]) + "\n");
    }
}

TEST_F(Cut, TheTenthCutDropsTheOldest) {
    open_store(lines(1, 20));
    for (int i = 0; i < 10; i++) cut_lines(0, 1, 1);
    open_store("\n");
    put('9', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), "line 2\n\n");
}

TEST_F(Cut, YankAndPutReportLines) {
    open_store(lines(1, 5));
    yank('a', make_mark(2, 0), make_mark(4, 0));
    EXPECT_EQ(report_count, 2);
    EXPECT_STREQ(report_label, "yanked");
    EXPECT_EQ(put('a', make_mark(5, 3), 1), make_mark(6, 0));
    EXPECT_EQ(report_count, 2);
    EXPECT_STREQ(report_label, "pasted");
    EXPECT_EQ(store_text(), lines(1, 5) + lines(2, 3));
}

TEST_F(Cut, CharacterPuts) {
    struct Case {
        const char* name;
        Mark at;
        int after;
        const char* text;
    };
    const Case cases[] = {
        {"before the cursor", make_mark(1, 1), 0, "awxyzb\n\xB0\xA1\n"},
        {"after a one-byte character", make_mark(1, 1), 1, "abwxyz\n\xB0\xA1\n"},
        {"after a two-byte character", make_mark(2, 0), 1, "ab\n\xB0\xA1wxyz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_store("wxyz\n");
        yank('q', make_mark(1, 0), make_mark(1, 4));
        open_store("ab\n\xB0\xA1\n");
        Mark at = put('q', c.at, c.after);
        EXPECT_EQ(store_text(), c.text);
        EXPECT_EQ(marks[MARK_INPUT] - at, 4);
    }
}

TEST_F(Cut, AppendingCharactersToLinesWidensThemToLines) {
    open_store(lines(1, 6));
    yank('a', make_mark(2, 0), make_mark(3, 0));
    yank('A', make_mark(5, 2), make_mark(5, 4));
    EXPECT_EQ(store_text(), lines(1, 6));  // the text is as it was
    EXPECT_EQ(file_flags & FILE_MODIFIED, 0);
    open_store("\n");
    put('a', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), "line 2\nline 5\n\n");
}

TEST_F(Cut, AppendingCharactersToCharacters) {
    open_store("abcdef\n");
    yank('b', make_mark(1, 0), make_mark(1, 2));
    yank('B', make_mark(1, 4), make_mark(1, 6));
    open_store("\n");
    put('b', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), "abef\n");
}

TEST_F(Cut, ACutEndingAtABlocksFirstLineEndsWithThePreviousBlock) {
    open_store_blocks({"one\ntwo\n", "three\n", "four\n"});
    yank('c', make_mark(2, 0), make_mark(3, 0));
    const CutBuffer& c = cut_buffers[9 + 'c' - 'a'];
    EXPECT_EQ(c.nblocks, 1);
    EXPECT_EQ(c.start, 4);
    EXPECT_EQ(c.end, 2047);
    EXPECT_EQ(c.blocks[0], block_map[1]);
    char out[64];
    EXPECT_EQ(cut_buffer_text('c', out, sizeof out), 4);
    EXPECT_STREQ(out, "two\n");
    // Across two blocks: only the size comes back.
    yank('c', make_mark(2, 0), make_mark(4, 0));
    EXPECT_EQ(cut_buffers[9 + 'c' - 'a'].nblocks, 2);
    std::strcpy(out, "untouched");
    EXPECT_EQ(cut_buffer_text('c', out, sizeof out), static_cast<int>(sizeof out));
    EXPECT_STREQ(out, "untouched");
}

TEST_F(Cut, BufferTextNamesAndLimits) {
    open_store("abc\n");
    char out[8];
    EXPECT_EQ(cut_buffer_text('?', out, sizeof out), -1);
    EXPECT_EQ(cut_buffer_text('e', out, sizeof out), 0);
    yank('e', make_mark(1, 0), make_mark(2, 0));
    EXPECT_EQ(cut_buffer_text('e', out, 4), 4);  // does not fit
    EXPECT_EQ(cut_buffer_text('e', out, 5), 4);
    EXPECT_STREQ(out, "abc\n");
    EXPECT_STREQ(scratch_block, "abc\n");
}

TEST_F(Cut, BadNamesAndEmptyBuffers) {
    open_store("abc\n");
    messages.take();
    last_cut_name = 'a';
    select_cut_buffer('#');
    cut_text(make_mark(1, 0), make_mark(1, 1));
    EXPECT_EQ(cut_name, 0);
    EXPECT_EQ(last_cut_name, 0);
    EXPECT_EQ(messages.take(), "Invalid cut buffer name: \"#\n");
    const struct { int name; const char* message; } puts[] = {
        {'#', "Invalid cut buffer name: \"#\n"},
        {'x', "Cut buffer \"x is empty\n"},
        {'X', "Cut buffer \"X is empty\n"},
        {0,   "Cut buffer is empty\n"},
    };
    for (const auto& c : puts) {
        EXPECT_EQ(put(c.name, make_mark(1, 0), 0), 0);
        EXPECT_EQ(cut_name, 0);
        EXPECT_EQ(messages.take(), c.message);
    }
    EXPECT_EQ(store_text(), "abc\n");
}

TEST_F(Cut, AnUnreadableBufferBlockIsReported) {
    open_store("abc\n");
    yank('u', make_mark(1, 0), make_mark(2, 0));
    cut_buffers[9 + 'u' - 'a'].blocks[0] = 500;  // past the end of the temp file
    messages.take();
    put('u', make_mark(1, 0), 0);
    EXPECT_EQ(messages.take(), "Error reading back from tmp file for pasting!\n");
    EXPECT_EQ(store_text(), "abc\n");
}

TEST_F(Cut, DotRepeatWalksTheNumberedBuffersAndReusesTheLastName) {
    open_store(lines(1, 20));
    for (int i = 0; i < 3; i++) cut_lines(0, 1, 1);  // "1" line 3, "2" line 2, "3" line 1
    open_store("end\n");
    put('1', make_mark(1, 0), 0);
    dot_repeat = 1;
    put(0, make_mark(1, 0), 0);
    put(0, make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), "line 1\nline 2\nline 3\nend\n");
    EXPECT_EQ(last_cut_name, '3');
    dot_repeat = 0;

    // A repeated unnamed cut goes to the buffer of the cut it repeats, not to "1".
    yank('g', make_mark(1, 0), make_mark(2, 0));
    dot_repeat = 1;
    yank(0, make_mark(2, 0), make_mark(3, 0));
    dot_repeat = 0;
    char out[16];
    EXPECT_EQ(cut_buffer_text('g', out, sizeof out), 7);
    EXPECT_STREQ(out, "line 2\n");
    EXPECT_EQ(cut_buffer_text(0, out, sizeof out), 7);
    EXPECT_STREQ(out, "line 3\n");

    // The "." buffer is never remembered as the name to repeat.
    yank('.', make_mark(1, 0), make_mark(2, 0));
    EXPECT_EQ(last_cut_name, 'g');
}

TEST_F(Cut, HeldBlocksSurviveLaterChanges) {
    std::string text = lines(1, 600);
    open_store(text);
    yank('h', make_mark(1, 0), make_mark(601, 0));
    // Rewrite every block many times over: no held block may be reused.
    for (int round = 0; round < 20; round++)
        for (std::int32_t line = 1; line <= 600; line += 37)
            change_text(make_mark(line, 0), make_mark(line, 1), round % 2 ? "L" : "X");
    open_store("\n");
    put('h', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), text + "\n");
    EXPECT_EQ(store_fault(), "");
}

// One change that cuts line after line (a global delete) rewrites the same blocks over and
// over: the file blocks nobody names any more are reused, and none that a buffer, the old
// header or the text names.
TEST_F(Cut, ALongChangeReusesTheBlocksNobodyNamesAnyMore) {
    std::string text = lines(1, 3000);
    open_store(text);
    yank('h', make_mark(1, 0), make_mark(3001, 0));
    begin_change(0);
    for (int i = 0; i < 2990; i++) cut_lines(0, 1, 1);
    end_change();
    EXPECT_EQ(store_text(), lines(2991, 3000));
    EXPECT_LT(file_seek(temp_fd, 0, 2) / BLOCK_SIZE, 1000);  // one block for each cut without reuse
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(store_text(), text);
    for (int n = 1; n <= 9; n++) {
        SCOPED_TRACE(n);
        open_store("\n");
        put('0' + n, make_mark(1, 0), 0);
        EXPECT_EQ(store_text(), lines(2991 - n, 2991 - n) + "\n");
    }
    open_store("\n");
    put('h', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), text + "\n");
}

TEST_F(Cut, TextYankedInOneFileIsPutInAnother) {
    std::string dir = ::testing::TempDir();
    edit_mode = EX_MODE;
    std::string first = dir + "cut_first.txt", second = dir + "cut_second.txt";
    for (const auto& [name, text] : {std::pair{first, lines(1, 300)}, std::pair{second, std::string("other\n")}}) {
        int fd = file_open(name.c_str(), OPEN_WRITE, false);
        file_write(fd, text.data(), text.size());
        file_close(fd);
    }
    load_file(first.c_str());
    int first_temp = temp_number;
    yank('f', make_mark(100, 0), make_mark(201, 0));
    discard_file(1);
    std::string first_temp_name = store_temp_name(first_temp);
    EXPECT_TRUE(file_exists(first_temp_name.c_str()));  // kept: buffer "f" names its blocks

    load_file(second.c_str());
    put('f', make_mark(1, 0), 1);
    EXPECT_EQ(store_text(), "other\n" + lines(100, 200));

    select_cut_buffer('f');
    cut_text(make_mark(1, 0), make_mark(2, 0));  // "f" now holds text of the second file
    EXPECT_FALSE(file_exists(first_temp_name.c_str()));
    free_all_buffers();
    EXPECT_FALSE(file_exists(temp_name));
    file_delete(first.c_str());
    file_delete(second.c_str());
}

// Small cuts from changed blocks share blocks of the temp file that are written only later:
// a put in the same change, and puts into the next file, still find every one of them.
TEST_F(Cut, ManySmallCutsArePutInTheSameAndInAnotherFile) {
    std::string dir = ::testing::TempDir();
    edit_mode = EX_MODE;
    auto long_line = [](int i) { return "line " + std::to_string(i) + " " + std::string(80, 'a' + i % 26) + "\n"; };
    std::string text;
    for (int i = 1; i <= 300; i++) text += long_line(i);
    std::string first = dir + "cut_small_first.txt", second = dir + "cut_small_second.txt";
    for (const auto& [name, body] : {std::pair{first, text}, std::pair{second, std::string("other\n")}}) {
        int fd = file_open(name.c_str(), OPEN_WRITE, false);
        file_write(fd, body.data(), body.size());
        file_close(fd);
    }
    load_file(first.c_str());
    begin_change(0);
    for (int c = 'a'; c <= 'z'; c++) cut_lines(c, 10, 10);      // lines 10 to 35, more than a block
    for (int n = 0; n < 9; n++) cut_lines(0, 100, 100);        // lines 126 to 134 into "9" to "1"
    put('z', make_mark(1, 0), 0);
    end_change();
    EXPECT_EQ(fetch_line(1) + std::string("\n"), long_line(35));
    yank('.', make_mark(6, 5), make_mark(6, 9));  // outside a change: "5 ff"

    discard_file(1);
    load_file(second.c_str());
    std::string expected = "other\n";
    for (int c = 'a'; c <= 'z'; c++) {
        put(c, make_mark(line_count, 0), 1);
        expected += long_line(10 + c - 'a');
    }
    for (int n = 9; n >= 1; n--) {
        put('0' + n, make_mark(line_count, 0), 1);
        expected += long_line(126 + 9 - n);
    }
    put('.', make_mark(1, 0), 0);
    EXPECT_EQ(store_text(), "5 ff" + expected);
    EXPECT_EQ(store_fault(), "");
    free_all_buffers();
    file_delete(first.c_str());
    file_delete(second.c_str());
}

// A yank of a block that left the cache unchanged in a long change names a block still on
// its way to the file: that block keeps its place, and a put into another file finds it.
TEST_F(Cut, AYankOfABlockNotYetWrittenIsPutInAnotherFile) {
    std::string text = lines(1, 3000);
    open_store(text);
    begin_change(0);
    for (std::int32_t line = 1; line <= 3000; line += 50) change_text(make_mark(line, 0), make_mark(line, 1), "L");
    for (std::int32_t line = 3000; line >= 1; line -= 150) block_get(block_of_line(line));  // evict unchanged
    yank('k', make_mark(1201, 0), make_mark(1601, 0));
    for (std::int32_t line = 2; line <= 3000; line += 50) change_text(make_mark(line, 0), make_mark(line, 1), "M");
    end_change();
    open_store("\n");
    put('k', make_mark(1, 0), 0);
    std::string want;
    for (std::int32_t n = 1201; n <= 1600; n++)
        want += (n % 50 == 1 ? "L" : "l") + lines(n, n).substr(1);
    EXPECT_EQ(store_text(), want + "\n");
    EXPECT_EQ(store_fault(), "");
}

TEST_F(Cut, LearnedKeysBecomeABuffer) {
    open_store("abc\n");
    learn_name = 'k';
    for (const char* key = "dwxq"; *key; key++) learn_key(*key);
    learn_name = 0;  // the command that stops recording was the last two keys
    learn_key('j');
    char out[16];
    EXPECT_EQ(cut_buffer_text('k', out, sizeof out), 2);
    EXPECT_STREQ(out, "dw");
    EXPECT_EQ(learn_length, 0);
}

TEST_F(Cut, LearnedKeysThatCannotBeWrittenEndTheEditor) {
    open_store("abc\n");
    learn_name = 'k';
    for (const char* key = "dwxq"; *key; key++) learn_key(*key);
    learn_name = 0;
    file_close(temp_fd);
    temp_fd = file_open(temp_name, OPEN_READ, false);  // every write fails
    EXPECT_EXIT((test::messages_to_stderr(), learn_key('j')), ::testing::ExitedWithCode(9),
                "Trouble writing to tmp file");
}

TEST_F(Cut, AFullLearnBufferKeepsEveryKey) {
    open_store("abc\n");
    learn_name = 'm';
    messages.take();
    for (int i = 0; i < 3000; i++) learn_key('a' + i % 26);
    EXPECT_EQ(learn_name, 0);
    EXPECT_EQ(messages.take(), "Learn buffer full\n");
    learn_key('x');
    EXPECT_EQ(cut_buffers[9 + 'm' - 'a'].end, 2046);
}

}  // namespace
}  // namespace morak
