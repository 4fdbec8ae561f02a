// The file, exit and shell commands: edit, write, file and =, the argument list and its
// walk, quit/xit/wq, cd, ! and shell, version and mkexrc.
#include "ex/file_cmds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ex/option_cmds.h"
#include "ex/parser.h"
#include "extern/extern.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/digraph.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "term/color.h"
#include "term/term.h"

namespace morak {

// Carries out the ex commands that switch files, write text out, change directory and run other
// programs. cmd_edit and cmd_next ask discard_file to let go of the current text and call
// load_file if it agrees; a refusal leaves the text in place with a message. The argument list is
// one run of NUL-ended names: cmd_args fills it, cmd_next steps through it with arg_name, and
// cmd_quit looks there for names after the current one. The current and alternate names, orig_name
// and prev_orig_name, are shared by several commands, and cmd_cd rewrites both so that they still
// reach the same files.
char          arg_list[ARG_LIST_SIZE] = "";
std::int16_t  arg_count = 1;
std::int16_t  arg_index = -1;
char          last_shell_command[SHELL_COMMAND_SIZE] = "";
std::uint32_t quit_warning_mark = 0xFFFFFFFFu;  // no warning shown yet

namespace {

constexpr int PLUS_COMMAND_SIZE = 100;  // a "+command" of edit: 99 characters and a NUL

bool text_modified() { return (file_flags & FILE_MODIFIED) != 0; }

// A name of NAME_SIZE bytes or more is cut to fit, so callers that must not lose the end of a
// name, such as cmd_cd, check the length first.
void copy_name(char* out, const char* name) { std::snprintf(out, NAME_SIZE, "%s", name); }

// The path components of a directory as the system reports it.
std::vector<std::string> components(const char* path) {
    std::vector<std::string> parts;
    for (const char* p = path; *p;) {
        const char* end = std::strchr(p, '/');
        if (!end) end = p + std::strlen(p);
        // Empty parts are dropped, so a leading or doubled slash adds nothing and the root
        // directory gives an empty list.
        if (end > p) parts.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    return parts;
}

// The name that means, from directory `to`, the file that `name` meant from directory
// `from` (both as the system reports the current directory: no links, "." or ".."). The
// common part of the two is left out; "../" climbs out of the rest of `to` and the rest of
// `from` leads down again, where a leading "../" of the name may cancel a real directory.
// With `to` unknown the name becomes absolute. Absolute and empty names are unchanged.
std::string rebased_name(const char* name, const char* from, const char* to) {
    if (name[0] == '\0' || is_absolute_path(name)) return name;
    // The separator test avoids a doubled slash when `from` is the root directory.
    if (to[0] == '\0') return std::string(from) + (ends_in_separator(from) ? "" : "/") + name;
    std::vector<std::string> down = components(from), up = components(to);
    std::size_t common = 0;
    while (common < down.size() && common < up.size() && down[common] == up[common]) ++common;
    // Only the part of `from` below the shared directories stays in `down`. For x.c, going from
    // /a/b to /a/c, `common` is 1, `down` is b, and the result is "../b/x.c".
    down.erase(down.begin(), down.begin() + static_cast<long>(common));
    std::string rest = std::strcmp(name, ".") == 0 ? "" : name;
    // Each leading "../" takes back one directory that would otherwise be entered: ../x.c, going
    // from /a/b to /a, becomes x.c and not b/../x.c. Once `down` is empty, any further "../" stays
    // in the name.
    while (!down.empty() && rest.compare(0, 3, "../") == 0) {
        down.pop_back();
        rest.erase(0, 3);
        while (rest[0] == '/') rest.erase(0, 1);
    }
    std::string out;
    for (std::size_t k = common; k < up.size(); ++k) out += "../";
    for (const std::string& part : down) out += part + "/";
    out += rest;
    // The name "." leaves `rest` empty, so the path built from directories ends in a slash that is
    // removed here. If nothing is left, the name means the new directory itself and becomes ".".
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out.empty() ? "." : out;
}

// The name at position index of arg_list.
const char* arg_name(int index) {
    const char* name = arg_list;
    // Names have no index, so each lookup walks from the start. The index must be below arg_count,
    // or the walk leaves the stored names.
    for (int k = 0; k < index; ++k) name += std::strlen(name) + 1;
    return name;
}

}  // namespace

long write_range(Mark from, Mark to, const char* name, int bang, int remember_name) {
    bool append = false;
    if (name[0] == '>' && name[1] == '>') {
        append = true;
        name += 2;
        while (*name == ' ' || *name == '\t') ++name;
    }
    // Appending needs no bang, since it keeps what the file already holds. This test comes before
    // begin_text_write, so a refused write has not touched the file.
    if (name[0] != '\0' && file_exists(name) && !bang && !append) {
        show_message("File already exists - Use :w! to overwrite");
        return -1;
    }
    TextWriter writer;
    if (begin_text_write(writer, name, append) < 0) {
        if (!report_not_regular(name)) show_message("Can't write to \"%s\"", name);
        return -1;
    }
    // From here the writer is open and must be closed in one of two ways: abandon_text_write after
    // a failed line, or finish_text_write, whose own failure also turns the count into -1.
    long count = write_lines(writer.fd, from, to);
    if (count < 0) {
        abandon_text_write(writer);
    } else if (!finish_text_write(writer, name)) {
        show_message("Write failed");
        count = -1;
    }
    // This is reached after a failed write too, so the name can be used again as the alternate
    // file. A file that could not be opened has returned earlier and leaves the alternate name
    // alone.
    if (remember_name && std::strcmp(name, orig_name) != 0) copy_name(prev_orig_name, name);
    if (count < 0) return -1;
    report_count = count;
    report_label = "written";
    return count;
}

void cmd_edit(Mark, Mark, int code, int bang, char* argument) {
    if (code == CODE_VISUAL) {
        edit_mode = VISUAL_MODE;
        show_message("%s", "");
        // Without a file name, visual is only a change of mode and the text is kept. With one, it
        // goes on as an edit of that file.
        if (argument[0] == '\0') return;
    }
    char command[PLUS_COMMAND_SIZE] = "";
    const char* name = argument;
    if (name[0] == '+' && argument_lead_typed) {  // a "+" from a file name is part of it
        int k = 0;
        for (++name; *name && *name != ' ' && *name != '\t'; ++name) {
            // Characters past the 99th are dropped, but the loop still runs to the blank, so the
            // file name after an overlong command is found. The command itself cannot contain a
            // blank.
            if (k < PLUS_COMMAND_SIZE - 1) command[k++] = *name;
        }
        command[k] = '\0';
        // A bare "+" means the last line. So "+12 x.c" runs 12 in x.c, "+ x.c" runs $ there, and
        // "+" alone runs $ on the current file.
        if (k == 0) std::strcpy(command, "$");
        while (*name == ' ' || *name == '\t') ++name;
        if (*name == '\0') name = orig_name;
    }
    // name may point at orig_name itself, so the wanted name is copied before the calls that
    // replace the current file.
    std::string wanted = name;
    std::int32_t target = 1;
    // Going back to the alternate file returns to the line remembered for it. This is read before
    // the old text is let go.
    if (wanted == prev_orig_name) target = prev_line;

    if (!discard_file(bang)) {
        show_message("Use edit! to abort changes, or w to save changes");
        copy_name(prev_orig_name, wanted.c_str());
        prev_line = 1;
        return;
    }
    load_file(wanted.c_str());
    // A remembered line past the end of the file is ignored, and the cursor stays where load_file
    // left it. The "+" command runs afterwards and so starts from this position.
    if (target >= 1 && target <= line_count) cursor = make_mark(target, 0);
    if (command[0] != '\0') run_ex_command(command, '\\');
}

void cmd_write(Mark from, Mark to, int code, int bang, char* argument) {
    if (argument[0] == '!' && argument_lead_typed) {  // a "!" from a file name is part of it
        filter_text(from, to, argument + 1, 0);
        return;
    }
    // A range that covers every line is a save of the text and goes to save_file; a smaller one is
    // copied out by write_range.
    if (mark_line(from) <= 1 && mark_line(to) >= line_count) {
        save_file(argument, bang);
        return;
    }
    write_range(from, to, argument, bang, code != CODE_BANG);
}

void cmd_file(Mark from, Mark to, int code, int, char* argument) {
    if (code == CODE_FILE) {
        if (argument[0] != '\0') {
            copy_name(orig_name, argument);
            write_name_block(orig_name);
            // The text did not come from the file now named, and this flag records that; the
            // status line below shows it.
            file_flags |= FILE_NOT_EDITED;
        }
        long line = mark_line(cursor);
        show_message("\"%s\" %s%s%s line %ld of %ld [%ld%%]",
                     orig_name[0] ? orig_name : "[NO FILE]",
                     text_modified() ? "[MODIFIED]" : "",
                     file_flags & FILE_NOT_EDITED ? "[NOT EDITED]" : "",
                     file_flags & FILE_READONLY ? "[READONLY]" : "",
                     line, static_cast<long>(line_count),
                     line_count > 0 ? line * 100 / line_count : 0L);
        return;
    }
    long first = mark_line(from), last = mark_line(to);
    // No range at all means the cursor line, so "=" alone answers with one number, while 3,7 gives
    // a range of 5 lines.
    if (from == 0 && to == 0) first = last = mark_line(cursor);
    if (first == last) show_answer("%ld", first);
    else show_answer("range \"%ld,%ld\" contains %ld lines", first, last, last - first + 1);
}

void cmd_next(Mark from, Mark to, int code, int bang, char* argument) {
    // A new list resets arg_index to -1, so the step below picks its first name. The list stays
    // replaced even if the current text then cannot be left.
    if (code == CODE_NEXT && argument[0] != '\0') cmd_args(from, to, CODE_ARGS, bang, argument);
    int index = code == CODE_NEXT ? arg_index + 1 : code == CODE_PREVIOUS ? arg_index - 1 : 0;
    if (index < 0 || index >= arg_count) {
        show_message("No %sfiles to edit", code == CODE_REWIND ? "" : "more ");
        return;
    }
    std::string name = arg_name(index);
    if (discard_file(bang)) {
        load_file(name.c_str());
        // The index moves only after the old text was let go. After a refusal the same command
        // with a bang goes to the same file.
        arg_index = static_cast<std::int16_t>(index);
    } else {
        show_message("Use :%s! to abort changes, or w to save changes",
                     code == CODE_NEXT ? "next" : code == CODE_PREVIOUS ? "previous" : "rewind");
    }
}

void cmd_args(Mark, Mark, int, int, char* argument) {
    if (argument[0] != '\0') {
        int length = 0, count = 0;
        const char* p = argument;
        while (*p == ' ' || *p == '\t') ++p;
        // One byte is kept for the final NUL, and a list that does not fit is cut off. "a.c  b.c"
        // is stored as a.c, NUL, b.c, NUL, with one separator counted and arg_count 2.
        while (*p && length < ARG_LIST_SIZE - 1) {
            if (*p == ' ' || *p == '\t') {
                while (*p == ' ' || *p == '\t') ++p;
                // Blanks at the end of the line end the list here, before a separator is stored,
                // so they do not add an empty name.
                if (*p == '\0') break;
                arg_list[length++] = '\0';
                ++count;
                continue;
            }
            // Blanks separate names, so a space that belongs to a name arrives as the byte 0xFF
            // and is turned back here.
            arg_list[length++] = *p == '\xFF' ? ' ' : *p;
            ++p;
        }
        arg_list[length] = '\0';
        arg_count = static_cast<std::int16_t>(count + 1);
        arg_index = -1;
        if (arg_count > 1) show_message("%d files to edit", static_cast<int>(arg_count));
        return;
    }
    if (arg_count == 1 && arg_list[0] == '\0') return;
    int width = 0;
    bool row_break = false;
    for (int k = 0; k < arg_count; ++k) {
        const char* name = arg_name(k);
        // The two extra columns are the brackets around the name being edited.
        int length = text_width(name) + (k == arg_index ? 2 : 0);
        // On an 80-column screen a name that would bring the row to column 76 or beyond starts a
        // new row.
        if (width + length >= screen_cols - 4) {
            out_char('\n');
            width = 0;
            row_break = true;
        }
        if (width > 0) {
            out_char(' ');
            ++width;
        }
        if (k == arg_index) out_char('[');
        put_text(name);
        if (k == arg_index) out_char(']');
        width += length;
    }
    if (width > 0 && (edit_mode == EX_MODE || edit_mode == VISUAL_EX_MODE || row_break)) {
        out_char('\n');
    }
    line_output_done();
}

void cmd_quit(Mark, Mark, int code, int bang, char*) {
    // With a bang, a modified text is saved and the editor left at once, past the warning about
    // more files. A failed save still keeps the editor open.
    if (code == CODE_WQ && bang && text_modified()) {
        char none[1] = "";
        if (!save_file(none, 1)) {
            show_message("Could not save file");
            return;
        }
        edit_mode = QUIT_MODE;
        return;
    }
    // wq writes in any case, xit only when there are changes. With a bang a failed save does not
    // stop the command here.
    if (code == CODE_WQ || (code == CODE_XIT && text_modified())) {
        if (!save_file(nullptr, 0) && !bang) {
            show_message("Could not save file -- use quit! to abort changes, or w filename");
            return;
        }
    }
    // The warning stops the command once. quit_warning_mark holds the change count it was shown
    // at, so repeating the command without a change in between gets through, while another change
    // brings the warning back. quit! passes it.
    if (arg_index >= 0 && arg_index + 1 < arg_count && change_count != quit_warning_mark &&
        !(code == CODE_QUIT && bang)) {
        show_message("More files to edit -- Use \":n\" to go to next file");
        quit_warning_mark = change_count;
        return;
    }
    // discard_file runs with autowrite off; the user's setting is put back whether or not the
    // editor is left.
    unsigned char autowrite = opt_autowrite;
    opt_autowrite = 0;
    if (discard_file(bang)) edit_mode = QUIT_MODE;
    else show_message("Use q! to abort changes, or wq to save changes");
    opt_autowrite = autowrite;
}

void cmd_cd(Mark, Mark, int, int bang, char* argument) {
    if (text_modified() && !bang) {
        show_message("File modified; use \"cd! %s\" to switch anyway", argument);
        return;
    }
    const char* dir = argument;
    if (dir[0] == '\0') {
        dir = home_directory(nullptr);
        if (dir == nullptr || dir[0] == '\0') {
            show_message("environment variable $HOME not set");
            return;
        }
    }
    // Names relative to the old directory keep naming the same files: the edited file, the
    // alternate file, and the temp directory, where the temp files of this run lie.
    char old_dir[PATH_SIZE], new_dir[PATH_SIZE];
    // The old directory must be read before the change, because the relative names can only be
    // worked out from it.
    bool known = current_directory(old_dir, sizeof old_dir);
    bool relative = !is_absolute_path(opt_directory) || (orig_name[0] && !is_absolute_path(orig_name)) ||
                    (prev_orig_name[0] && !is_absolute_path(prev_orig_name));
    if (relative && !known) {
        show_message("Can't cd: the current directory is unknown, so relative names would change");
        return;
    }
    if (change_directory(dir) != 0) {
        std::perror(dir);
        return;
    }
    if (!relative) return;
    if (!current_directory(new_dir, sizeof new_dir)) new_dir[0] = '\0';  // names become absolute
    // An empty opt_directory means the current directory. It is rebased as "." and turned back
    // into an empty string when the result is still ".".
    std::string temp_dir = opt_directory[0] ? opt_directory : ".";
    std::string names[3] = {rebased_name(orig_name, old_dir, new_dir), rebased_name(prev_orig_name, old_dir, new_dir),
                            rebased_name(temp_dir.c_str(), old_dir, new_dir)};
    if (names[2] == ".") names[2] = "";
    // All three names are built as copies and measured before one is stored. If one does not fit,
    // going back to the old directory leaves everything as it was.
    if (names[0].size() >= NAME_SIZE || names[1].size() >= NAME_SIZE || names[2].size() >= sizeof opt_directory) {
        change_directory(old_dir);
        show_message("Can't cd: a file name would be too long from there");
        return;
    }
    copy_name(orig_name, names[0].c_str());
    copy_name(prev_orig_name, names[1].c_str());
    std::snprintf(opt_directory, sizeof opt_directory, "%s", names[2].c_str());
    // temp_name contains the directory, so an existing temp name must be built again from the new
    // opt_directory.
    if (temp_number > 0) build_temp_name(temp_name, sizeof temp_name, temp_number);
}

void cmd_shell(Mark from, Mark to, int code, int, char* argument) {
    std::string command;
    if (code == CODE_SHELL) {
        command = opt_shell;
        // A zero from selects run_shell_command below, so shell ignores any range.
        from = 0;
    }
    if (edit_mode == VISUAL_EX_MODE) out_char('\n');
    if (code != CODE_SHELL) {
        if (argument[0] == '!') {
            if (last_shell_command[0] == '\0') {
                show_message("No previous shell command to substitute for '!'");
                return;
            }
            // "!!" repeats the stored command with the rest added: after ls, "!! -l" runs "ls -l",
            // and the next "!!" runs that again.
            command = std::string(last_shell_command) + (argument + 1);
            // The stored command grows while it fits; a longer one runs but is not kept.
            if (command.size() < SHELL_COMMAND_SIZE) {
                std::snprintf(last_shell_command, sizeof last_shell_command, "%s", command.c_str());
            }
        } else {
            command = argument;
            // A command of 131 characters or more runs, but the earlier stored one stays for "!!".
            if (command.size() < SHELL_COMMAND_SIZE - 1) {
                std::snprintf(last_shell_command, sizeof last_shell_command, "%s", argument);
            }
        }
    }
    if (opt_warn && text_modified()) {
        if (edit_mode == VISUAL_MODE) edit_mode = VISUAL_EX_MODE;
        show_message("Warning: \"%s\" has been modified but not yet saved", orig_name);
    }
    // The terminal leaves screen mode for the time the program runs, and begin_screen_mode must
    // follow on both paths.
    end_screen_mode();
    if (from == 0) run_shell_command(command.c_str());
    else filter_text(from, to, command.c_str(), 1);
    begin_screen_mode(edit_mode == EX_MODE);
}

void cmd_version(Mark, Mark, int, int, char*) {
    show_message("Morak version 1.0");
    show_message("A screen editor for slow terminals, with two-byte characters");
    show_message("Compiled with g++ %s", __VERSION__);
}

void cmd_mkexrc(Mark, Mark, int, int, char* argument) {
    const char* name = argument[0] != '\0' ? argument : "morak.rc";
    int fd = file_open(name, OPEN_WRITE, false);
    if (fd < 0) {
        if (!report_not_regular(name)) show_message("Couldn't create a new \"%s\" file", name);
        return;
    }
    save_options(fd);
    // The two calls write the two map tables, told apart by the second argument.
    write_maps(fd, 0);
    write_maps(fd, 1);
    write_digraphs(fd);
    write_color_commands(fd);
    // The byte 0x1A is Ctrl-Z, the old DOS end-of-file mark, so it has to come after everything
    // else.
    if (opt_controlz) file_write(fd, "\x1A", 1);
    file_close(fd);
    show_message("Configuration saved");
}

}  // namespace morak
