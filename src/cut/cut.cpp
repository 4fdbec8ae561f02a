// Cut buffers: records of the temp-file blocks that hold yanked or deleted text, the puts
// that insert it again, and the learn buffer of recorded keys.
#include "cut/cut.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"

namespace morak {

int       cut_name;                  // buffer for the next cut or put; 0 = unnamed
int       last_cut_name;             // last name cut or put, other than "."
int       learn_name;                // buffer being recorded into; 0 = none
int       learn_target;              // buffer the collected keys belong to; 0 = none
char      learn_keys[2048];          // the collected keys
int       learn_length;              // collected keys
int       dot_repeat;                // set while "." replays a command

namespace {

constexpr int LEARN_FULL = 2046;  // keys after which recording stops

// The numbered buffers turn as a ring: a cut makes the record of "9" the new "1", and no
// record moves. numbered_first: the record of "1".
int numbered_first;

CutBuffer& numbered(int n) { return cut_buffers[CUT_NUMBERED + (numbered_first + n) % 9]; }

// The record a name selects, or null.
CutBuffer* buffer_for(int c) {
    if (c >= '1' && c <= '9') return &numbered(c - '1');
    if (c >= 'a' && c <= 'z') return &cut_buffers[CUT_NAMED + c - 'a'];
    if (c >= 'A' && c <= 'Z') return &cut_buffers[CUT_NAMED + c - 'A'];
    if (c == '.') return &cut_buffers[CUT_DOT];
    return nullptr;
}

// The block list keeps its memory for the buffer's next text: a global command that cuts
// line after line would otherwise allocate and free a list for every line.
void empty_buffer(CutBuffer& buffer) {
    if (buffer.nblocks <= 0) return;
    buffer.nblocks = 0;
    buffer.blocks.clear();
    release_temp(buffer.temp_id);
}

// Read block k of a buffer into out (2048 bytes and a NUL), from whichever temp file holds it.
void read_buffer_block(const CutBuffer& buffer, int k, char* out) {
    int fd = temp_fd;
    bool other = buffer.temp_id != temp_number || temp_fd < 0;
    if (!other) block_write_pending();  // the block may still be on its way to the file
    if (other) {
        char name[TEMP_NAME_SIZE];
        build_temp_name(name, sizeof name, buffer.temp_id);
        fd = file_open(name, OPEN_READ, false);
    }
    if (!read_block_at(fd, static_cast<long>(buffer.blocks[k]) * BLOCK_SIZE, out))
        show_message("Error reading back from tmp file for pasting!");
    out[BLOCK_SIZE] = '\0';
    if (other && fd >= 0) file_close(fd);
}

// The end offset of a buffer's last block: 2047 stands for the end of that block's text.
int real_end(const CutBuffer& buffer, const char* block) {
    if (buffer.end != END_OF_LINE) return buffer.end;
    return static_cast<int>(strnlen(block, END_OF_LINE));
}

// Byte offset of `m` inside logical block b.
int offset_in_block(int b, Mark m) {
    const char* p = block_get(b);
    // fetch_line has often just been at that line (a global command, for one).
    const char* known = cached_line_start(mark_line(m));
    if (known != nullptr && block_entry(known) == most_recent) return static_cast<int>(known - p) + mark_offset(m);
    return skip_lines(p, mark_line(m) - line_index[b - 1] - 1) + mark_offset(m);
}

// The first block at or after `from` whose last line is at or after `line`.
int block_of(std::int32_t line, int from) {
    int b = block_of_line(line);
    return b < from ? from : b;
}

}  // namespace

void select_cut_buffer(int c) { cut_name = c; }

void cut_text(Mark from, Mark to) {
    if (from > to) std::swap(from, to);
    bool line = mark_offset(from) == 0 && mark_offset(to) == 0;
    if (dot_repeat && cut_name == 0)
        cut_name = last_cut_name;
    else if (cut_name != '.')
        last_cut_name = cut_name;

    CutBuffer* buffer;
    bool append = false;
    if (cut_name == 0) {
        empty_buffer(numbered(8));
        numbered_first = (numbered_first + 8) % 9;
        buffer = &numbered(0);
    } else if ((cut_name >= 'a' && cut_name <= 'z') || cut_name == '.') {
        buffer = buffer_for(cut_name);
        empty_buffer(*buffer);
    } else if (cut_name >= 'A' && cut_name <= 'Z') {
        buffer = buffer_for(cut_name);
        append = buffer->nblocks > 0;
        if (!append) empty_buffer(*buffer);
    } else {
        show_message("Invalid cut buffer name: \"%c", cut_name);
        cut_name = last_cut_name = 0;
        return;
    }

    // Appending pastes the old text in front of the range, records both, and takes the old
    // text out again; the text ends as it was, so the file does not count as changed.
    Mark pasted_end = 0;
    int saved_changed = text_changed;
    std::uint16_t saved_flags = file_flags;
    if (append) {
        begin_change(0);
        if (!line && buffer->line_mode) {
            bool to_moves = mark_offset(to) != 0 || to == from;
            from = line_start(from);
            if (to_moves) to = line_start(to) + MARK_LINE;
            line = true;
        }
        marks[MARK_CUT] = to;
        Mark end = paste_text(from, 0, 1);
        if (end == 0) {
            end_change();
            return;
        }
        pasted_end = end + 1;
        to = marks[MARK_CUT];
        empty_buffer(*buffer);
    }

    cut_name = 0;
    buffer->temp_id = temp_number;
    buffer->line_mode = line;
    if (line) {
        report_count = mark_line(to) - mark_line(from);
        report_label = "yanked";
    }

    // The blocks that hold the range: from `start` in the first to `offset` in the last, or
    // to the end of the one before the last when that is 0.
    int first, start, last, offset, count;
    auto locate = [&] {
        first = block_of(mark_line(from), 1);
        start = offset_in_block(first, from);
        if (mark_line(to) > line_count) {
            last = block_of(line_count, first);
            offset = static_cast<int>(strnlen(block_get(last), BLOCK_SIZE));
        } else {
            last = block_of(mark_line(to), first);
            offset = offset_in_block(last, to);
        }
        count = std::max(0, last - first + (offset > 0 ? 1 : 0));
    };
    locate();
    bool changed = false;
    for (int b = first; b < first + count; b++) changed = changed || block_changed(b);

    // A range inside one changed block is copied into the stash: writing the whole block
    // for it would cost a block write for every line a global command deletes. Unchanged
    // blocks are named as they are on file.
    int stashed = -1;
    if (changed && count == 1) {
        const char* p = block_get(first);
        int stop = offset > 0 ? offset : static_cast<int>(strnlen(p, BLOCK_SIZE));
        std::uint16_t number = 0;
        stashed = block_stash(p + start, stop - start, &number);
        if (stashed >= 0) {
            buffer->start = static_cast<std::uint16_t>(stashed);
            buffer->end = static_cast<std::uint16_t>(stashed + stop - start);
            buffer->nblocks = 1;
            buffer->blocks.assign(1, number);
        }
    }
    if (stashed < 0) {
        if (changed) {
            // Every block in use goes to the file under its map number; an emptied block
            // leaving the text on the way renumbers the rest, so the range is found again.
            block_sync();
            locate();
        }
        buffer->start = static_cast<std::uint16_t>(start);
        buffer->end = static_cast<std::uint16_t>(offset == 0 ? END_OF_LINE : offset);
        buffer->nblocks = static_cast<std::int16_t>(count);
        buffer->blocks.assign(block_map + first, block_map + first + buffer->nblocks);
    }

    if (append) {
        std::int32_t yanked = report_count;
        delete_text(from, pasted_end);
        report_count = yanked;
        report_label = "yanked";
        end_change();
        text_changed = saved_changed;
        file_flags = static_cast<std::uint16_t>((file_flags & ~FILE_MODIFIED) | (saved_flags & FILE_MODIFIED));
    }
}

Mark paste_text(Mark at, int after, int want_end) {
    if (dot_repeat && cut_name == 0) {
        if (last_cut_name >= '1' && last_cut_name <= '8') last_cut_name++;
        cut_name = last_cut_name;
    } else if (cut_name != '.') {
        last_cut_name = cut_name;
    }
    int name = cut_name;
    CutBuffer* buffer = name == 0 ? &numbered(0) : buffer_for(name);
    if (buffer == nullptr) {
        show_message("Invalid cut buffer name: \"%c", name);
        cut_name = 0;
        return 0;
    }
    if (buffer->nblocks <= 0) {
        if (name != 0)
            show_message("Cut buffer \"%c is empty", name);
        else
            show_message("Cut buffer is empty");
        cut_name = 0;
        return 0;
    }
    cut_name = 0;

    if (buffer->line_mode) {
        at = line_start(at);
        if (after) at += MARK_LINE;
    } else if (after) {
        fetch_current(mark_line(at));
        int offset = mark_offset(at);
        if (current_length > 0 && offset < current_length)
            at += char_len_at(current_text, current_length, offset);
    }
    if (at < MARK_LINE) at = MARK_LINE;
    if (at > make_mark(line_count + 1, 0)) at = make_mark(line_count + 1, 0);
    marks[MARK_INPUT] = at;

    begin_change(0);
    char piece[BLOCK_SIZE + 1];
    int n = buffer->nblocks;
    read_buffer_block(*buffer, n - 1, piece);
    int end = real_end(*buffer, piece);
    if (end != 0) piece[end] = '\0';
    if (n == 1) {
        add_text(at, piece + buffer->start);
    } else {
        add_text(at, piece);
        for (int k = n - 2; k >= 1; k--) {
            read_buffer_block(*buffer, k, piece);
            add_text(at, piece);
        }
        read_buffer_block(*buffer, 0, piece);
        add_text(at, piece + buffer->start);
    }
    end_change();

    report_count = mark_line(marks[MARK_INPUT]) - mark_line(at);
    report_label = "pasted";
    return want_end ? marks[MARK_INPUT] - 1 : at;
}

int cut_buffer_text(int c, char* out, int size) {
    CutBuffer* buffer;
    if (c == 0)
        buffer = &numbered(0);
    else if (c >= 'a' && c <= 'z')
        buffer = buffer_for(c);
    else
        return -1;
    if (buffer->nblocks <= 0) return 0;
    if (buffer->nblocks > 1) return size;
    char piece[BLOCK_SIZE + 1];
    int start = buffer->start;
    int end = buffer->end;
    bool have_block = end == END_OF_LINE;
    if (have_block) {
        // Only the block's text counts: read it to find where that ends.
        read_buffer_block(*buffer, 0, piece);
        end = real_end(*buffer, piece);
    }
    int length = end > start ? end - start : 0;
    if (length >= size) return length;
    if (!have_block) read_buffer_block(*buffer, 0, piece);
    std::memcpy(scratch_block, piece + start, length);
    scratch_block[length] = '\0';
    if (out != scratch_block) std::memcpy(out, scratch_block, length + 1);
    return length;
}

void learn_key(int key) {
    if (learn_target != 0 && learn_target != learn_name) {
        bool letter = (learn_target >= 'a' && learn_target <= 'z') || (learn_target >= 'A' && learn_target <= 'Z');
        CutBuffer* buffer = letter ? buffer_for(learn_target) : nullptr;
        learn_length = learn_length >= 2 ? learn_length - 2 : 0;
        if (buffer != nullptr && temp_fd >= 0) {
            empty_buffer(*buffer);
            std::memset(learn_keys + learn_length, 0, sizeof learn_keys - learn_length);
            buffer->blocks.assign(1, block_write_new(learn_keys));
            buffer->nblocks = 1;
            buffer->start = 0;
            buffer->end = static_cast<std::uint16_t>(learn_length);
            buffer->temp_id = temp_number;
        }
        learn_target = 0;
        learn_length = 0;
    }
    if (learn_name != 0) {
        learn_target = learn_name;
        if (learn_length < LEARN_FULL) learn_keys[learn_length++] = static_cast<char>(key);
        if (learn_length >= LEARN_FULL) {
            show_message("Learn buffer full");
            learn_name = 0;
            learn_length += 2;
        }
    }
}

void free_all_buffers() {
    close_temp();
    for (CutBuffer& buffer : cut_buffers) empty_buffer(buffer);
    release_temp(temp_number);
}

}  // namespace morak
