// The histories of the bottom-row prompts: fixed rings of the latest lines entered.
#include "screen/history.h"

#include <cstring>

namespace morak {

namespace {

constexpr int HISTORY_KINDS = 3;

// One history: a ring of lines, newest at `newest`, older ones before it.
struct History {
    char lines[HISTORY_LINES][HISTORY_LINE_SIZE];  // the remembered lines, NUL-terminated
    int  count  = 0;                                // lines held, at most HISTORY_LINES
    int  newest = -1;                               // slot of the newest line
};

History histories[HISTORY_KINDS];  // ":" commands, "/" and "?" patterns, "!" commands

}  // namespace

int history_kind(int prompt) {
    switch (prompt) {
        case ':': return 0;
        case '/':
        case '?': return 1;
        case '!': return 2;
        default:  return -1;
    }
}

void history_add(int kind, const char* line, int length) {
    if (kind < 0 || kind >= HISTORY_KINDS || length <= 0 || length >= HISTORY_LINE_SIZE) return;
    History& h = histories[kind];
    if (h.count > 0 && std::strlen(h.lines[h.newest]) == std::size_t(length) &&
        std::memcmp(h.lines[h.newest], line, std::size_t(length)) == 0)
        return;
    h.newest = (h.newest + 1) % HISTORY_LINES;
    std::memcpy(h.lines[h.newest], line, std::size_t(length));
    h.lines[h.newest][length] = 0;
    if (h.count < HISTORY_LINES) h.count++;
}

const char* history_line(int kind, int back) {
    if (kind < 0 || kind >= HISTORY_KINDS) return nullptr;
    const History& h = histories[kind];
    if (back < 1 || back > h.count) return nullptr;
    return h.lines[(h.newest - (back - 1) + HISTORY_LINES) % HISTORY_LINES];
}

}  // namespace morak
