// The option table and the set command: every option is a plain global read directly by
// the Part that owns its behaviour; the table ties each variable to its name and rules.
#pragma once

namespace morak {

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
extern unsigned char opt_digraph;
extern char opt_directory[30];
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
extern unsigned char opt_pcbios;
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
extern unsigned char opt_warn;
extern NumberOption opt_window;
extern NumberOption opt_wrapmargin;
extern unsigned char opt_wrapscan;
extern unsigned char opt_writeany;

}  // namespace morak
