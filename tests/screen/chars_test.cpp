// Characters on a UTF-8 terminal: two-byte Hangul text shows and is typed as Hangul and keeps
// its bytes; UTF-8 text is edited by whole characters; the terminal never gets a byte that is
// not UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace morak::screen_test {
namespace {

// Every byte of bytes belongs to a well-formed UTF-8 sequence (escape sequences are ASCII).
bool all_utf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        int n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

class Characters : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/chars_screen.XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override {
        int ignored = std::system(("rm -rf '" + dir + "'").c_str());
        (void)ignored;
    }
    void write(const std::string& bytes) { std::ofstream(dir + "/f", std::ios::binary) << bytes; }
    std::string file() {
        std::ifstream in(dir + "/f", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Ex mode on the file in a UTF-8 terminal under a UTF-8 locale.
    Options utf8_terminal() {
        Options o;
        o.args = {"-e", "f"};
        o.cwd = dir;
        o.utf8 = true;
        o.env = {{"LC_ALL", "C.UTF-8"}};
        return o;
    }
    std::string dir;
};

TEST_F(Characters, TwoByteTextShowsAndIsTypedAsHangul) {
    // "한국어 텍스트" and "가나" in the two-byte code, CR LF line ends.
    const std::string euc_kr = "\xc7\xd1\xb1\xb9\xbe\xee \xc5\xd8\xbd\xba\xc6\xae\r\n\xb0\xa1\xb3\xaa\r\n";
    write(euc_kr);
    Screen s(utf8_terminal());
    // The locale makes the text UTF-8 at first, which it is not.
    ASSERT_TRUE(s.wait_for("\"f\" [not UTF-8] 2 lines")) << s.text();
    s.send("set noutf8\r%p\r");
    EXPECT_GE(row_of(s, "한국어 텍스트"), 0) << s.text();
    EXPECT_GE(row_of(s, "가나"), 0) << s.text();

    // Typed Hangul becomes the two bytes of the text; the file keeps its code.
    s.send("2s/가/다/\r");
    ASSERT_GE(row_of(s, "다나"), 0) << s.text();
    s.send("set nocontrolz\rwq\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(file(), "\xc7\xd1\xb1\xb9\xbe\xee \xc5\xd8\xbd\xba\xc6\xae\r\n\xb4\xd9\xb3\xaa\r\n");
    EXPECT_TRUE(all_utf8(s.output()));
}

TEST_F(Characters, Utf8TextIsEditedByWholeCharacters) {
    write("가나다\r\n\xb0\xa1 bad\r\n");
    Screen s(utf8_terminal());
    ASSERT_TRUE(s.wait_for("\"f\" [not UTF-8] 2 lines")) << s.text();
    s.send("%p\r");
    EXPECT_GE(row_of(s, "가나다"), 0) << s.text();
    EXPECT_GE(row_of(s, "\xef\xbf\xbd\xef\xbf\xbd bad"), 0) << s.text();  // each byte as U+FFFD

    // On the ex line a Hangul character takes two columns and one erase takes it back.
    s.send("1s/^다나");
    ASSERT_GE(row_of(s, ":1s/^다나"), 0) << s.text();
    EXPECT_EQ(s.cursor().second, 9);
    s.send("\b\b.//\r");
    EXPECT_GE(row_of(s, "나다"), 0) << s.text();
    s.send("set nocontrolz\rwq\r");
    ASSERT_TRUE(s.wait_exit()) << s.text();
    EXPECT_EQ(file(), "나다\r\n\xb0\xa1 bad\r\n");
    EXPECT_TRUE(all_utf8(s.output()));
}

}  // namespace
}  // namespace morak::screen_test
