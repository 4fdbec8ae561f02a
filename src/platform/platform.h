// The Linux layer in place of the MS-DOS file, process and signal services and the PC
// keyboard: the only place that calls the operating system directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morak {

// ---- Files -------------------------------------------------------------------------------
// Handles are small non-negative integers; -1 means failure. A text-mode handle drops a CR
// that comes just before a "\n" and a Ctrl-Z that is the last byte of the file when reading,
// and writes CR LF for each "\n"; an untranslated handle is byte-exact. Opening a name that
// is not a regular file (a directory, a FIFO, a device) fails at once with
// FILE_ERROR_NOT_REGULAR: nothing that could block or never end is ever read or written.
enum OpenMode {
    OPEN_READ      = 1,  // read only
    OPEN_WRITE     = 2,  // write only, truncate or create (mode 0666 & umask)
    OPEN_APPEND    = 3,  // write only, at the end, create if missing
    OPEN_READWRITE = 4,  // read and write, existing file
};
// Why the last file_open or file_replace_begin failed.
enum FileError {
    FILE_ERROR_NONE        = 0,
    FILE_ERROR_MISSING     = 1,  // no such file
    FILE_ERROR_NOT_REGULAR = 2,  // a directory, FIFO, device or socket
    FILE_ERROR_OTHER       = 3,  // permission, a missing directory, ...
};
int  file_open(const char* name, OpenMode mode, bool text);   // -1 on failure (see file_error)
FileError file_error();
// O_CREAT|O_EXCL, mode 0600: a handle; FILE_NAME_TAKEN when the name exists in any form (a
// dangling symbolic link too, which is never followed), -1 on any other failure.
constexpr int FILE_NAME_TAKEN = -2;
int  file_create_exclusive(const char* name, bool text);
void file_set_text(int fd, bool text);                        // switch a handle's translation
long file_read(int fd, void* buffer, std::size_t count);      // bytes read, 0 at end, -1 on error
long file_write(int fd, const void* data, std::size_t count); // bytes written (before translation), -1 on error
long file_seek(int fd, long offset, int whence);              // whence 0 start, 1 current, 2 end; -1 on error
// Untranslated handles only: read or write count bytes at a byte offset without moving the
// file position; the bytes done (fewer only at the end of the file), -1 on error.
long file_read_at(int fd, void* buffer, std::size_t count, long offset);
long file_write_at(int fd, const void* data, std::size_t count, long offset);
// Untranslated handles only: write the pieces one after another from a byte offset, in one
// call where the system allows; the bytes done, -1 on error.
struct FilePiece {
    const void* data;
    std::size_t size;
};
long file_write_pieces_at(int fd, const FilePiece* pieces, int count, long offset);
int  file_close(int fd);
int  file_sync(int fd);                                       // force the data to disk
int  file_delete(const char* name);                           // 0 on success
bool file_exists(const char* name);                           // access test: the name exists
bool file_readable(const char* name);
bool file_is_regular(const char* name);                       // status: a regular file
bool file_is_directory(const char* name);
// Write permission: the mode has a write bit and the user may write it (so a 0444 file is
// not writable even for root).
bool file_is_writable(const char* name);
long file_size(const char* name);                             // -1 when it cannot be read
bool file_is_handle_of(const char* name, int fd);             // name (not a link) is the file open as fd
bool current_directory(char* out, std::size_t size);
int  change_directory(const char* name);                      // 0 on success

// Which file a name stood for and what it held, to notice a change made by someone else.
struct FileIdentity {
    bool          exists = false;  // false: no file of that name
    unsigned long device = 0;
    unsigned long inode = 0;
    long long     size = 0;
    long long     modified = 0;    // modification time in nanoseconds
};
bool operator==(const FileIdentity& a, const FileIdentity& b);
FileIdentity file_identity(const char* name);                 // symbolic links followed
FileIdentity file_identity_of(int fd);                        // exists false when it cannot be read

// The line ends of a text file: a DOS file has at least one "\n", and a CR before each.
struct TextForm {
    bool newline = false;    // the file has a "\n"
    bool dos = false;        // it has, and every one follows a CR
    bool control_z = false;  // the last byte is a Ctrl-Z
};
// Reads the file behind an open handle (without moving its position) up to its first "\n"
// without a CR, or the whole of a DOS file, and its last byte; false on a read error.
bool file_text_form(int fd, TextForm* form);

