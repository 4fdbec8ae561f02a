// Start-up flags, interrupts and external commands as a person at the terminal meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../unit/line_tally.h"
#include "harness.h"

namespace morak::screen_test {
namespace {

namespace fs = std::filesystem;

// The ex prompt waits on the bottom row: the editor reads commands (and handles Ctrl-C).
bool at_prompt(Screen& s, int timeout_ms = 5000) {
    return s.wait_until([&] { return s.row(s.rows() - 1) == ":" && s.cursor().second == 1; },
                        timeout_ms);
}

std::string read_file(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh directory for one test's files.
fs::path fresh_dir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("files_screen." + name + "." + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// n lines of "xxxxxxxxxxxxxxx".
std::string x_lines(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += "xxxxxxxxxxxxxxx\n";
    return text;
}

TEST(StartupFlags, RecoverFlagShowsTheRecoverProgramAndExitsOne) {
    for (const char* flag : {"-r", "-L"}) {
        Options o;
        o.args = {flag, "file.txt"};
        Screen s(o);
        ASSERT_TRUE(s.wait_exit()) << s.text();
        EXPECT_EQ(s.exit_status(), 1);
        EXPECT_NE(s.text().find("Use the `mrkrec` program to recover lost files"), std::string::npos)
            << s.text();
    }
}

// Ctrl-C typed while :g/./s/x/y/gp runs over a large file: the global stops, the lines it
// changed are one undoable change, and the editor keeps working. The p flag prints each
// changed line, so that a changed line on the screen shows the global under way.
TEST(Interrupt, CtrlCStopsALongGlobal) {
    fs::path dir = fs::temp_directory_path() / ("files_screen." + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream big(dir / "big", std::ios::binary);
        for (int k = 0; k < 120000; ++k) big << "xxxxxxxxxxxxxxx\n";
    }
    Options o;
    o.args = {"-e", "big"};
    o.cwd = dir.string();
    Screen s(o);
    ASSERT_TRUE(s.wait_for("\"big\"")) << s.text();
    ASSERT_TRUE(at_prompt(s)) << s.text();
    s.send("g/./s/x/y/gp\r");
    ASSERT_TRUE(s.wait_for("yyyyyyyyyyyyyyy", 20000)) << s.text();
    s.send("\x03");
    ASSERT_TRUE(s.wait_for("[Press <RETURN> to continue]", 20000)) << s.text();
    s.send("\r");
    ASSERT_TRUE(at_prompt(s, 20000)) << s.text();
    s.send("w part\r");
    ASSERT_TRUE(s.wait_for("Wrote \"part\"", 20000)) << s.text();
    s.send("u\r");
    s.send("w undone\r");
    ASSERT_TRUE(s.wait_for("Wrote \"undone\"", 20000)) << s.text();
    s.send("q!\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();

    // The interrupt lands between two changes of lines: every line is whole, changed or kept.
    const morak::test::LineTally lines =
        morak::test::tally_lines(read_file(dir / "part"), "yyyyyyyyyyyyyyy", "xxxxxxxxxxxxxxx");
    EXPECT_GT(lines.changed, 0u);
    EXPECT_GT(lines.kept, 0u) << "the global ran to its end before the interrupt";
    EXPECT_EQ(lines.total, 120000u);
    EXPECT_EQ(lines.changed + lines.kept, 120000u);
    std::string original;
    for (int k = 0; k < 120000; ++k) original += "xxxxxxxxxxxxxxx\n";
    EXPECT_EQ(read_file(dir / "undone"), original) << "one undo gives back the text";
    if (!HasFailure()) fs::remove_all(dir);
}

// Ctrl-C while a command line is typed abandons the line: none of it runs.
TEST(Interrupt, CtrlCAbandonsTheLineBeingTyped) {
    fs::path dir = fresh_dir("abandon");
    std::ofstream(dir / "f", std::ios::binary) << "a\n";
    Options o;
    o.args = {"-e", "f"};
    o.cwd = dir.string();
    Screen s(o);
    ASSERT_TRUE(s.wait_for("\"f\"")) << s.text();
    ASSERT_TRUE(at_prompt(s)) << s.text();
    s.send("s/a/b/");
    ASSERT_TRUE(s.wait_for(":s/a/b/")) << s.text();
    s.send("\x03");
    ASSERT_TRUE(s.wait_for("[Press <RETURN> to continue]")) << s.text();
    s.send("\r");
    ASSERT_TRUE(at_prompt(s)) << s.text();
    s.send("w out\r");
    ASSERT_TRUE(s.wait_for("Wrote \"out\"")) << s.text();
    s.send("q\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(read_file(dir / "out"), "a\n");
    if (!HasFailure()) fs::remove_all(dir);
}

// Ctrl-C ends the start-up scripts (here while one runs a shell command); the editor
// starts without the rest of them.
TEST(Interrupt, CtrlCEndsTheStartUpScripts) {
    fs::path dir = fresh_dir("startup");
    std::ofstream(dir / "f", std::ios::binary) << "a\n";
    std::ofstream(dir / "rc", std::ios::binary) << "!echo started; sleep 5\n!sleep 5\n!touch rest-ran\n";
    Options o;
    o.args = {"-e", "f"};
    o.cwd = dir.string();
    o.env = {{"EXINIT", "so rc"}};
    Screen s(o);
    ASSERT_TRUE(s.wait_for("started")) << s.text();
    // The shell takes a Ctrl-C that comes before sleep starts only once sleep has ended.
    s.settle(300, 300);
    s.send("\x03");
    // Without the interrupt the scripts would go on for ten seconds.
    ASSERT_TRUE(s.wait_for("[Press <RETURN> to continue]", 4000)) << s.text();
    s.send("\r");
    ASSERT_TRUE(at_prompt(s)) << s.text();
    s.send("q\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_FALSE(fs::exists(dir / "rest-ran"));
    if (!HasFailure()) fs::remove_all(dir);
}

// Closing the terminal keeps the text for mrkrec, whether the editor waits for a key, runs
// a long global (printing as it goes) or writes a file; and whether the closing reaches it
// as SIGHUP (it controls the terminal) or only as the end of its input and a failed write
// (a shell that ignores SIGHUP holds the terminal). The preserved text is the one before
// the last change.
TEST(HangUp, ClosingTheTerminalPreservesTheText) {
    const int lines = 120000;
    const std::string first_changed = "Axxxxxxxxxxxxxx\n";
    const std::string second_changed = "Bxxxxxxxxxxxxxx\n";
    const std::string rest = x_lines(lines - 2);
    const struct {
        const char* what;
        const char* command;  // sent before the terminal closes
        const char* running;  // shows on the screen once the command runs
        bool        both_changes;
    } cases[] = {
        {"waits for a key",    "",                "",                false},
        {"runs a long global", "g/./s/x/y/p\r",   "yxxxxxxxxxxxxxx", true},
        {"writes",             "w copy\r",        "",                false},
    };
    for (bool behind_a_shell : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (behind_a_shell ? ", behind a shell" : ", SIGHUP"));
            fs::path dir = fresh_dir("hangup");
            std::ofstream(dir / "big", std::ios::binary) << x_lines(lines);
            Options o;
            o.cwd = dir.string();
            if (behind_a_shell) {
                o.program = "/bin/sh";
                o.args = {"-c", "trap '' HUP; '" + editor_path() + "' -e big"};
            } else {
                o.args = {"-e", "big"};
            }
            Screen s(o);
            ASSERT_TRUE(s.wait_for("\"big\"", 20000)) << s.text();
            s.send("1s/x/A/\r");
            ASSERT_TRUE(s.wait_for("Axxxxxxxxxxxxxx", 20000)) << s.text();
            s.send("2s/x/B/\r");
            ASSERT_TRUE(s.wait_for("Bxxxxxxxxxxxxxx", 20000)) << s.text();
            ASSERT_TRUE(at_prompt(s, 20000)) << s.text();
            s.send(c.command);
            if (*c.running) {
                ASSERT_TRUE(s.wait_for(c.running, 20000)) << s.text();
            }
            s.hang_up();
            ASSERT_TRUE(s.wait_exit(20000));
            EXPECT_EQ(s.exit_status(), 1);

            std::string recover = "cd '" + dir.string() + "' && HOME='" + s.home() + "' '" +
                                  MORAK_BINARY_DIR + "/mrkrec' big recovered > mrkrec.out 2>&1";
            ASSERT_EQ(std::system(recover.c_str()), 0) << read_file(dir / "mrkrec.out");
            std::string second = c.both_changes ? second_changed : "xxxxxxxxxxxxxxx\n";
            EXPECT_TRUE(read_file(dir / "recovered") == first_changed + second + rest)
                << read_file(dir / "recovered").substr(0, 40);
            if (!HasFailure()) fs::remove_all(dir);
        }
    }
}

}  // namespace
}  // namespace morak::screen_test
