// The option table and the set command.
#include "options/options.h"

namespace morak {

// Option variables with their defaults. directory, shell and cc take the platform's
// values: the MS-DOS defaults name nothing that exists here.
unsigned char opt_autoindent = 0;
unsigned char opt_autoprint = 1;
unsigned char opt_autotab = 1;
unsigned char opt_autowrite = 0;
unsigned char opt_beautify = 0;
char opt_cc[30] = "cc";
unsigned char opt_charattr = 0;
NumberOption opt_columns = {80, 32, 255};
unsigned char opt_controlz = 1;
unsigned char opt_digraph = 0;
char opt_directory[30] = "/tmp";
unsigned char opt_edcompatible = 0;
char opt_equalprg[80] = "fmt";
unsigned char opt_errorbells = 1;
unsigned char opt_exrc = 0;
unsigned char opt_exrefresh = 1;
unsigned char opt_flash = 1;
char opt_flipcase[80] = {'\x87', '\x80', '\x81', '\x9A', '\x82', '\x90', '\x84', '\x8E', '\x86', '\x8F', '\x91', '\x92', '\x94', '\x99', '\xA4', '\xA5', '\x9B', '\x9D', 0};
unsigned char opt_hideformat = 0;
unsigned char opt_hangulinsert = 1;
unsigned char opt_ignorecase = 0;
unsigned char opt_inputmode = 0;
unsigned char opt_keepanon = 0;
NumberOption opt_keytime = {2, 0, 50};
char opt_keywordprg[80] = "ref";
NumberOption opt_lines = {25, 2, 96};
unsigned char opt_list = 0;
unsigned char opt_magic = 1;
char opt_make[30] = "make";
unsigned char opt_mesg = 1;
unsigned char opt_modelines = 0;
unsigned char opt_more = 1;
unsigned char opt_mouse = 0;
NumberOption opt_nearscroll = {15, 0, 255};
unsigned char opt_newfile = 0;
unsigned char opt_novice = 0;
unsigned char opt_number = 0;
unsigned char opt_optimize = 0;
char opt_paragraphs[30] = "PPppIPLPQP";
unsigned char opt_pcbios = 1;
unsigned char opt_prompt = 1;
unsigned char opt_readonly = 0;
unsigned char opt_remap = 1;
NumberOption opt_report = {5, 1, 127};
unsigned char opt_ruler = 0;
unsigned char opt_safer = 0;
NumberOption opt_scroll = {12, 1, 127};
char opt_sections[30] = "NHSHSSSEse";
char opt_shell[60] = "/bin/sh";
unsigned char opt_showmatch = 0;
unsigned char opt_showmode = 0;
NumberOption opt_shiftwidth = {8, 1, 255};
NumberOption opt_sidescroll = {8, 1, 40};
unsigned char opt_sync = 1;
NumberOption opt_tabstop = {8, 1, 40};
NumberOption opt_taglength = {0, 0, 30};
char opt_tags[256] = "tags";
unsigned char opt_tagstack = 1;
char opt_term[30] = "?";
unsigned char opt_terse = 0;
unsigned char opt_warn = 1;
NumberOption opt_window = {0, 0, 255};
NumberOption opt_wrapmargin = {0, 0, 255};
unsigned char opt_wrapscan = 1;
unsigned char opt_writeany = 0;

}  // namespace morak
