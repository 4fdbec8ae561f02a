// The console layer on a real terminal: keys as the PC keyboard reports them, and the
// teletype and row operations as a terminal emulator shows them.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

Options probe(const char* mode, const char* timeout = nullptr) {
    Options o;
    o.program = std::string(MORAK_BINARY_DIR) + "/tests/console_probe";
    o.args = {mode};
    if (timeout) o.args.push_back(timeout);
    return o;
}

TEST(ConsoleKeys, TerminalSequencesArriveAsScanCodes) {
    Screen s(probe("keys"));
    ASSERT_TRUE(s.wait_for("ready"));
    struct Case {
        const char* what;
        std::string sent;
        std::string shown;
    };
    const Case cases[] = {
        {"up arrow",          keys("<up>"),    "key 23 48"},
        {"F1, VT100 form",    "\x1bOP",        "key 23 3b"},
        {"F10",               "\x1b[21~",      "key 23 44"},
        {"ctrl right",        "\x1b[1;5C",     "key 23 74"},
        {"Ctrl-Z is a key",   keys("<c-z>"),   "key 1a"},
        {"Ctrl-\\ is a key",  keys("<c-\\>"),  "key 1c"},
        {"CR stays CR",       keys("<cr>"),    "key 0d"},
        {"F7 by name",        keys("<F7>"),    "key 23 41"},
        {"unknown sequence",  "\x1b[Z",        "key 1b\nkey 5b\nkey 5a"},
    };
    for (const Case& c : cases) {
        s.send(c.sent);
        EXPECT_TRUE(s.wait_for(c.shown + "\n", 3000)) << c.what << "\n" << s.text();
        s.send("\x01");   // a marker between the cases
        ASSERT_TRUE(s.wait_for(c.shown + "\nkey 01\n", 3000)) << c.what << "\n" << s.text();
    }
    s.type("\x1b");
    EXPECT_TRUE(s.wait_for("key 01\nkey 1b\n")) << s.text();
    s.send("q");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), 0);
    // Raw mode: nothing typed was echoed by the terminal driver.
    EXPECT_EQ(s.output().find("[A"), std::string::npos);
}

TEST(ConsoleKeys, TimeOutWithoutKeys) {
    Screen s(probe("keys", "3"));
    ASSERT_TRUE(s.wait_for("ready"));
    EXPECT_TRUE(s.wait_for("timeout\ntimeout\n", 3000)) << s.text();
    s.send("q");
    ASSERT_TRUE(s.wait_exit());
}

TEST(ConsoleDraw, TeletypeAndRowOperations) {
    Screen s(probe("draw"));
    // "B" is the last byte drawn: once the bottom row shows it, every row before it is done.
    ASSERT_TRUE(s.wait_until([&] { return s.row(24) == "B"; })) << s.text();
    std::string alphabet;
    for (int i = 0; i < 80; ++i) alphabet += static_cast<char>('a' + i % 26);
    // Row 0 scrolled away when the bottom row was filled to the margin.
    EXPECT_EQ(s.row(0), "cde!");
    EXPECT_EQ(s.row(2), "xxxxxxxxxxN");
    EXPECT_EQ(s.row(4), "  I");
    EXPECT_EQ(s.row(5), "row5");
    EXPECT_EQ(s.row(6), "row6");
    EXPECT_EQ(s.row(23), std::string(80, 'z'));
    EXPECT_EQ(s.row(24), "B");
    EXPECT_EQ(s.cursor(), std::make_pair(24, 1));
    Cell n = s.cell(2, 10);
    EXPECT_EQ(n.fg, 15);   // normal: bright white on blue
    EXPECT_EQ(n.bg, 4);
    Cell erased = s.cell(2, 40);
    EXPECT_EQ(erased.bg, 4);   // standout's background, blue
    EXPECT_EQ(s.cell(2, 0).fg, 15);
    s.send("x");
    ASSERT_TRUE(s.wait_exit());
}

}  // namespace
}  // namespace morak::screen_test
