// Visual mode as a person at the terminal sees it: the rows of the text window, how the
// movement and scrolling keys move it, and the bytes the terminal gets for the cheap updates
// (a scroll, deleted or inserted rows) that a full redraw would also get right on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"

namespace morak::screen_test {
namespace {

namespace fs = std::filesystem;

// Descriptions with and without line insertion and deletion; neither wraps at the margin,
// so that libvterm and the editor agree on where a full row leaves the cursor.
const char* const WITH_AL_DL =
    "lines:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:cl=\\E[H\\E[J:al=\\E[L:dl=\\E[M:so=\\E[7m:se=\\E[m:li#25:co#80:";
const char* const WITHOUT_AL =
    "plain:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:cl=\\E[H\\E[J:so=\\E[7m:se=\\E[m:li#25:co#80:";

// The text of line k in the tests' texts: "line k", or a line that fills an 80-column row.
std::string short_line(int k) { return "line " + std::to_string(k); }
std::string full_line(int k) {
    std::string text = short_line(k);
    return text + std::string(80 - text.size(), '-');
}

// Lines 1 to n of that text.
std::string numbered(int n, std::string (*line)(int) = short_line) {
    std::string text;
    for (int k = 1; k <= n; ++k) text += line(k) + "\n";
    return text;
}

// The numbers of the lines whose text went to the terminal, in the order sent.
std::vector<int> lines_sent(const std::string& bytes) {
    std::vector<int> found;
    for (std::size_t at = bytes.find("line "); at != std::string::npos; at = bytes.find("line ", at + 1)) {
        std::size_t digits = at + 5;
        if (digits < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[digits])))
            found.push_back(std::stoi(bytes.substr(digits)));
    }
    return found;
}

int count_of(const std::string& bytes, const std::string& what) {
    int n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
}

std::vector<int> range(int first, int last) {
    std::vector<int> r;
    for (int k = first; k <= last; ++k) r.push_back(k);
    return r;
}

constexpr int AT = -1;   // a row that shows "@"

// first with n copies of line appended.
std::vector<int> plus(std::vector<int> first, int n, int line) {
    first.insert(first.end(), n, line);
    return first;
}

// The editor on "file" in a fresh directory, in visual mode.
class VisualWindow : public ::testing::Test {
protected:
    void TearDown() override {
        screen.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Starts the editor on text; EXINIT is exinit. Returns once the text is drawn and the
    // file's status line shows.
    Screen& start(const std::string& text, Options o = {}, const std::string& exinit = "") {
        dir = fs::temp_directory_path() / ("visual_screen." + std::to_string(getpid()) + "." +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "file", std::ios::binary) << text;
        o.args = {"file"};
        o.cwd = dir.string();
        o.env.emplace_back("EXINIT", exinit);
        screen = std::make_unique<Screen>(o);
        Screen& s = *screen;
        bool ready = s.wait_for("\"file\"") && s.wait_until([&] { return s.cursor().first == 0; });
        s.settle(100);
        EXPECT_TRUE(ready) << s.text();
        return s;
    }

    // Types keys with the output forgotten before them, then waits until done() holds and
    // the output has stopped, so that output() is exactly what the keys caused.
    bool press(const std::string& notation, const std::function<bool()>& done) {
        Screen& s = *screen;
        s.clear_output();
        s.type(keys(notation));
        bool ok = s.wait_until(done);
        s.settle(100);
        return ok;
    }

    // The text rows show "line N" for the numbers in lines, in order ("@" for AT, "~" for 0 and
    // past the list's end);
    // with top_number, the rows are numbered from it as the number option shows them. The
    // cursor is at row, col.
    ::testing::AssertionResult rows_show(const std::vector<int>& lines, int row, int col, int top_number = 0) {
        Screen& s = *screen;
        for (int r = 0; r < s.rows() - 1; ++r) {
            int line = r < static_cast<int>(lines.size()) ? lines[r] : 0;
            bool text = line > 0;
            std::string want = text ? line_text(line) : line == AT ? "@" : "~";
            if (text && top_number) {
                char number[16];
                std::snprintf(number, sizeof number, "%6d  ", top_number + r);
                want = number + want;
            }
            if (s.row(r) != want)
                return ::testing::AssertionFailure() << "row " << r << " is \"" << s.row(r) << "\", not \""
                                                     << want << "\"\n" << s.text();
        }
        if (s.cursor() != std::make_pair(row, col))
            return ::testing::AssertionFailure() << "cursor at " << s.cursor().first << "," << s.cursor().second
                                                 << ", not " << row << "," << col << "\n" << s.text();
        return ::testing::AssertionSuccess();
    }

    // The window from line top of a text whose lines are numbered 1 to last, the cursor on
    // cursor_line.
    ::testing::AssertionResult window_at(int top, int last, int cursor_line, int cursor_col = 0) {
        return rows_show(range(top, std::min(last, top + screen->rows() - 2)), cursor_line - top, cursor_col);
    }

    // A condition for press(): the window is as window_at says.
    std::function<bool()> shows(int top, int last, int cursor_line, int cursor_col = 0) {
        return [=, this] { return static_cast<bool>(window_at(top, last, cursor_line, cursor_col)); };
    }

    fs::path dir;
    std::unique_ptr<Screen> screen;
    std::string (*line_text)(int) = short_line;   // how the rows show the text's lines
};

TEST_F(VisualWindow, RowsPastTheTextShowTildes) {
    Screen& s = start("one\ntwo\nthree\n");
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.row(2), "three");
    for (int r = 3; r <= 23; ++r) EXPECT_EQ(s.row(r), "~") << r;
    EXPECT_NE(s.row(24).find("\"file\""), std::string::npos) << s.text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 0));
}

