// The tag command: finds a name in the tags files, goes to its file and address, and keeps
// the place it left on the tag stack; pop goes back to the newest place.
#include "ex/tags.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ex/parser.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/files.h"

namespace morak {

char          prev_tag[TAG_NAME_SIZE] = "";
TagStackEntry tag_stack[TAG_STACK_SIZE];
int           tag_top = -1;

namespace {

constexpr std::size_t ADDRESS_LIMIT = 256;   // addresses this long or longer are not used
constexpr std::size_t KEPT_LINE     = 4096;  // bytes of a tags line looked at

// One matching tags line, split into its fields.
struct TagEntry {
    std::string file;     // the file holding the tag
    std::string address;  // an ex address; empty when it is unusable
};

// Checks one complete (or cut) line of a tags file against the name.
bool match_line(const std::string& line, bool ended, const char* name, TagEntry& entry) {
    std::size_t n = std::strlen(name);
    if (line.size() <= n || line.compare(0, n, name) != 0 || line[n] != '\t') return false;
    std::size_t file_end = line.find('\t', n + 1);
    // Broken lines are passed over: one without an address, or without a file name (that
    // would abandon the text for an unnamed empty one).
    if (file_end == std::string::npos || file_end == n + 1) return false;
    entry.file = line.substr(n + 1, file_end - n - 1);
    entry.address = line.substr(file_end + 1);
    if (!ended || entry.address.size() >= ADDRESS_LIMIT) entry.address.clear();
    return true;
}

// Scans one tags file line by line in blocks of scratch_block's size.
bool search_file(int fd, const char* name, TagEntry& entry) {
    std::string line;
    bool cut = false;
    long n;
    while (!stop_requested() && (n = file_read(fd, scratch_block, SCRATCH_SIZE)) > 0) {
        for (long k = 0; k < n; ++k) {
            char c = scratch_block[k];
            if (c == '\n') {
                if (match_line(line, !cut, name, entry)) return true;
                line.clear();
                cut = false;
            } else if (line.size() < KEPT_LINE) {
                line += c;
            } else {
                cut = true;
            }
        }
    }
    return !line.empty() && match_line(line, false, name, entry);
}

void push_tag(Mark position, const char* file) {
    if (tag_top == TAG_STACK_SIZE - 1) {
        for (int k = 0; k < TAG_STACK_SIZE - 1; ++k) tag_stack[k] = std::move(tag_stack[k + 1]);
        --tag_top;
    }
    ++tag_top;
    tag_stack[tag_top].position = position;
    tag_stack[tag_top].file = file;
}

}  // namespace

void cmd_tag(Mark from, Mark, int, int bang, char* argument) {
    if (argument[0] == '\0') {
        if (prev_tag[0] == '\0') {
            show_message("No previous tag");
            return;
        }
    } else {
        std::snprintf(prev_tag, sizeof prev_tag, "%s", argument);
    }
    std::string name = prev_tag;

    bool opened = false, found = false;
    TagEntry entry;
    std::string list = opt_tags;
    for (std::size_t p = 0; !found && p < list.size();) {
        while (p < list.size() && (list[p] == ' ' || list[p] == '\t')) ++p;
        std::size_t end = p;
        while (end < list.size() && list[end] != ' ' && list[end] != '\t') ++end;
        if (end == p) break;
        std::string file = list.substr(p, end - p);
        p = end;
        int fd = file_open(file.c_str(), OPEN_READ, true);
        if (fd < 0) {
            report_not_regular(file.c_str());
            continue;
        }
        opened = true;
        found = search_file(fd, name.c_str(), entry);
        file_close(fd);
    }
    if (!opened) {
        show_message("No tags file");
        return;
    }
    if (!found) {
        if (!stop_requested()) show_message("tag \"%s\" not found", name.c_str());
        return;
    }

    const char* left = orig_name;
    if (entry.file != orig_name) {
        if (!discard_file(bang)) {
            show_message("Use :tag! to abort changes, or :w to save changes");
            return;
        }
        load_file(entry.file.c_str());
        left = prev_orig_name;
    }
    if (from != 0 && left[0] != '\0' && opt_tagstack) push_tag(from, left);

    unsigned char magic = opt_magic;
    opt_magic = 0;
    cursor = make_mark(1, 0);
    Mark target = cursor;
    std::vector<char> address(entry.address.begin(), entry.address.end());
    address.push_back('\0');
    parse_address(address.data(), target);
    if (target == 0) {
        cursor = make_mark(1, 0);
        show_message("Tag's address is out of date");
    } else {
        cursor = target;
    }
    opt_magic = magic;
}

void cmd_pop(Mark, Mark, int, int bang, char*) {
    if (!opt_tagstack) {
        show_message("Tagstack not enabled");
        return;
    }
    if (tag_top < 0) {
        show_message("Tagstack empty");
        return;
    }
    TagStackEntry& top = tag_stack[tag_top];
    if (top.file != orig_name) {
        if (!discard_file(bang)) {
            show_message("Use :pop! to abort changes, or :w to save changes");
            return;
        }
        load_file(top.file.c_str());
    }
    std::int32_t line = mark_line(top.position);
    cursor = make_mark(1, 0);
    if (line >= 1 && line <= line_count) {
        // A position past the end of a line that has since become shorter goes to its start.
        bool fits = mark_offset(top.position) <= static_cast<int>(std::strlen(fetch_line(line)));
        cursor = fits ? top.position : make_mark(line, 0);
    }
    top.file.clear();
    top.file.shrink_to_fit();
    --tag_top;
}

}  // namespace morak
