// Text modification: mark adjustment, block splits and merges, joins across blocks, the
// change report, and a randomized comparison with a plain string model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

// Byte position of a Mark in a text of newline-ended lines, and back.
long position_of(const std::string& text, Mark m) {
    long pos = 0;
    for (std::int32_t line = 1; line < mark_line(m) && pos < static_cast<long>(text.size()); line++)
        pos = static_cast<long>(text.find('\n', pos)) + 1;
    return pos + mark_offset(m);
}

Mark mark_at(const std::string& text, long pos) {
    std::int32_t line = 1;
    long start = 0;
    for (long i = 0; i < pos; i++)
        if (text[i] == '\n') {
            line++;
            start = i + 1;
        }
    return make_mark(line, static_cast<int>(pos - start));
}

// "" when equal, else where the two texts part, with a little context.
std::string difference(const std::string& got, const std::string& want) {
    if (got == want) return "";
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) i++;
    std::size_t from = i < 20 ? 0 : i - 20;
    return "texts part at byte " + std::to_string(i) + " of " + std::to_string(want.size()) + ": got \"" +
           got.substr(from, 60) + "\", want \"" + want.substr(from, 60) + "\"";
}

std::string lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++) text += "line " + std::to_string(i) + "\n";
    return text;
}

struct Modify : ::testing::Test {
    void TearDown() override { close_store(); }
    void edit_delete(Mark from, Mark to) {
        begin_change(0);
        delete_text(from, to);
        end_change();
    }
    void edit_add(Mark at, const std::string& text) {
        begin_change(0);
        add_text(at, text.c_str());
        end_change();
    }
};

TEST_F(Modify, DeletingEverythingLeavesOneEmptyLine) {
    open_store(lines(1, 400));
    cursor = make_mark(300, 2);
    edit_delete(make_mark(1, 0), make_mark(line_count + 1, 0));
    EXPECT_EQ(store_text(), "\n");
    EXPECT_EQ(cursor, make_mark(1, 0));
    EXPECT_EQ(store_fault(), "");
}

TEST_F(Modify, DeletingWholeLinesMovesMarksAndReports) {
    open_store(lines(1, 12));
    marks[0] = make_mark(10, 2);
    marks[1] = make_mark(7, 1);
    marks[2] = make_mark(4, 3);
    marks[3] = make_mark(12, 1);
    edit_delete(make_mark(5, 0), make_mark(10, 0));
    EXPECT_EQ(marks[0], make_mark(5, 2));
    EXPECT_EQ(marks[1], make_mark(5, 0));
    EXPECT_EQ(marks[2], make_mark(4, 3));
    EXPECT_EQ(marks[3], make_mark(7, 0));  // on the last line: to its start
    EXPECT_EQ(report_count, 5);
    EXPECT_STREQ(report_label, "deleted");
    EXPECT_EQ(store_text(), lines(1, 4) + lines(10, 12));
}

TEST_F(Modify, DeletingInsideALineMovesLaterMarksLeft) {
    open_store("abcdefgh\nnext\n");
    marks[0] = make_mark(1, 6);
    marks[1] = make_mark(1, 2);
    marks[2] = make_mark(1, 1);
    edit_delete(make_mark(1, 1), make_mark(1, 4));
    EXPECT_EQ(store_text(), "aefgh\nnext\n");
    EXPECT_EQ(marks[0], make_mark(1, 3));
    EXPECT_EQ(marks[1], make_mark(1, 1));
    EXPECT_EQ(marks[2], make_mark(1, 1));
}

TEST_F(Modify, DeletingANewlineInsideItsLineJoinsAndMovesTheNextLinesMarks) {
    open_store("ab\ncd\nef\n");
    marks[0] = make_mark(2, 1);
    marks[1] = make_mark(3, 1);
    edit_delete(make_mark(1, 2), make_mark(1, 3));
    EXPECT_EQ(store_text(), "abcd\nef\n");
    EXPECT_EQ(marks[0], make_mark(1, 3));
    EXPECT_EQ(marks[1], make_mark(2, 0));  // the last line: to its start
}

TEST_F(Modify, InsertingALineBreakSplitsTheLine) {
    open_store("abcdefgh\n");
    marks[0] = make_mark(1, 5);
    marks[1] = make_mark(1, 3);
    marks[2] = make_mark(1, 2);
    edit_add(make_mark(1, 3), "\xB0\xA1\n\xC4\xA2");
    EXPECT_EQ(store_text(), "abc\xB0\xA1\n\xC4\xA2" "defgh\n");
    EXPECT_EQ(marks[0], make_mark(2, 4));
    EXPECT_EQ(marks[1], make_mark(2, 2));
    EXPECT_EQ(marks[2], make_mark(1, 2));
}

