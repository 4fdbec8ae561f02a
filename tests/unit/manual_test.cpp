// The manual page against the editor's own tables: every ex command with its shortest
// form and every option with its abbreviation and type has a row, and groff renders the
// page without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ex/table.h"
#include "options/options.h"

namespace morak {
namespace {

// Turns the page source into table rows and holds the editor's tables against them. page_rows
// reads the page once per test, tagging each row with the headings it stands under, and find_row
// picks a row by those headings and its first cell. The two table tests walk from the editor's
// entries to the page, so a row is looked at when an entry asks for it. The last test leaves the
// parser aside and hands the page at this path to groff.
const std::string page_path = std::string(MORAK_SOURCE_DIR) + "/doc/morak.1";

// The text a reader sees for the page's escapes of the table cells.
std::string unescaped(const std::string& cell) {
    // No escape here is the start of another, so the order does not matter. One that is not listed
    // stays in the cell as written.
    static const char* const escapes[][2] = {
        {"\\&", ""},   {"\\fB", ""},  {"\\fI", ""},  {"\\fR", ""},  {"\\fP", ""},
        {"\\(dq", "\""}, {"\\(ti", "~"}, {"\\(ha", "^"}, {"\\(aq", "'"}, {"\\(ga", "`"},
        {"\\-", "-"},  {"\\e", "\\"},
    };
    std::string out;
    for (std::size_t i = 0; i < cell.size();) {
        bool replaced = false;
        for (const auto& e : escapes) {
            std::size_t n = std::strlen(e[0]);
            // compare stops at the end of the cell, so an escape cut short there is a mismatch and
            // is copied as plain characters.
            if (cell.compare(i, n, e[0]) == 0) {
                out += e[1];
                // Stepping over the whole escape keeps its replacement from being read again: \efB
                // becomes \fB and stays so.
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += cell[i++];
    }
    return out;
}

// One row of a table of the page, with the section and subsection it stands in.
struct Row {
    std::string section;
    std::string subsection;
    std::vector<std::string> cells;  // unescaped; a text block ("T{") is left out
};

std::string heading(const std::string& line) {
    std::string title = line.substr(4);
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (title.size() >= 2 && title.front() == '"' && title.back() == '"')
        title = title.substr(1, title.size() - 2);
    return unescaped(title);
}

std::vector<Row> page_rows() {
    std::ifstream in(page_path);
    // An ASSERT cannot be used in a function that returns a value. With no file the rows come back
    // empty, and the lookups in the tests fail.
    EXPECT_TRUE(in) << "cannot read " << page_path;
    std::vector<Row> rows;
    std::string line, section, subsection;
    bool in_table = false, in_format = false, in_block = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            section = heading(line);
            // Without this, rows directly under a new section would carry the last subsection of
            // the one before, and the command lookup asks for "".
            subsection.clear();
        } else if (line.rfind(".SS ", 0) == 0) {
            subsection = heading(line);
        } else if (line == ".TS") {
            in_table = in_format = true;
        } else if (line == ".TE") {
            in_table = false;
        } else if (in_table && in_format) {
            // The tbl format ends with the line whose last character is a period; that line is
            // skipped too, and rows start after it.
            in_format = line.empty() || line.back() != '.';
        } else if (in_table && in_block) {
            in_block = line.rfind("T}", 0) != 0;
        } else if (in_table) {
            Row row{section, subsection, {}};
            std::stringstream cells(line);
            std::string cell;
            // An empty cell between two tabs is kept, so later cells hold their index; nothing is
            // added after a trailing tab.
            while (std::getline(cells, cell, '\t')) {
                if (cell == "T{") in_block = true;
                else row.cells.push_back(unescaped(cell));
            }
            rows.push_back(row);
        }
    }
    return rows;
}

// The result points into rows, so it is good only while that vector lives unchanged. The first
// match wins.
const Row* find_row(const std::vector<Row>& rows, const std::string& section,
                    const std::string& subsection, const std::string& name) {
    for (const Row& r : rows)
        if (r.section == section && r.subsection == subsection && !r.cells.empty() &&
            r.cells[0] == name)
            return &r;
    return nullptr;
}

TEST(ManualPage, ListsEveryExCommandWithItsShortestForm) {
    std::vector<Row> rows = page_rows();
    for (const ExCommand* entry = ex_command_table; entry->name; ++entry) {
        SCOPED_TRACE(entry->name);
        const Row* row = find_row(rows, "EX COMMANDS", "", entry->name);
        ASSERT_NE(row, nullptr) << "no row for the command";
        ASSERT_GE(row->cells.size(), 2u);
        const std::string& shortest = row->cells[1];
        const ExCommand* found = lookup_ex_command(shortest.c_str(), int(shortest.size()));
        // Compares addresses: the short form must find this very entry, not another command
        // sharing the prefix.
        EXPECT_TRUE(found == entry)
            << "\"" << shortest << "\" finds " << (found ? found->name : "nothing");
        // For a three-letter short form this tries the first one and two letters of the name; they
        // may find another command, but not this one.
        for (std::size_t n = 1; n < shortest.size(); ++n)
            EXPECT_NE(lookup_ex_command(entry->name, int(n)), entry)
                << "\"" << std::string(entry->name, n) << "\" is shorter";
    }
}

TEST(ManualPage, ListsEveryOptionWithItsAbbreviationUnderItsType) {
    std::vector<Row> rows = page_rows();
    for (const OptionEntry* option = option_table; option->name; ++option) {
        SCOPED_TRACE(option->name);
        const char* kind = option->type == OPT_BOOLEAN ? "Boolean options"
                         : option->type == OPT_NUMBER  ? "Number options"
                                                       : "String options";
        const Row* row = find_row(rows, "EDITOR OPTIONS", kind, option->name);
        ASSERT_NE(row, nullptr) << "no row under \"" << kind << "\"";
        ASSERT_GE(row->cells.size(), 3u);
        EXPECT_EQ(row->cells[1], option->abbreviation);
        EXPECT_FALSE(row->cells[2].empty()) << "no default";
    }
}

// What groff writes on standard error for the page; "" when it has nothing to say.
std::string groff_warnings(const std::string& flags) {
    // popen passes on standard output alone, so the messages are sent there; -z in the flags keeps
    // the formatted page out.
    std::string command = "groff " + flags + " '" + page_path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "cannot run groff";
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    // A failure without any message still makes the result non-empty, so the comparison with ""
    // catches it.
    if (status != 0) out += "\n(groff failed)";
    return out;
}

TEST(ManualPage, RendersWithoutWarnings) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
    EXPECT_EQ(groff_warnings("-ww -z -man"), "");
    // As the manual reader renders it: tables through tbl, on a character terminal.
    EXPECT_EQ(groff_warnings("-t -ww -z -man -Tutf8"), "");
}

}  // namespace
}  // namespace morak
