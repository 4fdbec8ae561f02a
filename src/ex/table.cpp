// The ex command table, in lookup order: the order decides what an abbreviation means.
#include "ex/table.h"

#include <cstring>

#include "ex/errlist.h"
#include "ex/file_cmds.h"
#include "ex/line_cmds.h"
#include "ex/option_cmds.h"
#include "ex/scripts.h"
#include "ex/subst.h"
#include "ex/tags.h"
#include "options/options.h"
#include "screen/digraph.h"
#include "screen/keys.h"
#include "store/blocks.h"
#include "term/color.h"

namespace morak {

namespace {

// Turns a typed ex command name into the row that says how to run it: handler, code and flags.
// lookup_ex_command walks the rows from the top and returns a pointer to the first that fits, so a
// caller gets all three from one search. Rows may share a handler, which then tells its commands
// apart by the code, as cmd_map does. The two handlers defined here only translate their arguments
// and pass them on to the colour and key-map code. The table is constant, so a returned row stays
// valid for the whole run.
constexpr std::uint16_t ADDR = EXF_ADDR, RANGE = EXF_RANGE, BANG = EXF_BANG, ARGS = EXF_ARGS,
                        FILES = EXF_FILES, ONE_WORD = EXF_ONE_WORD, ALL_DEFAULT = EXF_ALL_DEFAULT,
                        NONE_DEFAULT = EXF_NONE_DEFAULT, NO_DEFAULT_FILE = EXF_NO_DEFAULT_FILE,
                        STARTUP_OK = EXF_STARTUP_OK, NEW_LINE = EXF_NEW_LINE,
                        PLUS_CMD = EXF_PLUS_CMD, ZERO_OK = EXF_ZERO_OK, NO_BAR = EXF_NO_BAR,
                        UNSAFE = EXF_UNSAFE, AUTOPRINT = EXF_AUTOPRINT;

}  // namespace

// The second argument is true once temp_fd holds a descriptor, which stands here for a text being
// open. The color row carries STARTUP_OK, so this handler can also run before that, when the
// argument is false. Addresses, code and bang are ignored, as the row accepts neither addresses
// nor "!".
void cmd_color(Mark, Mark, int, int, char* argument) { color_command(argument, temp_fd >= 0); }

// Serves four rows of the table, which differ for this handler only in their code. The addresses
// are unnamed because none of the four rows has ADDR or RANGE.
void cmd_map(Mark, Mark, int code, int bang, char* argument) {
    // Converts the table's code into the key-map code's own enumeration, so neither set of values
    // depends on the other. The last arm takes whatever is left, which among the rows using this
    // handler is just CODE_UNMAP; a new row pointing here needs its own arm, or it would act as
    // unmap.
    MapCommand command = code == CODE_MAP          ? MAP_COMMAND_MAP
                       : code == CODE_ABBREVIATE   ? MAP_COMMAND_ABBREVIATE
                       : code == CODE_UNABBREVIATE ? MAP_COMMAND_UNABBREVIATE
                                                   : MAP_COMMAND_UNMAP;
    // The bang flag goes through unchanged, and map_command decides what it means for each
    // command. The unabbreviate row is the one of the four without BANG.
    map_command(command, bang, argument);
}

// Order is behaviour here: a row placed higher takes over the abbreviations it shares with rows
// below. "c" finds change, "co" finds copy because it stands before color, and "col" is the
// shortest form that reaches color. Likewise "u" and "un" find undo, while "unm" finds unmap. A
// short full name also captures longer words that begin with it, so a later row whose name started
// with "ex" or "to" could never be found. The flags fill all 16 bits of their field, so a further
// flag needs a wider type.
constexpr ExCommand ex_command_table[EX_COMMAND_COUNT + 1] = {
//   name             code                handler          flags
    {"print",          CODE_PRINT,         cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"append",         CODE_APPEND,        cmd_append,      ADDR | BANG | ZERO_OK                                         },
    {"change",         CODE_CHANGE,        cmd_append,      ADDR | RANGE | BANG                                           },
    {"delete",         CODE_DELETE,        cmd_delete,      ADDR | RANGE | ARGS | ONE_WORD | AUTOPRINT                    },
    {"edit",           CODE_EDIT,          cmd_edit,        BANG | ARGS | FILES | ONE_WORD | PLUS_CMD                     },
    {"file",           CODE_FILE,          cmd_file,        ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE            },
    {"global",         CODE_GLOBAL,        cmd_global,      ADDR | RANGE | BANG | ARGS | ALL_DEFAULT | NO_BAR             },
    {"insert",         CODE_INSERT,        cmd_append,      ADDR | BANG                                                   },
    {"join",           CODE_INSERT,        cmd_join,        ADDR | RANGE | BANG | AUTOPRINT                               },
    {"k",              CODE_MARK,          cmd_mark,        ADDR | ARGS | ONE_WORD                                        },
    {"list",           CODE_LIST,          cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"move",           CODE_MOVE,          cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"next",           CODE_NEXT,          cmd_next,        BANG | ARGS | FILES | NO_DEFAULT_FILE | UNSAFE                },
    {"Next",           CODE_PREVIOUS,      cmd_next,        BANG | UNSAFE                                                 },
    {"quit",           CODE_QUIT,          cmd_quit,        BANG                                                          },
    {"read",           CODE_READ,          cmd_read,        ADDR | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | ZERO_OK    },
    {"substitute",     CODE_SUBSTITUTE,    cmd_substitute,  ADDR | RANGE | ARGS | NO_BAR | AUTOPRINT                      },
    {"to",             CODE_COPY,          cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"undo",           CODE_UNDO,          cmd_undo,        AUTOPRINT                                                     },
    {"vglobal",        CODE_VGLOBAL,       cmd_global,      ADDR | RANGE | ARGS | ALL_DEFAULT | NO_BAR                    },
    {"write",          CODE_WRITE,         cmd_write,       ADDR | RANGE | BANG | ARGS | FILES | ONE_WORD | ALL_DEFAULT | UNSAFE },
    {"xit",            CODE_XIT,           cmd_quit,        BANG | NEW_LINE                                               },
    {"yank",           CODE_YANK,          cmd_delete,      ADDR | RANGE | ARGS | ONE_WORD                                },
    {"!",              CODE_BANG,          cmd_shell,       ADDR | RANGE | ARGS | FILES | NONE_DEFAULT | NO_DEFAULT_FILE | STARTUP_OK | NEW_LINE | NO_BAR | UNSAFE },
    {"\"",             CODE_COMMENT,       cmd_comment,     BANG | ARGS | STARTUP_OK | NO_BAR                             },
    {"#",              CODE_NUMBER,        cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"<",              CODE_SHIFT_LEFT,    cmd_shift,       ADDR | RANGE | ARGS | AUTOPRINT                               },
    {">",              CODE_SHIFT_RIGHT,   cmd_shift,       ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"=",              CODE_EQUALS,        cmd_file,        ADDR | RANGE                                                  },
    {"&",              CODE_SUBST_REPEAT,  cmd_substitute,  ADDR | RANGE                                                  },
    {"~",              CODE_SUBST_REPEAT,  cmd_substitute,  ADDR | RANGE                                                  },
    {"@",              CODE_AT,            cmd_at,          ARGS                                                          },
    {"abbreviate",     CODE_ABBREVIATE,    cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"and",            CODE_AND,           cmd_if,          ARGS | STARTUP_OK                                             },
    {"args",           CODE_ARGS,          cmd_args,        ARGS | FILES | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE          },
    {"cc",             CODE_CC,            cmd_make,        BANG | ARGS | FILES | UNSAFE                                  },
    {"cd",             CODE_CD,            cmd_cd,          BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE },
    {"copy",           CODE_COPY,          cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"digraph",        CODE_DIGRAPH,       cmd_digraph,     BANG | ARGS | STARTUP_OK                                      },
    {"else",           CODE_ELSE,          cmd_then,        ARGS | STARTUP_OK | NO_BAR                                    },
    {"errlist",        CODE_ERRLIST,       cmd_errlist,     BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE              },
    {"ex",             CODE_EDIT,          cmd_edit,        BANG | ARGS | FILES | ONE_WORD | UNSAFE                       },
    {"if",             CODE_IF,            cmd_if,          ARGS | STARTUP_OK                                             },
    {"mark",           CODE_MARK,          cmd_mark,        ADDR | ARGS | ONE_WORD                                        },
    {"mkexrc",         CODE_MKEXRC,        cmd_mkexrc,      ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE            },
    {"number",         CODE_NUMBER,        cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"or",             CODE_OR,            cmd_if,          ARGS | STARTUP_OK                                             },
    {"pop",            CODE_POP,           cmd_pop,         BANG | ARGS | ONE_WORD | UNSAFE                               },
    {"put",            CODE_PUT,           cmd_put,         ADDR | ARGS | ONE_WORD | ZERO_OK                              },
    {"set",            CODE_SET,           cmd_set,         ARGS | STARTUP_OK                                             },
    {"shell",          CODE_SHELL,         cmd_shell,       NEW_LINE | UNSAFE                                             },
    {"source",         CODE_SOURCE,        cmd_source,      ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK        },
    {"tag",            CODE_TAG,           cmd_tag,         BANG | ARGS | ONE_WORD | UNSAFE                               },
    {"then",           CODE_THEN,          cmd_then,        ARGS | STARTUP_OK | NO_BAR                                    },
    {"version",        CODE_VERSION,       cmd_version,     STARTUP_OK                                                    },
    {"visual",         CODE_VISUAL,        cmd_edit,        BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE     },
    {"wq",             CODE_WQ,            cmd_quit,        BANG | NEW_LINE                                               },
    {"chdir",          CODE_CD,            cmd_cd,          BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE },
    {"color",          CODE_COLOR,         cmd_color,       ARGS | STARTUP_OK                                             },
    {"make",           CODE_MAKE,          cmd_make,        BANG | ARGS | FILES | NO_DEFAULT_FILE | UNSAFE                },
    {"map",            CODE_MAP,           cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"previous",       CODE_PREVIOUS,      cmd_next,        BANG | UNSAFE                                                 },
    {"rewind",         CODE_REWIND,        cmd_next,        BANG | UNSAFE                                                 },
    {"unmap",          CODE_UNMAP,         cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"unabbreviate",   CODE_UNABBREVIATE,  cmd_map,         ARGS | STARTUP_OK | UNSAFE                                    },
    {nullptr,          0,                  nullptr,         0                                                             },
};

// The bound counts the terminator as well as the commands. Adding a row means raising
// EX_COMMAND_COUNT too, since more initialisers than the bound allows do not compile.
static_assert(sizeof ex_command_table / sizeof ex_command_table[0] == EX_COMMAND_COUNT + 1);
// The lookup has no other stop than this null name; without it a search that fails would run off
// the end of the array.
static_assert(ex_command_table[EX_COMMAND_COUNT].name == nullptr && ex_command_table[EX_COMMAND_COUNT].code == 0);
// Catches a count set too high. Elements without an initialiser are zero-filled, so with 66 as the
// count and 65 commands the terminator would still look right, but the entry before it would have
// a null name and fail here.
static_assert(ex_command_table[EX_COMMAND_COUNT - 1].name != nullptr);

// The typed name needs no NUL after it: at most `length` characters are compared, so it can point
// into a longer command line. The result does not tell how many typed characters agreed; a caller
// that cares must compare `length` with the row's name.
const ExCommand* lookup_ex_command(const char* name, int length) {
    // The first agreeing row wins, even when a later one matches the typed name exactly or over
    // more characters.
    for (const ExCommand* entry = ex_command_table; entry->name; entry++) {
        int entry_length = static_cast<int>(std::strlen(entry->name));
        // Taking the shorter length lets either name be the prefix. Typed "pre" against "print"
        // compares 3 characters and fails at the third, so the search goes on to previous. Typed
        // "ka" against "k" compares 1 and succeeds.
        int n = length < entry_length ? length : entry_length;
        // Case counts, which keeps "N" (Next) apart from "n" (next). With a length of 0 nothing is
        // compared and strncmp returns 0, so the first row is taken.
        if (std::strncmp(entry->name, name, static_cast<std::size_t>(n)) == 0) return entry;
    }
    // Reached when no row agrees, as for "z", with which no name in the table begins. Callers must
    // test for null before using the row.
    return nullptr;
}

}  // namespace morak
