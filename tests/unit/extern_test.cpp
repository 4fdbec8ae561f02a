// External programs: temp-file names and their safe creation, captured output with the
// standard handles put back, pattern expansion through the wildcard program, and the home
// directory.
#include "extern/extern.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store_fixture.h"

namespace morak {
namespace {

namespace fs = std::filesystem;

class InScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        // Short: the directory option holds at most 29 bytes.
        dir = fs::path("/tmp") / ("xt." + std::to_string(process_id()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        fs::current_path(dir);
        std::snprintf(opt_directory, sizeof opt_directory, "%s", (dir / "tmp").c_str());
        ASSERT_EQ(std::string(opt_directory), (dir / "tmp").string());
        std::string path = std::string(MORAK_BINARY_DIR) + ":" + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
    }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    static std::string read_all(int fd) {
        std::string out;
        char buffer[512];
        long n;
        while ((n = file_read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, n);
        return out;
    }
    bool temp_dir_empty() const { return fs::is_empty(dir / "tmp"); }
    fs::path saved, dir;
};

using TempFile = InScratchDirectory;

TEST_F(TempFile, NamesFollowTheDirectoryOptionAndAreCreatedExclusively) {
    fs::create_directories("drive:");
    struct Case {
        std::string directory;
        std::string prefix;
    };
    const Case cases[] = {
        {(dir / "tmp").string(),       (dir / "tmp").string() + "/so"},
        {(dir / "tmp").string() + "/", (dir / "tmp").string() + "/so"},
        {"drive:",                     "drive:so"},  // no separator after a colon
        {"",                           "so"},        // the current directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        std::snprintf(opt_directory, sizeof opt_directory, "%s", c.directory.c_str());
        char first[300], second[300];
        int a = create_temp_file("soXXXXXX", first, sizeof first, true);
        int b = create_temp_file("soXXXXXX", second, sizeof second, true);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_STRNE(first, second);
        EXPECT_EQ(std::string(first).rfind(c.prefix, 0), 0u) << first;
        EXPECT_EQ(std::strlen(first), c.prefix.size() + 6);
        struct stat st {};
        ASSERT_EQ(stat(first, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        file_close(a);
        file_close(b);
        file_delete(first);
        file_delete(second);
    }
    std::snprintf(opt_directory, sizeof opt_directory, "%s", "no/such/dir");
    char name[300];
    EXPECT_EQ(create_temp_file("siXXXXXX", name, sizeof name, true), -1);
}

// A failed creation must not hand back a path: callers delete the name they were given, and
// after a clash it would be another program's file.
// A name taken in any form, a dangling link too, is never used nor followed, and the
// failure is told.
TEST_F(TempFile, AFailureLeavesNoNameToDelete) {
    std::ofstream(dir / "tmp" / "taken") << "theirs\n";
    fs::create_symlink(dir / "planted", dir / "tmp" / "link");
    struct Case {
        const char* directory;
        const char* template_name;
    };
    const Case cases[] = {{"tmp", "taken"}, {"tmp", "link"}, {"no/such/dir", "taken"}};
    edit_mode = EX_MODE;  // each message is written at once
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " " + c.template_name);
        std::snprintf(opt_directory, sizeof opt_directory, "%s", c.directory);
        char name[300] = "stale";
        message_text[0] = '\0';
        EXPECT_EQ(create_temp_file(c.template_name, name, sizeof name, true), -1);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(std::string(message_text),
                  "Can't create temp file... Does directory \"" + std::string(c.directory) + "\" exist?");
    }
    EXPECT_TRUE(fs::exists(dir / "tmp" / "taken"));
    EXPECT_FALSE(fs::exists(dir / "planted"));
}

using Captured = InScratchDirectory;

TEST_F(Captured, OutputStatusAndInputAndTheHandlesPutBack) {
    struct stat before_in {}, before_out {}, after_in {}, after_out {};
    fstat(0, &before_in);
    fstat(1, &before_out);

    int fd = run_captured("echo hi; exit 3", 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_all(fd), "hi\n");
    EXPECT_EQ(end_captured(fd), 3);

    std::ofstream("input", std::ios::binary) << "b\na\n";
    int in = file_open("input", OPEN_READ, true);
    fd = run_captured("sort", in);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(read_all(fd), "a\nb\n");
    EXPECT_EQ(end_captured(fd), 0);

    fd = run_captured("printf 'one\\r\\ntw\\ro\\032\\r\\n\\032'", 0);
    EXPECT_EQ(read_all(fd), "one\ntw\ro\x1a\n") << "a CR before a newline and a closing Ctrl-Z dropped";
    end_captured(fd);

    fstat(0, &after_in);
    fstat(1, &after_out);
    EXPECT_EQ(before_in.st_ino, after_in.st_ino);
    EXPECT_EQ(before_out.st_ino, after_out.st_ino);
    EXPECT_TRUE(temp_dir_empty()) << "the captured output files are deleted";

    std::snprintf(opt_directory, sizeof opt_directory, "%s", "no/such/dir");
    EXPECT_EQ(run_captured("echo hi", 0), -1);
}

// Without a usable temp directory a filter says so and leaves the text as it was.
TEST_F(Captured, AFilterWithoutTempFilesIsToldAndChangesNothing) {
    open_store("b\na\n");
    edit_mode = EX_MODE;
    std::snprintf(opt_directory, sizeof opt_directory, "%s", "gone");
    message_text[0] = '\0';
    EXPECT_EQ(filter_text(make_mark(1, 0), make_mark(2, 0), "sort", 1), -1);
    EXPECT_STREQ(message_text, "Can't create temp file... Does directory \"gone\" exist?");
    EXPECT_EQ(store_text(), "b\na\n");
    std::snprintf(opt_directory, sizeof opt_directory, "%s", (dir / "tmp").c_str());
    close_store();
}

using ShellWord = InScratchDirectory;

// A name put into a shell line arrives whole and literal wherever it lands: bare, inside
// typed quotes, in "$( )" or backquotes, or after a backslash; and nothing in it runs.
TEST_F(ShellWord, TheNameArrivesWholeInEveryQuoting) {
    struct Place {
        const char* before;  // the shell line up to the name
        const char* after;   // what the user typed after it
        const char* shown;   // what printf shows, "@" standing for the name
    };
    const Place places[] = {
        {"printf '[%s]' ",                 "",    "[@]"},
        {"printf '[%s]' 'in ",             " q'", "[in @ q]"},
        {"printf '[%s]' \"in ",            " q\"", "[in @ q]"},
        {"printf '[%s]' \"$(printf %s ",   ")\"", "[@]"},
        {"printf '[%s]' \"`printf %s ",    "`\"", "[@]"},
        {"printf '[%s]' $((1)) \\",        "",    "[1][\\@]"},
        {"printf '[%s]' \"\\",            "\"",  "[\\@]"},
    };
    const char* names[] = {"plain.c", "sp ace", "x;touch pwned;y", "it's", "q\"u$(touch pwned)`b\\",
                           "'", ""};
    for (const Place& place : places) {
        for (const char* name : names) {
            std::string line = std::string(place.before) + shell_word_at(place.before, name) + place.after;
            SCOPED_TRACE(line);
            std::string want = place.shown;
            want.replace(want.find('@'), 1, name);
            int fd = run_captured(line.c_str(), 0);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(read_all(fd), want);
            EXPECT_EQ(end_captured(fd), 0);
        }
    }
    EXPECT_FALSE(fs::exists("pwned"));
}

using Expand = InScratchDirectory;

TEST_F(Expand, PatternsThroughTheWildcardProgram) {
    for (const char* name : {"a.c", "b.c", "my file.h"}) std::ofstream{name};
    struct Case {
        const char* names;
        const char* result;
    };
    const Case cases[] = {
        {"*.c",         "a.c b.c"},
        {"x *.c y",     "x a.c b.c y"},
        {"my*",         "my\xFF" "file.h"},      // a blank in a name comes back as 0xFF
        {"*.none",      "*.none"},               // no match: the names stay as typed
        {"'*.c",        "'*.c"},
        {"$(touch pwned)*", "$(touch pwned)*"},  // the shell never sees the text as code
        {"`touch pwned`?",  "`touch pwned`?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        EXPECT_STREQ(expand_file_patterns(c.names), c.result);
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_TRUE(temp_dir_empty());
}

TEST_F(Expand, NamesInScratchBlockComeBackUnchangedOnFailure) {
    std::snprintf(scratch_block, sizeof scratch_block, "%s", "*.none other");
    EXPECT_EQ(expand_file_patterns(scratch_block), scratch_block);
    EXPECT_STREQ(scratch_block, "*.none other");

    // An expansion of 2048 bytes or more does not fit: the pattern stays.
    for (int k = 0; k < 100; ++k) std::ofstream("long_name_of_some_length_" + std::to_string(k) + ".c");
    std::snprintf(scratch_block, sizeof scratch_block, "%s", "long*.c");
    EXPECT_STREQ(expand_file_patterns(scratch_block), "long*.c");

    std::ofstream("long_only.x");
    std::snprintf(scratch_block, sizeof scratch_block, "%s", "long*.x");
    EXPECT_STREQ(expand_file_patterns(scratch_block), "long_only.x");
}

TEST(HomeDirectory, FromHomeOrTheProgramPathAndKeptOnceFound) {
    struct Case {
        const char* home;  // null: HOME unset
        const char* path;  // null: no program path
        const char* result;
    };
    const Case cases[] = {
        {"/home/me", "/usr/bin/ed",    "/home/me"},
        {"",         "/usr/bin/ed",    ""},
        {nullptr,    "/usr/bin/ed",    "/usr/bin"},
        {nullptr,    "C:\\BIN\\ED.EXE", "C:\\BIN"},
        {nullptr,    "ED.EXE",         "."},
        {nullptr,    nullptr,          nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        EXPECT_EXIT(
            {
                if (c.home) setenv("HOME", c.home, 1);
                else unsetenv("HOME");
                std::string path = c.path ? c.path : "";
                const char* found = home_directory(c.path ? path.data() : nullptr);
                bool same = c.result ? found && std::strcmp(found, c.result) == 0 : found == nullptr;
                // Found once, it stays for the rest of the run.
                setenv("HOME", "/elsewhere", 1);
                const char* later = home_directory(nullptr);
                bool kept = c.result ? later && std::strcmp(later, c.result) == 0 : true;
                std::exit(same && kept ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace morak
