// Row drawing: how each byte of a line is shown, the drawing of one row, the cursor's screen
// column with sideways scrolling, and the update of the cursor's row by the characters that
// changed, with the terminal's character insertion and deletion for a single character.
#include "screen/row.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "term/term.h"

namespace morak {

char row_image[ROW_IMAGE_SIZE];   // what the row of smart_line shows in its text area
int  cursor_row;                  // cursor's screen row
int  cursor_col;                  // cursor's screen column, the number's columns included

namespace {

// How a character of a line is shown. Every operation of this file goes through item_at and
// shown_form, so that the rules for characters live in one place.
enum ItemKind {
    ITEM_PLAIN,    // one byte, shown as itself
    ITEM_TAB,      // TAB with list off: spaces up to the next tab stop
    ITEM_CONTROL,  // control byte or DEL: '^' and the byte xor 0x40
    ITEM_WIDE,     // a two-byte character, shown as its two bytes
    ITEM_CHAR,     // a character the character module draws: UTF-8 beyond ASCII, or a
                   // two-byte character converted for a UTF-8 terminal
    ITEM_LONE,     // the first byte of a two-byte character that ends the line: '~'
    ITEM_FONT,     // a charattr font code: switches the attribute, shows nothing
};

struct Item {
    ItemKind kind;
    int      bytes;  // bytes of the line it covers
    int      width;  // display columns
};

// Bytes of the character starting at byte i of text.
int char_size(const char* text, int i) { return std::max(1, char_len_at(text, NUL_ENDED, i)); }

// The item starting at byte i of text (a character start), at display column column.
Item item_at(const char* text, int i, int column) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t' && !opt_list) return {ITEM_TAB, 1, tab_width(column)};
    if (c < 0x20 || c == 0x7F) return {ITEM_CONTROL, 1, 2};
    if (c == '\\' && opt_charattr && text[i + 1] == 'f' && text[i + 2])
        return {ITEM_FONT, 2 + char_size(text, i + 2), 0};
    if (opt_utf8) {
        int n = char_size(text, i);
        if (n == 1 && c >= 0x20 && c < 0x7F) return {ITEM_PLAIN, 1, 1};
        return {ITEM_CHAR, n, char_width_at(text, NUL_ENDED, i, column)};
    }
    if (byte_kind(text + i, 0) == 1) {
        if (!text[i + 1]) return {ITEM_LONE, 1, 1};
        return {terminal_utf8 ? ITEM_CHAR : ITEM_WIDE, 2, 2};
    }
    return {ITEM_PLAIN, 1, 1};
}

// The bytes sent for a plain, control or two-byte item (at most 2) into form; their count.
int shown_form(const char* text, int i, const Item& item, char* form) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (item.kind) {
        case ITEM_CONTROL:
            form[0] = '^';
            form[1] = static_cast<char>(c ^ 0x40);
            return 2;
        case ITEM_WIDE:
            form[0] = text[i];
            form[1] = text[i + 1];
            return 2;
        case ITEM_PLAIN:
            form[0] = text[i];
            return 1;
        case ITEM_LONE:
            form[0] = '~';
            return 1;
        default:
            return 0;
    }
}

// The attribute a font code's letter selects; -1 for a letter that does nothing.
int font_role(char letter) {
    switch (letter) {
        case 'B': return ROLE_BOLD;
        case 'U': return ROLE_UNDERLINED;
        case 'I': return ROLE_ITALICS;
        case 'P':
        case 'R': return ROLE_NORMAL;
        default:  return -1;
    }
}

void send_number(std::int32_t line) {
    char number[16];
    // Seven digits would push the text a column right; they take the second blank instead.
    std::snprintf(number, sizeof number, line < 1000000 ? "%6ld  " : "%7ld ", long(line));
    out_text(number);
}

void send_bytes(const char* bytes, int count) {
    for (int k = 0; k < count; k++) out_char(static_cast<unsigned char>(bytes[k]));
}

