// Key input: the key queue, maps with their time-out, abbreviations, and the map, unmap,
// abbreviate and unabbreviate commands with their listings and mkexrc lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/lines.h"

namespace morak {

// Key contexts: what a key is read for. Maps store the contexts they apply in.
enum : int {
    KEY_CTX_RAW         = 0x000,  // a raw key: no map applies, no status is shown
    KEY_CTX_VISUAL      = 0x001,  // a visual command key
    KEY_CTX_INPUT       = 0x002,  // text typed in input mode
    KEY_CTX_REPLACE     = 0x004,  // text typed in replace mode
    KEY_CTX_EXLINE      = 0x008,  // the bottom-row line editor
    KEY_CTX_MESSAGE     = 0x010,  // the key that dismisses "[More...]"
    KEY_CTX_POPUP       = 0x020,  // the pop-up menu
    KEY_CTX_REPLACE_ONE = 0x040,  // the character of r
    KEY_CTX_BUFFER_NAME = 0x080,  // a cut-buffer name
    KEY_CTX_MARK_NAME   = 0x100,  // a mark name
    KEY_CTX_DEST_CHAR   = 0x200,  // the character f, F, t, T look for
};

// Map flag beside the contexts: the right side is visual commands (sent with ^O in input mode).
constexpr int MAP_VISUAL_RHS = 0x1000;

// The contexts of the entries the map commands make, without and with "!".
constexpr int MAP_CTX_MAP       = KEY_CTX_VISUAL;                    // map, unmap
constexpr int MAP_CTX_MAP_BANG  = KEY_CTX_INPUT | KEY_CTX_REPLACE;   // map!, unmap!
constexpr int MAP_CTX_ABBR      = KEY_CTX_INPUT | KEY_CTX_REPLACE;   // abbreviate, unabbreviate
constexpr int MAP_CTX_ABBR_BANG = MAP_CTX_ABBR | KEY_CTX_EXLINE;     // abbreviate!: the ex line too
// The contexts by which a new entry finds an existing one to replace.
constexpr int MAP_CTX_MATCHED   = KEY_CTX_VISUAL | KEY_CTX_INPUT | KEY_CTX_REPLACE | KEY_CTX_EXLINE;
// A map whose right side is visual commands works in these contexts too.
constexpr int MAP_CTX_VISUAL_RHS = KEY_CTX_INPUT | KEY_CTX_REPLACE | KEY_CTX_POPUP;

// The contexts that draw the screen and the mode indicator before a key is read.
constexpr int KEY_CTX_SHOWN = KEY_CTX_VISUAL | KEY_CTX_INPUT | KEY_CTX_REPLACE |
                              KEY_CTX_REPLACE_ONE | KEY_CTX_BUFFER_NAME | KEY_CTX_MARK_NAME |
                              KEY_CTX_DEST_CHAR;
// The contexts in which the cursor stays in the text rather than after typed text.
constexpr int KEY_CTX_NOT_TYPING = KEY_CTX_VISUAL | KEY_CTX_REPLACE_ONE | KEY_CTX_BUFFER_NAME |
                                   KEY_CTX_MARK_NAME | KEY_CTX_DEST_CHAR;

constexpr int KEY_QUEUE_SIZE = 1000;

extern char          key_queue[KEY_QUEUE_SIZE];  // keys read and not yet handed out
extern std::uint16_t read_pos;                   // next key to hand out
extern std::uint16_t expand_mark;                // keys before it came from an expansion
extern std::uint16_t fill_pos;                   // one past the last key
extern unsigned char fresh_keys;                 // the keys were typed, not an abbreviation's

// One map or abbreviation.
struct MapEntry {
    std::uint16_t length = 0;  // bytes of the left side
    std::uint16_t flags  = 0;  // key contexts it applies in, plus MAP_VISUAL_RHS
    std::string   label;       // shown instead of the left side in listings; empty: none
    std::string   left;        // the keys it replaces
    std::string   right;       // what they become
};

extern std::vector<MapEntry> map_list;   // maps, in order of creation
extern std::vector<MapEntry> abbr_list;  // abbreviations, in order of creation

// The label of function key `index` (term/term.h's function_keys): "#10", "#1" ... "#9",
// then the same with "s", "c", "a" appended.
const char* function_key_label(int index);

// Where read_keys gets console keys: con_read_key unless a test puts its own source here.
// Same contract: bytes stored (1 or 2), 0 when the time-out passed, CONSOLE_INTERRUPTED when
// an interrupt ended the wait, another negative value at end of input.
using KeySource = int (*)(char* buffer, int room, int timeout_tenths);
extern KeySource key_source;

// The next key byte, sign-extended; KEY_CTX_RAW reads a raw key (no maps, no status). typed
// is the text typed so far on the input line, for abbreviations. When an interrupt ends the
// wait, ESC (the caller sees the interrupt pending). Mouse reports are passed over.
int  get_key(int context, const char* typed = nullptr, int typed_length = 0);
// The same, but with the mouse option on a mouse report that comes when no keys are waiting
// is answered with KEY_MOUSE and its contents put in mouse_event. A report never goes
// through the queue: maps, abbreviations and the key recorder do not see it.
constexpr int KEY_MOUSE = 0x100;
extern MouseReport mouse_event;   // the report of the last KEY_MOUSE
int  get_key_or_mouse(int context, const char* typed = nullptr, int typed_length = 0);
// Hands mouse_event out again at the next get_key_or_mouse, after the keys now waiting.
void hold_mouse_event();
// Show the status and read console keys into the queue (time-out in tenths, 0 = none);
// returns the number of bytes read (0 also when an interrupt ended the wait). End of input
// with no time-out, or output that can no longer be written, ends the program: console_gone.
int  read_keys(int context, int timeout_tenths);
// Nobody is at the console any more. On a terminal that is a hang-up and the text is
// preserved as for SIGHUP; after a script on standard input the text is discarded.
[[noreturn]] void console_gone();
// Drop every key waiting in the queue (the bell does: keys typed ahead of an error go).
void discard_keys();
// Replace the count keys at read_pos by text (each byte preceded by ^O when quote is set);
// false, with nothing changed, when the queue would overflow.
bool replace_keys(int count, const char* text, int quote);
// The score of the maps of the context against the waiting keys: 1 for each complete match,
// 2 for each map that could still match with more keys.
int  count_map_matches(int context);
// Expand an abbreviation of the context that ends the typed text, before the key at read_pos.
void expand_abbreviation(const char* typed, int typed_length,
                         int context = KEY_CTX_INPUT | KEY_CTX_REPLACE | KEY_CTX_EXLINE);
// Add, change (right not empty) or remove (right empty) a map; label "abbr" selects the
// abbreviation list.
void set_map(const char* left, const char* right, int contexts, const char* label);
// One line per entry of the list that applies in the contexts.
void list_maps(int contexts, int abbreviations);
// The "map" or "abbr" lines that recreate the user's entries, for mkexrc.
void write_maps(int fd, int abbreviations);
// Map the terminal's cursor, page and editing keys at start-up.
void install_key_maps();
// Each control byte and DEL as '^' and a letter; valid until the next call.
const char* printable_form(const char* text);

// The map, unmap, abbreviate and unabbreviate commands (their ex handler is cmd_map of
// ex/table.h): bang and argument as the command was given.
enum MapCommand { MAP_COMMAND_MAP, MAP_COMMAND_UNMAP, MAP_COMMAND_ABBREVIATE, MAP_COMMAND_UNABBREVIATE };
void map_command(MapCommand command, int bang, char* argument);

}  // namespace morak
