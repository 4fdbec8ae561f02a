// Key input: the key queue that every key passes through, maps with their time-out,
// abbreviations, and the map, unmap, abbreviate and unabbreviate commands.
#include "screen/keys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cut/cut.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/preserve.h"
#include "term/console.h"
#include "term/term.h"

namespace morak {

char          key_queue[KEY_QUEUE_SIZE];  // keys read and not yet handed out
std::uint16_t read_pos;                   // next key to hand out
std::uint16_t expand_mark;                // raised to read_pos at every call, moved by replacements
std::uint16_t fill_pos;                   // one past the last key
unsigned char fresh_keys = 1;             // cleared once an abbreviation has been expanded

std::vector<MapEntry> map_list;   // maps, in order of creation
std::vector<MapEntry> abbr_list;  // abbreviations, in order of creation


KeySource key_source = con_read_key;  // console keys; tests put a scripted source here
MouseReport mouse_event;              // the report of the last KEY_MOUSE

namespace {

constexpr char CTRL_O = 0x0F;
constexpr char CTRL_V = 0x16;
constexpr char BS     = 0x08;
constexpr char ESC    = 0x1B;

// With remap off, the first expanded_end keys of the queue came from a map and are not
// mapped again.
std::uint16_t expanded_end;

// A map that keeps producing its own left side stops after this many expansions in a row.
constexpr int MAX_EXPANSIONS = 100;

// The map that count_map_matches found to match completely, longest first.
const MapEntry* best_match;

// A mouse report read and not yet handed out (in mouse_event). While one waits no more keys
// are read: the keys before it are dealt with first, and it comes after them.
bool mouse_waiting;

char printable_buffer[2048];  // printable_form's result

// The list entry for left that applies in one of the low four contexts (or, among
// abbreviations, whose expansion is left); -1 when none.
int find_entry(const std::vector<MapEntry>& list, const std::string& left, int contexts,
               bool abbreviations) {
    for (std::size_t i = 0; i < list.size(); i++) {
        const MapEntry& e = list[i];
        if (!(e.flags & contexts & MAP_CTX_MATCHED)) continue;
        if (e.left == left || (abbreviations && e.right == left)) return int(i);
    }
    return -1;
}

// Pad out with spaces to `width` columns past `start`, at least one.
void pad_to(std::string& out, std::size_t start, std::size_t width) {
    do out += ' ';
    while (static_cast<std::size_t>(text_width(out.c_str() + start)) < width);
}

// A side of a map line for mkexrc: ^V before each byte from 0x01 to 0x20 and before '|'.
void append_quoted(std::string& out, const std::string& text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 0x01 && u <= 0x20) || c == '|') out += CTRL_V;
        out += c;
    }
}

// Take one side off an argument: up to a blank (or the end with whole), ^V quoting the
// next byte. Returns where the scan stopped.
char* take_side(char* p, std::string& out, bool whole) {
    while (*p) {
        if (!whole && (*p == ' ' || *p == '\t')) break;
        if (*p == CTRL_V && p[1]) p++;
        out += *p++;
    }
    return p;
}

}  // namespace

const char* function_key_label(int index) {
    static char labels[FUNCTION_KEYS][5];
    if (index < 0 || index >= FUNCTION_KEYS) return "";
    char* label = labels[index];
    if (!label[0]) {
        int n = index % 10;
        const char* suffix[] = {"", "s", "c", "a"};
        std::snprintf(label, sizeof labels[0], "#%d%s", n ? n : 10, suffix[index / 10]);
    }
    return label;
}

namespace {

// A window that changed size is taken at its new size, if the editor can use that size.
void take_window_size() {
    if (console_size_changed()) screen_resized(con_rows(), con_columns());
}

}  // namespace

void console_gone() {
    // The window was closed or the terminal hung up: the text is kept as for SIGHUP.
    if (console_is_terminal()) preserve_and_exit(SIG_HANGUP);
    discard_file(1);
    free_all_buffers();
    move_to_bottom();
    clear_eol();
    flush_output();
    end_screen_mode();
    process_exit(exit_status);
}

