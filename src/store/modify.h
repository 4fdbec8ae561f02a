// Text modification: delete, insert and replace text in the block store, keeping every block
// within 2048 bytes, the marks on their characters, and the screen told which lines changed.
#pragma once

#include <cstdint>

#include "store/blocks.h"
#include "store/chars.h"
#include "store/lines.h"

namespace morak {

constexpr int NUM_MARKS   = 29;  // "a"-"z" and three special marks
constexpr int MARK_VISUAL = 26;  // context_mark of visual mode
constexpr int MARK_INPUT  = 27;  // input mode; also the end of a put while it runs
constexpr int MARK_CUT    = 28;  // cut buffers: the end of an appending cut while it runs

extern int           text_changed;           // set by every change; cleared by the ex loop and save
extern Mark          marks[NUM_MARKS];       // 0-25 "a"-"z", 26-28 special; 0 = unset
extern std::int32_t  report_count;           // lines affected by the last command
extern const char*   report_label;           // "deleted", "added", "changed", "yanked", "pasted"

// The screen's record of changed lines (the redraw's redraw_range), set at start-up: lines
// after..pre of the text as last drawn are now lines after..post.
extern void (*changed_lines_hook)(std::int32_t after, std::int32_t pre, std::int32_t post);

// The position before the last move that records it (kept as a mark so changes adjust it).
inline Mark& context_mark = marks[MARK_VISUAL];

// Remove the text in [from, to).
void delete_text(Mark from, Mark to);
// Insert the NUL-terminated text in front of the character at `at` (the start of line
// line_count + 1 appends after the last line).
void add_text(Mark at, const char* text);
// Replace [from, to) by text, in a change bracket of its own.
void change_text(Mark from, Mark to, const char* text);

// Text that arrives in pieces (a file, a program's output), added as whole lines in front of
// a line inside the caller's change bracket. A NUL byte becomes 0x80; a line longer than a
// block holds is broken before the character that would not fit, by the rule add_text
// breaks lines with, so every byte is kept and the lines land where they are counted.
class LineFeed {
public:
    explicit LineFeed(std::int32_t line);  // the text goes in front of this line
    void take(const char* bytes, long count);
    // Ends the text (a last line without its newline is ended); the line after the text.
    std::int32_t finish();

    bool had_nuls = false;  // a NUL was turned into 0x80
    bool broke    = false;  // a newline was put in to break a long line
    bool unended  = false;  // the last line had no newline (known after finish)

private:
    void flush();

    std::int32_t line_;            // the line being built
    int          column_ = 0;      // its bytes so far
    CharSplitter chars_;           // where the characters of the text begin
    bool         started_ = false; // the empty line the text is built on is in place
    Mark         at_;              // where the pending bytes go
    int          used_ = 0;        // pending bytes in chunk_
    char         chunk_[BLOCK_SIZE];
};

}  // namespace morak
