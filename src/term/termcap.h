// The terminal capability database: selects a description in termcap syntax (TERMCAP, a
// built-in one or the system's terminfo entry), answers capability queries and builds
// cursor-motion sequences.
#pragma once

namespace morak {

extern const char* current_term_entry;   // the selected description; never copied

int         find_term_entry(const char* name);         // 1 when a description was selected
int         cap_number(const char* code);               // -1 when absent or not a number
int         cap_flag(const char* code);                 // 1 when present as a flag
// Copies the string at *area (a backslash-E pair as ESC) and moves *area past its NUL; null when
// absent, or when area_end is given and the copy would not fit before it.
char*       cap_string(const char* code, char** area, char* area_end = nullptr);
const char* cursor_motion(const char* cm, int column, int row);  // static 30-byte result
void        put_cap(const char* text, int count, void (*output)(int c));

}  // namespace morak
