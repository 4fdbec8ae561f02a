// The message line: messages (deferred in visual mode, at once in ex mode), the bell, the
// mode indicator and ruler, and the ex-line editor on the bottom row.
#pragma once

#include <cstdint>

#include "term/term.h"

namespace morak {

// What the mode indicator was last drawn for; it is drawn again only when one of these changes.
struct StatusMemory {
    int          context    = 0;  // key context of the last drawing
    std::int32_t top_line   = 0;  // window top at that time
    int          left_col   = 0;  // horizontal scroll at that time
    std::int32_t line_count = 0;  // number of text lines at that time
};

extern char          message_text[MESSAGE_SIZE];  // the latest formatted message
extern unsigned char message_pending;             // message_text waits to be drawn (visual mode)
extern StatusMemory  status_memory;               // what the mode indicator shows now
// Set by read_ex_line when bytes of the line it returned were refused because the buffer was
// full and not erased afterwards: the line is not what was typed and must not be run.
extern unsigned char ex_line_overflow;

// Where show_message (term/term.h) delivers: visual mode remembers the text until the next
// key read (an older pending message is shown first with "[More...]"); any other mode writes
// it at once as one line of output. `clears`: the message only clears the bottom row.
void deliver_message(const char* text, bool clears);
// A message that answers a question (the "=" command): like show_message, but in batch mode
// a printed line on standard output.
void show_answer(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Draw the pending message in standout on the bottom row; 1 when one was drawn, else 0.
int  show_pending_message();
// "[More...]" after the message just drawn, at the end of the row when it would not fit.
void show_more_prompt();
// Draw a pending message and end its row (before leaving visual mode).
void finish_message();
// What line_output_done (term/term.h) does after every line of ex output and listings:
// notes scrolling, flushes, and in ex mode with "more" drops the pending message.
void end_output_line();
// Flash or beep as the options say, and discard every key waiting in the key queue.
void ring_bell();
// Before each wait for the keyboard: cursor shape, mode indicator, ruler.
void show_status(int context);
// The bottom row has been cleared: the mode indicator and the ruler are drawn again at the
// next key read.
void status_row_cleared();
// Edit one line on the bottom row after the prompt character (0: none). Returns the number
// of bytes stored in buffer (NUL-terminated), 0 for an empty line, -1 when cancelled
// (^D, or BS or ^W on an empty line). A line that overflowed the buffer is read up to its
// line end (LF or CR) and reported in ex_line_overflow.
int  read_ex_line(int prompt, char* buffer, int size);

}  // namespace morak
