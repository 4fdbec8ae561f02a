// Terminal set-up as the user meets it: unknown terminals, tiny screens and descriptions that
// cannot drive the visual screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "harness.h"

namespace morak::screen_test {
namespace {

// The editor reads keys on a screen of the terminal's size: the visual screen is drawn ("~"
// down to the row above the bottom one), or the ex prompt waits on the bottom row.
bool ready_for_keys(Screen& s) {
    int bottom = s.rows() - 1;
    return s.wait_until([&] {
        return (s.row(1) == "~" && s.row(bottom - 1) == "~") ||
               (s.row(bottom) == ":" && s.cursor() == std::make_pair(bottom, 1));
    });
}

TEST(TerminalStartup, UnknownTermExitsWithThree) {
    Options o;
    o.term = "nosuchterminal";
    o.args = {"file.txt"};
    Screen s(o);
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), 3);
    EXPECT_EQ(s.row(0), "Unrecognized TERM type");
}

TEST(TerminalStartup, TermcapNamesFieldIsSearchedFirst) {
    Options o;
    o.term = "ANSI";   // no built-in of that name: only the TERMCAP value can supply it
    o.termcap = "xANSIx:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#25:co#80:";
    o.args = {"file.txt"};
    Screen s(o);
    ASSERT_TRUE(ready_for_keys(s)) << s.text();
    s.send(":q!\r");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_EQ(s.output().find("Unrecognized TERM type"), std::string::npos);
}

TEST(TerminalStartup, ScreenTooSmallExitsWithTwo) {
    struct Case {
        int rows, cols;
    };
    const Case cases[] = {{1, 80}, {25, 29}};
    for (const Case& c : cases) {
        Options o;
        o.rows = c.rows;
        o.cols = c.cols;
        o.term = "tiny";
        std::string termcap = "tiny:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#" + std::to_string(c.rows) +
                              ":co#" + std::to_string(c.cols) + ":";
        o.termcap = termcap.c_str();
        Screen s(o);
        ASSERT_TRUE(s.wait_exit()) << c.rows << "x" << c.cols;
        EXPECT_EQ(s.exit_status(), 2) << c.rows << "x" << c.cols;
        EXPECT_NE(s.output().find("Screen too small"), std::string::npos) << s.output();
    }
}

TEST(TerminalStartup, ConsoleSizeWinsOverTheDescription) {
    // A description too small for use is harmless when the terminal reports a usable size.
    Options o;
    o.rows = 20;
    o.cols = 60;
    o.term = "tiny";
    o.termcap = "tiny:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#1:co#10:";
    Screen s(o);
    ASSERT_TRUE(ready_for_keys(s)) << s.text();
    s.send(":q!\r");
    ASSERT_TRUE(s.wait_exit());
    EXPECT_NE(s.exit_status(), 2);
    EXPECT_EQ(s.output().find("Screen too small"), std::string::npos);
}

TEST(TerminalStartup, WithoutCeTheEditorRunsInExMode) {
    Options o;
    o.term = "noce";
    o.termcap = "noce:up=\\E[A:cm=\\E[%i%d;%dH:li#25:co#80:";
    o.args = {"file.txt"};
    Screen s(o);
    ASSERT_TRUE(s.wait_for("This termcap entry lacks the :ce=: capability")) << s.text();
    EXPECT_EQ(s.text().find(":up=:"), std::string::npos);
    // Ex commands are read at once: the ex prompt comes, no visual screen of tildes was drawn
    // before it, and "q!" without a colon quits.
    ASSERT_TRUE(s.wait_until([&] { return s.row(24) == ":"; })) << s.text();
    EXPECT_EQ(s.text().find("\n~"), std::string::npos) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(s.exit_status(), 1);
}

// A terminal that only the system's terminfo database describes (here one of the test's own,
// compiled with tic) starts, and its keys are mapped in the form the keyboard delivers them.
TEST(TerminalStartup, ATerminalKnownOnlyToTerminfoStarts) {
    struct TempDir {
        std::string path;
        TempDir() {
            char pattern[] = "/tmp/morak_screen_terminfo_XXXXXX";
            if (::mkdtemp(pattern)) path = pattern;
        }
        ~TempDir() {
            if (!path.empty()) (void)!std::system(("rm -rf '" + path + "'").c_str());
        }
    } tmp;
    ASSERT_FALSE(tmp.path.empty());
    std::string dir = tmp.path + "/terminfo";
    std::string source = tmp.path + "/src";
    std::ofstream(source) << "morak-screen|terminal of the screen tests,\n"
                             "\tam, cols#80, lines#25, cuu1=\\E[A, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K,\n"
                             "\tsmso=\\E[7m, rmso=\\E[27m, kcuu1=\\EOA, kf1=\\EOP,\n";
    ASSERT_EQ(std::system(("tic -o '" + dir + "' '" + source + "'").c_str()), 0);
    Options o;
    o.term = "morak-screen";
    o.env = {{"TERMINFO", dir}};
    o.args = {"file.txt"};
    Screen s(o);
    ASSERT_TRUE(ready_for_keys(s)) << s.text();
    s.send("Q");  // ex mode, where the listings follow one another
    s.send("map\r");
    EXPECT_TRUE(s.wait_for("<Up>     #H       k")) << s.text();
    s.send("map #1 :w\r");
    s.send("map\r");
    EXPECT_TRUE(s.wait_for("#1       #;       :w")) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(s.exit_status(), 1);
}

// A dumb terminal (no cursor motion) is not refused: it names what it lacks and runs ex mode.
TEST(TerminalStartup, ADumbTerminalRunsInExMode) {
    Options o;
    o.term = "dumb";
    o.args = {"file.txt"};
    Screen s(o);
    for (const char* code : {":up=:", ":cm=:", ":ce=:"})
        EXPECT_TRUE(s.wait_for(std::string("This termcap entry lacks the ") + code + " capability")) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(s.exit_status(), 1);
}

// A window made larger or smaller is taken at its new size with the next key: the options
// say so and the prompt comes on the new bottom row. A size too small to use is not taken.
TEST(TerminalStartup, AResizedWindowIsTakenAtTheNextKey) {
    Options o;
    o.args = {"-e"};
    Screen s(o);
    ASSERT_TRUE(ready_for_keys(s)) << s.text();
    struct Case {
        int rows, cols;
        const char* columns;   // the size the editor then uses
        const char* lines;
    };
    const Case cases[] = {
        {30, 100, "columns=100", "lines=30"},
        {12, 40,  "columns=40",  "lines=12"},
        {12, 20,  "columns=40",  "lines=12"},
    };
    for (const Case& c : cases) {
        s.resize(c.rows, c.cols);
        s.clear_output();
        s.send("set\r");
        ASSERT_TRUE(s.wait_until([&] {
            const std::string& out = s.output();
            return out.find(c.columns) != std::string::npos && out.find(c.lines) != std::string::npos;
        })) << c.rows << "x" << c.cols << ":\n" << s.output();
        EXPECT_TRUE(s.wait_until([&] { return s.row(c.rows - 1) == ":"; })) << s.text();
    }
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
}

}  // namespace
}  // namespace morak::screen_test
