// Running the command interpreter, handles, PATH and the saved execution context.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/platform.h"

namespace morak {
namespace {

TEST(RunProgram, ExitStatusOrMinusOne) {
    struct Case {
        const char* shell;
        const char* command;
        int status;
    };
    const Case cases[] = {
        {"/bin/sh",           "exit 0",            0},
        {"/bin/sh",           "exit 7",            7},
        {"/bin/sh",           "kill -9 $$",        -1},
        {"/no/such/shell",    "exit 0",            -1},
        {"/bin/sh",           "no_such_program_x 2>/dev/null", 127},
        {"/bin/sh",           "kill -INT $PPID; exit 3", 3},   // Ctrl-C is the child's
    };
    for (const Case& c : cases) EXPECT_EQ(run_program(c.shell, c.command), c.status) << c.command;
}

int flushes = 0;
void count_flush() { ++flushes; }

TEST(RunProgram, FlushesAndRedirectsAroundTheChild) {
    console_set_flush_hook(count_flush);
    char name[] = "/tmp/morak_run_XXXXXX";
    int out = ::mkstemp(name);
    ASSERT_GE(out, 0);
    int mine = file_open(name, OPEN_READ, false);
    int saved = dup_handle(1);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2_handle(out, 1), 1);
    std::string command = "echo hi; test -e /proc/self/fd/" + std::to_string(saved) +
                          " || test -e /proc/self/fd/" + std::to_string(mine) + " || echo closed";
    EXPECT_EQ(run_program("/bin/sh", command.c_str()), 0);
    ASSERT_EQ(dup2_handle(saved, 1), 1);
    file_close(saved);
    file_close(mine);
    EXPECT_EQ(flushes, 1);
    char buf[64] = {0};
    ASSERT_GT(::pread(out, buf, sizeof buf - 1, 0), 0);
    // The child wrote through the redirected handle and got none of our own handles.
    EXPECT_STREQ(buf, "hi\nclosed\n");
    ::close(out);
    ::unlink(name);
    console_set_flush_hook(nullptr);
}

TEST(Environment, PathAndProcess) {
    ::setenv("PATH", "/bin", 1);
    add_to_path("/opt/x");
    EXPECT_STREQ(env_get("PATH"), "/bin:/opt/x");
    ::unsetenv("PATH");
    add_to_path("/opt/y");
    EXPECT_STREQ(env_get("PATH"), "/opt/y");
    EXPECT_EQ(env_get("MORAK_SURELY_UNSET"), nullptr);
    EXPECT_EQ(process_id(), static_cast<int>(::getpid()));
    EXPECT_TRUE(process_alive(process_id()));
    EXPECT_FALSE(process_alive(0));
    std::string exe_dir = executable_directory();
    EXPECT_EQ(exe_dir, std::string(MORAK_BINARY_DIR) + "/tests");
}

ExecutionContext context;
void jump_back(int) { restore_context(context, 5); }

TEST(Signals, HandlerReturnsThroughTheSavedContext) {
    signal_install(SIGUSR1, jump_back);
    volatile int passes = 0;
    int value = save_context(context);
    passes = passes + 1;
    if (value == 0) {
        ::raise(SIGUSR1);
        FAIL() << "the handler did not jump";
    }
    EXPECT_EQ(value, 5);
    EXPECT_EQ(passes, 2);
    // The signal is unblocked again after the jump: a second one also arrives.
    value = save_context(context);
    if (value == 0) ::raise(SIGUSR1);
    EXPECT_EQ(value, 5);
    signal_install(SIGUSR1, nullptr);
    ::raise(SIGUSR1);   // ignored
    signal_default(SIGUSR1);
}

// A held keyboard interrupt waits for the outermost release, then returns through the
// handler's saved context from there.
TEST(Signals, AHeldInterruptArrivesAtTheRelease) {
    signal_install(SIGINT, jump_back);
    volatile int stage = 0;
    if (save_context(context) == 0) {
        interrupts_hold();
        interrupts_hold();
        ::raise(SIGINT);
        stage = 1;
        interrupts_release();
        stage = 2;
        interrupts_release();
        stage = 3;
    }
    EXPECT_EQ(stage, 2) << "the interrupt came before the last release, or not at all";
    // Not held: it arrives at once.
    stage = 0;
    if (save_context(context) == 0) {
        ::raise(SIGINT);
        stage = 1;
    }
    EXPECT_EQ(stage, 0);
    signal_install(SIGINT, nullptr);
    signal_default(SIGINT);
}

TEST(ConsoleMode, RawModeOffATerminalIsHarmless) {
    int rows = 0, cols = 0;
    console_raw(true);
    console_raw(false);
    if (console_size(&rows, &cols)) {
        EXPECT_GT(rows, 0);
        EXPECT_GT(cols, 0);
    }
    long now = clock_hundredths();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 24L * 60 * 60 * 100);
}

}  // namespace
}  // namespace morak