int read_keys(int context, int timeout_tenths) {
    if (console_lost()) console_gone();
    take_window_size();
    show_status(context);
    flush_output();
    int room = KEY_QUEUE_SIZE - fill_pos;
    // A key may be two bytes; with less room the wait ends as a time-out would. So does a
    // mouse report that waits, or that comes now.
    if (room < 2 || mouse_waiting) return 0;
    int n = key_source(key_queue + fill_pos, room, timeout_tenths);
    take_window_size();   // a key typed after a resize acts on the new size
    if (n == CONSOLE_INTERRUPTED) return 0;
    if (n == 2 && key_queue[fill_pos] == '#' &&
        static_cast<unsigned char>(key_queue[fill_pos + 1]) == MOUSE_SCAN) {
        mouse_event = console_mouse_report();
        mouse_waiting = true;
        return 0;
    }
    if (n <= 0) {
        if (timeout_tenths == 0) console_gone();
        return 0;
    }
    // A character typed on a UTF-8 terminal into two-byte text is read whole and becomes its
    // two bytes; one that has no two-byte form is dropped.
    int need = n == 1 ? typed_char_length(key_queue[fill_pos]) : 1;
    if (need > 1) {
        while (n < need && n < room) {
            int more = key_source(key_queue + fill_pos + n, room - n, 1);
            if (more <= 0) break;
            n += more;
        }
        n = typed_to_text(key_queue + fill_pos, n);
        if (n < 0) {
            if (fill_pos == 0) ring_bell();  // nothing else waits that the bell would discard
            return 0;
        }
    }
    fill_pos = static_cast<std::uint16_t>(fill_pos + n);
    return n;
}

void discard_keys() { read_pos = fill_pos = expand_mark = 0; }

bool replace_keys(int count, const char* text, int quote) {
    int length = int(std::strlen(text));
    int inserted = quote ? 2 * length : length;
    count = std::clamp(count, 0, fill_pos - read_pos);
    int rest = fill_pos - read_pos - count;
    if (inserted + rest > KEY_QUEUE_SIZE) return false;

    std::memmove(key_queue + inserted, key_queue + read_pos + count, rest);
    for (int i = 0, j = 0; i < length; i++) {
        if (quote) key_queue[j++] = CTRL_O;
        key_queue[j++] = text[i];
    }
    int shift = inserted - count - read_pos;
    expanded_end = expanded_end > read_pos
                       ? std::uint16_t(std::max(expanded_end - read_pos - count, 0) + inserted)
                       : 0;
    fill_pos = static_cast<std::uint16_t>(fill_pos + shift);
    expand_mark = static_cast<std::uint16_t>(std::max(expand_mark + shift, 0));
    read_pos = 0;
    return true;
}

int count_map_matches(int context) {
    int waiting = fill_pos - read_pos;
    int score = 0;
    best_match = nullptr;
    for (const MapEntry& e : map_list) {
        if (!(e.flags & context)) continue;
        if (e.length <= waiting) {
            if (std::memcmp(key_queue + read_pos, e.left.data(), e.length) == 0) {
                score += 1;
                if (!best_match || e.length > best_match->length) best_match = &e;
            }
        } else if (std::memcmp(key_queue + read_pos, e.left.data(), waiting) == 0) {
            score += 2;
        }
    }
    return score;
}

void expand_abbreviation(const char* typed, int typed_length, int context) {
    int c = static_cast<unsigned char>(key_queue[read_pos]);
    if (is_word(c) || c == CTRL_V || c == BS) return;
    for (const MapEntry& e : abbr_list) {
        // A plain abbreviation stays out of the ex line: ":s/teh/x/" must not change.
        if (!(e.flags & context)) continue;
        int i = e.length;
        if (i == 0 || i > typed_length) continue;
        if (std::memcmp(typed + typed_length - i, e.left.data(), i) != 0) continue;
        if (i < typed_length && word_char_before(typed, typed_length - i)) continue;
        int erase = chars_through(e.left.c_str(), i - 1);
        // All or nothing: the right side without every BS would leave the typed word in place.
        int waiting = fill_pos - read_pos;
        if (int(e.right.size()) + erase + waiting > KEY_QUEUE_SIZE) return;
        replace_keys(0, e.right.c_str(), 0);
        while (erase > 0) {
            int push = std::min(erase, 15);
            char bs[16];
            std::memset(bs, BS, push);
            bs[push] = 0;
            if (!replace_keys(0, bs, 0)) break;
            erase -= push;
        }
        fresh_keys = 0;
        return;
    }
}