TEST_F(Modify, AddingWholeLinesReports) {
    open_store("a\nb\n");
    edit_add(make_mark(2, 0), "x\ny\nz\n");
    EXPECT_EQ(report_count, 3);
    EXPECT_STREQ(report_label, "added");
    edit_add(make_mark(line_count + 1, 0), "end\n");
    EXPECT_EQ(store_text(), "a\nx\ny\nz\nb\nend\n");
}

TEST_F(Modify, AnOverflowingBlockSplitsBetweenLines) {
    // One block filled to 2040 bytes; the insertion lands in the middle of its last line.
    std::string first(1000, 'a'), last(1038, 'b');
    open_store_blocks({first + "\n" + last + "\n"});
    edit_add(make_mark(2, 500), std::string(40, 'x').c_str());
    EXPECT_EQ(store_fault(), "");
    EXPECT_EQ(line_index[1], 1);
    EXPECT_EQ(line_index[2], 2);
    EXPECT_EQ(store_text(), first + "\n" + last.substr(0, 500) + std::string(40, 'x') + last.substr(500) + "\n");
}

TEST_F(Modify, LongInsertionFillsSeveralBlocks) {
    open_store("top\nbottom\n");
    std::string text;
    for (int i = 0; i < 30; i++) text += std::string(300, static_cast<char>('a' + i % 26)) + "\n";
    edit_add(make_mark(2, 3), text);
    EXPECT_EQ(store_fault(), "");
    EXPECT_EQ(store_text(), "top\nbot" + text + "tom\n");
    EXPECT_GT(line_index[4], 0);
    EXPECT_LT(line_index[4], LINE_INFINITY);
}

TEST_F(Modify, ASmallFollowingBlockIsMergedOnInsertion) {
    open_store_blocks({"a\n", "b\nc\n", "d\n"});
    edit_add(make_mark(1, 1), "x");
    EXPECT_EQ(store_text(), "ax\nb\nc\nd\n");
    EXPECT_EQ(line_index[1], 3);
    EXPECT_EQ(line_index[2], 4);
    EXPECT_EQ(line_index[3], LINE_INFINITY);
}

// Deleting three lines of every four down a long text, as a global delete does, leaves the
// text in full blocks rather than in as many quarter-full ones, and undo brings it all back.
TEST_F(Modify, DeletingMostLinesDownATextLeavesFullBlocks) {
    std::string text = lines(1, 4000), kept;
    for (int i = 1; i <= 4000; i++)
        if (i % 4 == 0) kept += lines(i, i);
    open_store(text);
    int blocks_before = last_block();
    begin_change(0);
    for (std::int32_t n = 1; n <= line_count;) {
        if (std::atoi(fetch_line(n) + 5) % 4 != 0)
            delete_text(make_mark(n, 0), make_mark(n + 1, 0));
        else
            n++;
    }
    end_change();
    EXPECT_EQ(difference(store_text(), kept), "");
    EXPECT_EQ(store_fault(), "");
    EXPECT_LE(last_block(), blocks_before / 3);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(difference(store_text(), text), "");
}

// A deletion from inside a line to a later block: the joined line must end up whole in one
// block, whether it fits the first block, the second, or neither.
struct JoinCase {
    const char* name;
    std::vector<std::string> blocks;
    Mark from, to;
};