// A cell of row_image whose contents are unknown: no shown byte equals it.
constexpr char SPOILED = '\x01';

// The text area of line's row as update_line compares it: the shown bytes from left_col,
// without attributes, padded with spaces to ROW_IMAGE_SIZE. Returns where the content ends.
// A character the character module draws keeps only its columns (as SPOILED cells) and sets
// *converted: such a row is not compared but drawn whole.
int build_image(const char* text, char* image, int width, bool* converted = nullptr) {
    std::memset(image, ' ', ROW_IMAGE_SIZE);
    int limit = left_col + width;
    int c = 0, i = 0;
    while (text[i] && c < left_col) {
        Item item = item_at(text, i, c);
        c += item.width;
        i += item.bytes;
    }
    if (c < left_col) return 0;  // the line ends left of the view
    c = std::min(c, limit);
    int n = c - left_col;  // a wide item cut by the left edge leaves spaces (already there)
    while (text[i] && c < limit) {
        Item item = item_at(text, i, c);
        char form[2];
        switch (item.kind) {
            case ITEM_TAB:
                c = std::min(c + item.width, limit);
                n = c - left_col;
                break;
            case ITEM_CONTROL:
                shown_form(text, i, item, form);
                image[n++] = form[0];
                c += 2;
                if (c <= limit) image[n++] = form[1];
                break;
            case ITEM_WIDE:
                if (c < limit - 1) {
                    shown_form(text, i, item, form);
                    image[n++] = form[0];
                    image[n++] = form[1];
                    c += 2;
                } else {
                    image[n++] = '~';
                    c += 1;
                }
                break;
            case ITEM_CHAR:
                if (converted) *converted = true;
                if (item.width == 2 && c >= limit - 1) {
                    image[n++] = '~';
                    c += 1;
                } else {
                    for (int k = 0; k < item.width; k++) image[n++] = SPOILED;
                    c += item.width;
                }
                break;
            case ITEM_PLAIN:
            case ITEM_LONE:
                shown_form(text, i, item, form);
                image[n++] = form[0];
                c += 1;
                break;
            case ITEM_FONT:
                break;
        }
        i += item.bytes;
    }
    if (opt_list && c < limit) image[n++] = '$';
    return n;
}

// The row and new image that skip_unchanged works on while update_line runs.
int         update_row;
const char* update_image;

// The column cache of mark_to_column: where the last count stopped and under which settings.
struct ColumnCache {
    Mark          mark = 0;          // the Mark last asked about; 0 none
    int           byte = 0;          // the character start where its count stopped
    int           column = 0;        // the column there
    std::uint32_t change_count = 0;  // change_count at that time
    int           tabstop = 0;       // the options the count depends on
    unsigned char list = 0;
    unsigned char charattr = 0;
};
ColumnCache column_cache;

// The answer of has_font_codes for one line.
struct FontCache {
    std::int32_t  line = 0;          // 0 none
    std::uint32_t change_count = 0;
    int           answer = 0;
};
FontCache font_cache;

}  // namespace

int tab_width(int column) {
    int tabstop = opt_tabstop.value ? opt_tabstop.value : 8;
    return tabstop - column % tabstop;
}

int text_width() { return screen_cols - (opt_number ? NUMBER_WIDTH : 0); }

int shown_width(const char* text) {
    int margin = opt_number ? NUMBER_WIDTH : 0;
    if (opt_hideformat && text[0] == '.') return margin;
    int width = text_width();
    if (width > ROW_IMAGE_SIZE) return screen_cols;
    char image[ROW_IMAGE_SIZE];
    int n = build_image(text, image, width);
    while (n > 0 && image[n - 1] == ' ') n--;
    return margin + n;
}

int has_font_codes(std::int32_t line, const char* text) {
    if (!opt_charattr) {
        font_cache.line = 0;
        return 0;
    }
    if (font_cache.line == line && font_cache.change_count == change_count) return font_cache.answer;
    int answer = 0;
    for (const char* p = std::strchr(text, '\\'); p; p = std::strchr(p + 1, '\\')) {
        if (p[1] == 'f' && p[2]) {
            answer = 1;
            break;
        }
    }
    font_cache = {line, change_count, answer};
    return answer;
}

