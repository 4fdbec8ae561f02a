// Visual mode as the terminal shows it: the "$" at the end of a change while it is typed, the
// pop-up menu below and above the cursor, the wait after a colon command's output, the mode
// indicator of input and overtype, and the bytes that typing and x cost in the middle of a line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

// A directory of the test's own holding "file" with the given text; removed afterwards.
struct TextDir {
    std::string path;
    explicit TextDir(const std::string& text) {
        char pattern[] = "/tmp/morak_screen_visual_XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
        std::ofstream(path + "/file", std::ios::binary) << text;
    }
    ~TextDir() {
        if (!path.empty()) (void)!std::system(("rm -rf '" + path + "'").c_str());
    }
};

// The editor on the text in visual mode, its first screen drawn.
struct Editing {
    TextDir dir;
    Options options;
    explicit Editing(const std::string& text, const char* termcap = nullptr, const char* exinit = "")
        : dir(text) {
        options.cwd = dir.path;
        options.args = {"file"};
        if (termcap) {
            options.term = "vt";
            options.termcap = termcap;
        }
        options.env = {{"EXINIT", exinit}};
    }
};

bool drawn(Screen& s, const std::string& first_row) {
    return s.wait_until([&] { return s.row(0) == first_row && s.cursor() == std::make_pair(0, 0); });
}

std::string lines(int n) {
    std::string text;
    for (int i = 1; i <= n; i++) text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(VisualScreen, ChangeShowsADollarAtItsEnd) {
    Editing e("abcd efg\n");
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "abcd efg")) << s.text();
    s.type(keys("cw"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(0) == "abc$ efg"; })) << s.text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 0));
    s.type(keys("xy"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(0) == "xyc$ efg"; })) << s.text();
    s.type(keys("<esc>"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(0) == "xy efg"; })) << s.text();
    EXPECT_EQ(s.cursor(), std::make_pair(0, 1));
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

// The menu's 11 rows: the arrow on the highlighted item, every row in the pop-up attribute.
void expect_menu(Screen& s, int top, int left, int highlighted) {
    const char* items[] = {"ESC cancel!", " d  delete (cut)", " y  yank (copy)", " p  paste after",
                           " P  paste before", " >  more indented", " <  less indented",
                           " =  reformat", " !  external filter", " ZZ save & exit",
                           " u  undo previous"};
    for (int i = 0; i < 11; i++) {
        std::string row = s.row(top + i);
        std::string want = std::string(i == highlighted ? "-->" : "   ") + items[i];
        EXPECT_EQ(row.substr(left, want.size()), want) << "row " << top + i << "\n" << s.text();
        EXPECT_TRUE(s.cell(top + i, left + 5).reverse) << "row " << top + i;
    }
    EXPECT_EQ(s.cursor(), std::make_pair(top + highlighted, left + 4));
}

TEST(VisualScreen, PopupMenuBelowTheCursor) {
    Editing e(lines(30));
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "line 1")) << s.text();
    s.type(keys("jw\\\\"));   // on row 1, column 5: the menu starts at column 0, on row 2
    ASSERT_TRUE(s.wait_for("ESC cancel!")) << s.text();
    expect_menu(s, 2, 0, 0);
    s.type(keys("jj"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(4).rfind("--> y", 0) == 0; })) << s.text();
    expect_menu(s, 2, 0, 2);
    s.type(keys(">"));        // shifts line 2, and is highlighted first next time
    ASSERT_TRUE(s.wait_until([&] { return s.row(1) == "        line 2"; })) << s.text();
    EXPECT_EQ(s.row(2), "line 3");
    s.type(keys("\\\\"));
    ASSERT_TRUE(s.wait_for("ESC cancel!")) << s.text();
    expect_menu(s, 2, 0, 5);
    s.type(keys("<esc>"));
    ASSERT_TRUE(s.wait_until([&] { return s.row(2) == "line 3"; })) << s.text();
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

TEST(VisualScreen, PopupMenuAboveTheCursorNearTheBottom) {
    Editing e(lines(30));
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "line 1")) << s.text();
    s.type(keys("20G$\\\\")); // row 19, column 5: fewer than 12 rows below, so rows 8 to 18
    ASSERT_TRUE(s.wait_for("ESC cancel!")) << s.text();
    expect_menu(s, 8, 0, 0);
    s.type(keys("d"));        // the item's key chooses it: line 20 goes
    ASSERT_TRUE(s.wait_until([&] { return s.row(19) == "line 21"; })) << s.text();
    EXPECT_EQ(s.row(8), "line 9");
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

