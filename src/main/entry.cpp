// The program entry: start-up in its fixed order, the outer loop over edit_mode, interrupt
// recovery and the exit path.
#include "main/entry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "ex/errlist.h"
#include "ex/file_cmds.h"
#include "ex/option_cmds.h"
#include "ex/parser.h"
#include "ex/scripts.h"
#include "ex/subst.h"
#include "ex/tags.h"
#include "extern/extern.h"
#include "options/options.h"
#include "screen/digraph.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/preserve.h"
#include "store/undo.h"
#include "term/term.h"
#include "visual/loop.h"

namespace morak {

namespace {

const char* const USAGE_LINES[] = {
    "options: -R          readonly -- discourage accidental overwrites",
    "         -s          safer -- disallow some unsecure commands",
    "         -v          start in \"vi\" screen editor mode",
    "         -e          start in \"ex\" line editor mode",
    "         -i          start in vi's \"input\" mode",
    "         -t tagname  begin by looking up the tag \"tagname\"",
    "         -m errlist  begin at first error listed in file \"errlist\"",
    "         -c excmd    begin by executing ex command \"excmd\"",
    "         -w wsize    set window size to \"wsize\" lines",
};

const char VERSION_BANNER[] = "Morak 1.0, a screen editor for slow terminals and two-byte text";

// Decimal conversion as the -w flag wants it: leading blanks and one sign skipped, digits up
// to the first other character, 0 when there are none.
long decimal_value(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = (value * 10 + (*text++ - '0')) & 0xFFFF;
    }
    return negative ? -value : value;
}

// The value of a value-taking flag: the rest of the argument, else the next argument.
const char* flag_value(int argc, char** argv, int& i) {
    if (argv[i][2] != '\0') return argv[i] + 2;
    if (i + 1 < argc) return argv[++i];
    return nullptr;
}

[[noreturn]] void leave_at_once(int status) {
    finish_message();
    flush_output();
    end_screen_mode();
    process_exit(status);
}

// Runs one ex command line from a string; run_ex_command modifies its text.
void run_command_text(const std::string& text, char quote) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    run_ex_command(line.data(), quote);
}

void run_startup_scripts(char* program_path) {
    if (const char* exinit = env_get("EXINIT")) {
        std::string text = exinit;
        if (!text.empty() && text.front() == '"') text.erase(0, 1);
        if (!text.empty() && text.back() == '"') text.pop_back();
        if (!text.empty()) run_command_text(text, '\x16');
    } else {
        const char* home = home_directory(program_path);
        if (home != nullptr && home[0] != '\0') {
            path_join(scratch_block, sizeof scratch_block, home, "morak.rc");
            run_script(scratch_block);
        }
    }
    if (opt_exrc) {
        unsigned char was_safer = opt_safer;
        opt_safer = 1;
        run_script("morak.rc");
        opt_safer = was_safer;
    }
}

// The first visit of a file list: hand it to args, or start with one empty name.
void install_file_list(int argc, char** argv, int first) {
    if (first >= argc) {
        arg_list[0] = '\0';
        arg_count = 1;
        arg_index = -1;
        return;
    }
    char list[SCRATCH_SIZE];
    build_file_list(argc, argv, first, list, sizeof list);
    const char* names = list;
    if (std::strpbrk(list, "*?") != nullptr) names = expand_file_patterns(list);
    if (names != scratch_block) std::snprintf(scratch_block, sizeof scratch_block, "%s", names);
    cmd_args(0, 0, CODE_ARGS, 1, scratch_block);
}

void open_first_text(const StartupRequest& request) {
    if (request.has_tag) {
        std::snprintf(scratch_block, sizeof scratch_block, "%s", request.tag.c_str());
        cmd_tag(0, make_mark(1, 0), CODE_TAG, 0, scratch_block);
    } else if (request.has_errlist) {
        std::snprintf(scratch_block, sizeof scratch_block, "%s", request.errlist.c_str());
        cmd_errlist(make_mark(1, 0), make_mark(1, 0), CODE_ERRLIST, 0, scratch_block);
    }
    if (temp_fd < 0) {
        char empty[1] = "";
        cmd_next(0, 0, CODE_NEXT, 0, empty);
        begin_change(0);
        end_change();
        file_flags &= ~FILE_MODIFIED;
    }
}

[[noreturn]] void exit_editor() {
    free_all_buffers();
    remove_filter_files();  // left by a filter that an interrupt cut short
    reset_cursor_shape();
    finish_message();
    move_to_bottom();
    clear_eol();
    flush_output();
    end_screen_mode();
    process_exit(exit_status);
}

}  // namespace