int mark_to_column(Mark mark, const char* text, int inputting) {
    std::int32_t line = mark_line(mark);
    int offset = mark_offset(mark);
    int i = 0, c = 0;
    const ColumnCache& k = column_cache;
    if (k.mark && mark >= k.mark && mark_line(k.mark) == line && k.change_count == change_count &&
        k.tabstop == opt_tabstop.value && k.list == opt_list && k.charattr == opt_charattr &&
        strnlen(text, k.byte) == static_cast<std::size_t>(k.byte) && !has_font_codes(line, text)) {
        i = k.byte;
        c = k.column;
    }
    while (text[i] && i < offset) {
        Item item = item_at(text, i, c);
        if (i + item.bytes > offset) break;  // the offset is inside this character
        c += item.width;
        i += item.bytes;
    }
    column_cache = {mark, i, c, change_count, opt_tabstop.value, opt_list, opt_charattr};
    if (text[i] == '\t' && !inputting && !opt_list) return c + tab_width(c) - 1;
    return c;
}

int place_cursor(Mark mark, const char* text, int inputting) {
    int c = mark_to_column(mark, text, inputting);
    int step = std::max<int>(opt_sidescroll.value, 1);
    while (c < left_col) {
        left_col = std::max(left_col - step, 0);
        redraw_range(1, LINE_INFINITY, LINE_INFINITY);
    }
    // A wide character in the last column would show as '~': the view moves on.
    int offset = std::min<int>(mark_offset(mark), static_cast<int>(std::strlen(text)));
    Item at = text[offset] ? item_at(text, offset, c) : Item{ITEM_PLAIN, 0, 1};
    bool wide = (at.kind == ITEM_WIDE || at.kind == ITEM_CHAR) && at.width == 2;
    for (;;) {
        int right = left_col + text_width() - 1;
        if (c < right || (c == right && !wide)) break;
        left_col += step;
        redraw_range(1, LINE_INFINITY, LINE_INFINITY);
    }
    cursor_row = mark_line(mark) - top_line;
    cursor_col = c - left_col + (opt_number ? NUMBER_WIDTH : 0);
    return cursor_col;
}