// ---- Processes and environment -------------------------------------------------------------
const char* env_get(const char* name);                        // null when unset
int  process_id();                                            // for unique temp names
unsigned random_value();                                      // 32 unpredictable bits, for temp names
bool process_alive(int pid);                                  // a process of that number exists
const char* executable_directory();                           // directory of the running program, or ""
void add_to_path(const char* dir);                            // append a directory to PATH
// shell -c command; exit status or -1. Safe in a signal handler: it allocates nothing.
int  run_program(const char* shell, const char* command);
int  dup_handle(int fd);
int  dup2_handle(int from, int to);
[[noreturn]] void process_exit(int status);                   // with exit handlers; signals held first
[[noreturn]] void process_exit_now(int status);               // without exit handlers: safe in a signal handler

// ---- Paths ---------------------------------------------------------------------------------
constexpr char PATH_SEPARATOR = '/';
constexpr int  PATH_SIZE = 4096;                              // bytes of the longest path, with its NUL
bool ends_in_separator(const char* name);                     // ends in ':', '/' or '\'
bool path_join(char* out, std::size_t size, const char* dir, const char* name);  // false: cut short
bool is_absolute_path(const char* name);                      // '/', '\', or ':' as second char

// ---- Replacing a file ----------------------------------------------------------------------
// Replacing a file's bytes so that its name always holds either the old or the new ones:
// they are written to a new file beside it that is then renamed over it, with the old
// file's mode, owner and group. A symbolic link is followed and its target replaced. Where
// that cannot keep the file as it was (other hard links, a directory that cannot be written,
// an owner that cannot be given, a link to a missing file) the file itself is written over.
struct FileReplacement {
    int  fd = -1;                  // where the new bytes go
    bool in_place = false;         // fd is the file itself, written over from its start
    char target[PATH_SIZE] = "";   // the file that gets the bytes
    char temp[PATH_SIZE] = "";     // the new file beside it; "" when in place
};
// Opens the handle the bytes go to (text: CR LF translation); -1 on failure (file_error).
int  file_replace_begin(const char* name, bool text, FileReplacement* r);
// Makes the written bytes the file's: 0, with the identity of the written file in *written;
// -1 when they could not be put in place (the old file is still there unless in place).
int  file_replace_commit(FileReplacement* r, FileIdentity* written);
// Gives up: the new file beside the old one is removed (in place, what was written stays).
void file_replace_abort(FileReplacement* r);

// ---- Signals ---------------------------------------------------------------------------------
using SignalHandler = void (*)(int);
void signal_install(int signum, SignalHandler handler);       // handler null: ignore the signal
void signal_default(int signum);
// From here on SIGHUP, SIGTERM and SIGINT stay pending instead of arriving: the editor is on
// its way out, and no handler may run in the middle of that.
void signals_hold_for_exit();
// The signal numbers the editor names, as on the PC.
constexpr int SIG_INTERRUPT = 2, SIG_ILLEGAL = 4, SIG_SEGV = 11, SIG_TERMINATE = 15, SIG_HANGUP = 1,
              SIG_PIPE = 13;

// ---- The keyboard interrupt ------------------------------------------------------------------
// Ctrl-C never jumps out of the code it interrupts: while it is caught, SIGINT only sets a
// flag, and the long-running loops and the key reader look at the flag between two steps.
// A child program that Ctrl-C ended counts as an interrupt of the editor too.
bool interrupt_catch(bool on);     // on: SIGINT sets the flag; off: SIGINT is ignored. The old setting.
bool interrupt_pending();          // an interrupt came and has not been dealt with
void interrupt_clear();            // the interrupt has been dealt with
// The running command should stop where it stands: an interrupt is pending, or nobody can
// see the editor's output any more.
bool stop_requested();

