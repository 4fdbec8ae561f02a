// The error-list line parser over the message shapes compilers write, and the errlist walk
// with its line-count shift, over-long lines and the end of the list.
#include "ex/errlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/blocks.h"
#include "store/files.h"
#include "store_fixture.h"

namespace morak {
namespace {

namespace fs = std::filesystem;

// A fresh directory holding the named files, made current for the test.
class InDirectory : public ::testing::Test {
protected:
    // The old current directory is saved before anything changes it, because TearDown returns
    // there. Once the new one is current, the tests can use bare names such as "foo.c".
    void SetUp() override {
        saved = fs::current_path();
        // The process id keeps test programs running at the same time out of each other's files; a
        // directory left by an earlier run under the same id is emptied first.
        dir = fs::temp_directory_path() / ("errlist_test." + std::to_string(process_id()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        // Step out before deleting, or the process would be left in a directory that no longer
        // exists.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    static void write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the parser is called.
        std::ofstream(name, std::ios::binary) << text;
    }
    fs::path saved, dir;
};

using ParseErrorLine = InDirectory;

TEST_F(ParseErrorLine, AcceptsTheUsualShapesAndRejectsTheRest) {
    for (const char* name : {"foo.c", "bar.c", "foo2bar.c", "my_file.h"}) write(name, "x\n");
    fs::create_directories("tests");
    struct Case {
        const char* line;
        const char* file;     // null: rejected
        long        number;
        const char* message;
    };
    const Case cases[] = {
        {"Error foo.c 12: Undefined symbol 'x'",            "foo.c",     12, "Undefined symbol 'x'"},
        {"foo.c:12: error: missing ;",                      "foo.c",     12, "error: missing ;"},
        {"Warning bar.c 7: Possibly incorrect assignment",  "bar.c",     7,  "Possibly incorrect assignment"},
        {"foo2bar.c 12: x",                                 "foo2bar.c", 12, "x"},
        {"my_file.h:3:14: warning: unused",                 "my_file.h", 3,  "warning: unused"},
        {"bar.c 9: Error E123: bad thing",                  "bar.c",     9,  "bad thing"},
        {"bar.c 9 Fatal error: out of memory",              "bar.c",     9,  "out of memory"},
        {"foo.c 12",                                        "foo.c",     12, "foo.c 12"},
        {"foo.c line12",                                    nullptr,     0,  nullptr},
        {"linker: 12 errors",                               nullptr,     0,  nullptr},
        {"foo.c/sub 12: x",                                 nullptr,     0,  nullptr},
        {"foo.c 0: x",                                      nullptr,     0,  nullptr},
        {"foo.c: no line number",                           nullptr,     0,  nullptr},
        {"Error: 12 problems",                              nullptr,     0,  nullptr},
        {"",                                                nullptr,     0,  nullptr},
        {"::: 5",                                           nullptr,     0,  nullptr},
        {"tests 3: failed",                                 nullptr,     0,  nullptr},  // a directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Neighbouring rows can expect the same name, as the first two do, so a name left from the
        // row before must not satisfy the check.
        error_file[0] = '\0';
        const char* message = parse_error_line(c.line);
        if (c.file == nullptr) {
            EXPECT_EQ(message, nullptr);
            continue;
        }
        // A null here ends the whole test, so the rows after it are not tried.
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(error_file, c.file);
        EXPECT_EQ(error_line, c.number);
        EXPECT_STREQ(message, c.message);
    }
}

TEST_F(ParseErrorLine, NamesLongerThanTheBufferAreRejectedWithoutOverflow) {
    // The name comes to 602 characters with its ".c", in a line otherwise shaped like the accepted
    // "foo2bar.c 12: x".
    std::string line(600, 'a');
    line += ".c 12: x";
    EXPECT_EQ(parse_error_line(line.c_str()), nullptr);
}

}  // namespace
}  // namespace morak