namespace {

int next_key(int context, const char* typed, int typed_length, bool mouse) {
    if (!opt_optimize && (context & KEY_CTX_SHOWN))
        redraw(cursor, (context & KEY_CTX_NOT_TYPING) ? 0 : 1);
    if (show_pending_message() && context == KEY_CTX_MESSAGE) {
        if (!opt_more) {
            flush_output();
            return ' ';
        }
        show_more_prompt();
        flush_output();
        replace_keys(expand_mark, "", 0);
    }
    for (;;) {
        if (read_pos >= fill_pos) {
            read_pos = expand_mark = fill_pos = expanded_end = 0;
            read_keys(context, 0);
            if (mouse_waiting) {
                mouse_waiting = false;
                if (mouse && opt_mouse) return KEY_MOUSE;
                continue;
            }
            fresh_keys = 1;
            // An interrupt ended the wait: ESC to a caller that does not look at it.
            if (fill_pos == 0) return ESC;
        }
        expand_mark = std::max(expand_mark, read_pos);

        for (int expansions = 0; context && expansions < MAX_EXPANSIONS; expansions++) {
            if (!opt_remap && read_pos < expanded_end) break;
            int n = count_map_matches(context);
            while (n > 1) {
                if (read_keys(context, opt_keytime.value) == 0) break;
                n = count_map_matches(context);
            }
            if (n != 1) break;
            const MapEntry& m = *best_match;
            int quote = (m.flags & MAP_VISUAL_RHS) && (context & (KEY_CTX_INPUT | KEY_CTX_REPLACE));
            if (!replace_keys(m.length, m.right.c_str(), quote)) break;
            if (!opt_remap) {
                int produced = int(m.right.size()) * (quote ? 2 : 1);
                expanded_end = std::uint16_t(std::max<int>(expanded_end, produced));
                break;
            }
            if (read_pos >= fill_pos) break;
        }
        // A map to nothing may have used up every key: read again.
        if (read_pos < fill_pos) break;
    }

    if (key_queue[read_pos] == 0) key_queue[read_pos] = BS;
    // A character of several bytes typed in command mode first starts input mode; it is recorded
    // when it is taken, so that a replay of the recording types it once.
    bool starts_input = opt_hangulinsert && !opt_readonly && (context & KEY_CTX_VISUAL) &&
                        is_lead_byte(key_queue[read_pos]);
    if (!starts_input) learn_key(static_cast<unsigned char>(key_queue[read_pos]));

    if (typed_length > 0 && fresh_keys && edit_mode != EX_MODE)
        expand_abbreviation(typed, typed_length, context);

    if (starts_input) return 'i';
    return static_cast<signed char>(key_queue[read_pos++]);
}

}  // namespace

int get_key(int context, const char* typed, int typed_length) {
    return next_key(context, typed, typed_length, false);
}

int get_key_or_mouse(int context, const char* typed, int typed_length) {
    return next_key(context, typed, typed_length, true);
}

void hold_mouse_event() { mouse_waiting = true; }

void set_map(const char* left, const char* right, int contexts, const char* label) {
    bool abbreviations = label && std::strcmp(label, "abbr") == 0;
    std::vector<MapEntry>& list = abbreviations ? abbr_list : map_list;
    std::string lhs = left;
    // An empty left side would match before every key and expand without end.
    if (lhs.empty()) return;
    int found = find_entry(list, lhs, contexts, abbreviations);

    if (!*right) {
        if (found >= 0) list.erase(list.begin() + found);
        return;
    }
    if (!abbreviations && std::strncmp(right, "visual ", 7) == 0) {
        right += 7;
        contexts |= MAP_VISUAL_RHS;
    }
    if (contexts & MAP_VISUAL_RHS) contexts |= MAP_CTX_VISUAL_RHS;
    if (found < 0) {
        MapEntry e;
        e.left = lhs;
        e.length = static_cast<std::uint16_t>(lhs.size());
        if (label && !abbreviations) e.label = label;
        list.push_back(std::move(e));
        found = int(list.size()) - 1;
    }
    list[found].right = right;
    list[found].flags = static_cast<std::uint16_t>(contexts);
}

const char* printable_form(const char* text) {
    std::size_t j = 0;
    for (; *text && j + 2 < sizeof printable_buffer; text++) {
        unsigned char c = static_cast<unsigned char>(*text);
        if (c < 0x20 || c == 0x7F) {
            printable_buffer[j++] = '^';
            printable_buffer[j++] = char(c ^ 0x40);
        } else {
            printable_buffer[j++] = char(c);
        }
    }
    printable_buffer[j] = 0;
    return printable_buffer;
}

void list_maps(int contexts, int abbreviations) {
    const std::vector<MapEntry>& list = abbreviations ? abbr_list : map_list;
    for (const MapEntry& e : list) {
        if (!(e.flags & contexts)) continue;
        std::string line;
        if (!abbreviations) {
            line += e.label;
            pad_to(line, 0, 9);
        }
        std::size_t start = line.size();
        line += printable_form(e.left.c_str());
        pad_to(line, start, 9);
        if ((e.flags & MAP_VISUAL_RHS) && (contexts & (KEY_CTX_INPUT | KEY_CTX_REPLACE)))
            line += "visual ";
        line += printable_form(e.right.c_str());
        put_text(line.c_str());
        out_char('\n');
        line_output_done();
    }
}

