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
        morak::test::tally_lines(read_file(dir / "part"), "yyyyyyyyyyyyyyy\r", "xxxxxxxxxxxxxxx\r");
    EXPECT_GT(lines.changed, 0u);
    EXPECT_GT(lines.kept, 0u) << "the global ran to its end before the interrupt";
    EXPECT_EQ(lines.total, 120000u);
    EXPECT_EQ(lines.changed + lines.kept, 120000u);
    std::string original;
    for (int k = 0; k < 120000; ++k) original += "xxxxxxxxxxxxxxx\r\n";
    EXPECT_EQ(read_file(dir / "undone"), original + "\x1a") << "one undo gives back the text";
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace morak::screen_test
