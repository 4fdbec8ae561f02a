// Cut buffers: named, numbered and "." buffers that record which temp-file blocks hold their
// text (never a copy), yank and put, and the learn buffer of recorded keys.
#pragma once

#include <cstdint>

#include "store/held.h"
#include "store/lines.h"

namespace morak {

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
// Empty every buffer and delete every temp file no longer needed (at exit).
void free_all_buffers();

}  // namespace morak
