// Digraphs: pairs of typed characters that stand for one character, the built-in table,
// the digraph command and its mkexrc lines.
#pragma once

#include <vector>

#include "store/lines.h"

namespace morak {

// One digraph; the pair is stored in signed order so that it may be typed either way round.
struct Digraph {
    signed char   first;         // the smaller character (signed comparison)
    signed char   second;        // the larger one
    unsigned char result;        // the character the pair stands for
    unsigned char user_defined;  // made after start-up: listed without "!" and saved by mkexrc
};

constexpr int BUILTIN_DIGRAPHS = 77;

extern std::vector<Digraph> digraph_list;   // built-in entries first, then the user's
extern unsigned char        user_digraphs;  // 0 while the built-in table loads, then 1

// The character that typed over existing stands for (a result byte comes back sign-extended,
// as get_key returns keys): typed itself when the digraph option is off or there is none.
int  digraph_lookup(int existing, int typed);
// The bytes a digraph result puts in the text (room for 4): the byte itself in the two-byte
// mode; in UTF-8 mode the character the code-page byte (code page 437) stands for.
int  digraph_text(int result, char* out);
// Enter the built-in table, then mark every later entry as the user's.
void load_builtin_digraphs();
// The digraph command: text null is the start-up call; an empty or control text lists;
// otherwise two characters and an optional result add, replace or (no result) remove.
void digraph_command(int bang, const char* text);
void cmd_digraph(Mark from, Mark to, int code, int bang, char* argument);
// One "digraph!" line for every user-defined entry, for mkexrc.
void write_digraphs(int fd);

}  // namespace morak
