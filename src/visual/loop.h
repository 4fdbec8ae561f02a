// The visual main loop and the state it shares with the operators and input mode: the key
// table, the flags of a move and the "." record.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "store/lines.h"

namespace morak {

// Key flags of the key-command table.
enum KeyFlag : std::uint16_t {
    KF_MOVE           = 0x0001,  // a movement, may follow a pending operator
    KF_AFTER_OP       = 0x0002,  // may come between an operator and its movement
    KF_FIRST_NONBLANK = 0x0004,  // the cursor goes to the first non-blank after the move
    KF_INCLUSIVE      = 0x0008,  // an operator includes the character at the range's end
    KF_TO_LINES       = 0x0010,  // the range's end moves back a byte, then both to column 0
    KF_LINEWISE       = 0x0018,  // both bits: the range covers whole lines
    KF_KEEP_COLUMN    = 0x0020,  // the move keeps want_column
    KF_MARK_CONTEXT   = 0x0040,  // the position before the move goes to context_mark
    KF_CHANGES        = 0x0080,  // changes text: recorded for "." and saves the U line
    KF_MUST_MOVE      = 0x0100,  // added by the loop: a failed move rings the bell
    KF_STOP_AT_EOL    = 0x0200,  // a range ending on a later line's first non-blank stops at EOL
    KF_PAST_END       = 0x0400,  // input mode: the cursor may rest after the last character
    KF_IN_SELECTION   = 0x0800,  // allowed while a selection is active
};

// How the loop calls a key's handler (the low four bits of an entry's kind byte).
enum class KeyKind : unsigned char {
    Plain            = 0,  // handler(); the target stays the cursor
    Counted          = 1,  // handler(cursor, count, key, pending operator)
    CharArg          = 2,  // reads an argument key, then handler(cursor, count, argument)
    Operator         = 3,  // becomes the pending operator
    LineOperator     = 4,  // pending operator with a move to the end of the line (C, D)
    Zero             = 5,  // column 0, or a count digit while a count is typed
    Digit            = 6,  // a count digit
    TextArg          = 7,  // reads a line on the bottom row, then handler(cursor, text)
    WordArg          = 8,  // handler(word under the cursor, cursor, count)
    CharArgKeepCount = 9,  // as CharArg, and the count survives
};

// The handler shapes, one per calling convention. A Mark result of 0 means "cannot act".
using PlainHandler    = void (*)();
using CountedHandler  = Mark (*)(Mark cursor, std::int32_t count, int key, int op);
using CharArgHandler  = Mark (*)(Mark cursor, std::int32_t count, int argument);
using OperatorHandler = Mark (*)(Mark start, Mark end);
using TextArgHandler  = Mark (*)(Mark cursor, char* text);
using WordArgHandler  = Mark (*)(const char* word, Mark cursor, std::int32_t count);
using KeyHandler      = std::variant<std::monostate, PlainHandler, CountedHandler,
                                     CharArgHandler, OperatorHandler, TextArgHandler,
                                     WordArgHandler>;

// One entry of the 128-entry key table.
struct KeyEntry {
    KeyHandler    handler;  // the command; monostate when the key has none
    unsigned char kind;     // KeyKind in the low 4 bits, argument-context index in the high 4
    std::uint16_t flags;    // KF_* bits
};

constexpr int KEY_TABLE_SIZE = 128;
extern const std::array<KeyEntry, KEY_TABLE_SIZE> key_table;  // indexed by the 7-bit key code

constexpr KeyKind key_kind(const KeyEntry& e) { return static_cast<KeyKind>(e.kind & 0x0F); }
// The key context an argument key of the entry is read in.
int argument_context(const KeyEntry& e);

// The last text-changing command, for ".".
struct DotRecord {
    int          key      = 0;  // the command key, 0 before the first
    int          op       = 0;  // its operator key, or 0
    int          argument = 0;  // its argument key, or 0
    std::int32_t count    = 0;  // its count, 0 when none was typed
};

constexpr std::uint16_t WANT_END_OF_LINE = 0x4000;  // want_column: the end of the line

extern std::uint16_t extra_move_flags;  // flags of this one move, ORed in by its handler
extern std::uint16_t want_column;       // screen column that vertical moves try to keep
extern DotRecord     dot_record;        // what "." replays

// The count a handler acts on: 1 when none was typed.
constexpr std::int32_t at_least_one(std::int32_t count) { return count > 0 ? count : 1; }

// Validates a move from old_mark to new_mark under the KF_* flags: clamps it to the text,
// applies the first non-blank and the wanted column, and updates want_column. 0 when the
// move failed (after the bell with KF_MUST_MOVE, which then returns old_mark).
Mark adjust_move(Mark old_mark, Mark new_mark, std::uint16_t flags);

// Runs visual mode until edit_mode changes.
void visual_loop();

}  // namespace morak
