// Ex mode in a terminal as a person uses it: the prompt, an error, a listing, and a
// substitute that asks before each change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

class ExMode : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ex_screen.XXXXXX";
        dir = ::mkdtemp(pattern);
        std::ofstream(dir + "/f") << "one\ttwo\n" << "an apple a day\n";
    }
    void TearDown() override {
        int ignored = std::system(("rm -rf '" + dir + "'").c_str());
        (void)ignored;
    }
    Options ex_on_file() {
        Options o;
        o.args = {"-e", "f"};
        o.cwd = dir;
        return o;
    }
    std::string file() {
        std::ifstream in(dir + "/f", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
};

TEST_F(ExMode, PromptErrorAndListing) {
    Screen s(ex_on_file());
    ASSERT_GE(row_of(s, "\"f\"  2 lines, 23 chars"), 0) << s.text();
    EXPECT_EQ(row_of(s, ":"), s.rows() - 1);
    EXPECT_EQ(s.cursor(), std::make_pair(s.rows() - 1, 1));

    s.send("frobnicate\r");
    EXPECT_GE(row_of(s, "Unknown command \"frobnicate\""), 0) << s.text();

    s.send("1list\r");
    EXPECT_GE(row_of(s, "one^Itwo$"), 0) << s.text();
    s.send("q\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(s.exit_status(), 1);
}

TEST_F(ExMode, ConfirmedSubstituteAsksAtEveryMatch) {
    Screen s(ex_on_file());
    ASSERT_TRUE(s.wait_for(":"));
    s.send("2s/a/A/gc\r");
    // Each match is shown in standout in the line as it was, and one key answers it; the
    // line shown last is the bottom row but one (the cursor waits below it).
    struct { int column; const char* answer; } asks[] = {{0, "y"}, {3, "n"}, {9, "y"}, {12, "n"}};
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.column);
        int r = s.rows() - 2;
        // The whole line is drawn, with this match in standout.
        ASSERT_TRUE(s.wait_until([&] {
            return s.row(r) == "an apple a day" && s.cell(r, ask.column).reverse;
        })) << s.text();
        for (int c = 0; c < 14; ++c) EXPECT_EQ(s.cell(r, c).reverse, c == ask.column) << c;
        s.send(ask.answer);
    }
    ASSERT_GE(row_of(s, "An apple A day"), 0) << s.text();
    ASSERT_EQ(row_of(s, ":"), s.rows() - 1) << s.text();
    s.send("w\r");
    ASSERT_TRUE(s.wait_for("Wrote")) << s.text();
    s.send("q\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(file(), "one\ttwo\nAn apple A day\n");
}

}  // namespace
}  // namespace morak::screen_test
