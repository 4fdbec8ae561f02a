// The option table: every option's variable with its default, and its name and rules.
#include "options/options.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "term/term.h"

namespace morak {

// Option variables with their defaults. directory, shell, cc and controlz take the
// platform's values: the MS-DOS defaults name nothing that exists here, and files here do not
// end in Ctrl-Z.
unsigned char opt_autoindent = 0;
unsigned char opt_autoprint = 1;
unsigned char opt_autotab = 1;
unsigned char opt_autowrite = 0;
unsigned char opt_beautify = 0;
// The size is written three times: here, in the extern declaration and as the capacity of the
// table row. All three must change together, because the row's void pointer carries no size and
// its capacity is the only bound a writer of the string has. With 30 bytes the longest value is 29
// characters and the NUL.
char opt_cc[30] = "cc";
unsigned char opt_charattr = 0;
// The order is value, minimum, maximum: 80 columns at first, and 32 to 255 accepted by set. 255 is
// also the most an unsigned char can hold, so the maximum cannot be raised without widening
// NumberOption.
NumberOption opt_columns = {80, 32, 255};
unsigned char opt_controlz = 0;
unsigned char opt_crlf = 0;
unsigned char opt_digraph = 0;
char opt_directory[PATH_SIZE] = "/tmp";
unsigned char opt_edcompatible = 0;
char opt_equalprg[80] = "fmt";
unsigned char opt_errorbells = 1;
unsigned char opt_exrc = 0;
unsigned char opt_exrefresh = 1;
unsigned char opt_flash = 1;
// The bytes are character literals because a plain integer such as 0x87 in this list would be a
// narrowing error where char is signed. The rest of the 80 bytes are zero, so the buffer is a
// terminated string with room to grow.
char opt_flipcase[80] = {'\x87', '\x80', '\x81', '\x9A', '\x82', '\x90', '\x84', '\x8E', '\x86', '\x8F', '\x91', '\x92', '\x94', '\x99', '\xA4', '\xA5', '\x9B', '\x9D', 0};
unsigned char opt_hideformat = 0;
unsigned char opt_hangulinsert = 1;
unsigned char opt_ignorecase = 0;
unsigned char opt_inputmode = 0;
unsigned char opt_keepanon = 0;
// The value byte has two rows in the table: keytime sees it as a number and timeout as a boolean.
// A change through either is seen through the other, and the default of 2 means that code reading
// the timeout row must take any nonzero byte as on, not just 1.
NumberOption opt_keytime = {2, 0, 50};
char opt_keywordprg[80] = "ref";
// The maximum of 96 also limits the screen itself: set_screen_size uses a terminal of 120 rows as
// one of 96.
NumberOption opt_lines = {25, 2, 96};
unsigned char opt_list = 0;
unsigned char opt_magic = 1;
char opt_make[30] = "make";
unsigned char opt_mesg = 1;
unsigned char opt_modelines = 0;
unsigned char opt_more = 1;
// Its row is marked OPT_STARTUP_ONLY, so a start-up script can turn it on but a set command given
// once text is loaded cannot.
unsigned char opt_mouse = 0;
NumberOption opt_nearscroll = {15, 0, 255};
// Its row carries OPT_NOT_SAVED, so a value set in one session is not written out by mkexrc for
// the next.
unsigned char opt_newfile = 0;
unsigned char opt_novice = 0;
unsigned char opt_number = 0;
unsigned char opt_optimize = 0;
// As in vi, these are two-letter macro names run together without separators: PP, pp, IP, LP and
// QP. An added name must be two characters long, or the pairs after it shift.
char opt_paragraphs[30] = "PPppIPLPQP";
unsigned char opt_prompt = 1;
unsigned char opt_readonly = 0;
unsigned char opt_remap = 1;
NumberOption opt_report = {5, 1, 127};
unsigned char opt_ruler = 0;
// It starts off, so the rows marked OPT_UNSAFE can be changed until something sets it. Its own row
// has that flag too, which makes it one-way: once on, set rejects turning it off again.
unsigned char opt_safer = 0;
NumberOption opt_scroll = {12, 1, 127};
char opt_sections[30] = "NHSHSSSEse";
char opt_shell[60] = "/bin/sh";
unsigned char opt_showmatch = 0;
unsigned char opt_showmode = 0;
NumberOption opt_shiftwidth = {8, 1, 255};
NumberOption opt_sidescroll = {8, 1, 40};
unsigned char opt_sync = 1;
// The minimum of 1 keeps set from storing a width of zero, with which a tab would have no next
// stop to move to.
NumberOption opt_tabstop = {8, 1, 40};
NumberOption opt_taglength = {0, 0, 30};
char opt_tags[256] = "tags";
unsigned char opt_tagstack = 1;
// Its row has OPT_SET without OPT_CAN_SET: the name is listed by set, but set may not change it.
char opt_term[30] = "?";
unsigned char opt_terse = 0;
unsigned char opt_utf8 = 0;          // from the locale at start-up
unsigned char opt_warn = 1;
NumberOption opt_window = {0, 0, 255};
NumberOption opt_wrapmargin = {0, 0, 255};
unsigned char opt_wrapscan = 1;
unsigned char opt_writeany = 0;

namespace {

// Short aliases that keep each table row on one line; the unnamed namespace keeps such brief names
// from clashing with other source files.
constexpr unsigned char B = OPT_BOOLEAN, N = OPT_NUMBER, S = OPT_STRING;
// Joining these with | gives an int, which the table's braces accept for an unsigned char field
// only because it is a constant that fits. The columns row, for example, is 0x01 | 0x02 | 0x08 |
// 0x20 = 0x2B. They must therefore stay constexpr, and no flag may go above 0x80.
constexpr unsigned char SET = OPT_SET, CAN_SET = OPT_CAN_SET, STARTUP_ONLY = OPT_STARTUP_ONLY,
                        NOT_SAVED = OPT_NOT_SAVED, DRIVER = OPT_DRIVER, REDRAW = OPT_REDRAW,
                        UNSAFE = OPT_UNSAFE;

}  // namespace

// The option table, in alphabetical order; "timeout" points at the first byte of keytime.
OptionEntry option_table[OPTION_COUNT + 1] = {
//    name            abbreviation      type  flags                                 value              capacity
    { "autoindent",   "ai",             B,    CAN_SET,                              &opt_autoindent,   0   },
    { "autoprint",    "ap",             B,    CAN_SET,                              &opt_autoprint,    0   },
    { "autotab",      "at",             B,    CAN_SET,                              &opt_autotab,      0   },
    { "autowrite",    "aw",             B,    CAN_SET | UNSAFE,                     &opt_autowrite,    0   },
    { "beautify",     "bf",             B,    CAN_SET,                              &opt_beautify,     0   },
    { "cc",           "cc",             S,    CAN_SET | UNSAFE,                     opt_cc,            30  },
    { "charattr",     "ca",             B,    CAN_SET | REDRAW,                     &opt_charattr,     0   },
    { "columns",      "co",             N,    SET | CAN_SET | NOT_SAVED | REDRAW,   &opt_columns,      0   },
    { "controlz",     "z",              B,    CAN_SET,                              &opt_controlz,     0   },
    { "crlf",         "crlf",           B,    CAN_SET,                              &opt_crlf,         0   },
    { "digraph",      "dig",            B,    CAN_SET,                              &opt_digraph,      0   },
    { "directory",    "dir",            S,    CAN_SET | STARTUP_ONLY | UNSAFE,      opt_directory,     PATH_SIZE },
    { "edcompatible", "ed",             B,    CAN_SET,                              &opt_edcompatible, 0   },
    { "equalprg",     "ep",             S,    CAN_SET | UNSAFE,                     opt_equalprg,      80  },
    { "errorbells",   "eb",             B,    CAN_SET,                              &opt_errorbells,   0   },
    { "exrc",         "exrc",           B,    CAN_SET,                              &opt_exrc,         0   },
    { "exrefresh",    "er",             B,    CAN_SET,                              &opt_exrefresh,    0   },
    { "flash",        "vbell",          B,    CAN_SET,                              &opt_flash,        0   },
    { "flipcase",     "fc",             S,    CAN_SET,                              opt_flipcase,      80  },
    { "hideformat",   "hf",             B,    CAN_SET | REDRAW,                     &opt_hideformat,   0   },
    { "hangulinsert", "hi",             B,    CAN_SET,                              &opt_hangulinsert, 0   },
    { "ignorecase",   "ic",             B,    CAN_SET,                              &opt_ignorecase,   0   },
    { "inputmode",    "im",             B,    CAN_SET,                              &opt_inputmode,    0   },
    { "keepanon",     "ka",             B,    CAN_SET,                              &opt_keepanon,     0   },
    { "keytime",      "kt",             N,    CAN_SET,                              &opt_keytime,      0   },
    { "keywordprg",   "kp",             S,    CAN_SET | UNSAFE,                     opt_keywordprg,    80  },
    { "lines",        "ls",             N,    SET | CAN_SET | NOT_SAVED | REDRAW,   &opt_lines,        0   },
    { "list",         "li",             B,    CAN_SET | REDRAW,                     &opt_list,         0   },
    { "magic",        "ma",             B,    CAN_SET,                              &opt_magic,        0   },
    { "make",         "mk",             S,    CAN_SET | UNSAFE,                     opt_make,          30  },
    { "mesg",         "me",             B,    CAN_SET,                              &opt_mesg,         0   },
    { "modelines",    "ml",             B,    CAN_SET,                              &opt_modelines,    0   },
    { "more",         "mo",             B,    CAN_SET,                              &opt_more,         0   },
    { "mouse",        "mou",            B,    CAN_SET | STARTUP_ONLY,               &opt_mouse,        0   },
    { "nearscroll",   "ns",             N,    CAN_SET,                              &opt_nearscroll,   0   },
    { "newfile",      "new",            B,    CAN_SET | NOT_SAVED,                  &opt_newfile,      0   },
    { "novice",       "nov",            B,    CAN_SET,                              &opt_novice,       0   },
    { "number",       "nu",             B,    CAN_SET | REDRAW,                     &opt_number,       0   },
    { "optimize",     "opt",            B,    CAN_SET,                              &opt_optimize,     0   },
    { "paragraphs",   "para",           S,    CAN_SET,                              opt_paragraphs,    30  },
    { "pcbios",       "pc",             B,    SET | CAN_SET | NOT_SAVED | DRIVER,   &opt_pcbios,       0   },
    { "prompt",       "pr",             B,    CAN_SET,                              &opt_prompt,       0   },
    { "readonly",     "ro",             B,    CAN_SET,                              &opt_readonly,     0   },
    { "remap",        "remap",          B,    CAN_SET,                              &opt_remap,        0   },
    { "report",       "re",             N,    CAN_SET,                              &opt_report,       0   },
    { "ruler",        "ru",             B,    CAN_SET,                              &opt_ruler,        0   },
    { "safer",        "mostlyharmless", B,    CAN_SET | UNSAFE,                     &opt_safer,        0   },
    { "scroll",       "sc",             N,    CAN_SET,                              &opt_scroll,       0   },
    { "sections",     "sect",           S,    CAN_SET,                              opt_sections,      30  },
    { "shell",        "sh",             S,    CAN_SET | UNSAFE,                     opt_shell,         60  },
    { "showmatch",    "sm",             B,    CAN_SET,                              &opt_showmatch,    0   },
    { "showmode",     "smd",            B,    CAN_SET,                              &opt_showmode,     0   },
    { "shiftwidth",   "sw",             N,    CAN_SET,                              &opt_shiftwidth,   0   },
    { "sidescroll",   "ss",             N,    CAN_SET,                              &opt_sidescroll,   0   },
    { "sync",         "sy",             B,    CAN_SET,                              &opt_sync,         0   },
    { "tabstop",      "ts",             N,    CAN_SET | REDRAW,                     &opt_tabstop,      0   },
    { "taglength",    "tl",             N,    CAN_SET,                              &opt_taglength,    0   },
    { "tags",         "tag",            S,    CAN_SET,                              opt_tags,          256 },
    { "tagstack",     "tgs",            B,    CAN_SET,                              &opt_tagstack,     0   },
    { "term",         "te",             S,    SET,                                  opt_term,          30  },
    { "terse",        "tr",             B,    CAN_SET,                              &opt_terse,        0   },
    { "timeout",      "to",             B,    CAN_SET,                              &opt_keytime.value, 0  },
    { "utf8",         "u8",             B,    CAN_SET | REDRAW,                     &opt_utf8,         0   },
    { "warn",         "wa",             B,    CAN_SET,                              &opt_warn,         0   },
    { "window",       "wi",             N,    CAN_SET | REDRAW,                     &opt_window,       0   },
    { "wrapmargin",   "wm",             N,    CAN_SET,                              &opt_wrapmargin,   0   },
    { "wrapscan",     "ws",             B,    CAN_SET,                              &opt_wrapscan,     0   },
    { "writeany",     "wr",             B,    CAN_SET,                              &opt_writeany,     0   },
    { nullptr,        nullptr,          0,    0,                                    nullptr,           0   },
};

// Compares whole names, case included, in table order, and the first match wins: "vbell" finds
// flash, but "auto" or "noai" finds nothing, so a caller must strip any prefix first. The name
// must not be null. The result points into the table itself, so changing its flags or writing
// through its value changes the live option.
OptionEntry* find_option(const char* name) {
    // The end is known by the null name alone. The terminator's type of 0 cannot serve, since that
    // is also OPT_BOOLEAN.
    for (OptionEntry* o = option_table; o->name; ++o) {
        // Both strings of a row go to strcmp, so neither may be null. A row for an option without
        // a short form repeats its full name, as cc, crlf, exrc and remap do.
        if (std::strcmp(o->name, name) == 0 || std::strcmp(o->abbreviation, name) == 0) return o;
    }
    // An empty name ends up here as well, since no row has an empty name or abbreviation.
    return nullptr;
}

// Keeps the int screen size and the byte-sized options equal. Only the maximums are applied: the
// minimums bind set, so a terminal 20 columns wide is recorded as 20 although set accepts nothing
// below 32. Nothing is redrawn here.
void set_screen_size(int rows, int columns) {
    // A screen larger than the options can hold is used up to their largest values, so that
    // the next set does not shrink it to a byte's remainder.
    screen_rows = std::min(rows, int(opt_lines.max));
    // The int conversion is needed because std::min takes two arguments of one type. A width of
    // 300 becomes 255 here.
    screen_cols = std::min(columns, int(opt_columns.max));
    // The capped screen_rows is stored, not the rows argument, so the cast loses nothing for a
    // size of zero or more. These two lines must follow the capping: 300 cast directly would
    // become 44.
    opt_lines.value   = static_cast<unsigned char>(screen_rows);
    opt_columns.value = static_cast<unsigned char>(screen_cols);
}

}  // namespace morak
