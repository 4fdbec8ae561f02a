// The PC keyboard over a terminal: escape sequences of cursor, editing and function keys
// (xterm, VT100/VT220, Linux console and rxvt forms) become "#" and the PC scan code, and
// mouse reports become "#" and MOUSE_SCAN.
#include "platform/platform.h"

#include <algorithm>

namespace morak {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr int MAX_SEQUENCE = 16;   // longer sequences are not keys
constexpr int MAX_MOUSE_SEQUENCE = 32;   // "ESC [ <" and three numbers of up to 5 digits
constexpr int MOUSE_NUMBER_LIMIT = 99999;
// Bits of the button byte of a mouse report.
constexpr int MOUSE_BUTTONS = 0x03, MOUSE_MOTION = 0x20, MOUSE_WHEEL = 0x40, MOUSE_EXTRA = 0x80;

enum Key { K_NONE, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL, K_F1 };
// K_F1 + n stands for function key n + 1 (n = 0 ... 9).

// Modifier bits as in the xterm parameter minus one.
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

struct CursorScan {
    int key;
    unsigned char plain;   // scan code without modifier
    unsigned char ctrl;    // with Ctrl, 0 when the PC has none
};
constexpr CursorScan cursor_scans[] = {
//   key      plain ctrl
    {K_UP,    0x48, 0x00},
    {K_DOWN,  0x50, 0x00},
    {K_LEFT,  0x4B, 0x73},
    {K_RIGHT, 0x4D, 0x74},
    {K_HOME,  0x47, 0x77},
    {K_END,   0x4F, 0x75},
    {K_PGUP,  0x49, 0x84},
    {K_PGDN,  0x51, 0x76},
    {K_INS,   0x52, 0x00},
    {K_DEL,   0x53, 0x00},
};

unsigned char scan_code(int key, int mods) {
    if (key >= K_F1) {
        int n = key - K_F1;
        if (mods & MOD_CTRL) return static_cast<unsigned char>(SCAN_CTRL_F1 + n);
        if (mods & MOD_ALT) return static_cast<unsigned char>(SCAN_ALT_F1 + n);
        if (mods & MOD_SHIFT) return static_cast<unsigned char>(SCAN_SHIFT_F1 + n);
        return static_cast<unsigned char>(SCAN_F1 + n);
    }
    for (const CursorScan& c : cursor_scans)
        if (c.key == key) return (mods & MOD_CTRL) && c.ctrl ? c.ctrl : c.plain;
    return 0;
}

// Keys of the "ESC [ n ~" form, by n.
int tilde_key(int n, int* mods) {
    switch (n) {
        case 1: case 7: return K_HOME;
        case 2:         return K_INS;
        case 3:         return K_DEL;
        case 4: case 8: return K_END;
        case 5:         return K_PGUP;
        case 6:         return K_PGDN;
        default:        break;
    }
    if (n >= 11 && n <= 15) return K_F1 + (n - 11);
    if (n >= 17 && n <= 21) return K_F1 + 5 + (n - 17);
    // Linux console: Shift-F1 ... Shift-F8 send F13 ... F20.
    constexpr int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (shifted[i] == n) {
            *mods |= MOD_SHIFT;
            return K_F1 + i;
        }
    return K_NONE;
}

// Keys named by the final byte of "ESC [ ... X" or "ESC O ... X".
int final_key(unsigned char f, bool ss3, int* mods) {
    switch (f) {
        case 'A': return K_UP;
        case 'B': return K_DOWN;
        case 'C': return K_RIGHT;
        case 'D': return K_LEFT;
        case 'H': return K_HOME;
        case 'F': return K_END;
        case 'P': case 'Q': case 'R': case 'S': return K_F1 + (f - 'P');
        default: break;
    }
    if (ss3) {  // rxvt: ESC O a ... d are the Ctrl-modified arrows
        if (f >= 'a' && f <= 'd') {
            *mods |= MOD_CTRL;
            return final_key(static_cast<unsigned char>(f - 'a' + 'A'), true, mods);
        }
    }
    return K_NONE;
}

// Reads "n" or "n;m" parameters; false for any other shape.
bool parse_params(const unsigned char* p, int len, int* first, int* second) {
    *first = -1;
    *second = -1;
    int* cur = first;
    for (int i = 0; i < len; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (*cur < 0) *cur = 0;
            if (*cur < 1000) *cur = *cur * 10 + (p[i] - '0');
        } else if (p[i] == ';' && cur == first) {
            if (*first < 0) *first = 1;
            cur = second;
        } else {
            return false;
        }
    }
    return true;
}

int emit_byte(unsigned char b, char out[2], int* produced) {
    out[0] = static_cast<char>(b);
    *produced = 1;
    return 1;
}

int emit_scan(unsigned char scan, int consumed, char out[2], int* produced) {
    out[0] = '#';
    out[1] = static_cast<char>(scan);
    *produced = 2;
    return consumed;
}

