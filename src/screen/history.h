// The lines entered at the bottom-row prompts, remembered for the session: one history for
// ex commands (":"), one for search patterns ("/" and "?") and one for shell commands ("!").
#pragma once

namespace morak {

constexpr int HISTORY_LINES     = 50;   // lines remembered per history
constexpr int HISTORY_LINE_SIZE = 150;  // one ex line: 149 bytes and a NUL

// The history of the lines typed after a prompt character; -1 when the prompt has none.
int history_kind(int prompt);
// Remember a line of the history kind; an empty line, one too long for the history, or
// one equal to the newest line is not stored. The oldest line goes when the history is full.
void history_add(int kind, const char* line, int length);
// The line `back` places before the present (1: the newest); null when there is none.
const char* history_line(int kind, int back);

}  // namespace morak
