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

constexpr std::uint16_t ADDR = EXF_ADDR, RANGE = EXF_RANGE, BANG = EXF_BANG, ARGS = EXF_ARGS,
                        FILES = EXF_FILES, ONE_WORD = EXF_ONE_WORD, ALL_DEFAULT = EXF_ALL_DEFAULT,
                        NONE_DEFAULT = EXF_NONE_DEFAULT, NO_DEFAULT_FILE = EXF_NO_DEFAULT_FILE,
                        STARTUP_OK = EXF_STARTUP_OK, NEW_LINE = EXF_NEW_LINE,
                        PLUS_CMD = EXF_PLUS_CMD, ZERO_OK = EXF_ZERO_OK, NO_BAR = EXF_NO_BAR,
                        UNSAFE = EXF_UNSAFE, AUTOPRINT = EXF_AUTOPRINT;

}  // namespace

void cmd_color(Mark, Mark, int, int, char* argument) { color_command(argument, temp_fd >= 0); }

constexpr ExCommand ex_command_table[EX_COMMAND_COUNT + 1] = {
//   name            code  handler          flags
    {"print",          37, cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"append",          3, cmd_append,      ADDR | BANG | ZERO_OK                                         },
    {"change",          9, cmd_append,      ADDR | RANGE | BANG                                           },
    {"delete",         14, cmd_delete,      ADDR | RANGE | ARGS | ONE_WORD | AUTOPRINT                    },
    {"edit",           16, cmd_edit,        BANG | ARGS | FILES | ONE_WORD | PLUS_CMD                     },
    {"file",           20, cmd_file,        ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE            },
    {"global",         21, cmd_global,      ADDR | RANGE | BANG | ARGS | ALL_DEFAULT | NO_BAR             },
    {"insert",         23, cmd_append,      ADDR | BANG                                                   },
    {"join",           23, cmd_join,        ADDR | RANGE | BANG | AUTOPRINT                               },
    {"k",              28, cmd_mark,        ADDR | ARGS | ONE_WORD                                        },
    {"list",           25, cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"move",           30, cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"next",           31, cmd_next,        BANG | ARGS | FILES | NO_DEFAULT_FILE | UNSAFE                },
    {"Next",           36, cmd_next,        BANG | UNSAFE                                                 },
    {"quit",           39, cmd_quit,        BANG                                                          },
    {"read",           40, cmd_read,        ADDR | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | ZERO_OK    },
    {"substitute",     50, cmd_substitute,  ADDR | RANGE | ARGS | NO_BAR | AUTOPRINT                      },
    {"to",             12, cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"undo",           56, cmd_undo,        AUTOPRINT                                                     },
    {"vglobal",        60, cmd_global,      ADDR | RANGE | ARGS | ALL_DEFAULT | NO_BAR                    },
    {"write",          63, cmd_write,       ADDR | RANGE | BANG | ARGS | FILES | ONE_WORD | ALL_DEFAULT | UNSAFE },
    {"xit",            64, cmd_quit,        BANG | NEW_LINE                                               },
    {"yank",           65, cmd_delete,      ADDR | RANGE | ARGS | ONE_WORD                                },
    {"!",               6, cmd_shell,       ADDR | RANGE | ARGS | FILES | NONE_DEFAULT | NO_DEFAULT_FILE | STARTUP_OK | NEW_LINE | NO_BAR | UNSAFE },
    {"\"",             11, cmd_comment,     BANG | ARGS | STARTUP_OK | NO_BAR                             },
    {"#",              32, cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"<",              45, cmd_shift,       ADDR | RANGE | ARGS | AUTOPRINT                               },
    {">",              46, cmd_shift,       ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"=",              18, cmd_file,        ADDR | RANGE                                                  },
    {"&",              49, cmd_substitute,  ADDR | RANGE                                                  },
    {"~",              49, cmd_substitute,  ADDR | RANGE                                                  },
    {"@",               5, cmd_at,          ARGS                                                          },
    {"abbreviate",      1, cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"and",             2, cmd_if,          ARGS | STARTUP_OK                                             },
    {"args",            4, cmd_args,        ARGS | FILES | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE          },
    {"cc",              7, cmd_make,        BANG | ARGS | FILES | UNSAFE                                  },
    {"cd",              8, cmd_cd,          BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE },
    {"copy",           12, cmd_move,        ADDR | RANGE | ARGS | AUTOPRINT                               },
    {"digraph",        15, cmd_digraph,     BANG | ARGS | STARTUP_OK                                      },
    {"else",           17, cmd_then,        ARGS | STARTUP_OK | NO_BAR                                    },
    {"errlist",        19, cmd_errlist,     BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE              },
    {"ex",             16, cmd_edit,        BANG | ARGS | FILES | ONE_WORD | UNSAFE                       },
    {"if",             22, cmd_if,          ARGS | STARTUP_OK                                             },
    {"mark",           28, cmd_mark,        ADDR | ARGS | ONE_WORD                                        },
    {"mkexrc",         29, cmd_mkexrc,      ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE            },
    {"number",         32, cmd_print,       ADDR | RANGE | NEW_LINE                                       },
    {"or",             33, cmd_if,          ARGS | STARTUP_OK                                             },
    {"pop",            34, cmd_pop,         BANG | ARGS | ONE_WORD | UNSAFE                               },
    {"put",            38, cmd_put,         ADDR | ARGS | ONE_WORD | ZERO_OK                              },
    {"set",            43, cmd_set,         ARGS | STARTUP_OK                                             },
    {"shell",          44, cmd_shell,       NEW_LINE | UNSAFE                                             },
    {"source",         47, cmd_source,      ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK        },
    {"tag",            52, cmd_tag,         BANG | ARGS | ONE_WORD | UNSAFE                               },
    {"then",           53, cmd_then,        ARGS | STARTUP_OK | NO_BAR                                    },
    {"version",        59, cmd_version,     STARTUP_OK                                                    },
    {"visual",         61, cmd_edit,        BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | UNSAFE     },
    {"wq",             62, cmd_quit,        BANG | NEW_LINE                                               },
    {"chdir",           8, cmd_cd,          BANG | ARGS | FILES | ONE_WORD | NO_DEFAULT_FILE | STARTUP_OK | UNSAFE },
    {"color",          10, cmd_color,       ARGS | STARTUP_OK                                             },
    {"make",           26, cmd_make,        BANG | ARGS | FILES | NO_DEFAULT_FILE | UNSAFE                },
    {"map",            27, cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"previous",       36, cmd_next,        BANG | UNSAFE                                                 },
    {"rewind",         42, cmd_next,        BANG | UNSAFE                                                 },
    {"unmap",          57, cmd_map,         BANG | ARGS | STARTUP_OK | UNSAFE                             },
    {"unabbreviate",   55, cmd_map,         ARGS | STARTUP_OK | UNSAFE                                    },
    {nullptr,           0, nullptr,         0                                                             },
};

static_assert(sizeof ex_command_table / sizeof ex_command_table[0] == EX_COMMAND_COUNT + 1);
static_assert(ex_command_table[EX_COMMAND_COUNT].name == nullptr && ex_command_table[EX_COMMAND_COUNT].code == 0);
static_assert(ex_command_table[EX_COMMAND_COUNT - 1].name != nullptr);

const ExCommand* lookup_ex_command(const char* name, int length) {
    for (const ExCommand* entry = ex_command_table; entry->name; entry++) {
        int entry_length = static_cast<int>(std::strlen(entry->name));
        int n = length < entry_length ? length : entry_length;
        if (std::strncmp(entry->name, name, static_cast<std::size_t>(n)) == 0) return entry;
    }
    return nullptr;
}

}  // namespace morak
