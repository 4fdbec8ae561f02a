// The command line (flags, "+" command, file list) as tables, and start-up as a whole: the
// editor binary run in a scratch directory with given arguments, environment and input.
#include "main/entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "line_tally.h"
#include "options/options.h"

namespace morak {
namespace {

namespace fs = std::filesystem;

// ---- Flags and the file list ---------------------------------------------------------------

struct FlagCase {
    std::vector<const char*> args;  // after the program name
    int         first;              // index of the first file name
    const char* tag;                // null: no -t
    const char* errlist;            // null: no -m
    const char* command;            // null: no start-up command
    int         mode;               // edit_mode afterwards (starts as EX_MODE)
    int         readonly, safer, inputmode, window;
    bool        recover = false;
};

TEST(ReadFlags, EveryRowOfTheFlagTable) {
    const FlagCase cases[] = {
        //  args                              first tag     errlist  command     mode         ro sf in win
        {{},                                    1, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-R", "f"},                           2, nullptr, nullptr, nullptr,    EX_MODE,     1, 0, 0, 0},
        {{"-Rxyz"},                             2, nullptr, nullptr, nullptr,    EX_MODE,     1, 0, 0, 0},
        {{"-s"},                                2, nullptr, nullptr, nullptr,    EX_MODE,     0, 1, 0, 0},
        {{"-v", "-e"},                          3, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-e", "-v"},                          3, nullptr, nullptr, nullptr,    VISUAL_MODE, 0, 0, 0, 0},
        {{"-i"},                                2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 1, 0},
        {{"-tmain", "f"},                       2, "main",  nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-t", "main", "f"},                   3, "main",  nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-t"},                                2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-merrs"},                            2, nullptr, "errs",  nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-m", "errs", "f"},                   3, nullptr, "errs",  nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-m"},                                2, nullptr, "",      nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-c", "set ts=4", "f"},               3, nullptr, nullptr, "set ts=4", EX_MODE,     0, 0, 0, 0},
        {{"-c2d"},                              2, nullptr, nullptr, "2d",       EX_MODE,     0, 0, 0, 0},
        {{"-w", "12"},                          3, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 12},
        {{"-w300"},                             2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 44},
        {{"-w", " -5x"},                        3, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 251},
        {{"-wabc"},                             2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"+"},                                 2, nullptr, nullptr, "$",        EX_MODE,     0, 0, 0, 0},
        {{"+/x", "f"},                          2, nullptr, nullptr, "/x",       EX_MODE,     0, 0, 0, 0},
        {{"-c", "1d", "+5", "f"},               4, nullptr, nullptr, "5",        EX_MODE,     0, 0, 0, 0},
        {{"f", "-R", "+3"},                     1, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-x", "f"},                           2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"--help", "f"},                       2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-", "f"},                            2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0},
        {{"-s", "-r", "-R"},                    3, nullptr, nullptr, nullptr,    EX_MODE,     0, 1, 0, 0, true},
        {{"-L"},                                2, nullptr, nullptr, nullptr,    EX_MODE,     0, 0, 0, 0, true},
    };
    for (const FlagCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("morak")};
        std::string trace;
        for (const char* a : c.args) {
            argv.push_back(const_cast<char*>(a));
            trace += std::string(" ") + a;
        }
        SCOPED_TRACE(trace);
        edit_mode = EX_MODE;  // messages are written at once, none waits for a key
        opt_readonly = opt_safer = opt_inputmode = 0;
        opt_window.value = 0;
        StartupRequest request;
        int first = read_flags(static_cast<int>(argv.size()), argv.data(), request);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(request.has_tag, c.tag != nullptr);
        if (c.tag) { EXPECT_EQ(request.tag, c.tag); }
        EXPECT_EQ(request.has_errlist, c.errlist != nullptr);
        if (c.errlist) { EXPECT_EQ(request.errlist, c.errlist); }
        EXPECT_EQ(request.has_command, c.command != nullptr);
        if (c.command) { EXPECT_EQ(request.command, c.command); }
        EXPECT_EQ(edit_mode, c.mode);
        EXPECT_EQ(opt_readonly, c.readonly);
        EXPECT_EQ(opt_safer, c.safer);
        EXPECT_EQ(opt_inputmode, c.inputmode);
        EXPECT_EQ(opt_window.value, c.window);
        EXPECT_EQ(request.recover, c.recover);
    }
}

