// Counts the lines of a text the editor wrote, for the tests that interrupt a long change
// and check which lines it reached. Needs nothing of the editor, so that the screen tests
// can use it too.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

namespace morak::test {

struct LineTally {
    std::size_t total = 0;    // lines of the text
    std::size_t changed = 0;  // of them, lines that are exactly `changed`
    std::size_t kept = 0;     // of them, lines that are exactly `kept`
};

inline LineTally tally_lines(const std::string& text, const std::string& changed, const std::string& kept) {
    LineTally tally;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        ++tally.total;
        tally.changed += line == changed;
        tally.kept += line == kept;
    }
    return tally;
}

}  // namespace morak::test
