// The pseudo-terminal harness: forkpty, a clean environment, and libvterm as the terminal.
#include "harness.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <vterm.h>
}

namespace morak::screen_test {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, so a change of the wall clock cannot stretch or cut
// short a wait.
int ms_since(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// mkdtemp replaces the XXXXXX in the string's own buffer, so the pattern returned is the name of
// the new directory. A failure throws instead of giving back an unusable name.
std::string make_temp_dir(const char* what) {
    std::string pattern = std::string("/tmp/morak_screen_") + what + "_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Encodes one code point in one to four bytes, six bits in each byte after the first. For example,
// 0xE9 gives C3 A9, and 0x2500 gives E2 94 80.
std::string utf8_of(uint32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The default flag is tested first because libvterm keeps it apart from the colour's type: a
// default colour also carries an indexed or RGB value, which would otherwise be reported in place
// of -1.
int color_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;   // a direct RGB colour
}

}  // namespace

std::string editor_path() { return std::string(MORAK_BINARY_DIR) + "/morak"; }

std::string keys(std::string_view notation) {
    struct Named {
        const char* name;
        const char* bytes;
    };
    static const Named named[] = {
        {"esc", "\x1b"},      {"cr", "\r"},          {"nl", "\n"},        {"tab", "\t"},
        {"bs", "\b"},         {"lt", "<"},            {"up", "\x1b[A"},    {"down", "\x1b[B"},
        {"right", "\x1b[C"},  {"left", "\x1b[D"},    {"home", "\x1b[H"},  {"end", "\x1b[F"},
        {"pgup", "\x1b[5~"},  {"pgdn", "\x1b[6~"},   {"ins", "\x1b[2~"},  {"del", "\x1b[3~"},
        {"f1", "\x1bOP"},     {"f2", "\x1bOQ"},      {"f3", "\x1bOR"},    {"f4", "\x1bOS"},
        {"f5", "\x1b[15~"},   {"f6", "\x1b[17~"},    {"f7", "\x1b[18~"},  {"f8", "\x1b[19~"},
        {"f9", "\x1b[20~"},   {"f10", "\x1b[21~"},
    };
    std::string out;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        char c = notation[i];
        // Line breaks in the notation are only layout for long cases; a real newline has to be
        // written as <nl>.
        if (c == '\n') continue;
        std::size_t close = c == '<' ? notation.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += c;
            continue;
        }
        std::string name(notation.substr(i + 1, close - i - 1));
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string bytes;
        bool known = false;
        if (name.size() == 3 && name[0] == 'c' && name[1] == '-') {
            // Flipping bit 6 of the upper-case character gives its control code: <c-z> is 0x5A ^
            // 0x40 = 0x1A, and <c-\> is 0x5C ^ 0x40 = 0x1C.
            bytes = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[2])) ^ 0x40));
            known = true;
        }
        for (const Named& n : named)
            if (name == n.name) {
                bytes = n.bytes;
                known = true;
            }
        if (!known) {
            // Only the '<' is taken as text and the scan goes on right behind it, so a key name
            // later in the same stretch still counts: "<<cr>" yields '<' and then a carriage
            // return.
            out += c;
            continue;
        }
        out += bytes;
        // Continues at the '>'; the loop's increment steps past it.
        i = close;
    }
    return out;
}

Screen::Screen(const Options& o) : rows_(o.rows), cols_(o.cols) {
    home_ = make_temp_dir("home");
    // scratch_ is set only when the directory was made here. The destructor deletes scratch_,
    // never cwd_, so a directory given by the test survives the Screen.
    scratch_ = o.cwd.empty() ? make_temp_dir("cwd") : "";
    cwd_ = o.cwd.empty() ? scratch_ : o.cwd;

    std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
        {"HOME", home_},
        {"LC_ALL", "C"},
        {"EXINIT", ""},
        {"TMP", home_},   // temp files of a killed editor go with the test's directory
    };
    if (!o.term.empty()) env.emplace_back("TERM", o.term);
    if (o.termcap) env.emplace_back("TERMCAP", o.termcap);
    // A name already present is overwritten, not added twice, since a program given duplicate
    // names could see either value. TERM and TERMCAP are in the list by now, so o.env overrides
    // them as well.
    for (const auto& [name, value] : o.env) {
        bool replaced = false;
        for (auto& e : env)
            if (e.first == name) {
                e.second = value;
                replaced = true;
            }
        if (!replaced) env.emplace_back(name, value);
    }
    std::vector<std::string> env_text;
    for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);

    std::string program = o.program.empty() ? editor_path() : o.program;
    // argv[0] may differ from the path that is executed, which lets a test start the program under
    // another name.
    std::vector<std::string> argv_text = {o.argv0.empty() ? program : o.argv0};
    argv_text.insert(argv_text.end(), o.args.begin(), o.args.end());

    // Everything the child needs is built before the fork.
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of argv_text and env_text, so neither vector may be
    // changed from here until the exec.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The size goes in with forkpty, so the program finds the right window from its first query
    // and needs no SIGWINCH.
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // The child leaves by _exit, which skips the exit handlers and buffered output it copied
        // from the test process. A test sees 126 when the directory could not be entered and 127
        // when the program could not be run.
        if (::chdir(cwd_.c_str()) != 0) ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, o.utf8 ? 1 : 0);
    // The screen layer belongs to vt_ and goes with it in vterm_free. The reset must come before
    // any output is written to the emulator, as it clears the cells.
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(vts_, 1);
}