TEST(BuildFileList, BlanksBecome0xFFAndNamesThatDoNotFitAreDropped) {
    std::string big(2000, 'n');
    std::string fits(46, 'f');      // 2000 + 1 + 46 = 2047: still below 2048
    std::string too_long(47, 't');  // 2000 + 1 + 47 = 2048: dropped
    struct Case {
        std::vector<std::string> names;
        std::string              list;
    };
    const Case cases[] = {
        {{"a.c"},                       "a.c"},
        {{"a.c", "b.c", "c.c"},         "a.c b.c c.c"},
        {{"my file.c", "x"},            "my\xFF" "file.c x"},
        {{big, fits},                   big + " " + fits},
        {{big, too_long, "x"},          big},
        {{std::string(3000, 'z'), "y"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("morak")};
        for (const std::string& n : c.names) argv.push_back(const_cast<char*>(n.c_str()));
        char out[SCRATCH_SIZE];
        build_file_list(static_cast<int>(argv.size()), argv.data(), 1, out, sizeof out);
        EXPECT_EQ(std::string(out), c.list) << c.names.size() << " names";
    }
}

// ---- Start-up as a whole -------------------------------------------------------------------

// One run of the editor: files to create, environment, arguments and input; then the
// written files and the output to check.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("entry_test." + std::to_string(process_id()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs program (beside the editor binary) with args and input; returns the exit status.
    int run(const std::string& args, const std::string& input, const std::string& env = "EXINIT=",
            const std::string& program = "morak") {
        write("input", input);
        std::string command = "cd '" + dir.string() + "' && env -u TERMCAP -u EXINIT TERM=ansi LC_ALL=C HOME='" +
                              (dir / "home").string() + "' TMP='" + dir.string() + "' " + env + " '" +
                              MORAK_BINARY_DIR + "/" + program + "' " + args +
                              " < input > stdout 2> stderr";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A script on standard input runs quietly: printed lines on standard output, messages
    // on standard error, both plain text.
    std::string output() { return read("stdout"); }
    std::string messages() { return read("stderr"); }
    fs::path dir;
};

constexpr const char* USAGE_TAIL =
    " [options] [+excmd] [files]...\n"
    "options: -R          readonly -- discourage accidental overwrites\n"
    "         -s          safer -- disallow some unsecure commands\n"
    "         -v          start in \"vi\" screen editor mode\n"
    "         -e          start in \"ex\" line editor mode\n"
    "         -i          start in vi's \"input\" mode\n"
    "         -t tagname  begin by looking up the tag \"tagname\"\n"
    "         -m errlist  begin at first error listed in file \"errlist\"\n"
    "         -c excmd    begin by executing ex command \"excmd\"\n"
    "         -w wsize    set window size to \"wsize\" lines\n";

TEST_F(Startup, HelpAndVersionOnlyAsTheSingleArgument) {
    for (const char* flag : {"--help", "-?"}) {
        EXPECT_EQ(run(flag, ""), 0);
        EXPECT_EQ(read("stderr"), std::string("usage: ") + MORAK_BINARY_DIR + "/morak" + USAGE_TAIL);
    }
    EXPECT_EQ(run("--version", ""), 0);
    std::string banner = read("stderr");
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.find('\n'), banner.size() - 1);

    write("f", "x\n");
    run("-e --help f", "q\n");
    EXPECT_NE(messages().find("Ignoring unknown flag \"--help\""), std::string::npos);
}

TEST_F(Startup, RecoverFlagsPointToTheRecoverProgramAndExitOne) {
    for (const char* flag : {"-r", "-L"}) {
        EXPECT_EQ(run(std::string("-e ") + flag + " f", "q\n"), 1);
        EXPECT_NE(messages().find("Use the `mrkrec` program to recover lost files"), std::string::npos);
    }
}