// What a report's button byte says, with release for the "m" form.
MouseReport mouse_report(int buttons, int x, int y, bool release) {
    MouseReport m;
    m.column = x > 0 ? x - 1 : 0;
    m.row = y > 0 ? y - 1 : 0;
    m.button = buttons & MOUSE_BUTTONS;
    if (buttons & MOUSE_EXTRA) {
        m.action = MOUSE_NONE;
    } else if (buttons & MOUSE_WHEEL) {
        bool vertical = m.button < 2 && !release;
        m.action = !vertical ? MOUSE_NONE : m.button == 0 ? MOUSE_WHEEL_UP : MOUSE_WHEEL_DOWN;
    } else if (release) {
        m.action = MOUSE_RELEASE;
    } else if (m.button == 3 && (buttons & MOUSE_MOTION)) {
        m.action = MOUSE_NONE;   // motion without a button
    } else if (m.button == 3) {
        m.action = MOUSE_RELEASE;   // the old form says only that some button came up
        m.button = -1;
    } else {
        m.action = (buttons & MOUSE_MOTION) ? MOUSE_DRAG : MOUSE_PRESS;
    }
    return m;
}

int emit_mouse(const MouseReport& m, int consumed, char out[2], int* produced, MouseReport* mouse) {
    if (mouse) *mouse = m;
    return emit_scan(MOUSE_SCAN, consumed, out, produced);
}

// "ESC [ < b ; x ; y M" or "... m": exactly three numbers. 0 while it may still grow, -1 when
// it is no report.
int sgr_mouse_length(const unsigned char* bytes, int count, bool final, MouseReport* m) {
    int value[3] = {0, 0, 0};
    int numbers = 0;
    bool digits = false;
    for (int i = 3; i < count && i < MAX_MOUSE_SEQUENCE; ++i) {
        unsigned char b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (numbers >= 3) return -1;
            value[numbers] = std::min(value[numbers] * 10 + (b - '0'), MOUSE_NUMBER_LIMIT);
            digits = true;
        } else if (b == ';' || b == 'M' || b == 'm') {
            if (!digits) return -1;
            ++numbers;
            digits = false;
            if (b == ';') continue;
            if (numbers != 3) return -1;
            *m = mouse_report(value[0], value[1], value[2], b == 'm');
            return i + 1;
        } else {
            return -1;
        }
    }
    return count >= MAX_MOUSE_SEQUENCE || final ? -1 : 0;
}

}  // namespace

int decode_key(const unsigned char* bytes, int count, bool final, char out[2], int* produced,
               MouseReport* mouse) {
    *produced = 0;
    if (count <= 0) return 0;
    if (bytes[0] != ESC) return emit_byte(bytes[0], out, produced);
    auto need_more = [&]() { return final ? emit_byte(ESC, out, produced) : 0; };
    if (count < 2) return need_more();
    bool ss3 = bytes[1] == 'O';
    if (bytes[1] != '[' && !ss3) return emit_byte(ESC, out, produced);

    int i = 2;
    if (!ss3 && count > 2 && bytes[2] == '<') {
        MouseReport m;
        int length = sgr_mouse_length(bytes, count, final, &m);
        if (length == 0) return 0;
        if (length < 0) return emit_byte(ESC, out, produced);
        return emit_mouse(m, length, out, produced, mouse);
    }
    if (!ss3 && count > 2 && bytes[2] == 'M') {   // the old form: button, x and y, each + 32
        if (count < 6) return need_more();
        if (bytes[3] < 0x20 || bytes[4] < 0x20 || bytes[5] < 0x20) return emit_byte(ESC, out, produced);
        return emit_mouse(mouse_report(bytes[3] - 0x20, bytes[4] - 0x20, bytes[5] - 0x20, false), 6,
                          out, produced, mouse);
    }
    if (!ss3 && count > 2 && bytes[2] == '[') {   // Linux console: ESC [ [ A ... E
        if (count < 4) return need_more();
        if (bytes[3] >= 'A' && bytes[3] <= 'E') return emit_scan(scan_code(K_F1 + (bytes[3] - 'A'), 0), 4, out, produced);
        return emit_byte(ESC, out, produced);
    }
    while (i < count && i < MAX_SEQUENCE && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    if (i >= MAX_SEQUENCE) return emit_byte(ESC, out, produced);
    if (i >= count) return need_more();
    unsigned char f = bytes[i];
    if (f < 0x40 || f > 0x7E) return emit_byte(ESC, out, produced);

    int first, second;
    if (!parse_params(bytes + 2, i - 2, &first, &second)) return emit_byte(ESC, out, produced);
    int mods = 0;
    int key = K_NONE;
    if (ss3) {
        // ESC O [m] X: an optional modifier digit before the final byte.
        if (second >= 0) return emit_byte(ESC, out, produced);
        if (first > 1) mods = first - 1;
        key = final_key(f, true, &mods);
    } else if (f == '~' || f == '^' || f == '$') {
        if (first < 0) return emit_byte(ESC, out, produced);
        if (second > 1) mods = second - 1;
        if (f == '^') mods |= MOD_CTRL;    // rxvt
        if (f == '$') mods |= MOD_SHIFT;   // rxvt
        key = tilde_key(first, &mods);
    } else {
        // ESC [ X or ESC [ 1 ; m X
        if (first > 1 && second < 0) return emit_byte(ESC, out, produced);
        if (second > 1) mods = second - 1;
        key = final_key(f, false, &mods);
    }
    if (key == K_NONE) return emit_byte(ESC, out, produced);
    return emit_scan(scan_code(key, mods), i + 1, out, produced);
}

}  // namespace morak
