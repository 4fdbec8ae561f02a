// Cut buffers: named, numbered and "." buffers that record which temp-file blocks hold their
// text (never a copy), yank and put, and the learn buffer of recorded keys.
#pragma once

#include <cstdint>
#include <vector>

#include "store/lines.h"

namespace morak {

constexpr int CUT_BUFFERS = 36;  // "1"-"9", "a"-"z", "."

// One cut buffer: the temp-file blocks that hold its text, from `start` in the first to `end`
// in the last.
struct CutBuffer {
    std::vector<std::uint16_t> blocks;  // temp-file block numbers, in order
    std::int16_t  nblocks   = 0;        // entries in blocks; 0 = empty
    std::uint16_t start     = 0;        // offset of the first byte in the first block
    std::uint16_t end       = 0;        // offset past the last byte in the last; 2047 = to its text's end
    std::uint16_t temp_id   = 0;        // temp_number of the temp file holding the blocks
    std::uint8_t  line_mode = 0;        // the buffer holds whole lines
};

extern CutBuffer cut_buffers[CUT_BUFFERS];  // 0-8 "1"-"9", 9-34 "a"-"z", 35 "."
extern int       cut_name;                  // buffer for the next cut or put; 0 = unnamed
extern int       last_cut_name;             // name of the last cut or put other than "."
extern int       learn_name;                // buffer keys are being recorded into; 0 = none
extern int       learn_target;              // buffer the collected keys belong to; 0 = none
extern char      learn_keys[2048];          // the collected keys
extern int       learn_length;              // number of collected keys
extern int       dot_repeat;                // set while "." replays a command (by the visual loop)

// Choose the buffer for the next cut or put.
void select_cut_buffer(int c);
// Store [from, to) in the buffer named by cut_name.
void cut_text(Mark from, Mark to);
// Insert the buffer named by cut_name at `at` (after the character or line with `after`);
// returns the end of the pasted text minus one with want_end, else the insertion point;
// 0 on failure.
Mark paste_text(Mark at, int after, int want_end);
// Copy a one-block buffer ("a"-"z", or 0 for "1") into out when shorter than size; returns
// its length, 0 when empty, size when it does not fit (nothing copied), -1 for a bad name.
int  cut_buffer_text(int c, char* out, int size);
// Called for every key read: records keys into the learn buffer.
void learn_key(int key);
// Write up to `room` block numbers of the current temp file that buffers hold; returns how
// many there are in all (more than room means some were not written).
int  held_blocks(std::uint16_t* out, int room);
// Delete temp file number n unless it is open or a buffer still needs it.
void release_temp(int n);
// Abandon the current temp file (kept on disk while a buffer names its blocks).
void close_temp();
// Empty every buffer and delete every temp file no longer needed (at exit).
void free_all_buffers();
// At an exit that may come from a signal handler (so nothing is freed): delete the temp
// files the buffers name, and the current one (temp_name) with `with_current`; the
// current one stays when it is kept for the recover program.
void remove_temp_files(bool with_current);
// A temp file number that a buffer still names.
bool temp_id_in_use(int n);

}  // namespace morak
