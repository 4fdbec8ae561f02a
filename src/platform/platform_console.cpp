// The console on standard input and output: raw keyboard mode, the window size, the time of
// day and the key reader with its time-out, its queue of bytes not yet decoded and the last
// mouse report.
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace morak {

namespace {

constexpr int ESCAPE_WAIT_MS = 50;   // how long the rest of an escape sequence may take

void (*flush_hook)() = nullptr;

struct termios saved_mode;           // the terminal's mode before raw mode
struct termios raw_mode;             // the mode the editor set
bool mode_saved = false;
bool raw_now = false;
bool restore_registered = false;

unsigned char pending[64];           // bytes read but not yet handed out as keys
int pending_count = 0;

MouseReport last_mouse;              // the report of the last mouse key handed out

int erase_char = -1;                 // the terminal's erase character, read as BS; -1 none
volatile sig_atomic_t size_changed = 0;   // SIGWINCH came since the last question

void on_window_change(int) { size_changed = 1; }

// The erase character of a terminal mode, when it is a control byte or DEL (a printable
// erase character would make a typed character unusable).
int erase_of(const struct termios& mode) {
    int c = mode.c_cc[VERASE];
    if (c == _POSIX_VDISABLE || c == 0x08) return -1;
    return c < 0x20 || c == 0x7F ? c : -1;
}

bool output_lost = false;            // a write to standard output failed; later output is dropped

void restore_at_exit() { console_raw(false); }

// Waits until standard input is readable: 1 ready, 0 time-out, -1 error, and
// CONSOLE_INTERRUPTED when an interrupt ended the wait.
int wait_input(int timeout_ms) {
    struct pollfd p {0, POLLIN, 0};
    for (;;) {
        if (interrupt_pending()) return CONSOLE_INTERRUPTED;
        int r = ::poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
}

// Reads what is available into the queue: bytes added, 0 at end of input, -1 on error.
int fill_pending(bool one_byte) {
    int room = static_cast<int>(sizeof pending) - pending_count;
    if (room <= 0) return -1;
    if (one_byte) room = 1;
    long n = read_retrying(0, pending + pending_count, static_cast<std::size_t>(room));
    if (n > 0) pending_count += static_cast<int>(n);
    return static_cast<int>(n);
}

}  // namespace

void run_flush_hook() {
    if (flush_hook) flush_hook();
}

void console_set_flush_hook(void (*flush)()) { flush_hook = flush; }

// Decided once: a terminal that has hung up no longer answers as one. (A plain variable, not
// a guarded static: the preserve path asks from a signal handler.)
bool console_is_terminal() {
    static int terminal = -1;
    if (terminal < 0) terminal = ::isatty(0) == 1 ? 1 : 0;
    return terminal == 1;
}

void console_raw(bool on) {
    if (!console_is_terminal()) return;
    if (on) {
        if (raw_now) return;
        if (::tcgetattr(0, &saved_mode) != 0) return;
        mode_saved = true;
        erase_char = erase_of(saved_mode);
        struct termios raw = saved_mode;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
        raw.c_lflag |= ISIG;
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        // Every newline the editor sends is LF CR already: no CR is added on the way out.
        raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
        if (::tcsetattr(0, TCSANOW, &raw) != 0) return;
        raw_mode = raw;
        raw_now = true;
        if (!restore_registered) {
            restore_registered = true;
            std::atexit(restore_at_exit);
        }
    } else {
        if (!raw_now || !mode_saved) return;
        ::tcsetattr(0, TCSANOW, &saved_mode);
        raw_now = false;
    }
}

void console_child_output(bool child_running) {
    if (!raw_now) return;
    struct termios mode = raw_mode;
    if (child_running) mode.c_oflag = saved_mode.c_oflag;
    ::tcsetattr(0, TCSANOW, &mode);
}

bool console_size(int* rows, int* columns) {
    for (int fd : {1, 0, 2}) {
        struct winsize ws {};
        if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            *rows = ws.ws_row;
            *columns = ws.ws_col;
            return true;
        }
    }
    return false;
}

void console_watch_size() {
    struct sigaction action {};
    action.sa_handler = on_window_change;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
}

bool console_size_changed() {
    if (!size_changed) return false;
    size_changed = 0;
    return true;
}

long console_write(const char* data, std::size_t count) {
    if (output_lost) return -1;
    long n = write_fully(1, data, count);
    if (n < 0) output_lost = true;
    return n;
}

bool console_lost() { return output_lost; }

const MouseReport& console_mouse_report() { return last_mouse; }

long clock_hundredths() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    ::localtime_r(&now.tv_sec, &local);
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L + now.tv_nsec / 10000000L;
}

int console_read_key(char* buffer, int room, int timeout_tenths) {
    run_flush_hook();
    if (room < 1) return 0;
    bool terminal = console_is_terminal();
    if (pending_count == 0) {
        int ready = wait_input(timeout_tenths > 0 ? timeout_tenths * 100 : -1);
        if (ready == 0 || ready == CONSOLE_INTERRUPTED) return ready;
        if (ready < 0) return -1;
        // Off a terminal read one byte at a time, so that a child program given our
        // standard input finds every byte we have not used.
        if (fill_pending(!terminal) <= 0) return -1;
    }
    char out[2];
    int produced = 0;
    int used;
    MouseReport mouse;
    if (!terminal) {
        used = 1;
        out[0] = static_cast<char>(pending[0]);
        produced = 1;
    } else {
        for (;;) {
            used = decode_key(pending, pending_count, false, out, &produced, &mouse);
            if (used > 0) break;
            bool more = wait_input(ESCAPE_WAIT_MS) == 1 && fill_pending(false) > 0;
            if (!more) {
                used = decode_key(pending, pending_count, true, out, &produced, &mouse);
                break;
            }
        }
        // The Backspace key of the terminal is the PC's Backspace.
        if (produced == 1 && static_cast<unsigned char>(out[0]) == erase_char) out[0] = 0x08;
    }
    if (produced == 2 && static_cast<unsigned char>(out[1]) == MOUSE_SCAN) last_mouse = mouse;
    if (produced > room) produced = room;
    std::memcpy(buffer, out, static_cast<std::size_t>(produced));
    pending_count -= used;
    std::memmove(pending, pending + used, static_cast<std::size_t>(pending_count));
    return produced;
}

}  // namespace morak
