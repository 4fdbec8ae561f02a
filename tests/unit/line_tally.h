// Counts the lines of a text the editor wrote, for the tests that interrupt a long change
// and check which lines it reached. Needs nothing of the editor, so that the screen tests
// can use it too.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

namespace morak::test {

struct LineTally {
    std::size_t total = 0;    // lines before the Ctrl-Z line (or the end)
    std::size_t changed = 0;  // of them, lines that are exactly `changed`
    std::size_t kept = 0;     // of them, lines that are exactly `kept`
};

// Lines are compared with their CR, as the editor writes them.
inline LineTally tally_lines(const std::string& text, const std::string& changed, const std::string& kept) {
    LineTally tally;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line) && line != "\x1a";) {
        ++tally.total;
        tally.changed += line == changed;
        tally.kept += line == kept;
    }
    return tally;
}

}  // namespace morak::test
