// Text that the cut buffers hold: each buffer is a list of temp-file blocks, which block
// recycling leaves alone, and a temp file stays on disk while a buffer names its blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace morak {

constexpr int CUT_BUFFERS  = 36;  // "1"-"9", "a"-"z", "."
constexpr int CUT_NUMBERED = 0;   // index of "1"
constexpr int CUT_NAMED    = 9;   // index of "a"
constexpr int CUT_DOT      = 35;  // index of "."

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

// Write up to `room` block numbers of the current temp file that buffers hold; returns how
// many there are in all (more than room means some were not written).
int  held_blocks(std::uint16_t* out, int room);
// Delete temp file number n unless it is open or a buffer still needs it.
void release_temp(int n);
// Abandon the current temp file (kept on disk while a buffer names its blocks).
void close_temp();
// At an exit that may come from a signal handler (so nothing is freed): delete the temp
// files the buffers name, and the current one (temp_name) with `with_current`; the
// current one stays when it is kept for the recover program.
void remove_temp_files(bool with_current);
// A temp file number that a buffer still names.
bool temp_id_in_use(int n);

}  // namespace morak