TEST_F(Modify, DeletionIntoALaterBlockKeepsLinesWhole) {
    std::string a100(99, 'a'), a1000(999, 'a'), a1900(1899, 'a'), b1000(999, 'b'), b500(499, 'b');
    std::string l140(139, 'L'), l1040(1039, 'L'), m100(99, 'M'), m1040(1039, 'M');
    const JoinCase cases[] = {
        {"fits the first block", {a100 + "\n" + l140 + "\n", m100 + "\n" + b500 + "\n"},
         make_mark(2, 10), make_mark(3, 40)},
        {"fits the second block", {a1900 + "\n" + l140 + "\n", m100 + "\n" + b500 + "\n"},
         make_mark(2, 130), make_mark(3, 50)},
        {"fits neither", {a1000 + "\n" + l1040 + "\n", m1040 + "\n" + b1000 + "\n"},
         make_mark(2, 1000), make_mark(3, 5)},
        {"across a middle block", {a100 + "\n" + l140 + "\n", b1000 + "\n", m100 + "\n" + b500 + "\n"},
         make_mark(2, 7), make_mark(4, 9)},
        {"to the start of the next block", {a100 + "\n" + l140 + "\n", m100 + "\n" + b500 + "\n"},
         make_mark(2, 7), make_mark(3, 0)},
        {"to the end of the text", {a100 + "\n" + l140 + "\n", m100 + "\n" + b500 + "\n"},
         make_mark(2, 7), make_mark(5, 0)},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_store_blocks(c.blocks);
        std::string model;
        for (const std::string& b : c.blocks) model += b;
        long from = position_of(model, c.from), to = position_of(model, c.to);
        model.erase(from, to - from);
        if (model.back() != '\n') model += '\n';
        edit_delete(c.from, c.to);
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(difference(store_text(), model), "");
        EXPECT_EQ(line_count, mark_line(mark_at(model, model.size())) - 1);
        close_store();
    }
}