// ---- Console (the terminal on standard input and output) -----------------------------------
bool console_is_terminal();                                   // standard input was a terminal at the first call
void console_raw(bool on);                                    // raw keyboard; Ctrl-C still interrupts
bool console_size(int* rows, int* columns);                   // false when unknown
void console_watch_size();                                    // note window size changes (SIGWINCH)
bool console_size_changed();                                  // the size changed since the last call
long console_write(const char* data, std::size_t count);      // to standard output, all of it
// A write to standard output failed (a closed pipe, a terminal that went away): later
// output is dropped.
bool console_lost();
long clock_hundredths();                                      // time of day in 1/100 s
// Reads one key in PC form into buffer (room >= 2): returns 1 for a byte (the terminal's
// erase character as BS, 0x08), 2 for "#" and a scan code, 0 when the time-out (tenths of a
// second, 0 = wait for ever) passed first, -1 at end of input or on a read error, and
// CONSOLE_INTERRUPTED when an interrupt is pending (it ends the wait at once).
constexpr int CONSOLE_INTERRUPTED = -2;
int  console_read_key(char* buffer, int room, int timeout_tenths);
// A routine that writes out buffered screen output; it runs before every wait for a key,
// before a child program starts and at exit.
void console_set_flush_hook(void (*flush)());

// ---- Characters (the C library's locale, wcwidth and towupper; code-page tables) -----------
bool locale_is_utf8();                          // LC_ALL, LC_CTYPE or LANG names a UTF-8 set
int  unicode_width(std::uint32_t cp);           // columns of a code point; -1 when not printable
std::uint32_t unicode_upper(std::uint32_t cp);  // upper-case partner, or cp itself
std::uint32_t unicode_lower(std::uint32_t cp);  // lower-case partner, or cp itself
bool unicode_is_alnum(std::uint32_t cp);        // a letter or digit
enum CharsetConversion {
    CONVERT_CP949_TO_UTF8, CONVERT_UTF8_TO_CP949, CONVERT_CP437_TO_UTF8, CONVERT_UTF8_TO_CP437,
    CONVERT_COUNT
};
// Converts count bytes into out (room bytes): the bytes written, or -1 when any of them has
// no form in the other character set (or is cut short).
int  convert_charset(CharsetConversion which, const char* in, int count, char* out, int room);

// ---- Mouse reports ---------------------------------------------------------------------------
// A terminal that reports the mouse sends "ESC [ < b ; x ; y M" (press, motion, wheel) or
// "... m" (release), or the older "ESC [ M" and three bytes. The keyboard layer hands such a
// report out as '#' and MOUSE_SCAN, a code no PC key has; the report itself is kept here.
constexpr unsigned char MOUSE_SCAN = 0xFE;
enum MouseAction : unsigned char {
    MOUSE_NONE,        // a report the editor has no use for (other wheels, bare motion)
    MOUSE_PRESS,       // a button went down
    MOUSE_DRAG,        // the pointer moved with a button held
    MOUSE_RELEASE,     // a button came up
    MOUSE_WHEEL_UP,    // the wheel turned away from the user
    MOUSE_WHEEL_DOWN,  // the wheel turned towards the user
};
struct MouseReport {
    MouseAction action = MOUSE_NONE;
    int button = 0;    // 0 left, 1 middle, 2 right; -1 not said (an old-form release)
    int column = 0;    // screen column of the pointer, from 0
    int row = 0;       // screen row of the pointer, from 0
};
// The report of the last '#', MOUSE_SCAN key that console_read_key handed out.
const MouseReport& console_mouse_report();

// ---- PC keyboard decoding (pure, so that it can be tested without a terminal) --------------
// The PC scan codes of F1 plain, with Shift, with Ctrl and with Alt; F2 ... F10 follow each.
constexpr unsigned char SCAN_F1 = 0x3B, SCAN_SHIFT_F1 = 0x54, SCAN_CTRL_F1 = 0x5E, SCAN_ALT_F1 = 0x68;
// Decodes the key at the front of bytes[0..count): stores 1 or 2 bytes in out (a byte, or '#'
// and a PC scan code), sets *produced and returns the number of input bytes used. Returns 0
// when the bytes are the start of a longer sequence and more may come (never when final).
// A mouse report becomes '#', MOUSE_SCAN, and its contents go to *mouse when it is given.
int decode_key(const unsigned char* bytes, int count, bool final, char out[2], int* produced,
               MouseReport* mouse = nullptr);

}  // namespace morak
