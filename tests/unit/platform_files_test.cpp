// Text-mode and untranslated file handles, exclusive creation and the path rules.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace morak {
namespace {

class Files : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/morak_files_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { (void)!::system(("rm -rf " + dir).c_str()); }
    std::string path(const char* name) const { return dir + "/" + name; }

    std::string read_all(const std::string& name, bool text, std::size_t chunk = 4096) const {
        int fd = file_open(name.c_str(), OPEN_READ, text);
        EXPECT_GE(fd, 0);
        std::string got;
        char buf[4096];
        for (long n; (n = file_read(fd, buf, chunk)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        file_close(fd);
        return got;
    }
    void write_raw(const std::string& name, const std::string& data) const {
        int fd = file_open(name.c_str(), OPEN_WRITE, false);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(file_write(fd, data.data(), data.size()), static_cast<long>(data.size()));
        file_close(fd);
    }
};

TEST_F(Files, TextModeReading) {
    struct Case {
        const char* what;
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF lines",         "a\r\nb\r\n",        "a\nb\n"},
        {"every CR dropped",    "a\rb\r\r\n",        "ab\n"},
        {"Ctrl-Z ends it",      "ab\r\n\x1a" "cd\n", "ab\n"},
        {"Ctrl-Z first",        "\x1a" "abc",        ""},
        {"only CRs",            "\r\r\r",            ""},
        {"bytes kept",          std::string("\0\xff\t\n", 4), std::string("\0\xff\t\n", 4)},
    };
    for (const Case& c : cases) {
        write_raw(path("t"), c.raw);
        EXPECT_EQ(read_all(path("t"), true), c.text) << c.what;
        EXPECT_EQ(read_all(path("t"), true, 1), c.text) << c.what << " (byte by byte)";
        EXPECT_EQ(read_all(path("t"), false), c.raw) << c.what << " (untranslated)";
    }
}

TEST_F(Files, TextModeWritingAndAppend) {
    int fd = file_open(path("w").c_str(), OPEN_WRITE, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file_write(fd, "a\nbc\n", 5), 5);
    std::string big(5000, '\n');
    EXPECT_EQ(file_write(fd, big.data(), big.size()), 5000);
    file_close(fd);
    fd = file_open(path("w").c_str(), OPEN_APPEND, false);
    EXPECT_EQ(file_write(fd, "z\n", 2), 2);
    file_close(fd);
    std::string expected = "a\r\nbc\r\n";
    for (int i = 0; i < 5000; ++i) expected += "\r\n";
    EXPECT_EQ(read_all(path("w"), false), expected + "z\n");
    EXPECT_EQ(file_size(path("w").c_str()), static_cast<long>(expected.size() + 2));
}

TEST_F(Files, SeekAfterCtrlZReadsAgain) {
    write_raw(path("s"), "ab\x1a" "cd");
    int fd = file_open(path("s").c_str(), OPEN_READWRITE, true);
    char buf[8];
    EXPECT_EQ(file_read(fd, buf, sizeof buf), 2);
    EXPECT_EQ(file_read(fd, buf, sizeof buf), 0);
    EXPECT_EQ(file_seek(fd, 0, 1), 3);   // just past the Ctrl-Z
    EXPECT_EQ(file_seek(fd, 0, 0), 0);
    EXPECT_EQ(file_read(fd, buf, sizeof buf), 2);
    file_close(fd);
}

TEST_F(Files, ExclusiveCreate) {
    int fd = file_create_exclusive(path("x").c_str(), false);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    file_close(fd);
    EXPECT_EQ(file_create_exclusive(path("x").c_str(), false), FILE_NAME_TAKEN);
    // A dangling link is a taken name, never followed; a missing directory is no clash.
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(file_create_exclusive(path("link").c_str(), false), FILE_NAME_TAKEN);
    EXPECT_FALSE(file_exists(path("target").c_str()));
    EXPECT_EQ(file_create_exclusive(path("none/x").c_str(), false), -1);
}

TEST_F(Files, PositionedReadAndWriteLeaveThePositionAlone) {
    write_raw(path("p"), "0123456789");
    int fd = file_open(path("p").c_str(), OPEN_READWRITE, false);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(file_seek(fd, 2, 0), 2);
    EXPECT_EQ(file_write_at(fd, "ab", 2, 12), 2);   // past the end: the gap reads as NUL
    char buf[16] = {};
    EXPECT_EQ(file_read_at(fd, buf, sizeof buf, 8), 6);
    EXPECT_EQ(std::string(buf, 6), std::string("89\0\0ab", 6));
    EXPECT_EQ(file_read(fd, buf, 3), 3);             // still at 2
    EXPECT_EQ(std::string(buf, 3), "234");
    file_close(fd);
}

TEST_F(Files, StatusQueries) {
    write_raw(path("f"), "abc");
    EXPECT_TRUE(file_exists(path("f").c_str()));
    EXPECT_TRUE(file_readable(path("f").c_str()));
    EXPECT_TRUE(file_is_regular(path("f").c_str()));
    EXPECT_FALSE(file_is_directory(path("f").c_str()));
    EXPECT_TRUE(file_is_directory(dir.c_str()));
    EXPECT_FALSE(file_is_regular(dir.c_str()));
    EXPECT_EQ(file_size(path("f").c_str()), 3);
    EXPECT_EQ(file_size(path("none").c_str()), -1);
    EXPECT_FALSE(file_exists(path("none").c_str()));
    EXPECT_EQ(file_open(path("none").c_str(), OPEN_READ, true), -1);
    EXPECT_EQ(file_delete(path("f").c_str()), 0);
    EXPECT_NE(file_delete(path("f").c_str()), 0);

    char cwd[4096];
    ASSERT_EQ(change_directory(dir.c_str()), 0);
    ASSERT_TRUE(current_directory(cwd, sizeof cwd));
    char real[4096];
    ASSERT_NE(::realpath(dir.c_str(), real), nullptr);
    EXPECT_STREQ(cwd, real);
    EXPECT_FALSE(current_directory(cwd, 2));
    EXPECT_EQ(change_directory(path("none").c_str()), -1);
}

TEST(Paths, JoinAndTests) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"/tmp",  "f",  "/tmp/f"},
        {"/tmp/", "f",  "/tmp/f"},
        {"c:",    "f",  "c:f"},
        {"a\\",   "f",  "a\\f"},
        {"",      "f",  "f"},
    };
    for (const Case& c : cases) {
        char out[64];
        path_join(out, sizeof out, c.dir, c.name);
        EXPECT_STREQ(out, c.joined) << c.dir;
    }
    char small[5];
    path_join(small, sizeof small, "/tmp", "file");
    EXPECT_STREQ(small, "/tmp");
    for (const char* yes : {"a:", "a/", "a\\", ":"}) EXPECT_TRUE(ends_in_separator(yes)) << yes;
    for (const char* no : {"", "a", "a:b"}) EXPECT_FALSE(ends_in_separator(no)) << no;
    for (const char* yes : {"/x", "\\x", "c:x", "c:"}) EXPECT_TRUE(is_absolute_path(yes)) << yes;
    for (const char* no : {"", "x", "x/y", "ab:"}) EXPECT_FALSE(is_absolute_path(no)) << no;
}

}  // namespace
}  // namespace morak
