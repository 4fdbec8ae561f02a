// The mouse in visual mode, as a terminal that reports it (xterm's SGR form) sends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "harness.h"

namespace morak::screen_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* REPORTS_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* REPORTS_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// Reports at 1-based screen column x and row y.
std::string press(int x, int y) { return "\x1b[<0;" + std::to_string(x) + ";" + std::to_string(y) + "M"; }
std::string drag(int x, int y) { return "\x1b[<32;" + std::to_string(x) + ";" + std::to_string(y) + "M"; }
std::string release(int x, int y) { return "\x1b[<0;" + std::to_string(x) + ";" + std::to_string(y) + "m"; }
std::string click(int x, int y) { return press(x, y) + release(x, y); }
std::string wheel_up() { return "\x1b[<64;10;5M"; }
std::string wheel_down() { return "\x1b[<65;10;5M"; }

// The editor on a file t holding text, in a directory of its own, with rc as its start-up
// commands.
class MouseTest : public ::testing::Test {
protected:
    void start(const std::string& text, const std::string& rc = "set mouse") {
        dir_ = fs::temp_directory_path() / ("mouse_screen." + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "t", std::ios::binary) << text;
        Options o;
        o.args = {"t"};
        o.cwd = dir_.string();
        o.env = {{"EXINIT", rc}};
        screen_ = std::make_unique<Screen>(o);
        ASSERT_TRUE(screen_->wait_for("\"t\"")) << screen_->text();
        screen_->settle();
    }
    void TearDown() override {
        screen_.reset();
        fs::remove_all(dir_);
    }