// Moving a few lines past the window scrolls it: the terminal gets only the lines that come
// into view, sent at the bottom (whose newline scrolls the screen) or inserted at the top.
TEST_F(VisualWindow, NearMovesScrollTheWindow) {
    struct Case {
        const char* what;
        const char* term;
        const char* termcap;
        const char* before;   // keys that set the window up
        int before_top, before_line;
        const char* keys;
        int top, line;
        std::vector<int> sent;
        const char* must_send;   // a control sequence the update uses; null: none in particular
        bool scrolls;            // the rows already shown stay: the screen is not cleared
    };
    const Case cases[] = {
        {"one line past the bottom", "lines", WITH_AL_DL, "23j", 1, 24, "j", 2, 25, {25}, nullptr, true},
        {"five lines past the bottom", "lines", WITH_AL_DL, "23j", 1, 24, "5j", 6, 29, range(25, 29), nullptr, true},
        {"one line above the top", "lines", WITH_AL_DL, "24jH", 2, 2, "k", 1, 1, {1}, "\x1b[L", true},
        {"five lines above the top", "lines", WITH_AL_DL, "28jH", 6, 6, "5k", 1, 1, {5, 4, 3, 2, 1}, "\x1b[L", true},
        {"above the top without al", "plain", WITHOUT_AL, "24jH", 2, 2, "k", 1, 1, range(1, 24), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.term = c.term;
        o.termcap = c.termcap;
        start(numbered(60), o);
        ASSERT_TRUE(press(c.before, shows(c.before_top, 60, c.before_line))) << window_at(c.before_top, 60, c.before_line).message();
        ASSERT_TRUE(press(c.keys, shows(c.top, 60, c.line))) << window_at(c.top, 60, c.line).message();
        const std::string& out = screen->output();
        EXPECT_EQ(lines_sent(out), c.sent);
        if (c.must_send) { EXPECT_NE(out.find(c.must_send), std::string::npos); }
        if (c.scrolls) { EXPECT_EQ(out.find("\x1b[H\x1b[J"), std::string::npos); }
        TearDown();
    }
}

// A move farther than nearscroll from the window puts the cursor's line in the middle of the
// screen (row 12 of 24 text rows), or as near it as the start of the text allows.
TEST_F(VisualWindow, FarMovesCentreTheCursorLine) {
    struct Case {
        const char* what;
        const char* exinit;
        const char* keys;
        int top, line;
    };
    const Case cases[] = {
        {"to the last line", "", "G", 88, 100},
        {"to the middle", "", "50G", 38, 50},
        {"back to the start", "", "50G1G", 1, 1},
        {"just past nearscroll", "set nearscroll=3", "27j", 16, 28},
        {"within nearscroll", "set nearscroll=3", "26j", 4, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(numbered(100), {}, c.exinit);
        EXPECT_TRUE(press(c.keys, shows(c.top, 100, c.line))) << window_at(c.top, 100, c.line).message();
        TearDown();
    }
}

// Lines gone from the middle of the window: the terminal deletes their rows and only the
// rows that come up from below the window are drawn; with the line numbers, which change on
// every row below, everything from the change down is drawn.
TEST_F(VisualWindow, DeletedLinesTakeTheirRowsWithThem) {
    struct Case {
        const char* what;
        const char* exinit;
        const char* keys;
        int top_number;          // the rows are numbered from this; 0: no numbers
        std::vector<int> sent;
        int deleted_rows;        // dl sequences sent
    };
    std::vector<int> after = range(1, 12);
    for (int k = 15; k <= 26; ++k) after.push_back(k);
    const Case cases[] = {
        {"2dd", "", "2dd", 0, {25, 26}, 2},
        {"dj", "", "dj", 0, {25, 26}, 2},
        {"dj with numbers", "set number", "dj", 1, range(15, 26), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.term = "lines";
        o.termcap = WITH_AL_DL;
        start(numbered(60), o, c.exinit);
        int col = c.top_number ? 8 : 0;
        ASSERT_TRUE(press("12j", [&] { return screen->cursor() == std::make_pair(12, col); }));
        EXPECT_TRUE(press(c.keys, [&] { return rows_show(after, 12, col, c.top_number); }))
            << rows_show(after, 12, col, c.top_number).message();
        const std::string& out = screen->output();
        EXPECT_EQ(lines_sent(out), c.sent);
        EXPECT_EQ(count_of(out, "\x1b[M"), c.deleted_rows);
        TearDown();
    }
}

// A line inserted in the window: with al the terminal opens a row for it and nothing else
// is drawn; without al every row from the insertion down is drawn again.
TEST_F(VisualWindow, InsertedLineOpensARowOrRedrawsBelow) {
    struct Case {
        const char* term;
        const char* termcap;
        std::vector<int> sent;
        int inserted_rows;
    };
    const Case cases[] = {
        {"lines", WITH_AL_DL, {13}, 1},
        {"plain", WITHOUT_AL, range(13, 23), 0},
    };
    std::vector<int> after = range(1, 13);
    for (int k = 13; k <= 23; ++k) after.push_back(k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        Options o;
        o.term = c.term;
        o.termcap = c.termcap;
        start(numbered(60), o);
        ASSERT_TRUE(press("12j", [&] { return screen->cursor() == std::make_pair(12, 0); }));
        EXPECT_TRUE(press(":t.<cr>", [&] { return rows_show(after, 13, 0); })) << rows_show(after, 13, 0).message();
        const std::string& out = screen->output();
        EXPECT_EQ(lines_sent(out), c.sent);
        EXPECT_EQ(count_of(out, "\x1b[L"), c.inserted_rows);
        TearDown();
    }
}

// How a line's bytes show on its row, and where the cursor stands on them.
TEST_F(VisualWindow, RowsShowTheBytesOfTheirLines) {
    const std::string digits = [] {
        std::string d;
        for (int k = 0; k < 10; ++k) d += "0123456789";
        return d;
    }();
    const std::string x79(79, 'x');
    struct Case {
        const char* what;
        const char* exinit;
        std::string text;
        const char* keys;
        std::string row0, row1;
        int col;
        const char* never_sent = nullptr;
    };
    const Case cases[] = {
        {"tab", "", "a\tb\n", "", "a       b", "~", 0},
        {"cursor on a tab: its last column", "", "\tx\nab\tc\n", "", "        x", "ab      c", 7},
        {"cursor on a later tab", "", "\tx\nab\tc\n", "j2l", "        x", "ab      c", 7},
        {"tabstop", "set tabstop=4", "a\tb\n", "", "a   b", "~", 0},
        {"list", "set list", "a\tb\n\tx\n", "j", "a^Ib$", "^Ix$", 0},
        {"control bytes", "", "a\x01" "b\x7f\n", "$", "a^Ab^?", "~", 4},
        {"number", "set number", "a\tb\nc\n", "j", "     1  a       b", "     2  c", 8},
        {"number and list", "set number list", "a\tb\n", "", "     1  a^Ib$", "~", 8},
        {"control byte at the edge", "", x79 + "\x01\n", "", x79 + "^", "~", 0},
        {"two-byte character at the edge", "", x79 + "\xb0\xa1\nz\n", "", x79 + "~", "z", 0, "\xb0"},
        // libvterm shows the bytes of a two-byte character without their high bits.
        {"cursor on it: the view moves", "", x79 + "\xb0\xa1\nz\n", "$", std::string(71, 'x') + "0!", "", 71},
        {"long line, its end", "", digits + "\nabcdefghijklmnopqrstuvwxyz0123456789\n", "$",
         digits.substr(24), "yz0123456789", 75},
        {"and back to its start", "", digits + "\nabcdefghijklmnopqrstuvwxyz0123456789\n", "$0",
         digits.substr(0, 80), "abcdefghijklmnopqrstuvwxyz0123456789", 0},
        {"a tab cut by the left edge", "set sidescroll=12", "abcdefghij\tK" + std::string(70, 'y') + "\n", "$",
         "    K" + std::string(70, 'y'), "~", 74},
        {"sidescroll", "set sidescroll=40", digits + "\n", "$", digits.substr(40), "~", 59},
        {"sidescroll with number", "set sidescroll=40 number", digits + "\n", "$",
         "     1  " + digits.substr(40), "~", 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen& s = start(c.text, {}, c.exinit);
        if (c.never_sent) { EXPECT_EQ(s.output().find(c.never_sent), std::string::npos); }
        auto done = [&] { return s.row(0) == c.row0 && s.row(1) == c.row1 && s.cursor() == std::make_pair(0, c.col); };
        EXPECT_TRUE(press(c.keys, done)) << s.text() << "cursor " << s.cursor().second;
        TearDown();
    }
}

// The window option draws only a band of lines around the cursor; the other rows show "@"
// until the cursor comes to them, when the rows in between are drawn too.
TEST_F(VisualWindow, WindowOptionDrawsABandAmongAtRows) {
    Screen& s = start(numbered(60), {}, "set window=8");
    EXPECT_TRUE(rows_show(plus(range(1, 8), 16, AT), 0, 0));
    EXPECT_TRUE(press("12G", [&] { return rows_show(plus(range(1, 12), 12, AT), 11, 0); }))
        << rows_show(plus(range(1, 12), 12, AT), 11, 0).message();
    std::vector<int> sent = lines_sent(s.output());
    std::sort(sent.begin(), sent.end());
    EXPECT_GE(sent.front(), 8);   // the band's rows stay as they were
    const std::vector<int> between = range(9, 12);
    EXPECT_TRUE(std::includes(sent.begin(), sent.end(), between.begin(), between.end()));
    // Far away: the band is placed around the cursor's line (top line 48), the rest shows
    // "@" or, past the text, "~".
    std::vector<int> far = std::vector<int>(8, AT);
    for (int k = 56; k <= 60; ++k) far.push_back(k);
    EXPECT_TRUE(press("G", [&] { return rows_show(far, 12, 0); })) << rows_show(far, 12, 0).message();
}

// The PC console driver (TERM unset) scrolls the same way and draws in its colours; Ctrl-L
// draws every row again, each once.
TEST_F(VisualWindow, ConsoleDriverScrollsAndRedraws) {
    Options o;
    o.term = "";
    Screen& s = start(numbered(60), o);
    ASSERT_TRUE(press("23j", shows(1, 60, 24)));
    EXPECT_TRUE(press("j", shows(2, 60, 25))) << window_at(2, 60, 25).message();
    EXPECT_EQ(lines_sent(s.output()), std::vector<int>{25});
    EXPECT_TRUE(press("<c-l>", [&] { return lines_sent(s.output()).size() == 24 && window_at(2, 60, 25); }))
        << window_at(2, 60, 25).message();
    std::vector<int> sent = lines_sent(s.output());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, range(2, 25));
    Cell c = s.cell(5, 0);
    EXPECT_EQ(c.fg, 15);   // the normal role: bright white on blue
    EXPECT_EQ(c.bg, 4);
}

// A new window size is taken at the next key and the screen drawn again whole for it; a
// window too small for the editor keeps the old size and says so on the bottom row, and
// when the window is back at that size, what the small window cut off is drawn again.
TEST_F(VisualWindow, WindowResizeRedrawsAtTheNewSize) {
    struct Case {
        int rows, cols;
        int text_rows;   // the text rows drawn at the new size; 0: the size is refused
    };
    const Case cases[] = {{30, 100, 29}, {10, 60, 9}, {25, 29, 0}, {1, 80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        line_text = c.text_rows ? short_line : full_line;
        Screen& s = start(numbered(60, line_text));
        s.resize(c.rows, c.cols);
        if (c.text_rows) {
            EXPECT_TRUE(press("j", shows(1, 60, 2))) << window_at(1, 60, 2).message();
            std::vector<int> sent = lines_sent(s.output());
            std::sort(sent.begin(), sent.end());
            EXPECT_EQ(sent, range(1, c.text_rows));
            // The new last row is where the window scrolls from.
            int below = c.text_rows + 1;
            EXPECT_TRUE(press(std::to_string(c.text_rows - 1) + "j", shows(2, 60, below)))
                << window_at(2, 60, below).message();
            EXPECT_EQ(lines_sent(s.output()), std::vector<int>{below});
        } else {
            EXPECT_TRUE(press("j", [&] { return s.row(c.rows - 1).find(" Screen too small") == 0; })) << s.text();
            // The editor goes on at its old size, and takes a usable size again.
            s.resize(25, 80);
            EXPECT_TRUE(press("j", shows(1, 60, 3))) << window_at(1, 60, 3).message();
        }
        TearDown();
    }
}

// The screen-relative and scrolling keys as the window shows them: H, M and L leave the window
// where it is; the scrolling keys and z move it, Ctrl-E and Ctrl-Y by one row that the
// terminal scrolls (sending only the line that comes into view).
TEST_F(VisualWindow, ScreenKeysMoveTheWindow) {
    struct Case {
        const char* before;   // keys that set the window up, and where it then stands
        int before_top, before_line;
        const char* keys;
        int top, line;
        std::vector<int> sent;   // the lines the keys send; empty: not checked
    };
    const Case cases[] = {
        {"", 1, 1, "L", 1, 24, {}},
        {"", 1, 1, "3L", 1, 22, {}},
        {"", 1, 1, "M", 1, 13, {}},
        {"G", 88, 100, "3H", 88, 90, {}},
        {"", 1, 1, "<c-f>", 23, 23, range(23, 46)},   // a page less two lines
        {"<c-f>", 23, 23, "<c-f>", 45, 45, {}},
        {"<c-f>", 23, 23, "<c-b>", 1, 23, range(1, 24)},
        {"", 1, 1, "<c-b>", 1, 1, {}},
        {"", 1, 1, "<c-d>", 12, 12, {}},    // half a screen, the scroll option
        {"<c-d>", 12, 12, "<c-u>", 1, 12, {}},
        {"", 1, 1, "<c-e>", 2, 2, {25}},
        {"<c-e>", 2, 2, "<c-y>", 1, 2, {1}},
        {"50G", 38, 50, "z<cr>", 50, 50, {}},
        {"50G", 38, 50, "z.", 38, 50, {}},
        {"50G", 38, 50, "z-", 27, 50, {}},
        {"", 1, 1, "30z<cr>", 30, 30, {}},
        {"", 1, 1, "90z<cr>", 90, 90, {}},   // "~" rows below the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.keys);
        Options o;
        o.term = "lines";
        o.termcap = WITH_AL_DL;
        Screen& s = start(numbered(100), o);
        ASSERT_TRUE(press(c.before, shows(c.before_top, 100, c.before_line))) << window_at(c.before_top, 100, c.before_line).message();
        EXPECT_TRUE(press(c.keys, shows(c.top, 100, c.line))) << window_at(c.top, 100, c.line).message();
        if (!c.sent.empty()) {
            std::vector<int> sent = lines_sent(s.output());
            std::sort(sent.begin(), sent.end());
            EXPECT_EQ(sent, c.sent);
        }
        TearDown();
    }
}

// Output of ex commands and of the shell below the visual screen: the terminal adds no CR to
// a LF in raw mode, so every line must begin at column 0 by the editor's own newlines (the
// shell's output by the terminal's cooked mode) or the rows would step to the right.
TEST_F(VisualWindow, OutputBelowTheScreenStartsEachRowAtColumnZero) {
    struct Case {
        const char* keys;
        std::vector<std::string> rows;   // the rows above the bottom one, ending at row 23
        const char* bottom;
        int line;   // the cursor's line once the screen is back
    };
    const Case cases[] = {
        {":1,3p<cr>", {":1,3p", "line 1", "line 2", "line 3"}, "[Hit <RETURN> to continue]", 3},
        {":2,3l<cr>", {":2,3l", "line 2$", "line 3$"}, "[Hit <RETURN> to continue]", 3},
        {":!echo a; echo b<cr>", {":!echo a; echo b", "a", "b"}, "[Press <RETURN> to continue]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Screen& s = start(numbered(60));
        auto done = [&] {
            int first = 24 - static_cast<int>(c.rows.size());
            for (int r = first; r < 24; ++r)
                if (s.row(r) != c.rows[r - first]) return false;
            return s.row(24) == c.bottom;
        };
        EXPECT_TRUE(press(c.keys, done)) << s.text();
        EXPECT_TRUE(press("<cr>", shows(1, 60, c.line))) << s.text();
        TearDown();
    }

    // The option listing fills the screen: each of its rows starts with an option's name.
    Options o;
    o.utf8 = true;   // the listing shows high bytes that a Latin-1 terminal takes as controls
    Screen& s = start(numbered(60), o);
    EXPECT_TRUE(press(":set all<cr>", [&] { return s.row(24) == "[Hit <RETURN> to continue]"; })) << s.text();
    int listed = 0;
    for (int r = 0; r < 24; ++r) {
        std::string row = s.row(r);
        EXPECT_FALSE(row.empty() || row[0] == ' ') << "row " << r << "\n" << s.text();
        if (row.rfind("line ", 0) != 0 && row[0] != ':') ++listed;
    }
    EXPECT_GE(listed, 20) << s.text();
    TearDown();

    // A filter's command runs while the screen stays in raw mode; what it writes to the
    // terminal itself (its error output) still has a CR with each LF.
    Screen& f = start(numbered(5));
    auto read_back = [&] {
        std::size_t errors = f.output().find("e2");
        return errors != std::string::npos && f.output().find("out", errors) != std::string::npos;
    };
    EXPECT_TRUE(press(":r !echo e1 >&2; echo e2 >&2; echo out<cr>", read_back)) << f.text();
    EXPECT_NE(f.output().find("e1\r\ne2\r\n"), std::string::npos);
}

// Rows that fill the screen's width: whether the terminal wraps at once after the last
// column or only with the next character, scrolling, scrolling back and deleting keep every
// row in its place.
TEST_F(VisualWindow, FullRowsStayInTheirPlaces) {
    struct Step {
        const char* keys;
        int top, line;
    };
    const Step steps[] = {
        {"23j", 1, 24}, {"j", 2, 25}, {"3j", 5, 28}, {"H", 5, 5}, {"k", 4, 4}, {"<c-y>", 3, 4},
        {"<c-e>", 4, 4}, {"<c-f>", 26, 26}, {"<c-b>", 4, 26}, {"<c-l>", 4, 26},
    };
    for (const char* term : {"ansi", "xterm-256color"}) {
        SCOPED_TRACE(term);
        line_text = full_line;
        Options o;
        o.term = term;
        start(numbered(60, full_line), o);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.keys);
            EXPECT_TRUE(press(step.keys, shows(step.top, 60, step.line))) << window_at(step.top, 60, step.line).message();
        }
        // A deleted line: the rows below come up (the last of the text follows it).
        std::vector<int> after = range(4, 25);
        after.push_back(27);
        after.push_back(28);
        EXPECT_TRUE(press("dd", [&] { return rows_show(after, 22, 0); })) << rows_show(after, 22, 0).message();
        TearDown();
    }
}

}  // namespace
}  // namespace morak::screen_test