// Ex lines given as the start-up command, "+" or the first file, and what the file holds.
TEST_F(Startup, StartupCommandAndPlusCommand) {
    struct Case {
        const char* args;
        const char* input;
        const char* result;
    };
    const Case cases[] = {
        {"-e -c 2d f",       "w\nq\n",  "1\n3\n"},
        {"-e -c2d f",        "w\nq\n",  "1\n3\n"},
        {"-e + f",           "d\nw\nq\n", "1\n2\n"},
        {"-e +1 f",          "d\nw\nq\n", "2\n3\n"},
        {"-e -c 3d +2 f",    "d\nw\nq\n", "1\n3\n"},
        {"-e -c 's/1/a\\|b/' f", "w\nq\n", "a|b\n2\n3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        write("f", "1\n2\n3\n");
        EXPECT_EQ(run(c.args, c.input), 0);
        EXPECT_EQ(read("f"), c.result);
    }
}

TEST_F(Startup, ProgramNameSelectsTheStartMode) {
    write("f", "1\n");
    run("-e f", "s/1/2/\nw\nq!\n", "EXINIT=", "morakview");
    EXPECT_EQ(read("f"), "1\n") << "a name ending in w starts read-only";
    run("f", "s/1/2/\nw\nq\n", "EXINIT=", "morakex");
    EXPECT_EQ(read("f"), "2\n") << "a name ending in x starts in ex mode";
}

// A script needs no terminal description: whatever TERM says, even a name that has none, the
// script runs and only what it prints reaches standard output, with no control sequence.
TEST_F(Startup, AScriptRunsWithoutATerminalDescription) {
    write("f", "x\n");
    for (const char* term : {"TERM=pcbios", "TERM=dumb", "TERM=nosuchterm", "TERM="}) {
        EXPECT_EQ(run("-e f", "1p\nzz\nq\n", std::string("EXINIT= ") + term), 1) << term;
        EXPECT_EQ(output(), "x\n") << term;
        EXPECT_NE(messages().find("Unknown command \"zz\"\n"), std::string::npos) << term;
        EXPECT_EQ(messages().find('\x1b'), std::string::npos) << term;
    }
}

TEST_F(Startup, NoFileNamesGiveAnEmptyUnnamedTextAndStatusOne) {
    EXPECT_EQ(run("-e", "s/^/hello/\nw out\nq\n"), 1);
    EXPECT_EQ(read("out"), "hello\n");
    EXPECT_EQ(run("-e", "q\n"), 1);
}

TEST_F(Startup, WritingTheFileUnderItsOwnNameGivesStatusZero) {
    write("f", "1\n");
    EXPECT_EQ(run("-e f", "q\n"), 1);
    EXPECT_EQ(run("-e f", "w\nq\n"), 0);
    EXPECT_EQ(run("-e f", "w other\nq\n"), 1);
}

TEST_F(Startup, FileNamesWithBlanksAndPatterns) {
    write("my file", "spaced\n");
    write("p1.c", "one\n");
    write("p2.c", "two\n");
    run("-e 'my file' other", "args\nq\nq\n");
    EXPECT_NE(output().find("[my file] other"), std::string::npos);
    run("-e 'p*.c'", "args\nq\nq\n");
    EXPECT_NE(output().find("[p1.c] p2.c"), std::string::npos);
    run("-e 'q*.x'", "args\nq\n");
    EXPECT_NE(output().find("[q*.x]"), std::string::npos) << "a pattern that matches nothing stays";
}

TEST_F(Startup, TagFlagGoesToTheDefinition) {
    write("tags", "broken line\nmain\tmain.c\t/^main(/\nlast\tmain.c\t3\n");
    write("main.c", "int x;\nmain()\n{\n}\n");
    run("-e -t main", "d\nw\nq\n");
    EXPECT_EQ(read("main.c"), "int x;\n{\n}\n");
}

TEST_F(Startup, ErrlistFlagGoesToTheFirstError) {
    write("a.c", "1\n2\n3\n4\n");
    write("errlist", "linker: 12 errors\na.c:3: error: bad\n");
    write("mine", "a.c 2: warning: odd\n");
    run("-e -m", "d\nw\nq\n");
    EXPECT_EQ(read("a.c"), "1\n2\n4\n") << "-m as the last argument reads \"errlist\"";
    write("a.c", "1\n2\n3\n4\n");
    run("-e -m mine", "d\nw\nq\n");
    EXPECT_EQ(read("a.c"), "1\n3\n4\n");
}

TEST_F(Startup, ExinitOrElseTheHomeScript) {
    write("home/morak.rc", "set controlz\n");
    struct Case {
        const char* env;
        const char* result;
    };
    const Case cases[] = {
        {"",                                  "1\n\x1a"},  // the home script ran
        {"EXINIT='\"set controlz\"'",         "1\n\x1a"},  // quotes around EXINIT dropped
        {"EXINIT='set report=3'",             "1\n"},      // EXINIT replaces the home script
        {"EXINIT='set report=3|set controlz'", "1\n\x1a"}, // "|" separates commands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        write("f", "1\n");
        run("-e f", "w\nq\n", c.env);
        EXPECT_EQ(read("f"), c.result);
    }
}

TEST_F(Startup, CurrentDirectoryScriptRunsUnderSaferOnlyWithExrc) {
    write("morak.rc", "set controlz\n!touch ran-shell\n");
    write("f", "1\n");
    run("-e f", "w\nq\n", "EXINIT=");
    EXPECT_EQ(read("f"), "1\n") << "without exrc the script is not read";

    run("-e f", "w\n!touch later\nq\n", "EXINIT='set exrc'");
    EXPECT_EQ(read("f"), "1\n\x1a");
    EXPECT_FALSE(fs::exists(dir / "ran-shell")) << "safer refuses the shell command";
    EXPECT_TRUE(fs::exists(dir / "later")) << "safer is restored after the script";

    write("home/morak.rc", "set exrc\n");
    fs::remove(dir / "later");
    run("-e -s f", "!touch later\nq\n", "");
    EXPECT_FALSE(fs::exists(dir / "later")) << "-s keeps safer on after the script";
}

// Runs the editor on file with the commands before, sends Ctrl-C's signal once its output or
// its messages hold sign and delay seconds more have passed, then gives it the commands after.
int run_interrupted(const fs::path& dir, const std::string& file, const std::string& before,
                    const char* sign, const char* delay, const std::string& after) {
    std::ofstream(dir / "before", std::ios::binary) << before;
    std::ofstream(dir / "after", std::ios::binary) << after;
    std::ofstream(dir / "interrupt.sh", std::ios::binary)
        << "rm -f keys; mkfifo keys\n"
           "\"$1\" -e " << file << " < keys > stdout 2> stderr & pid=$!\n"
           "exec 3> keys\n"
           "cat before >&3\n"
           "n=0; while [ $n -lt 200 ] && ! cat stdout stderr | grep -q '" << sign << "'; do sleep 0.05; n=$((n+1)); done\n"
           "sleep " << delay << "; kill -INT $pid; sleep 0.2\n"
           "cat after >&3\n"
           "exec 3>&-\n"
           "wait $pid\n";
    std::string command = "cd '" + dir.string() + "' && TERM=ansi LC_ALL=C EXINIT= sh interrupt.sh '" +
                          MORAK_BINARY_DIR + "/morak'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ctrl-C while a long global runs stops it; the lines it changed so far are one undoable
// change, and the editor goes on reading commands.
TEST_F(Startup, InterruptStopsALongGlobalAndLeavesOneUndoableChange) {
    std::string big;
    for (int k = 0; k < 120000; ++k) big += "xxxxxxxxxxxxxxx\n";
    write("big", big);
    // The p flag prints every changed line: the first one shows that the global is running.
    ASSERT_EQ(run_interrupted(dir, "big", "g/./s/x/y/gp\n", "yyyyyyyyyyyyyyy", "0.05",
                              "\nw part\nu\nw undone\nq!\n"), 1)
        << "the editor went on to q!";
    // The interrupt lands between two changes of lines, never inside one: every line is
    // whole, either changed or kept.
    const test::LineTally lines = test::tally_lines(read("part"), "yyyyyyyyyyyyyyy", "xxxxxxxxxxxxxxx");
    EXPECT_GT(lines.changed, 0u);
    EXPECT_GT(lines.kept, 0u) << "the global ran to its end: the interrupt came too late";
    EXPECT_EQ(lines.total, 120000u);
    EXPECT_EQ(lines.changed + lines.kept, 120000u);
    std::string original;
    EXPECT_EQ(read("undone"), big) << "one undo gives back the text";
}

// An interrupt while a filter's child runs belongs to the child: the editor waits for it,
// takes its output and keeps its own standard handles.
TEST_F(Startup, InterruptDuringAFilterLeavesTheEditorWhole) {
    write("f", "1\n2\n");
    ASSERT_EQ(run_interrupted(dir, "f", "%!echo started >&2; sleep 1; echo late\n", "started", "0.3",
                              "w\nq\n"), 0);
    EXPECT_EQ(read("f"), "late\n");
    EXPECT_NE(messages().find("Wrote \"f\""), std::string::npos);
}

// A reader that goes away (here head) ends the editor cleanly: not killed by SIGPIPE, the
// printing stopped, and no temp file left behind.
TEST_F(Startup, AClosedOutputPipeEndsTheEditorCleanly) {
    std::string big;
    for (int k = 0; k < 100000; ++k) big += "line\n";
    write("big", big);
    write("input", "1d\n%p\n%p\nq\n");
    std::string command = "cd '" + dir.string() + "' && (env -u TERMCAP TERM=ansi LC_ALL=C EXINIT= HOME='" +
                          (dir / "home").string() + "' TMP='" + dir.string() + "' '" + MORAK_BINARY_DIR +
                          "/morak' -e big < input 2> stderr; echo $? > status) | head -1 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read("status"), "1\n");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind("mrk_", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace morak
