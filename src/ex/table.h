// The ex command table: every ex command with its code, handler and flags, in lookup order.
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

// Every ex command handler: first and last address, command code, bang flag (1 after "!"),
// and the modifiable argument text (never null).
using ex_handler = void (*)(Mark from, Mark to, int code, int bang, char* argument);

// The command codes: what the table passes to each handler. Commands that share a handler are
// told apart by them; rows with one code behave alike (the comment names them).
enum : std::int16_t {
    CODE_ABBREVIATE   = 1,
    CODE_AND          = 2,
    CODE_APPEND       = 3,
    CODE_ARGS         = 4,
    CODE_AT           = 5,   // @
    CODE_BANG         = 6,   // !
    CODE_CC           = 7,
    CODE_CD           = 8,   // cd, chdir
    CODE_CHANGE       = 9,
    CODE_COLOR        = 10,
    CODE_COMMENT      = 11,  // "
    CODE_COPY         = 12,  // copy, to
    CODE_DELETE       = 14,
    CODE_DIGRAPH      = 15,
    CODE_EDIT         = 16,  // edit, ex
    CODE_ELSE         = 17,
    CODE_EQUALS       = 18,  // =
    CODE_ERRLIST      = 19,
    CODE_FILE         = 20,
    CODE_GLOBAL       = 21,
    CODE_IF           = 22,
    CODE_INSERT       = 23,  // insert; also join's row, whose own handler ignores the code
    CODE_JOIN         = 24,  // in no row: what visual mode's J passes to the join handler
    CODE_LIST         = 25,
    CODE_MAKE         = 26,
    CODE_MAP          = 27,
    CODE_MARK         = 28,  // k, mark
    CODE_MKEXRC       = 29,
    CODE_MOVE         = 30,
    CODE_NEXT         = 31,
    CODE_NUMBER       = 32,  // #, number
    CODE_OR           = 33,
    CODE_POP          = 34,
    CODE_PREVIOUS     = 36,  // Next, previous
    CODE_PRINT        = 37,
    CODE_PUT          = 38,
    CODE_QUIT         = 39,
    CODE_READ         = 40,
    CODE_REWIND       = 42,
    CODE_SET          = 43,
    CODE_SHELL        = 44,
    CODE_SHIFT_LEFT   = 45,  // <
    CODE_SHIFT_RIGHT  = 46,  // >
    CODE_SOURCE       = 47,
    CODE_SUBST_REPEAT = 49,  // &, ~
    CODE_SUBSTITUTE   = 50,
    CODE_TAG          = 52,
    CODE_THEN         = 53,
    CODE_UNABBREVIATE = 55,
    CODE_UNDO         = 56,
    CODE_UNMAP        = 57,
    CODE_VERSION      = 59,
    CODE_VGLOBAL      = 60,
    CODE_VISUAL       = 61,
    CODE_WQ           = 62,
    CODE_WRITE        = 63,
    CODE_XIT          = 64,
    CODE_YANK         = 65,
};

// Flag bits of a table entry: which addresses, arguments and defaults a command accepts.
enum : std::uint16_t {
    EXF_ADDR            = 0x0001,  // accepts a first address
    EXF_RANGE           = 0x0002,  // accepts a second address
    EXF_BANG            = 0x0004,  // "!" after the name sets the bang flag
    EXF_ARGS            = 0x0008,  // accepts argument text
    EXF_FILES           = 0x0010,  // the argument names files: "%", "#", "\@" and patterns expand
    EXF_ONE_WORD        = 0x0020,  // the argument must not hold blanks
    EXF_ALL_DEFAULT     = 0x0040,  // no address typed: the whole text
    EXF_NONE_DEFAULT    = 0x0080,  // no address typed: both addresses 0
    EXF_NO_DEFAULT_FILE = 0x0100,  // an empty file argument stays empty
    EXF_STARTUP_OK      = 0x0200,  // allowed while the text holds no lines; exempt from address 0
    EXF_NEW_LINE        = 0x0400,  // in visual mode the output starts below the ":" line
    EXF_PLUS_CMD        = 0x0800,  // a "+command" word may precede the file name
    EXF_ZERO_OK         = 0x1000,  // address 0 is allowed
    EXF_NO_BAR          = 0x2000,  // "|" does not end the command
    EXF_UNSAFE          = 0x4000,  // refused while "safer" is set
    EXF_AUTOPRINT       = 0x8000,  // the ex loop may print the cursor line afterwards
};

// One command: its full name (null in the terminating entry), code, handler and flags.
struct ExCommand {
    const char*   name;     // full name, matched case-sensitively; null ends the table
    std::int16_t  code;     // passed to the handler; tells apart commands that share it
    ex_handler    handler;  // carries the command out
    std::uint16_t flags;    // EXF_* bits
};

constexpr int EX_COMMAND_COUNT = 65;                            // entries before the terminator
extern const ExCommand ex_command_table[EX_COMMAND_COUNT + 1];  // ends with a null name

// The color command (term/color.h): a terminal that cannot show colours is told so once a
// text is open, not in the start-up scripts that run before.
void cmd_color(Mark from, Mark to, int code, int bang, char* argument);

// The map, unmap, abbreviate and unabbreviate commands (screen/keys.h's map_command).
void cmd_map(Mark from, Mark to, int code, int bang, char* argument);

// The first entry whose name agrees with the typed name over the shorter of the two lengths
// (so the empty name finds "print"); null when none does.
const ExCommand* lookup_ex_command(const char* name, int length);

}  // namespace morak