int draw_line(const char* text, std::int32_t line, int clear_first, int newline) {
    if (opt_number) send_number(line);
    if (opt_hideformat && text[0] == '.') {
        clear_eol();
        if (newline) out_char('\n');
        flush_if_full();
        return 0;
    }
    // The row is cleared after its text, where the text does not reach: the terminal layer
    // leaves out a clear of what is blank already. TAB bytes pass over old text: first then.
    if (clear_first && terminal_tabs() && std::strchr(text, '\t')) {
        clear_eol();
        clear_first = 0;
    }

    int limit = left_col + text_width();
    int c = 0, i = 0;
    bool font = false;          // a font code has switched an attribute on
    bool newline_sent = false;  // a tab reaching the edge has ended the row already
    auto apply_font = [&](char letter) {
        int role = font_role(letter);
        if (role < 0) return;
        set_attribute(role);
        font = role != ROLE_NORMAL;
    };
    while (text[i] && c < left_col) {
        Item item = item_at(text, i, c);
        if (item.kind == ITEM_FONT) apply_font(text[i + 2]);
        c += item.width;
        i += item.bytes;
    }

    bool marked = marked_start_line && line >= marked_start_line && line <= marked_end_line;
    bool highlight = false;
    auto in_region = [&](int at, bool from_start) {
        bool after_start = line != marked_start_line || (from_start ? at >= marked_start_byte : at > marked_start_byte);
        return marked && after_start && (line != marked_end_line || at < marked_end_byte);
    };
    auto switch_highlight = [&](bool on) {
        if (on == highlight) return;
        if (on) visible_on();
        else standout_off();
        highlight = on;
    };
    switch_highlight(in_region(i, false));
    bool ends_left = c < left_col;  // the line ends left of the view: nothing of it shows
    for (int k = left_col; k < std::min(c, limit); k++) out_char(' ');
    c = std::clamp(c, left_col, limit);

    while (text[i] && c < limit) {
        if (marked) switch_highlight(in_region(i, true));
        Item item = item_at(text, i, c);
        char form[2];
        switch (item.kind) {
            case ITEM_TAB: {
                int stop = c + item.width;
                if (highlight) {
                    for (stop = std::min(stop, limit); c < stop; c++) out_char(' ');
                } else if (stop >= limit) {
                    if (clear_first) clear_eol();
                    c = limit;
                    if (terminal_wraps() && newline) {
                        out_char('\n');
                        newline_sent = true;
                    }
                } else if (terminal_tabs() && (stop - left_col) % 8 == 0) {
                    for (int n = (stop - left_col) / 8 - (c - left_col) / 8; n > 0; n--) out_char('\t');
                    c = stop;
                } else {
                    for (; c < stop; c++) out_char(' ');
                }
                break;
            }
            case ITEM_CONTROL:
                shown_form(text, i, item, form);
                out_char(form[0]);
                c += 2;
                if (c <= limit) out_char(form[1]);
                break;
            case ITEM_FONT:
                apply_font(text[i + 2]);
                break;
            case ITEM_WIDE:
                if (c < limit - 1) {
                    send_bytes(form, shown_form(text, i, item, form));
                    c += 2;
                } else {
                    out_char('~');
                    c += 1;
                }
                break;
            case ITEM_CHAR:
                if (item.width == 2 && c >= limit - 1) {
                    out_char('~');
                    c += 1;
                } else {
                    c += put_char_at(text, NUL_ENDED, i, c);
                }
                break;
            case ITEM_PLAIN:
            case ITEM_LONE:
                send_bytes(form, shown_form(text, i, item, form));
                c += 1;
                break;
        }
        i += item.bytes;
    }
    if (font) set_attribute(ROLE_NORMAL);
    if (opt_list && c < limit && !ends_left) {
        out_char('$');
        c++;
    }
    switch_highlight(false);
    if (clear_first && c < limit) clear_eol();
    int filled = c >= limit && terminal_wraps() && !newline_sent;
    if (!filled && !newline_sent && newline) out_char('\n');
    flush_if_full();
    return filled;
}

int may_fill_row(const char* text) {
    if (opt_hideformat && text[0] == '.') return 0;
    int width = text_width();
    if (width > ROW_IMAGE_SIZE) return 1;
    char image[ROW_IMAGE_SIZE];
    return build_image(text, image, width) >= width;
}

void skip_unchanged(int count, const char* position) {
    if (count <= 0) return;
    if (count < 5) send_bytes(position - count, count);
    else move_to(int(position - update_image) + (opt_number ? NUMBER_WIDTH : 0), update_row);
}

