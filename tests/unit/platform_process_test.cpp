// Running the command interpreter, handles, PATH and the keyboard interrupt.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>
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
        {"/bin/sh",           "kill -PIPE $$; exit 0", -1},    // SIGPIPE is not ignored there
    };
    signal_install(SIG_PIPE, nullptr);   // as the editor runs
    for (const Case& c : cases) EXPECT_EQ(run_program(c.shell, c.command), c.status) << c.command;
    signal_default(SIG_PIPE);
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

// Ctrl-C never jumps: while caught it sets a flag and the interrupted code goes on; a
// child that Ctrl-C ended counts as an interrupt; while not caught it is ignored.
TEST(Interrupt, AFlagThatTheInterruptedCodeLooksAt) {
    interrupt_catch(true);
    volatile int reached = 0;
    ::raise(SIGINT);
    reached = 1;
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(interrupt_pending());
    EXPECT_TRUE(stop_requested());
    interrupt_clear();
    EXPECT_FALSE(interrupt_pending());

    EXPECT_EQ(run_program("/bin/sh", "kill -INT $$"), -1);
    EXPECT_TRUE(interrupt_pending()) << "the child died of Ctrl-C";
    interrupt_clear();

    EXPECT_TRUE(interrupt_catch(false));
    ::raise(SIGINT);
    EXPECT_EQ(run_program("/bin/sh", "kill -INT $$"), -1);
    EXPECT_FALSE(interrupt_pending());
    signal_default(SIGINT);
}

// An interrupt ends a wait for a key at once, and a pending one keeps the next wait from
// starting; the keys typed meanwhile stay for later.
TEST(Interrupt, EndsTheWaitForAKey) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::dup2(fds[0], 0), 0);
    interrupt_catch(true);
    std::thread sender([] {
        sigset_t mine;
        sigemptyset(&mine);
        sigaddset(&mine, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &mine, nullptr);   // the waiting thread takes it
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGINT);
    });
    char key[4];
    EXPECT_EQ(console_read_key(key, sizeof key, 0), CONSOLE_INTERRUPTED);
    sender.join();
    ASSERT_EQ(::write(fds[1], "a", 1), 1);
    EXPECT_EQ(console_read_key(key, sizeof key, 0), CONSOLE_INTERRUPTED);
    interrupt_clear();
    EXPECT_EQ(console_read_key(key, sizeof key, 0), 1);
    EXPECT_EQ(key[0], 'a');
    interrupt_catch(false);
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