// A deletion whose join would make a line longer than a block holds keeps the two parts
// as lines of their own: no byte of the text that is left may be lost.
TEST_F(Modify, AJoinTooLongForABlockKeepsBothPartsAsLines) {
    const std::string a(2000, 'a'), b(2000, 'b');
    const struct {
        const char* name;
        std::vector<std::string> blocks;
        Mark from, to;
        std::string text;
    } cases[] = {
        {"inside both lines", {a + "\n", b + "\n", "c\n"}, make_mark(1, 1999), make_mark(2, 1),
         a.substr(0, 1999) + "\n" + b.substr(1) + "\nc\n"},
        {"only the newline", {a + "\n", b + "\n", "c\n"}, make_mark(1, 2000), make_mark(2, 0),
         a + "\n" + b + "\nc\n"},
        {"over a middle block", {a + "\n", "x\n", b + "\n", "c\n"}, make_mark(1, 1000), make_mark(3, 0),
         a.substr(0, 1000) + "\n" + b + "\nc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_store_blocks(c.blocks);
        Mark on_b = make_mark(mark_line(c.to), 1500);
        marks[0] = on_b;                      // in b's line after the deletion
        marks[1] = c.from + 1;                // inside the deleted text
        marks[2] = make_mark(line_count, 0);  // on "c"
        edit_delete(c.from, c.to);
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(store_text().size(), c.text.size());
        EXPECT_TRUE(store_text() == c.text);
        EXPECT_EQ(line_count, std::count(c.text.begin(), c.text.end(), '\n'));
        // The marks stay on their characters: b's line is now line 2.
        EXPECT_EQ(marks[0], make_mark(2, 1500 - mark_offset(c.to)));
        EXPECT_EQ(marks[1], make_mark(2, 0));
        EXPECT_EQ(marks[2], make_mark(3, 0));
        close_store();
    }
}

TEST_F(Modify, ChangingACharacterToItselfIsNoChange) {
    open_store("abc\n");
    fetch_line(1);
    text_changed = 0;
    std::uint32_t count = change_count;
    change_text(make_mark(1, 1), make_mark(1, 2), "b");
    EXPECT_EQ(change_count, count);
    EXPECT_EQ(text_changed, 0);
    EXPECT_EQ(file_flags & FILE_MODIFIED, 0);
    change_text(make_mark(1, 1), make_mark(1, 2), "X");
    EXPECT_EQ(store_text(), "aXc\n");
    EXPECT_NE(file_flags & FILE_MODIFIED, 0);
}

TEST_F(Modify, ChangingANewlineTakesTheSlowPath) {
    open_store("ab\ncd\n");
    change_text(make_mark(1, 2), make_mark(1, 3), "X");
    EXPECT_EQ(store_text(), "abXcd\n");
    EXPECT_STREQ(report_label, "changed");
    change_text(make_mark(1, 0), make_mark(1, 2), "12\n3");
    EXPECT_EQ(store_text(), "12\n3Xcd\n");
}

// Replacing the whole text by whole lines leaves those lines and no extra empty one, and
// one undo brings the old text back.
TEST_F(Modify, ChangingTheWholeTextLeavesJustTheNewText) {
    const struct {
        const char* before;
        const char* text;
        const char* after;
    } cases[] = {
        {"x\n", "hello\n", "hello\n"},
        {"a\nb\nc\n", "x\ny\n", "x\ny\n"},
        {"\n", "a\n", "a\n"},
        {"x\n", "hello", "hello\n"},
        {"x\n", "\n", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + std::string(" by ") + c.text);
        open_store(c.before);
        change_text(make_mark(1, 0), make_mark(line_count + 1, 0), c.text);
        EXPECT_EQ(store_text(), c.after);
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(undo(), 1);
        EXPECT_EQ(store_text(), c.before);
        close_store();
    }
}

// A line longer than a block holds (2046 bytes and its newline) is broken, as loading a
// file breaks it, with a message: a newline goes into the inserted text where the line would
// pass the limit, never between the bytes of a two-byte character, and no byte is lost.
struct ModifyLimits : Modify {
    void SetUp() override { opt_pcbios = 0; }  // messages as text on standard output
    test::CapturedOutput messages;
};

TEST_F(ModifyLimits, ALineLongerThanABlockHoldsIsBroken) {
    const std::string a5(5, 'a'), a7(7, 'a'), a1000(1000, 'a'), a2039(2039, 'a'), a2040(2040, 'a'),
        a2045(2045, 'a'), a2046(2046, 'a'), b1046(1046, 'b');
    const char* broke = "Newline characters have been inserted to break up long lines\n";
    const struct {
        const char* name;
        std::string before;
        bool change;
        Mark from, to;
        std::string text, after;
        bool broken;
    } cases[] = {
        {"one more byte in a full line", "x\n" + a2046 + "\ny\n", false, make_mark(2, 7), 0, "b",
         "x\n" + a7 + "\nb" + a2039 + "\ny\n", true},
        {"a first piece too long", "x\n" + a2045 + "\ny\n", false, make_mark(2, 2045), 0, "bc\nd",
         "x\n" + a2045 + "b\nc\nd\ny\n", true},
        {"a last piece too long", "x\n" + a2045 + "\ny\n", false, make_mark(2, 0), 0, "d\nbc",
         "x\nd\nb\nc" + a2045 + "\ny\n", true},
        {"a middle piece too long", "x\n", false, make_mark(1, 1), 0, "\n" + a2046 + "b\n",
         "x\n" + a2046 + "\nb\n\n", true},
        {"appended after the last line", "x\n", false, make_mark(2, 0), 0, a2046 + "b", "x\n" + a2046 + "\nb\n", true},
        {"two bytes for one", "x\n" + a2046 + "\n", true, make_mark(2, 5), make_mark(2, 6), "bc",
         "x\n" + a5 + "\nbc" + a2040 + "\n", true},
        {"joined over a newline", a1000 + "\n" + b1046 + "\n", true, make_mark(1, 1000), make_mark(2, 0), "c",
         a1000 + "\nc" + b1046 + "\n", true},
        {"a two-byte character at the limit", "x\n" + a2045 + "\n", false, make_mark(2, 2045), 0, "\xB0\xA1",
         "x\n" + a2045 + "\n\xB0\xA1\n", true},
        {"a two-byte character before the rest", "x\n" + a2045 + "\n", false, make_mark(2, 0), 0, "d\n\xB0\xA1",
         "x\nd\n\xB0\xA1\n" + a2045 + "\n", true},
        {"the longest line that fits", "x\n" + a2045 + "\ny\n", false, make_mark(2, 2045), 0, "b",
         "x\n" + a2045 + "b\ny\n", false},
        {"a whole line that fits", "x\n", false, make_mark(2, 0), 0, a2046 + "\n", "x\n" + a2046 + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_store(c.before);
        marks[0] = make_mark(line_count, 0);  // the start of the last line
        std::string last = fetch_line(line_count);
        messages.take();
        if (c.change)
            change_text(c.from, c.to, c.text.c_str());
        else
            edit_add(c.from, c.text);
        EXPECT_EQ(messages.take(), c.broken ? broke : "");
        EXPECT_TRUE(store_text() == c.after) << difference(store_text(), c.after);
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(line_count, std::count(c.after.begin(), c.after.end(), '\n'));
        // An insertion before the mark moves it with its text, broken lines and all.
        if (!c.change) {
            EXPECT_EQ(std::string(fetch_line(mark_line(marks[0])) + mark_offset(marks[0])), last);
        }
        close_store();
    }
}

// Text fed in pieces of any size lands as the same lines: every byte kept, long lines broken
// where add_text would break them, never inside a two-byte character, and the lines counted.
TEST_F(ModifyLimits, TextFedInPiecesKeepsEveryByteWhateverThePieces) {
    const std::string pair = "\xB0\xA1";
    std::string input, want;
    for (int i = 0; i < 1250; i++) input += pair;  // 2500 bytes: 1023 characters fit a line
    input += "\n";
    want = input.substr(0, 2046) + "\n" + input.substr(2046);
    std::string odd = "a";                         // one byte, then characters across the limit
    for (int i = 0; i < 1100; i++) odd += pair;
    input += odd + "\n";
    want += odd.substr(0, 2045) + "\n" + odd.substr(2045) + "\n";
    input += std::string("n\0l", 3) + "\nlast";     // a NUL, and a line without its newline
    want += "n\x80l\nlast\n";
    for (long piece : {1L, 1023L, 2047L, static_cast<long>(input.size())}) {
        SCOPED_TRACE(piece);
        open_store("above\nbelow\n");
        begin_change(0);
        LineFeed feed(2);
        for (std::size_t at = 0; at < input.size(); at += piece)
            feed.take(input.data() + at, std::min<long>(piece, static_cast<long>(input.size() - at)));
        std::int32_t after = feed.finish();
        end_change();
        EXPECT_TRUE(store_text() == "above\n" + want + "below\n") << difference(store_text(), "above\n" + want + "below\n");
        EXPECT_EQ(store_fault(), "");
        EXPECT_EQ(after, 2 + std::count(want.begin(), want.end(), '\n'));
        EXPECT_TRUE(feed.broke && feed.had_nuls && feed.unended);
        close_store();
    }
    open_store("x\n");
    text_changed = 0;
    LineFeed nothing(2);
    EXPECT_EQ(nothing.finish(), 2);
    EXPECT_EQ(text_changed, 0) << "no text, no change";
}

// A Mark names lines up to 1048575: an insertion past that keeps the text safe as an
// overflow of the blocks does, and is never made.
TEST_F(ModifyLimits, MoreLinesThanAMarkNamesPreserveTheTextAndEnd) {
    std::vector<std::string> blocks(512, std::string(2047, '\n'));
    blocks.push_back(std::string(MAX_TEXT_LINES - 512 * 2047, '\n'));
    open_store_blocks(blocks);
    ASSERT_EQ(line_count, MAX_TEXT_LINES);
    edit_add(make_mark(MAX_TEXT_LINES, 0), "x");  // no new line: taken
    EXPECT_EQ(fetch_line(MAX_TEXT_LINES), std::string("x"));
    EXPECT_EXIT((test::messages_to_stderr(), edit_add(make_mark(2, 0), "y\n")), ::testing::ExitedWithCode(9),
                "BAD NEWS: edit buffer overflow -- GOOD NEWS: text preserved");
}

// Random edits against a string model. Marks are byte positions in the model; a deletion
// pulls those inside it to its start, an insertion pushes those at or after it.
struct Model {
    std::string text;
    long marks[NUM_MARKS];  // -1 = unset

    long last_line_start() const {
        if (text.size() < 2) return 0;
        std::size_t nl = text.rfind('\n', text.size() - 2);
        return nl == std::string::npos ? 0 : static_cast<long>(nl) + 1;
    }
    void erase(long from, long to) {
        if (from == to) return;
        for (long& m : marks)
            if (m > from) m = m < to ? from : m - (to - from);
        text.erase(from, to - from);
        if (text.empty()) text = "\n";
        if (text.back() != '\n') text += '\n';
        long last = last_line_start();
        for (long& m : marks)
            if (m > last) m = last;
    }
    void insert(long at, const std::string& s) {
        for (long& m : marks)
            if (m >= at) m += static_cast<long>(s.size());
        text.insert(at, s);
        if (text.back() != '\n') text += '\n';
    }
    std::int32_t line_total() const { return static_cast<std::int32_t>(std::count(text.begin(), text.end(), '\n')); }
    Mark mark(int i) const { return marks[i] < 0 ? 0 : mark_at(text, marks[i]); }
    std::size_t longest_line() const {
        std::size_t longest = 0, start = 0;
        for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            longest = std::max(longest, nl - start);
        return longest;
    }
};

std::string describe(const Model& m) {
    std::ostringstream out;
    out << m.line_total() << " lines, marks";
    for (int i = 0; i < NUM_MARKS; i++) out << ' ' << m.mark(i);
    return out.str();
}

std::string store_state() {
    std::ostringstream out;
    out << line_count << " lines, marks";
    for (Mark m : marks) out << ' ' << m;
    return out.str();
}

TEST_F(Modify, RandomEditsMatchAStringModel) {
    std::mt19937 rng(20261222);
    auto below = [&](long n) { return n <= 0 ? 0L : static_cast<long>(rng() % n); };
    auto piece = [&] {
        std::string s;
        if (below(8) == 0) {
            s.assign(200 + below(1200), static_cast<char>('A' + below(26)));
            if (below(2)) s += '\n';
            return s;
        }
        static const char* const atoms[] = {"a", "b", " ", "\n", "\xB0\xA1", "\xC4" "A", "xyz\n"};
        for (long n = 1 + below(10); n > 0; n--) s += atoms[below(7)];
        return s;
    };

    Model model;
    for (int i = 0; i < 400; i++) model.text += "line " + std::to_string(i) + std::string(below(60), '-') + "\n";
    open_store(model.text);
    auto scatter_marks = [&] {
        for (int i = 0; i < NUM_MARKS; i++) {
            model.marks[i] = below(4) == 0 ? -1 : below(static_cast<long>(model.text.size()));
            marks[i] = model.mark(i);
        }
    };
    scatter_marks();

    for (int step = 0; step < 3000; step++) {
        if (step % 97 == 0) scatter_marks();
        long size = static_cast<long>(model.text.size());
        int kind = static_cast<int>(below(size > 30000 ? 2 : 3));  // 0 delete, 1 change, 2 add
        long from = kind == 2 && below(20) == 0 ? size : below(size);
        long span = below(5) == 0 ? below(6000) : below(12);
        long to = std::min(size, from + (kind == 1 && below(3) == 0 ? 1 : span));
        std::string text = kind == 0 ? "" : kind == 1 && below(2) ? std::string(1, "ab\n"[below(3)]) : piece();

        Model after = model;
        bool fast = kind == 1 && to == from + 1 && text.size() == 1 && text != "\n" && model.text[from] != '\n';
        if (kind == 2) {
            after.insert(from, text);
        } else if (fast) {
            after.text[from] = text[0];
        } else {
            after.erase(from, to);
            if (kind == 1) after.insert(from, text);
            // The whole text changed to whole lines: the emptied text's one line goes.
            if (kind == 1 && from == 0 && to == size && !text.empty() && text.back() == '\n')
                after.erase(after.last_line_start(), static_cast<long>(after.text.size()));
        }
        if (after.longest_line() > 2000) continue;

        Mark mfrom = mark_at(model.text, from), mto = mark_at(model.text, to);
        std::ostringstream op;
        op << "step " << step << ": " << (kind == 0 ? "delete" : kind == 1 ? "change" : "add") << ' '
           << mfrom << ' ' << mto << " \"" << text.substr(0, 40) << "\" (" << text.size() << " bytes)";
        SCOPED_TRACE(op.str());

        Mark before_cursor = mark_at(model.text, below(size));
        cursor = before_cursor;
        if (std::getenv("STORE_DEBUG_STEP") && step == std::atoi(std::getenv("STORE_DEBUG_STEP")))
            std::fprintf(stderr, "before:\n%s", store_dump().c_str());
        begin_change(0);
        if (kind == 0)
            delete_text(mfrom, mto);
        else if (kind == 1)
            change_text(mfrom, mto, text.c_str());
        else
            add_text(mfrom, text.c_str());
        end_change();

        if (std::getenv("STORE_DEBUG_STEP") && step == std::atoi(std::getenv("STORE_DEBUG_STEP")))
            std::fprintf(stderr, "after:\n%s", store_dump().c_str());
        ASSERT_EQ(store_fault(), "") << store_dump();
        ASSERT_EQ(difference(store_text(), after.text), "");
        ASSERT_EQ(store_state(), describe(after));

        if (step % 7 == 0) {
            ASSERT_EQ(undo(), 1);
            ASSERT_EQ(difference(store_text(), model.text), "") << "after undo";
            ASSERT_EQ(store_state(), describe(model)) << "after undo";
            ASSERT_EQ(cursor, before_cursor) << "after undo";
            ASSERT_EQ(undo(), 1);
            ASSERT_EQ(difference(store_text(), after.text), "") << "after undoing the undo";
            ASSERT_EQ(store_state(), describe(after)) << "after undoing the undo";
            ASSERT_EQ(store_fault(), "");
        }
        model = after;
    }
}

}  // namespace
}  // namespace morak
