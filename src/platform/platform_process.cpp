// Processes, environment and signals: the command interpreter run as "shell -c command",
// handle duplication around it, PATH, the process number, the exit and the keyboard interrupt.
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morak {

const char* env_get(const char* name) { return std::getenv(name); }

int process_id() { return static_cast<int>(::getpid()); }

unsigned random_value() {
    unsigned value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    // No entropy source: the time and the process number still vary from run to run.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    static unsigned counter = 0;
    return static_cast<unsigned>(now.tv_nsec) * 2654435761u ^ static_cast<unsigned>(::getpid()) << 16 ^
           static_cast<unsigned>(now.tv_sec) ^ ++counter * 40503u;
}

bool process_alive(int pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

const char* executable_directory() {
    static char dir[4096];
    ssize_t n = ::readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (n <= 0) {
        dir[0] = '\0';
        return dir;
    }
    dir[n] = '\0';
    char* slash = std::strrchr(dir, '/');
    if (slash == dir) slash[1] = '\0';
    else if (slash) *slash = '\0';
    else dir[0] = '\0';
    return dir;
}

void add_to_path(const char* dir) {
    if (dir == nullptr || dir[0] == '\0') return;
    const char* old = std::getenv("PATH");
    std::string path = old && old[0] ? std::string(old) + ":" + dir : std::string(dir);
    ::setenv("PATH", path.c_str(), 1);
}

namespace {

volatile sig_atomic_t interrupt_flag;    // SIGINT came while caught
volatile sig_atomic_t interrupt_caught;  // SIGINT sets the flag; otherwise it is ignored

}  // namespace

int run_program(const char* shell, const char* command) {
    run_flush_hook();
    // A close-on-exec pipe tells the parent whether exec itself failed.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    // Ctrl-C while the child runs is the child's: the editor waits for it to end, as the
    // C library's system() does, instead of leaving it behind.
    struct sigaction ignore {}, old_int {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    // _Fork runs no fork handlers and takes no allocator lock, so that the preserve program
    // can be started from a signal handler that interrupted the allocator.
    console_child_output(true);
    pid_t child = ::_Fork();
    if (child < 0) {
        console_child_output(false);
        ::sigaction(SIGINT, &old_int, nullptr);
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (child == 0) {
        ::close(report[0]);
        // The child starts with the signals a program expects: none held, none ignored.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int signum : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM}) ::sigaction(signum, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl(shell, shell, "-c", command, static_cast<char*>(nullptr));
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int err = 0;
    long got = read_retrying(report[0], &err, sizeof err);
    ::close(report[0]);
    int status = 0;
    pid_t done;
    do done = ::waitpid(child, &status, 0); while (done < 0 && errno == EINTR);
    console_child_output(false);
    ::sigaction(SIGINT, &old_int, nullptr);
    if (done < 0 || got > 0) return -1;
    // The user's Ctrl-C ended the child: the command that started it is interrupted too.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT && interrupt_caught) interrupt_flag = 1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

int dup_handle(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

int dup2_handle(int from, int to) { return ::dup2(from, to); }

void process_exit(int status) {
    // A hang-up or termination arriving in the middle of the exit handlers would run its
    // handler against a half torn-down program; held, it dies with the process.
    signals_hold_for_exit();
    run_flush_hook();
    std::fflush(nullptr);
    std::exit(status);
}

void process_exit_now(int status) {
    run_flush_hook();
    ::_exit(status);
}

// ---- Signals -------------------------------------------------------------------------------

namespace {

void note_interrupt(int) { interrupt_flag = 1; }

}  // namespace

void signal_install(int signum, SignalHandler handler) {
    struct sigaction act {};
    act.sa_handler = handler ? handler : SIG_IGN;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;
    ::sigaction(signum, &act, nullptr);
}

void signal_default(int signum) {
    struct sigaction act {};
    act.sa_handler = SIG_DFL;
    sigemptyset(&act.sa_mask);
    ::sigaction(signum, &act, nullptr);
}

void signals_hold_for_exit() {
    sigset_t held;
    sigemptyset(&held);
    for (int signum : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&held, signum);
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
}

bool interrupt_catch(bool on) {
    bool was = interrupt_caught != 0;
    interrupt_caught = on ? 1 : 0;
    // No SA_RESTART: a wait for a key ends at once with EINTR.
    signal_install(SIGINT, on ? note_interrupt : nullptr);
    return was;
}

bool interrupt_pending() { return interrupt_flag != 0; }

void interrupt_clear() { interrupt_flag = 0; }

bool stop_requested() { return interrupt_flag != 0 || console_lost(); }

}  // namespace morak