// A shell command leaves screen mode and waits with "[Press <RETURN> to continue]" as it
// comes back; a command whose output stays on the screen waits with "[Hit <RETURN> to
// continue]" before the screen is drawn again.
TEST(VisualScreen, ColonOutputWaitsForReturn) {
    Editing e("abc\ndef\n");
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "abc")) << s.text();
    int bottom = s.rows() - 1;
    struct Case {
        const char* keys;
        const char* wait;
        const char* output;  // the row above the wait
    };
    for (const Case& c : {Case{":!echo hi<cr>", "[Press <RETURN> to continue]", "hi"},
                          Case{":1,2p<cr>", "[Hit <RETURN> to continue]", "def"}}) {
        s.type(keys(c.keys));
        ASSERT_TRUE(s.wait_until([&] { return s.row(bottom) == c.wait; })) << s.text();
        EXPECT_TRUE(s.cell(bottom, 0).reverse);
        EXPECT_EQ(s.row(bottom - 1), c.output);
        s.type(keys("<cr>"));
        ASSERT_TRUE(s.wait_until([&] { return s.row(0) == "abc" && s.row(1) == "def" && s.row(bottom).empty(); }))
            << s.text();
    }
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

TEST(VisualScreen, ModeIndicatorForInsertAndOvertype) {
    Editing e("abc\n", nullptr, "set showmode");
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "abc")) << s.text();
    int bottom = s.rows() - 1;
    auto indicator = [&] { return s.row(bottom).substr(std::min<std::size_t>(70, s.row(bottom).size())); };
    ASSERT_TRUE(s.wait_until([&] { return indicator() == "Command"; })) << s.text();
    s.type(keys("i"));
    ASSERT_TRUE(s.wait_until([&] { return indicator() == " Input"; })) << s.text();
    s.type(keys("<esc>R"));
    ASSERT_TRUE(s.wait_until([&] { return indicator() == "Replace"; })) << s.text();
    EXPECT_TRUE(s.cell(bottom, 70).reverse);
    s.type(keys("<esc>"));
    ASSERT_TRUE(s.wait_until([&] { return indicator() == "Command"; })) << s.text();
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

// What one key sends once the editor has settled after the keys before it.
std::string cost(Screen& s, const std::string& before, const std::string& key) {
    s.type(keys(before));
    s.settle(200);
    s.clear_output();
    s.type(keys(key));
    s.settle(200);
    return s.output();
}

constexpr const char* WITH_IC =
    "vt:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:so=\\E[7m:se=\\E[m:al=\\E[L:dl=\\E[M:ic=\\E[@:dc=\\E[P:li#25:co#80:";
constexpr const char* WITH_IM =
    "vt:cm=\\E[%i%d;%dH:up=\\E[A:ce=\\E[K:so=\\E[7m:se=\\E[m:al=\\E[L:dl=\\E[M:im=\\E[4h:ei=\\E[4l:dc=\\E[P:li#25:co#80:";

TEST(VisualScreen, TypingMidLineCostsTheInsertAndTheByte) {
    struct {
        const char* termcap;
        const char* sent;  // what typing the byte costs
    } const cases[] = {
        {WITH_IC, "\x1b[@x"},
        {WITH_IM, "\x1b[4hx\x1b[4l"},
    };
    for (const auto& c : cases) {
        Editing e("abcdef\nsecond\n", c.termcap);
        Screen s(e.options);
        ASSERT_TRUE(drawn(s, "abcdef")) << s.text();
        EXPECT_EQ(cost(s, "lli", "x"), c.sent);
        EXPECT_EQ(s.row(0), "abxcdef");
        s.type(keys("<esc>:q!<cr>"));
        EXPECT_TRUE(s.wait_exit()) << s.text();
    }
}

TEST(VisualScreen, XMidLineCostsADeleteCharacter) {
    Editing e("abcdef\nsecond\n", WITH_IC);
    Screen s(e.options);
    ASSERT_TRUE(drawn(s, "abcdef")) << s.text();
    EXPECT_EQ(cost(s, "ll", "x"), "\x1b[P");
    EXPECT_EQ(s.row(0), "abdef");
    s.type(keys(":q!<cr>"));
    EXPECT_TRUE(s.wait_exit()) << s.text();
}

}  // namespace
}  // namespace morak::screen_test
