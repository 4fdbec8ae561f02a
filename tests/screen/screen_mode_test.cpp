// Leaving and re-entering screen mode: the "[Press <RETURN> to continue]" wait after an
// interrupt, and the terminal left as it was found at exit.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

// The ex prompt waits on the bottom row: the editor reads commands (and handles Ctrl-C).
bool at_prompt(Screen& s) {
    return s.wait_until([&] { return s.row(s.rows() - 1) == ":" && s.cursor().second == 1; });
}

TEST(ScreenMode, InterruptWaitsForReturnAndStaysInExMode) {
    for (const char* key : {"\r", ":"}) {
        Options o;
        o.term = "ansi";
        o.args = {"-e", "file.txt"};
        Screen s(o);
        ASSERT_TRUE(at_prompt(s)) << s.text();
        s.send("\x03");
        ASSERT_TRUE(s.wait_for("[Press <RETURN> to continue]")) << s.text();
        EXPECT_EQ(s.cursor().first, 24);
        std::string bottom = s.row(24);
        int at = static_cast<int>(bottom.find("[Press"));
        EXPECT_TRUE(s.cell(24, at).reverse);   // in standout
        EXPECT_FALSE(s.cell(24, at + 30).reverse);
        s.send(key);
        EXPECT_TRUE(at_prompt(s)) << s.text();  // the wait is over: the prompt is back
        EXPECT_EQ(s.row(24).find("[Press"), std::string::npos) << s.text();
        s.send("q!\r");
        ASSERT_TRUE(s.wait_exit()) << s.text();
        EXPECT_EQ(s.exit_status(), 1);
    }
}

TEST(ScreenMode, PcbiosConsoleLeavesTheQuitColourAndNormalCursor) {
    Options o;
    o.term = "";   // unset: the PC BIOS console
    o.args = {"-e", "file.txt"};
    Screen s(o);
    ASSERT_TRUE(at_prompt(s)) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    const std::string& out = s.output();
    EXPECT_NE(out.rfind("\x1b[0;37;40m\x1b[K"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0;97;44m"), std::string::npos);   // drawn in the normal role
}

}  // namespace
}  // namespace morak::screen_test
