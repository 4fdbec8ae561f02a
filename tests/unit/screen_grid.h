// A small terminal for the screen-drawing tests: it applies the bytes the editor sends (the
// sequences of the test description and of the console driver) to a grid of cells, so that a
// test can check what the rows show as well as what was sent. Writing the last column wraps
// at once, as a terminal with am and without xn does, or (deferred_wrap) only when the next
// character comes, as the terminals under the console driver do.
#pragma once

#include <string>
#include <vector>

namespace morak::test {

// Capabilities the grid understands, as a termcap text: cursor motion, clear to the end of
// the row, line insertion and deletion, reverse scroll, character insertion and deletion,
// insert mode, standout, bold and the marked region's attribute; clearing the screen. It
// also follows the column-only and row-only moves ESC [ n G and ESC [ n d.
inline constexpr const char* GRID_TERMCAP =
    "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:cl=\\E[2J:al=\\E[L:dl=\\E[M:sr=\\EM:ic=\\E[@:dc=\\E[P:"
    "so=\\E[7m:se=\\E[m:md=\\E[1m:me=\\E[m:mv=\\E[5m:am:li#10:co#40:";

class Grid {
public:
    Grid(int rows, int cols, bool deferred_wrap = false)
        : rows_(rows), cols_(cols), deferred_wrap_(deferred_wrap), text_(rows, std::string(cols, ' ')),
          attr_(rows, std::string(cols, ' ')) {}

    // Apply bytes as the terminal would.
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); i++) {
            char b = bytes[i];
            if (b == '\x1b') {
                wrap_pending_ = false;
                i = escape(bytes, i + 1);
                continue;
            }
            if (b < 0x20) wrap_pending_ = false;
            switch (b) {
                case '\r': col_ = 0; break;
                case '\n': down(); break;
                case '\b': if (col_ > 0) col_--; break;
                case '\t': col_ = std::min((col_ / 8 + 1) * 8, cols_ - 1); break;
                case '\a': break;
                default: put(b); break;
            }
        }
    }

    // Row r without trailing blanks.
    std::string row(int r) const {
        std::string s = text_[r];
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // The attribute letter of every cell of row r ('s' standout, 'b' bold, 'v' marked, ' ').
    const std::string& attributes(int r) const { return attr_[r]; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }

private:
    void scroll_up() {
        text_.erase(text_.begin());
        attr_.erase(attr_.begin());
        text_.emplace_back(cols_, ' ');
        attr_.emplace_back(cols_, ' ');
    }
    void down() {
        if (row_ + 1 < rows_) row_++;
        else scroll_up();
    }
    void put(char b) {
        if (wrap_pending_) {
            wrap_pending_ = false;
            col_ = 0;
            down();
        }
        if (insert_mode_) insert_blank();
        text_[row_][col_] = b;
        attr_[row_][col_] = attribute_;
        if (++col_ < cols_) return;
        if (deferred_wrap_) {
            col_ = cols_ - 1;
            wrap_pending_ = true;
        } else {
            col_ = 0;
            down();
        }
    }
    void insert_blank() {
        text_[row_].insert(text_[row_].begin() + col_, ' ');
        text_[row_].pop_back();
        attr_[row_].insert(attr_[row_].begin() + col_, ' ');
        attr_[row_].pop_back();
    }
    // One sequence after ESC at bytes[i]; returns the index of its last byte.
    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (i >= bytes.size()) return i;
        if (bytes[i] == 'M') {  // reverse index
            if (row_ > 0) {
                row_--;
            } else {
                text_.insert(text_.begin(), std::string(cols_, ' '));
                attr_.insert(attr_.begin(), std::string(cols_, ' '));
                text_.pop_back();
                attr_.pop_back();
            }
            return i;
        }
        if (bytes[i] != '[') return i;
        std::vector<int> params(1, 0);
        bool any = false;
        std::size_t j = i + 1;
        for (; j < bytes.size(); j++) {
            char c = bytes[j];
            if (c >= '0' && c <= '9') {
                params.back() = params.back() * 10 + (c - '0');
                any = true;
            } else if (c == ';') {
                params.push_back(0);
            } else if (c == '?' || c == ' ') {
                continue;
            } else {
                break;
            }
        }
        if (j >= bytes.size()) return j;
        int n = any ? params[0] : 0;
        switch (bytes[j]) {
            case 'H':
                row_ = std::max(1, params[0]) - 1;
                col_ = params.size() > 1 ? std::max(1, params[1]) - 1 : 0;
                break;
            case 'G':  // to a column of the row
                col_ = std::min(std::max(1, n), cols_) - 1;
                break;
            case 'd':  // to a row, the column staying
                row_ = std::min(std::max(1, n), rows_) - 1;
                break;
            case 'K':
                for (int c = col_; c < cols_; c++) text_[row_][c] = attr_[row_][c] = ' ';
                break;
            case 'J':  // the whole screen, the cursor staying
                if (n == 2)
                    for (int r = 0; r < rows_; r++) text_[r] = attr_[r] = std::string(cols_, ' ');
                break;
            case 'A':
                if (row_ > 0) row_--;
                break;
            case 'L':
                text_.insert(text_.begin() + row_, std::string(cols_, ' '));
                attr_.insert(attr_.begin() + row_, std::string(cols_, ' '));
                text_.pop_back();
                attr_.pop_back();
                break;
            case 'M':
                text_.erase(text_.begin() + row_);
                attr_.erase(attr_.begin() + row_);
                text_.emplace_back(cols_, ' ');
                attr_.emplace_back(cols_, ' ');
                break;
            case '@':
                insert_blank();
                break;
            case 'P':
                text_[row_].erase(col_, 1);
                text_[row_] += ' ';
                attr_[row_].erase(col_, 1);
                attr_[row_] += ' ';
                break;
            case 'h':
            case 'l':
                if (n == 4) insert_mode_ = bytes[j] == 'h';
                break;
            case 'm':
                attribute_ = ' ';
                for (int p : params) {
                    if (p == 7) attribute_ = 's';
                    if (p == 1) attribute_ = 'b';
                    if (p == 5) attribute_ = 'v';
                }
                break;
            default:
                break;
        }
        return j;
    }

    int rows_, cols_;
    bool deferred_wrap_;
    bool wrap_pending_ = false;
    int row_ = 0, col_ = 0;
    bool insert_mode_ = false;
    char attribute_ = ' ';
    std::vector<std::string> text_;
    std::vector<std::string> attr_;
};

}  // namespace morak::test