int read_flags(int argc, char** argv, StartupRequest& request) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* value = nullptr;
        switch (argv[i][1]) {
        case 'R': opt_readonly = 1; break;
        case 's': opt_safer = 1; break;
        case 'v': edit_mode = VISUAL_MODE; break;
        case 'e': edit_mode = EX_MODE; break;
        case 'i': opt_inputmode = 1; break;
        case 't':
            if ((value = flag_value(argc, argv, i)) != nullptr) {
                request.has_tag = true;
                request.tag = value;
            }
            break;
        case 'm':
            value = flag_value(argc, argv, i);
            request.has_errlist = true;
            request.errlist = value ? value : "";
            break;
        case 'c':
            if ((value = flag_value(argc, argv, i)) != nullptr) {
                request.has_command = true;
                request.command = value;
            }
            break;
        case 'w':
            // Without a value the window option keeps its size.
            if ((value = flag_value(argc, argv, i)) != nullptr) {
                opt_window.value = static_cast<unsigned char>(decimal_value(value) & 0xFF);
            }
            break;
        case 'r':
        case 'L':
            request.recover = true;
            return i + 1;
        default:
            show_message("Ignoring unknown flag \"%s\"", argv[i]);
            break;
        }
    }
    if (i < argc && argv[i][0] == '+') {
        request.has_command = true;
        request.command = argv[i][1] != '\0' ? argv[i] + 1 : "$";
        ++i;
    }
    return i;
}

void build_file_list(int argc, char** argv, int first, char* out, int size) {
    int length = 0;
    out[0] = '\0';
    for (int k = first; k < argc; ++k) {
        int n = static_cast<int>(std::strlen(argv[k]));
        int separator = k == first ? 0 : 1;
        if (length + n + separator >= size) break;
        if (separator) out[length++] = ' ';
        for (int j = 0; j < n; ++j) out[length++] = argv[k][j] == ' ' ? '\xFF' : argv[k][j];
        out[length] = '\0';
    }
}

void on_interrupt() {
    interrupt_clear();
    ring_bell();
    begin_screen_mode(0);
    abort_change();
    global_running = 0;
}

void connect_layers() {
    // The terminal layer's: every layer's messages, output lines and redraw requests.
    message_sink = deliver_message;
    line_done_hook = end_output_line;
    redraw_all_hook = [] { redraw(0, 0); };
    // The store's: changed lines to the redraw, a loaded file's commands to the ex layer, and
    // the filters' temp files when the text is preserved.
    changed_lines_hook = redraw_range;
    preserve_cleanup_hook = remove_filter_files;
    modeline_hook = [](char* command) { run_ex_command(command, '\\'); };
    exfile_hook = run_exfile_script;
}

int morak_main(int argc, char** argv) {
    connect_layers();
    add_to_path(executable_directory());

    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-?") == 0)) {
        std::fprintf(stderr, "usage: %s [options] [+excmd] [files]...\n", argv[0]);
        for (const char* line : USAGE_LINES) std::fprintf(stderr, "%s\n", line);
        process_exit(0);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(stderr, "%s\n", VERSION_BANNER);
        process_exit(0);
    }

    std::size_t name_length = std::strlen(argv[0]);
    switch (name_length ? argv[0][name_length - 1] : '\0') {
    case 'x': edit_mode = EX_MODE; break;
    case 'w': edit_mode = VISUAL_MODE; opt_readonly = 1; break;
    case 't': edit_mode = VISUAL_MODE; opt_inputmode = 1; break;
    default:  edit_mode = VISUAL_MODE; break;
    }

    interrupt_catch(false);
    // A reader that went away is seen as a failed write, which ends the editor cleanly.
    signal_install(SIG_PIPE, nullptr);
    term_init();
    signal_install(SIG_ILLEGAL, preserve_and_exit);
    signal_install(SIG_SEGV, preserve_and_exit);
    signal_install(SIG_TERMINATE, preserve_and_exit);
    signal_install(SIG_HANGUP, preserve_and_exit);
    init_options();
    install_key_maps();
    load_builtin_digraphs();

    StartupRequest request;
    int first = read_flags(argc, argv, request);
    if (request.recover) {
        show_message("Use the `mrkrec` program to recover lost files");
        leave_at_once(1);
    }
    install_file_list(argc, argv, first);

    // home_directory may cut the path it is given, so it gets a copy of argument 0.
    std::vector<char> program_path(argv[0], argv[0] + name_length + 1);
    // From the start-up scripts on, Ctrl-C ends the scripts and commands that run; start-up
    // itself goes on, and the outer loop deals with the interrupt.
    interrupt_catch(true);
    run_startup_scripts(program_path.data());
    block_reset();
    open_first_text(request);
    if (request.has_command) run_command_text(request.command, '\\');

    while (edit_mode != QUIT_MODE) {
        if (console_lost()) console_gone();
        if (interrupt_pending()) on_interrupt();
        switch (edit_mode) {
        case EX_MODE:
            // A message that visual mode left waiting is shown before the first prompt.
            finish_message();
            ex_loop();
            break;
        case VISUAL_EX_MODE:
            // Reached after a "[Press <RETURN> to continue]" answered with ":" in ex mode:
            // the screen holds ex output, so the visual loop takes over and redraws it.
            edit_mode = VISUAL_MODE;
            [[fallthrough]];
        case VISUAL_MODE:
            if (!visual_capable) {
                finish_message();
                edit_mode = EX_MODE;
                show_message("This termcap entry doesn't support visual mode");
            } else {
                visual_loop();
            }
            break;
        default:
            edit_mode = EX_MODE;
            break;
        }
    }
    exit_editor();
}

}  // namespace morak
