// Screen tests: runs a program in a pseudo-terminal of a given size and environment, sends it
// keys, and shows what a terminal emulator (libvterm) made of its output.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace morak::screen_test {

struct Options {
    std::vector<std::string> args;                             // after argv[0]
    std::string program;                                       // default: the built editor
    std::string argv0;                                         // default: program
    int rows = 25;
    int cols = 80;
    std::string term = "ansi";                                 // TERM; empty: unset
    const char* termcap = nullptr;                             // TERMCAP; null: unset
    std::vector<std::pair<std::string, std::string>> env;      // added to (or replacing) the base
    std::string cwd;                                           // default: a fresh temp directory
    bool utf8 = false;                                         // bytes as Latin-1 cells otherwise
};

// What a cell shows: the character and its attributes. Colours are palette indexes
// (0-7, 8-15 bright), -1 for the terminal's default.
struct Cell {
    std::string text;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool reverse = false;
    bool blink = false;
    int fg = -1;
    int bg = -1;
};

class Screen {
public:
    // Starts the program; the base environment holds only PATH, HOME (a temp directory),
    // LC_ALL=C, an empty EXINIT, TMP (the HOME directory), TERM and TERMCAP as the options say.
    explicit Screen(const Options& options);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Raw bytes, written as they stand (arrow-key sequences stay together).
    void send(std::string_view bytes);
    // Typing: like send, but after each ESC a pause, so that ESC arrives as a lone key.
    void type(std::string_view keys);

    // The window takes a new size, as when the user resizes it: the program gets SIGWINCH.
    void resize(int rows, int cols);

    // Reads output until the text shows on the screen (true) or timeout_ms passes.
    bool wait_for(std::string_view text, int timeout_ms = 5000);
    // Reads output until done() holds (true) or timeout_ms passes: for what a search of the
    // text cannot say, such as a row that reads exactly so.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);
    // Reads output until none has come for quiet_ms (at most max_ms in all).
    void settle(int quiet_ms = 150, int max_ms = 3000);
    // Waits for the program to end; true when it did within timeout_ms.
    bool wait_exit(int timeout_ms = 5000);
    // Closes the terminal, as closing its window does: the program reads the end of its
    // input and, as the terminal's controlling process, gets SIGHUP.
    void hang_up();
    // The exit status after wait_exit: the code, or 128 + signal number; -1 still running.
    int exit_status() const { return status_; }

    std::string row(int r) const;            // one row, trailing blanks removed
    std::string text() const;                // every row, each ended by "\n"
    std::pair<int, int> cursor() const;      // row, column
    Cell cell(int r, int c) const;
    const std::string& output() const { return output_; }   // every byte received
    void clear_output() { output_.clear(); }
    const std::string& home() const { return home_; }
    const std::string& cwd() const { return cwd_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    bool pump(int timeout_ms);               // reads what comes; false at end of output
    void reap(bool block);

    int master_ = -1;
    int pid_ = -1;
    int status_ = -1;
    bool eof_ = false;
    int rows_, cols_;
    std::string output_;
    std::string home_, cwd_, scratch_;
    VTerm* vt_ = nullptr;
    VTermScreen* vts_ = nullptr;
};

// The editor built beside the tests.
std::string editor_path();

// The row that reads exactly wanted, or -1 when none does within the wait.
inline int row_of(Screen& s, const std::string& wanted) {
    int found = -1;
    s.wait_until([&] {
        for (int r = 0; r < s.rows(); ++r)
            if (s.row(r) == wanted) return (found = r) >= 0;
        return false;
    });
    return found;
}

// Key notation as the test cases write it: "<esc>", "<cr>", "<nl>", "<tab>", "<bs>", "<lt>",
// "<c-x>" (control), "<up>", "<down>", "<left>", "<right>", "<home>", "<end>", "<pgup>",
// "<pgdn>", "<ins>", "<del>", "<f1>" ... "<f10>" (xterm sequences); newlines are dropped and
// every other byte stands for itself. An unknown "<...>" is kept as written.
std::string keys(std::string_view notation);

}  // namespace morak::screen_test
