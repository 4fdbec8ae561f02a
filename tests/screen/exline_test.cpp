// The bottom-row line editor, maps and digraphs as a user meets them at the ex prompt.
#include <gtest/gtest.h>

#include "harness.h"

namespace morak::screen_test {
namespace {

Options ex_mode() {
    Options o;
    o.args = {"-e"};
    return o;
}

TEST(ExLine, EditingKeysAtThePrompt) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.settle();
    auto [row, column] = s.cursor();
    s.send("ab\bc\tx");
    s.settle();
    EXPECT_EQ(s.row(row).substr(column), "ac     x") << s.text();  // the tab stop counts the prompt
    s.send("\x15" "\x16\x01");
    s.settle();
    EXPECT_EQ(s.row(row).substr(column), "^A") << s.text();
    s.send("\x04");  // cancels the line
    s.settle();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

TEST(ExLine, TerminalKeysAreMappedAndListed) {
    Screen s(ex_mode());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("map\r");
    ASSERT_TRUE(s.wait_for("<Up>     #H       k")) << s.text();
    EXPECT_NE(s.text().find("^<Left>  #s       B"), std::string::npos) << s.text();
    s.send("map #1 :w\r");
    s.send("map\r");
    ASSERT_TRUE(s.wait_for("#1       #;       :w")) << s.text();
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
