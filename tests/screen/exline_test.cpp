// The bottom-row line editor, maps and digraphs as a user meets them at the ex prompt.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

Options ex_mode() {
    Options o;
    o.args = {"-e"};
    return o;
}

// Waits until some row reads exactly `wanted` (trailing blanks aside).
::testing::AssertionResult row_shows(Screen& s, const std::string& wanted) {
    if (s.wait_for(wanted))
        for (int r = 0; r < s.rows(); ++r)
            if (s.row(r) == wanted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no row reads \"" << wanted << "\":\n" << s.text();
}

TEST(ExLine, EditingKeysAtThePrompt) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("ab\bc\tx");
    EXPECT_TRUE(row_shows(s, ":ac     x"));  // the tab stop counts the prompt
    s.send("\x15" "\x16\x01");
    EXPECT_TRUE(row_shows(s, ":^A"));
    s.send("\x04");  // cancels the line: the quit below is read as a command of its own
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

// The terminal's Backspace key sends its erase character (DEL here); it erases like BS, on
// the command line and in appended text alike.
TEST(ExLine, TheTerminalsBackspaceKeyErases) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("ab\x7f" "c");
    EXPECT_TRUE(row_shows(s, ":ac"));
    s.send("\x15" "a\r" "xy\x7f" "z\r" ".\r" "l\r");
    EXPECT_TRUE(row_shows(s, "xz$"));
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

// The listing comes one flushed line at a time: wait for every line, not only the first.
// At the prompt a line that overflowed is refused as a whole; erased back after the bell,
// the line as shown runs (here an unknown command name, which its message proves).
TEST(ExLine, AnOverlongLineRunsOnlyWhenEditedBack) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    std::string line(200, 'z');  // a line holds 149
    s.send(line + "\r");
    s.send(line + "\b\r");
    ASSERT_TRUE(s.wait_for("Unknown command \"zzz")) << s.text();
    std::string shown = s.text();
    std::size_t refused = shown.find("Line too long");
    std::size_t ran = shown.find("Unknown command");
    EXPECT_LT(refused, ran) << shown;
    EXPECT_EQ(shown.find("Unknown command", ran + 1), std::string::npos) << "the cut line ran";
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

// Waits until the row of the cursor reads exactly `wanted`.
::testing::AssertionResult cursor_row_shows(Screen& s, const std::string& wanted) {
    if (s.wait_until([&] { return s.row(s.cursor().first) == wanted; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the cursor's row does not read \"" << wanted
                                         << "\":\n" << s.text();
}

// Up and Down at the prompt walk through the commands entered before; Down past the newest
// gives back the line as it was typed.
TEST(ExLine, UpAndDownRecallEnteredCommands) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("set ts=4\r");
    s.send("set\r");
    ASSERT_TRUE(s.wait_for("tabstop=4")) << s.text();
    s.send("se");
    s.send("\033[A");
    EXPECT_TRUE(cursor_row_shows(s, ":set"));
    s.send("\033[A");
    EXPECT_TRUE(cursor_row_shows(s, ":set ts=4"));
    s.send("\033[B");
    s.send("\033[B");
    EXPECT_TRUE(cursor_row_shows(s, ":se"));
    s.send("\x15" "\033[A" "\033[A" "\b8\r");
    s.send("set\r");
    ASSERT_TRUE(s.wait_for("tabstop=8")) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

TEST(ExLine, TerminalKeysAreMappedAndListed) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("map\r");
    EXPECT_TRUE(row_shows(s, "<Up>     #H       k"));
    EXPECT_TRUE(row_shows(s, "^<Left>  #s       B"));
    s.send("map #1 :w\r");
    s.send("map\r");
    EXPECT_TRUE(row_shows(s, "#1       #;       :w"));
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

TEST(ExLine, DigraphsAreDefinedListedAndRejected) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("digraph! xyZ\r");
    s.send("digraph\r");
    ASSERT_TRUE(s.wait_for("   xy Z")) << s.text();
    s.send("digraph q\r");
    ASSERT_TRUE(s.wait_for("Digraphs must be composed of two characters")) << s.text();
    s.send("digraph qz\r");
    ASSERT_TRUE(s.wait_for("qz not a digraph")) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

}  // namespace
}  // namespace morak::screen_test
