// Digraphs: the list of character pairs, the built-in table, the digraph command and its
// mkexrc lines.
#include "screen/digraph.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/chars.h"
#include "term/term.h"

namespace morak {

// Keeps a list of character pairs and swaps a typed pair for its single result. Built-in and typed
// entries alike enter through digraph_command, which puts each pair in signed order;
// digraph_lookup orders its arguments the same way, so one comparison per entry finds a pair typed
// either way round. load_builtin_digraphs has to run before any user entry is made, because it
// ends by setting user_digraphs, the flag that decides what a plain listing shows and what
// write_digraphs saves. Conversion to UTF-8 waits until a result is shown or put in the text.
std::vector<Digraph> digraph_list;   // in insertion order
unsigned char        user_digraphs;  // copied into every new entry's user_defined

namespace {

// One built-in digraph: the two characters as typed and the result.
struct BuiltinDigraph {
    char          first;
    char          second;
    unsigned char result;
};

//  first second result
constexpr BuiltinDigraph builtin_digraphs[BUILTIN_DIGRAPHS] = {
    {'C', ',',  0x80}, {'u', '"',  0x81}, {'e', '\'', 0x82}, {'a', '^',  0x83},
    {'a', '"',  0x84}, {'a', '`',  0x85}, {'a', '@',  0x86}, {'c', ',',  0x87},
    {'e', '^',  0x88}, {'e', '"',  0x89}, {'e', '`',  0x8A}, {'i', '"',  0x8B},
    {'i', '^',  0x8C}, {'i', '`',  0x8D}, {'A', '"',  0x8E}, {'A', '@',  0x8F},
    {'E', '\'', 0x90}, {'a', 'e',  0x91}, {'A', 'E',  0x92}, {'o', '^',  0x93},
    {'o', '"',  0x94}, {'o', '`',  0x95}, {'u', '^',  0x96}, {'u', '`',  0x97},
    {'y', '"',  0x98}, {'O', '"',  0x99}, {'U', '"',  0x9A}, {'a', '\'', 0xA0},
    {'i', '\'', 0xA1}, {'o', '\'', 0xA2}, {'u', '\'', 0xA3}, {'n', '~',  0xA4},
    {'N', '~',  0xA5}, {'a', '-',  0xA6}, {'o', '-',  0xA7}, {'~', '?',  0xA8},
    {'~', '!',  0xAD}, {'"', '<',  0xAE}, {'"', '>',  0xAF}, {'2', '/',  0xAB},
    {'4', '/',  0xAC}, {'^', '+',  0xBB}, {'^', 'q',  0xBC}, {'^', 'c',  0xBD},
    {'^', 'r',  0xBE}, {'^', 't',  0xBF}, {'p', 'p',  0xDD}, {'^', '^',  0xDE},
    {'o', 'o',  0xDF}, {'*', 'a',  0xE0}, {'*', 'b',  0xE1}, {'*', 'p',  0xE3},
    {'*', 'S',  0xE4}, {'*', 's',  0xE5}, {'*', 'u',  0xE6}, {'*', 't',  0xE7},
    {'*', 'P',  0xE8}, {'*', 'T',  0xE9}, {'*', 'O',  0xEA}, {'*', 'd',  0xEB},
    {'*', 'H',  0xEC}, {'*', 'h',  0xED}, {'*', 'E',  0xEE}, {'*', 'N',  0xEF},
    {'e', 'q',  0xF0}, {'p', 'm',  0xF1}, {'g', 'e',  0xF2}, {'l', 'e',  0xF3},
    {'*', 'I',  0xF4}, {'*', 'i',  0xF5}, {'*', '/',  0xF6}, {'*', '=',  0xF7},
    {'s', 'q',  0xFB}, {'^', 'n',  0xFC}, {'^', '2',  0xFD}, {'^', '3',  0xFE},
    {'^', '_',  0xFF},
};
static_assert(sizeof builtin_digraphs / sizeof builtin_digraphs[0] == BUILTIN_DIGRAPHS);

// The node for the pair (already in signed order), or null.
Digraph* find_digraph(signed char first, signed char second) {
    // A pair has at most one entry, since digraph_command reuses the one found here. The pointer
    // is into the vector, so it holds only until the next insertion or removal.
    for (Digraph& d : digraph_list)
        if (d.first == first && d.second == second) return &d;
    return nullptr;
}

// Shows a result as the character its code-page byte stands for: a UTF-8 terminal is sent
// that character, any other terminal the byte.
void put_result(unsigned char result) {
    char byte = static_cast<char>(result);
    char bytes[4];
    int k = terminal_utf8 ? convert_charset(CONVERT_CP437_TO_UTF8, &byte, 1, bytes, sizeof bytes) : -1;
    // A failed or one-byte conversion falls through to the raw byte; -1 stands for a terminal that
    // is not UTF-8.
    if (k > 1) out_cell(bytes, k, 1);
    else out_char(result);
}

void list_digraphs(int bang) {
    int column = 0;
    for (const Digraph& d : digraph_list) {
        if (!d.user_defined && !bang) continue;
        // An entry takes 7 columns: three blanks, the pair, a blank and the result. The count
        // includes the entry about to be printed, so at 80 columns 11 entries reach 77 and the
        // twelfth, at 84, starts a new row.
        column += 7;
        if (column >= screen_cols) {
            out_char('\n');
            line_output_done();
            column = 7;
        }
        const char cell[] = {' ', ' ', ' ', char(d.first), char(d.second), ' ', 0};
        for (int i = 0; i < 6; i++) out_char(cell[i]);
        put_result(d.result);
    }
    out_char('\n');
    line_output_done();
}

}  // namespace

int digraph_lookup(int existing, int typed) {
    if (!opt_digraph) return typed;
    // Narrowing makes a key match the stored byte whether it arrives as 0x82 or as -126. Only the
    // copies are swapped, so typed comes back untouched when no pair matches.
    signed char a = static_cast<signed char>(existing);
    signed char b = static_cast<signed char>(typed);
    if (b < a) std::swap(a, b);
    const Digraph* d = find_digraph(a, b);
    return d ? static_cast<signed char>(d->result) : typed;
}

int digraph_text(int result, char* out) {
    char byte = static_cast<char>(result);
    out[0] = byte;
    // The bit test also works on a sign-extended result: -126 & 0x80 is not zero.
    if (!opt_utf8 || !(result & 0x80)) return 1;
    int k = convert_charset(CONVERT_CP437_TO_UTF8, &byte, 1, out, 4);
    if (k > 0) return k;
    out[0] = byte;
    return 1;
}

void load_builtin_digraphs() {
    for (const BuiltinDigraph& b : builtin_digraphs) {
        const char text[4] = {b.first, b.second, char(b.result), 0};
        digraph_command(0, text);
    }
    // Must follow the loop: set earlier, the flag would mark the built-in entries as the user's
    // and mkexrc would save them.
    digraph_command(0, nullptr);
}

void digraph_command(int bang, const char* text) {
    if (!text) {
        user_digraphs = 1;
        return;
    }
    if (static_cast<signed char>(text[0]) < ' ') {
        list_digraphs(bang);
        return;
    }
    if (!text[1]) {
        show_message("Digraphs must be composed of two characters");
        return;
    }
    signed char first = static_cast<signed char>(text[0]);
    signed char second = static_cast<signed char>(text[1]);
    // For example, 'C' and ',' are stored as ',' (0x2C) and then 'C' (0x43).
    if (second < first) std::swap(first, second);
    const char* p = text + 2;
    while (*p == ' ' || *p == '\t') p++;
    // With nothing after the pair this is the NUL, and a zero result means removal below.
    unsigned char result = static_cast<unsigned char>(*p);
    // In UTF-8 mode a result typed as a character of several bytes is stored as its
    // code-page byte, which is what the table holds; a single byte stays as typed.
    int n = opt_utf8 ? char_len_at(p, static_cast<int>(std::strlen(p)), 0) : 1;
    if (n > 1) {
        char byte;
        if (convert_charset(CONVERT_UTF8_TO_CP437, p, n, &byte, 1) != 1) {
            show_message("Digraph results must be code-page characters");
            return;
        }
        result = static_cast<unsigned char>(byte);
    }
    // Without "!" a typed 'a' (0x61) becomes 0xE1. Zero is left alone so that it still means
    // removal.
    if (result && !bang) result |= 0x80;

    Digraph* d = find_digraph(first, second);
    if (!result) {
        if (!d) {
            show_message("%c%c not a digraph", first, second);
            return;
        }
        digraph_list.erase(digraph_list.begin() + (d - digraph_list.data()));
        return;
    }
    if (!d) {
        try {
            digraph_list.push_back(Digraph{first, second, 0, 0});
        } catch (const std::bad_alloc&) {
            show_message("Out of space in the digraph table");
            return;
        }
        // Taken after push_back, which may move the whole array.
        d = &digraph_list.back();
    }
    d->result = result;
    // Redefining a built-in pair after start-up therefore makes it a user entry, which is listed
    // and saved.
    d->user_defined = user_digraphs;
}

void cmd_digraph(Mark, Mark, int, int bang, char* argument) {
    // Null would be taken for the start-up call and list nothing, so a missing argument becomes an
    // empty one.
    digraph_command(bang, argument ? argument : "");
}

void write_digraphs(int fd) {
    for (const Digraph& d : digraph_list) {
        if (!d.user_defined) continue;
        // The "!" keeps a result below 0x80 from gaining the high bit when the line is read back.
        // The 14 bytes fill the array exactly, with no NUL to write.
        const char line[14] = {'d', 'i', 'g', 'r', 'a', 'p', 'h', '!', ' ',
                               char(d.first), char(d.second), ' ', char(d.result), '\n'};
        file_write(fd, line, sizeof line);
    }
}

}  // namespace morak