Screen::~Screen() {
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        // Blocks until the killed program is collected, so that it leaves no zombie and no longer
        // writes into the directories removed below.
        reap(true);
    }
    if (master_ >= 0) ::close(master_);
    if (vt_) vterm_free(vt_);
    std::string dirs = "rm -rf '" + home_ + "'";
    if (!scratch_.empty()) dirs += " '" + scratch_ + "'";
    int ignored = std::system(dirs.c_str());
    (void)ignored;
}

void Screen::reap(bool block) {
    // A child can be waited for only once, so a known status is final and later calls do nothing.
    if (pid_ <= 0 || status_ >= 0) return;
    int st = 0;
    pid_t r;
    do r = ::waitpid(pid_, &st, block ? 0 : WNOHANG); while (r < 0 && errno == EINTR);
    // With WNOHANG, waitpid returns 0 while the program runs and status_ stays -1. A program ended
    // by SIGKILL gives 128 + 9 = 137.
    if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

bool Screen::pump(int timeout_ms) {
    if (eof_) return false;
    struct pollfd p {master_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    // A timeout counts as success: the terminal is still open, only silent. A failed poll, such as
    // one broken by a signal, returns false without setting eof_, so callers check eof_ before
    // they give up.
    if (r <= 0) return r == 0;
    char buf[4096];
    // A bounded amount per call: a program that writes as fast as it is read would
    // otherwise keep this loop going, and the caller would look at the screen too late.
    for (int chunks = 0; chunks < 4; ++chunks) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<std::size_t>(n));
            vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        eof_ = true;   // EIO: the program and every holder of the terminal are gone
        return false;
    }
    return true;
}

// The master does not block, so a full input queue shows as EAGAIN. Reading output in between lets
// a program that is stuck writing go on and take its input. After any other error the remaining
// bytes are dropped.
void Screen::send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        else pump(10);
    }
}

void Screen::resize(int rows, int cols) {
    pump(0);   // what came before belongs to the old size
    rows_ = rows;
    cols_ = cols;
    // The emulator changes size before the program hears of it, so the redraw that SIGWINCH sets
    // off is laid out at the new size.
    vterm_set_size(vt_, rows, cols);
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
}

void Screen::type(std::string_view keys) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != '\x1b') continue;
        // Each piece ends with its ESC. "\x1b:q" goes out as ESC, a pause of 150 ms during which
        // output is still read, then ":q".
        send(keys.substr(start, i + 1 - start));
        start = i + 1;
        auto until = Clock::now() + std::chrono::milliseconds(150);
        while (Clock::now() < until) pump(20);
    }
    send(keys.substr(start));
}

bool Screen::wait_for(std::string_view wanted, int timeout_ms) {
    return wait_until([&] { return text().find(wanted) != std::string::npos; }, timeout_ms);
}

bool Screen::wait_until(const std::function<bool()>& done, int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        if (done()) return true;
        int left = timeout_ms - ms_since(start);
        if (left <= 0) return false;
        // Slices of at most 50 ms have done() looked at again regularly. At the end of output it
        // is asked once more, because the last pump may have drawn something before it met the
        // end.
        if (!pump(left < 50 ? left : 50) && eof_) return done();
    }
}

void Screen::settle(int quiet_ms, int max_ms) {
    auto start = Clock::now();
    while (ms_since(start) < max_ms) {
        std::size_t before = output_.size();
        auto quiet_start = Clock::now();
        while (ms_since(quiet_start) < quiet_ms && output_.size() == before && !eof_) pump(quiet_ms / 5 + 1);
        // A whole quiet period without a new byte ends the wait; any output starts another round.
        if (output_.size() == before) return;
    }
}

void Screen::hang_up() {
    if (master_ >= 0) ::close(master_);
    // The destructor must not close the descriptor again, and with eof_ set pump never polls it.
    // Output not yet read is lost.
    master_ = -1;
    eof_ = true;
}

bool Screen::wait_exit(int timeout_ms) {
    auto start = Clock::now();
    while (status_ < 0) {
        // Output is read while waiting, or a program with much left to print would block and never
        // exit. After the end of output pump returns at once, and the sleep keeps the loop from
        // spinning.
        if (!pump(20) && eof_) ::usleep(10000);
        reap(false);
        if (status_ >= 0) break;
        if (ms_since(start) > timeout_ms) return false;
    }
    while (pump(0)) {
    }
    return true;
}

std::string Screen::row(int r) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell)) break;
        // The cell after a wide character holds no character of its own (libvterm marks it -1).
        if (cell.width == 0 || cell.chars[0] == static_cast<uint32_t>(-1)) continue;
        // An erased cell holds 0 and reads as a blank. Only the first code point of a cell is
        // taken, so combining marks are left out.
        s += cell.chars[0] ? utf8_of(cell.chars[0]) : " ";
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Screen::text() const {
    std::string all;
    // Rows are joined with "\n", so text that wraps at the margin is not found by wait_for unless
    // the wanted string has the break too.
    for (int r = 0; r < rows_; ++r) all += row(r) + "\n";
    return all;
}

std::pair<int, int> Screen::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

Cell Screen::cell(int r, int c) const {
    VTermScreenCell vc;
    Cell out;
    // Outside the screen the result is a default Cell, whose text is empty; a blank cell on the
    // screen has " ".
    if (!vterm_screen_get_cell(vts_, VTermPos{r, c}, &vc)) return out;
    out.text = vc.chars[0] ? utf8_of(vc.chars[0]) : " ";
    out.bold = vc.attrs.bold;
    out.underline = vc.attrs.underline != 0;
    out.italic = vc.attrs.italic;
    out.reverse = vc.attrs.reverse;
    out.blink = vc.attrs.blink;
    out.fg = color_index(vc.fg, true);
    out.bg = color_index(vc.bg, false);
    return out;
}

}  // namespace morak::screen_test