void update_line(const char* text, std::int32_t line, int changed) {
    int row = line - top_line;
    int width = text_width();
    bool plain = !has_font_codes(line, text) && !(opt_hideformat && text[0] == '.');
    if (!plain || marked_changed || width > ROW_IMAGE_SIZE) {
        // A full draw leaves nothing of the row that row_image could describe.
        move_to(0, row);
        draw_line(text, line, 1);
        if (plain || smart_line == line) smart_line = 0;
        return;
    }

    char image[ROW_IMAGE_SIZE];
    bool converted = false;
    int n = build_image(text, image, width, &converted);
    if (converted) {
        // What the character module sends is not kept cell by cell: the row is drawn whole.
        if (changed) {
            move_to(0, row);
            draw_line(text, line, 1);
        }
        if (smart_line == line) smart_line = 0;
        return;
    }
    if (!changed) {
        smart_line = line;
        std::memcpy(row_image, image, ROW_IMAGE_SIZE);
        return;
    }
    while (n > 0 && image[n - 1] == ' ') n--;
    int margin = opt_number ? NUMBER_WIDTH : 0;

    if (line != smart_line) {
        move_to(0, row);
        if (opt_number) send_number(line);
        send_bytes(image, n);
        std::memcpy(row_image, image, ROW_IMAGE_SIZE);
        if (n < width) clear_eol();
        smart_line = line;
        return;
    }

    // Both images hold whole characters at the same columns; the old one is read by its own
    // character starts, so that half of an old two-byte character never counts as unchanged.
    auto old_kind = [](int j) { return byte_kind(row_image, j); };
    auto new_wide = [&](int j) { return byte_kind(image + j, 0) == 1; };
    auto rest_blank = [&](int j) {
        for (int k = j; k < width; k++)
            if (row_image[k] != ' ') return false;
        return true;
    };

    int j = 0;
    for (;;) {
        if (j >= n) break;
        const char* nw = image + j;
        const char* old = row_image + j;
        int kind = old_kind(j);
        if (!new_wide(j) && kind == 0 && nw[0] == old[0]) j += 1;
        else if (new_wide(j) && kind == 1 && nw[0] == old[0] && nw[1] == old[1]) j += 2;
        else break;
    }
    if (j >= n && rest_blank(j)) return;
    update_row = row;
    update_image = image;
    move_to(j + margin, row);

    int p = 0;  // unchanged bytes passed since the cursor was last placed
    while (j < n) {
        const char* nw = image + j;
        char* old = row_image + j;
        bool wide = new_wide(j);
        int kind = old_kind(j);
        if (!wide && kind == 0 && nw[0] == old[0]) {
            p += 1;
            j += 1;
            continue;
        }
        if (wide && kind == 1 && nw[0] == old[0] && nw[1] == old[1]) {
            p += 2;
            j += 2;
            continue;
        }
        if (kind != 2 && can_insert_chars()) {
            if (!wide && n - j >= 3 && nw[1] == old[0] && nw[2] == old[1]) {
                skip_unchanged(p, nw);
                p = 0;
                insert_char(static_cast<unsigned char>(nw[0]));
                std::memmove(old + 1, old, width - j - 1);
                old[0] = nw[0];
                j += 1;
                continue;
            }
            if (wide && n - j >= 4 && nw[2] == old[0] && nw[3] == old[1]) {
                skip_unchanged(p, nw);
                p = 0;
                insert_char_pair(static_cast<unsigned char>(nw[0]), static_cast<unsigned char>(nw[1]));
                std::memmove(old + 2, old, width - j - 2);
                old[0] = nw[0];
                old[1] = nw[1];
                j += 2;
                continue;
            }
        }
        if (!wide && can_delete_chars()) {
            if (kind == 0 && width - j >= 3 && old[1] == nw[0] && old[2] == nw[1]) {
                skip_unchanged(p, nw);
                delete_char();
                p = 1;
                std::memmove(old, old + 1, width - j - 1);
                row_image[width - 1] = ' ';
                j += 1;
                continue;
            }
            if (kind == 1 && width - j >= 4 && old[2] == nw[0] && old[3] == nw[1]) {
                skip_unchanged(p, nw);
                delete_char();
                delete_char();
                p = 1;
                std::memmove(old, old + 2, width - j - 2);
                row_image[width - 2] = row_image[width - 1] = ' ';
                j += 1;
                continue;
            }
        }
        skip_unchanged(p, nw);
        p = 0;
        int bytes = wide ? 2 : 1;
        send_bytes(nw, bytes);
        // Writing over the first half of an old two-byte character spoils its second half:
        // that cell no longer matches anything and is sent again.
        bool spoiled = j + bytes < ROW_IMAGE_SIZE && old_kind(j + bytes) == 2;
        std::memcpy(old, nw, bytes);
        if (spoiled) old[bytes] = SPOILED;
        j += bytes;
    }
    if (!rest_blank(j)) {
        skip_unchanged(p, image + j);
        clear_eol();
        std::memset(row_image + j, ' ', width - j);
    }
}

}  // namespace morak