    Screen& s() { return *screen_; }
    bool cursor_at(int row, int column) {
        return s().wait_until([&] { return s().cursor() == std::make_pair(row, column); });
    }
    // Writes the text and quits; the file as it then is.
    std::string written() {
        s().type(":wq\r");
        EXPECT_TRUE(s().wait_exit()) << s().text();
        std::ifstream in(dir_ / "t", std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    fs::path dir_;
    std::unique_ptr<Screen> screen_;
};

// A click puts the cursor on the character under the pointer: either half of a two-byte
// character is that character, a cell past the end of a line is its last character, and a
// "~" row or the message row leaves the cursor where it was.
TEST_F(MouseTest, ClickPutsTheCursorOnTheCharacter) {
    start("ab\xb0\xa1" "cd\nhello\n");
    s().send(click(4, 1));   // the second half of the two-byte character
    ASSERT_TRUE(cursor_at(0, 2)) << s().text();
    s().send(click(40, 2));  // past the end of "hello"
    ASSERT_TRUE(cursor_at(1, 4)) << s().text();
    s().send(click(3, 1));   // its first half
    ASSERT_TRUE(cursor_at(0, 2)) << s().text();
    for (int y : {5, 25}) {  // a "~" row, the message row
        s().send(click(1, y));
        s().settle();
        EXPECT_EQ(s().cursor(), std::make_pair(0, 2)) << "row " << y;
    }
    s().type("x");
    EXPECT_EQ(written(), "abcd\nhello\n");
}

// The view scrolled sideways (the cursor at the end of a long line) and with line numbers:
// a click counts from the column shown at the left edge and past the number.
TEST_F(MouseTest, ClickOnAViewScrolledSidewaysWithNumbers) {
    std::string digits;
    for (int k = 0; k < 100; ++k) digits += static_cast<char>('0' + k % 10);
    start(digits + "\n" + digits + "\n", "set mouse number");
    s().type("$");
    // 72 text columns with the numbers: the view moves by 8 columns until column 99 shows.
    ASSERT_TRUE(cursor_at(0, 8 + 99 - 32)) << s().text();
    s().send(click(9 + 5, 2));   // the fifth text column of the second row: column 32 + 5
    ASSERT_TRUE(cursor_at(1, 8 + 5)) << s().text();
    s().send(click(3, 1));       // on the number: the first column shown
    ASSERT_TRUE(cursor_at(0, 8)) << s().text();
    s().type("i[\x1b");
    std::string first = digits.substr(0, 32) + "[" + digits.substr(32);
    EXPECT_EQ(written(), first + "\n" + digits + "\n");
}

// A drag selects characters from the press to the release, as v does; d deletes them.
TEST_F(MouseTest, DragSelectsForAnOperator) {
    start("the quick brown fox\nsecond line\n");
    s().send(press(5, 1));
    s().send(drag(7, 1));
    s().send(drag(9, 1));
    s().send(release(10, 1));
    ASSERT_TRUE(cursor_at(0, 9)) << s().text();
    EXPECT_TRUE(s().cell(0, 4).reverse);   // the selection shows
    EXPECT_FALSE(s().cell(0, 10).reverse);
    s().type("d");
    ASSERT_TRUE(s().wait_for("the brown fox")) << s().text();
    // A press and release without a move is a click: no selection, d waits for its move.
    s().send(click(3, 2));
    ASSERT_TRUE(cursor_at(1, 2)) << s().text();
    s().type("dw");
    EXPECT_EQ(written(), "the brown fox\nseline\n");
}

// The wheel scrolls three lines, as Ctrl-E and Ctrl-Y do.
TEST_F(MouseTest, WheelScrollsThreeLines) {
    std::string text;
    for (int k = 1; k <= 100; ++k) text += "line " + std::to_string(k) + "\n";
    start(text);
    s().send(wheel_down());
    ASSERT_TRUE(s().wait_until([&] { return s().row(0) == "line 4"; })) << s().text();
    EXPECT_EQ(s().row(23), "line 27");
    EXPECT_EQ(s().cursor(), std::make_pair(0, 0));   // the cursor stays on the text shown
    s().send(wheel_down() + wheel_down());
    ASSERT_TRUE(s().wait_until([&] { return s().row(0) == "line 10"; })) << s().text();
    s().send(wheel_up());
    ASSERT_TRUE(s().wait_until([&] { return s().row(0) == "line 7"; })) << s().text();
    s().type(":q\r");
    EXPECT_TRUE(s().wait_exit());
}

// In input mode a click ends the input as ESC does and then places the cursor.
TEST_F(MouseTest, ClickEndsInputMode) {
    start("abcdef\nghijkl\n");
    s().type("iXY");
    ASSERT_TRUE(s().wait_for("XYabcdef")) << s().text();
    s().send(click(3, 2));
    ASSERT_TRUE(cursor_at(1, 2)) << s().text();
    s().type(".");   // a command, not typed text: it repeats the input the click ended
    EXPECT_EQ(written(), "XYabcdef\nghXYijkl\n");
}

// The terminal is asked to report the mouse while visual mode runs, not during a shell
// command, not in the ex line editor and not after the exit. With mouse off nothing is asked, and a report that comes
// anyway changes nothing.
TEST_F(MouseTest, ReportingIsSwitchedWithTheScreen) {
    start("abc\ndef\n");
    const std::string& out = s().output();
    std::size_t on = out.find(REPORTS_ON);
    ASSERT_NE(on, std::string::npos);
    s().type(":!true\r");
    ASSERT_TRUE(s().wait_for("[Press <RETURN> to continue]")) << s().text();
    std::size_t off = out.find(REPORTS_OFF, on);
    ASSERT_NE(off, std::string::npos);
    EXPECT_EQ(out.find(REPORTS_ON, off), std::string::npos);   // not while the command's output shows
    s().type("\r");
    s().settle();
    on = out.find(REPORTS_ON, off);
    ASSERT_NE(on, std::string::npos);
    s().type("Q");   // the ex line editor leaves the mouse to the terminal
    ASSERT_TRUE(s().wait_until([&] { return s().row(24) == ":"; })) << s().text();
    off = out.find(REPORTS_OFF, on);
    ASSERT_NE(off, std::string::npos);
    s().type("vi\r");
    s().settle();
    on = out.find(REPORTS_ON, off);
    ASSERT_NE(on, std::string::npos);
    s().type(":q\r");
    ASSERT_TRUE(s().wait_exit());
    EXPECT_NE(out.find(REPORTS_OFF, on), std::string::npos);
}

TEST_F(MouseTest, MouseOffSendsNothingAndIgnoresReports) {
    start("abc\ndef\n", "");
    s().send(click(2, 2) + wheel_down());
    s().settle();
    EXPECT_EQ(s().cursor(), std::make_pair(0, 0));
    s().type("x");
    EXPECT_EQ(written(), "bc\ndef\n");
    EXPECT_EQ(s().output().find("\x1b[?1000"), std::string::npos);
    EXPECT_EQ(s().output().find("\x1b[?1006"), std::string::npos);
}

}  // namespace
}  // namespace morak::screen_test