void write_maps(int fd, int abbreviations) {
    const std::vector<MapEntry>& list = abbreviations ? abbr_list : map_list;
    const int forms[2] = {abbreviations ? MAP_CTX_ABBR : MAP_CTX_MAP,
                          abbreviations ? MAP_CTX_ABBR_BANG : MAP_CTX_MAP_BANG};
    for (const MapEntry& e : list) {
        if (!abbreviations && !e.label.empty() && e.label[0] != '#') continue;
        // An abbreviation gets one line, in the form whose contexts the command gives back:
        // a second line would overwrite the first entry's contexts. A map whose right side is
        // visual commands works in both forms, and the two lines read back as two entries.
        bool ex_line = e.flags & KEY_CTX_EXLINE;
        for (int bang = 0; bang < 2; bang++) {
            if (!(e.flags & forms[bang])) continue;
            if (abbreviations && bang != int(ex_line)) continue;
            std::string line = abbreviations ? "abbr" : "map";
            line += bang ? "! " : " ";
            if (!abbreviations && !e.label.empty()) line += e.label;
            else append_quoted(line, e.left);
            line += ' ';
            if ((e.flags & MAP_VISUAL_RHS) && (forms[bang] & (KEY_CTX_INPUT | KEY_CTX_REPLACE)))
                line += "visual ";
            append_quoted(line, e.right);
            line += '\n';
            file_write(fd, line.data(), line.size());
        }
    }
}

void map_command(MapCommand command, int bang, char* argument) {
    bool abbreviations = command == MAP_COMMAND_ABBREVIATE || command == MAP_COMMAND_UNABBREVIATE;
    int contexts = abbreviations ? (bang ? MAP_CTX_ABBR_BANG : MAP_CTX_ABBR)
                                 : (bang ? MAP_CTX_MAP_BANG : MAP_CTX_MAP);
    if (!argument || !*argument) {
        list_maps(contexts, command == MAP_COMMAND_ABBREVIATE);
        return;
    }
    std::string left, right;
    char* p = take_side(argument, left, command == MAP_COMMAND_UNABBREVIATE);
    while (*p == ' ' || *p == '\t') p++;
    if (command == MAP_COMMAND_MAP || command == MAP_COMMAND_ABBREVIATE) take_side(p, right, true);

    if (left.size() >= 2 && left[0] == '#' && is_digit(left[1])) {
        // The key number counts modulo 10; one too large for a number names no key.
        std::int64_t number = 0;
        for (const char* d = left.c_str() + 1; is_digit(*d) && number <= INT_MAX; ++d)
            number = number * 10 + (*d - '0');
        if (number > INT_MAX) {
            show_message("This terminal has no %s key", left.c_str());
            return;
        }
        int n = static_cast<int>(number % 10);
        switch (left.back()) {
            case 's': n += 10; break;
            case 'c': n += 20; break;
            case 'a': n += 30; break;
        }
        if (!function_keys[n] || !*function_keys[n]) {
            show_message("This terminal has no %s key", function_key_label(n));
            return;
        }
        set_map(function_keys[n], right.c_str(), contexts, function_key_label(n));
        return;
    }
    set_map(left.c_str(), right.c_str(), contexts, abbreviations ? "abbr" : nullptr);
}

void install_key_maps() {
    // Arrow, page and editing keys run as visual commands, with the labels of the listing.
    struct KeyMap {
        const char* keys;
        const char* right;
        const char* label;
    };
    const int flags = KEY_CTX_VISUAL | MAP_VISUAL_RHS;
    //  key string   right    label
    const KeyMap maps[] = {
        {cap_ku,      "k",     "<Up>"    },
        {cap_kd,      "j",     "<Down>"  },
        {cap_kl,      "h",     "<Left>"  },
        {cap_kr,      "l",     "<Right>" },
        {cap_kh,      "^",     "<Home>"  },
        {cap_kH,      "$",     "<End>"   },
        {cap_kP,      "\x02", "<PageUp>"},
        {cap_kN,      "\x06", "<PageDn>"},
        {cap_kI,      "i",     "<Insert>"},
        {"#s",        "B",     "^<Left>" },
        {"#t",        "W",     "^<Right>"},
        {cap_kD,      "x",     "<Del>"   },
    };
    for (const KeyMap& m : maps)
        if (m.keys && *m.keys) set_map(m.keys, m.right, flags, m.label);
}

}  // namespace morak
