// Screen colours: the "color" command, which gives each colour role a PC colour byte and
// turns it into ANSI sequences in the attribute buffers (or the console's attribute table in
// PC BIOS mode), its listing, and the same list written into a start-up script.
#include "term/color.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "term/console.h"
#include "term/driver.h"
#include "term/term.h"

namespace morak {

// One byte per role is the state that the command, the listing and the script share: the low three
// bits are the foreground, 0x08 makes it bright, 0x70 holds the background and 0x80 blinks.
// color_command parses words into such a byte, and set_role_color passes it to the current screen
// driver. color_line turns a byte back into words that color_command accepts, so a written script
// restores the same colours. A zero for normal keeps the listing and the script empty, and sends
// the first colour to normal.
unsigned char role_colors[8] = {0};   // colour byte per role; normal 0 = none set yet

namespace {

// Indexed by role; each name must also stand in color_words with the same number, or a written
// script would not read back.
constexpr const char* ROLE_NAMES[8] = {
    "normal", "standout", "bold", "quit", "underlined", "italics", "popup", "visible",
};
constexpr const char* COLOR_NAMES[8] = {
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "white",
};

enum WordKind { W_ROLE, W_COLOR, W_MODIFIER, W_FILLER };
struct ColorWord {
    const char* word;
    WordKind    kind;
    int         value;
};
// Yellow and gray are brown and black with the bright bit included, so they need no modifier.
constexpr ColorWord color_words[] = {
//   word          kind        value
    {"normal",     W_ROLE,     0},
    {"standout",   W_ROLE,     1},
    {"bold",       W_ROLE,     2},
    {"quit",       W_ROLE,     3},
    {"underlined", W_ROLE,     4},
    {"italics",    W_ROLE,     5},
    {"popup",      W_ROLE,     6},
    {"visible",    W_ROLE,     7},
    {"black",      W_COLOR,    0},
    {"blue",       W_COLOR,    1},
    {"green",      W_COLOR,    2},
    {"cyan",       W_COLOR,    3},
    {"red",        W_COLOR,    4},
    {"magenta",    W_COLOR,    5},
    {"brown",      W_COLOR,    6},
    {"white",      W_COLOR,    7},
    {"yellow",     W_COLOR,    0x0E},
    {"gray",       W_COLOR,    0x08},
    {"grey",       W_COLOR,    0x08},
    {"bright",     W_MODIFIER, 0x08},
    {"light",      W_MODIFIER, 0x08},
    {"blinking",   W_MODIFIER, 0x80},
    {"on",         W_FILLER,   0},
    {"n",          W_ROLE,     0},
    {"s",          W_ROLE,     1},
    {"b",          W_ROLE,     2},
    {"u",          W_ROLE,     4},
    {"i",          W_ROLE,     5},
    {"q",          W_ROLE,     3},
    {"p",          W_ROLE,     6},
    {"menu",       W_ROLE,     6},
    {"v",          W_ROLE,     7},
};

const ColorWord* find_word(const std::string& word) {
    for (const ColorWord& w : color_words)
        if (word == w.word) return &w;
    return nullptr;
}

// The text must not be the target buffer itself, because snprintf may not copy between overlapping
// strings.
void copy_buffer(int to, const char* text) {
    std::snprintf(attribute_strings[to], ATTRIBUTE_SIZE, "%s", text);
}

// Sets the role (when the terminal can show colours) and remembers the byte either way;
// returns whether it was set.
bool apply(int role, int color, bool can_show = true) {
    // With can_show false the driver is not called, yet the byte is still kept for the listing and
    // the script.
    bool set = can_show && set_role_color(role, color);
    role_colors[role] = static_cast<unsigned char>(color);
    return set;
}

// "color normal bright white on blue", as the listing and the script show it.
std::string color_line(int role) {
    int c = role_colors[role];
    std::string line = "color ";
    line += ROLE_NAMES[role];
    line += ' ';
    if (c & 0x80) line += "blinking ";
    int low = c & 0x0F;
    // 8, 14 and 15 have names of their own and must be tested before the general "light" form,
    // which is left with 9 to 13.
    if (low == 8) line += "gray";
    else if (low == 14) line += "yellow";
    else if (low == 15) line += "bright white";
    else {
        if (c & 0x08) line += "light ";
        line += COLOR_NAMES[c & 7];
    }
    line += " on ";
    line += COLOR_NAMES[(c >> 4) & 7];
    return line;
}

}  // namespace

int set_role_color(int role, int color) {
    if (role < 0 || role > 7) return 0;
    return screen_driver->set_role_color(role, color);
}

int ansi_role_color(int role, int color) {
    // The cursor-up sequence serves as the test for an ANSI terminal; any other leaves before a
    // buffer is touched.
    if (std::strcmp(cap_up, "\x1b[A") != 0 && std::strcmp(cap_up, "\x1bOA") != 0) return 0;
    char seq[ATTRIBUTE_SIZE];
    // The leading reset drops brightness and blinking left by the previous attribute, since the
    // sequence only ever adds them.
    std::snprintf(seq, sizeof seq, "\x1b[m\x1b[3%c;4%c%s%sm", ANSI_DIGIT[color & 7],
                  ANSI_DIGIT[(color >> 4) & 7], (color & 0x08) ? ";1" : "", (color & 0x80) ? ";5" : "");
    switch (role) {
        case ROLE_NORMAL:
            // An "off" sequence equal to the old normal one follows it to the new colour; one that
            // differs is left alone. The comparison must come before ATTR_NORMAL is overwritten.
            for (int off : {ATTR_BOLD_OFF, ATTR_UNDERLINE_OFF, ATTR_ITALICS_OFF, ATTR_STANDOUT_OFF})
                if (std::strcmp(attribute_strings[off], attribute_strings[ATTR_NORMAL]) == 0) copy_buffer(off, seq);
            copy_buffer(ATTR_NORMAL, seq);
            out_text(attribute_strings[ATTR_NORMAL]);
            break;
        case ROLE_STANDOUT:
            copy_buffer(ATTR_STANDOUT_ON, seq);
            // Ending the attribute returns to normal's sequence as it is now, so normal has to be
            // set before the roles that copy it.
            copy_buffer(ATTR_STANDOUT_OFF, attribute_strings[ATTR_NORMAL]);
            break;
        case ROLE_BOLD:
            copy_buffer(ATTR_BOLD_ON, seq);
            copy_buffer(ATTR_BOLD_OFF, attribute_strings[ATTR_NORMAL]);
            break;
        case ROLE_UNDERLINED:
            copy_buffer(ATTR_UNDERLINE_ON, seq);
            copy_buffer(ATTR_UNDERLINE_OFF, attribute_strings[ATTR_NORMAL]);
            break;
        case ROLE_ITALICS:
            copy_buffer(ATTR_ITALICS_ON, seq);
            copy_buffer(ATTR_ITALICS_OFF, attribute_strings[ATTR_NORMAL]);
            break;
        case ROLE_QUIT:    copy_buffer(ATTR_QUIT, seq); break;
        case ROLE_POPUP:   copy_buffer(ATTR_POPUP, seq); break;
        case ROLE_VISIBLE: copy_buffer(ATTR_VISIBLE, seq); break;
        default: break;
    }
    return 1;
}

void color_command(const char* argument, bool complain) {
    const char* arg = argument ? argument : "";
    while (*arg == ' ') ++arg;
    if (*arg == '\0') {
        if (role_colors[ROLE_NORMAL] == 0) {
            show_message("no colors have been set");
            return;
        }
        for (int role = 0; role < 8; ++role) {
            out_text(color_line(role).c_str());
            out_char('\n');
            line_output_done();
        }
        return;
    }

    int role = ROLE_NORMAL;
    // The background starts as normal's: with normal 0x1F, "bold red" gives 0x14, red on blue.
    int color = role_colors[ROLE_NORMAL] & 0x70;
    bool foreground_seen = false;
    for (const char* p = arg; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, ' ');
        if (end == nullptr) end = p + std::strlen(p);
        std::string word(p, end);
        p = end;
        const ColorWord* w = find_word(word);
        // Nothing has been applied yet, so a bad word leaves every role as it was.
        if (w == nullptr) {
            show_message("Invalid color name: %s", word.c_str());
            return;
        }
        switch (w->kind) {
            case W_ROLE:     role = w->value; break;
            case W_MODIFIER: color |= w->value; break;
            case W_FILLER:   break;
            case W_COLOR:
                // The first colour is the foreground and a later one the background, with or
                // without "on". "bright white on blue" gives 0x08, 0x0F, then 0x1F. A background
                // keeps three bits, so yellow there becomes brown.
                if (!foreground_seen) color |= w->value;
                else color = (color & ~0x70) | ((w->value & 7) << 4);
                foreground_seen = true;
                break;
        }
    }
    if (!foreground_seen) {
        show_message("usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]");
        return;
    }
    // The first colour goes to normal whatever role was named, because the others are derived from
    // it.
    if (role_colors[ROLE_NORMAL] == 0) role = ROLE_NORMAL;
    // A terminal that cannot show the first colour cannot show the derived ones either: one
    // "Don't know how" message is enough, not eight pauses for the same one.
    bool can_show = apply(role, color);
    if (!can_show && complain) show_message("Don't know how to set colors for this terminal");
    if (role_colors[ROLE_STANDOUT] == 0) {
        int c = color;
        // Foreground and background change places without brightness or blinking: 0x1F becomes
        // 0x71, blue on white.
        int standout = ((c << 4) & 0x70) | ((c >> 4) & 7);
        apply(ROLE_STANDOUT, standout, can_show);
        // Bold brightens the foreground, or turns an already bright one white: 0x17 becomes 0x1F,
        // and so does 0x1E.
        apply(ROLE_BOLD, (c & 0x08) ? (c | 0x0F) : (c | 0x08), can_show);
        apply(ROLE_QUIT, 0x07, can_show);
        for (int r : {ROLE_UNDERLINED, ROLE_ITALICS, ROLE_POPUP, ROLE_VISIBLE})
            apply(r, standout & 0x7F, can_show);
    }
    redraw_all();
}

void write_color_commands(int fd) {
    if (role_colors[ROLE_NORMAL] == 0) return;
    // Normal must come first: read into an editor without colours, its line derives the other
    // roles, and the lines after it then replace those with the saved ones.
    for (int role = 0; role < 8; ++role) {
        std::string line = color_line(role) + "\n";
        file_write(fd, line.data(), line.size());
    }
}

}  // namespace morak
