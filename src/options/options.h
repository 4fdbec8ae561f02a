// The option table: every option is a plain global read directly by the code whose behaviour
// it sets; the table ties each variable to its name and rules. The set command and the
// start-up values are ex/option_cmds.h's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "term/term.h"

namespace morak {

// Flag bits of an option entry.
enum : unsigned char {
    OPT_SET          = 0x01,  // set (or marked so from the start): shown by set, written by mkexrc
    OPT_CAN_SET      = 0x02,  // set may change it
    OPT_STARTUP_ONLY = 0x04,  // only while no text is loaded (start-up scripts)
    OPT_NOT_SAVED    = 0x08,  // never written by mkexrc
    OPT_DRIVER       = 0x10,  // changing it re-chooses the screen driver
    OPT_REDRAW       = 0x20,  // changing it redraws the whole screen
    OPT_UNSAFE       = 0x40,  // rejected while safer is set
};

// Value types of an option entry.
enum : unsigned char {
    OPT_BOOLEAN = 0,  // one byte, 0 or 1
    OPT_NUMBER  = 1,  // a NumberOption
    OPT_STRING  = 2,  // a NUL-terminated buffer of `capacity` bytes
};

// A number option: the value and its limits, all unsigned bytes.
struct NumberOption {
    unsigned char value;  // current value
    unsigned char min;    // smallest value set accepts
    unsigned char max;    // largest value set accepts
};

// Option variables, in table order. Booleans are 0 or 1; strings are NUL-terminated buffers
// of the table's capacity. "timeout" has no variable: it is opt_keytime.value.
extern unsigned char opt_autoindent;
extern unsigned char opt_autoprint;
extern unsigned char opt_autotab;
extern unsigned char opt_autowrite;
extern unsigned char opt_beautify;
extern char opt_cc[30];
extern unsigned char opt_charattr;
extern NumberOption opt_columns;
extern unsigned char opt_controlz;
extern unsigned char opt_crlf;
extern unsigned char opt_digraph;
extern char opt_directory[PATH_SIZE];  // any directory the platform can name
extern unsigned char opt_edcompatible;
extern char opt_equalprg[80];
extern unsigned char opt_errorbells;
extern unsigned char opt_exrc;
extern unsigned char opt_exrefresh;
extern unsigned char opt_flash;
extern char opt_flipcase[80];
extern unsigned char opt_hideformat;
extern unsigned char opt_hangulinsert;
extern unsigned char opt_ignorecase;
extern unsigned char opt_inputmode;
extern unsigned char opt_keepanon;
extern NumberOption opt_keytime;
extern char opt_keywordprg[80];
extern NumberOption opt_lines;
extern unsigned char opt_list;
extern unsigned char opt_magic;
extern char opt_make[30];
extern unsigned char opt_mesg;
extern unsigned char opt_modelines;
extern unsigned char opt_more;
extern unsigned char opt_mouse;
extern NumberOption opt_nearscroll;
extern unsigned char opt_newfile;
extern unsigned char opt_novice;
extern unsigned char opt_number;
extern unsigned char opt_optimize;
extern char opt_paragraphs[30];
// opt_pcbios is the terminal layer's (term/term.h): it chooses the screen driver.
extern unsigned char opt_prompt;
extern unsigned char opt_readonly;
extern unsigned char opt_remap;
extern NumberOption opt_report;
extern unsigned char opt_ruler;
extern unsigned char opt_safer;
extern NumberOption opt_scroll;
extern char opt_sections[30];
extern char opt_shell[60];
extern unsigned char opt_showmatch;
extern unsigned char opt_showmode;
extern NumberOption opt_shiftwidth;
extern NumberOption opt_sidescroll;
extern unsigned char opt_sync;
extern NumberOption opt_tabstop;
extern NumberOption opt_taglength;
extern char opt_tags[256];
extern unsigned char opt_tagstack;
extern char opt_term[30];
extern unsigned char opt_terse;
extern unsigned char opt_utf8;
extern unsigned char opt_warn;
extern NumberOption opt_window;
extern NumberOption opt_wrapmargin;
extern unsigned char opt_wrapscan;
extern unsigned char opt_writeany;

// One row of the option table; the table ends with a row whose name is null.
struct OptionEntry {
    const char*    name;          // full option name
    const char*    abbreviation;  // short name, accepted wherever the name is
    unsigned char  type;          // OPT_BOOLEAN, OPT_NUMBER or OPT_STRING
    unsigned char  flags;         // OPT_* bits; OPT_SET and OPT_CAN_SET change at run time
    void*          value;         // the option's variable
    unsigned short capacity;      // buffer size of a string option; 0 for the others
};

constexpr int OPTION_COUNT = 68;                   // rows before the terminator
extern OptionEntry   option_table[OPTION_COUNT + 1];

// A new screen size: screen_rows, screen_cols and the lines and columns options, up to the
// largest values the options hold.
void  set_screen_size(int rows, int columns);
// The entry whose name or abbreviation is `name`, or null.
OptionEntry* find_option(const char* name);

}  // namespace morak
