// Undo: change brackets and the one-step undo (and undo of the undo) of the last change,
// by swapping the block map with the header written at the start of the change.
#pragma once

#include <cstdint>

#include "store/blocks.h"
#include "store/modify.h"

namespace morak {

extern int          change_depth;                  // open change brackets
extern std::int32_t undo_line_index[MAX_BLOCKS];   // line_index at the start of the last change
extern Mark         undo_marks[NUM_MARKS];         // marks at the start of the last change
extern std::int32_t undo_line_count;               // line_count at the start of the last change
extern Mark         undo_cursor;                   // cursor at the start of the last change

// Open a change bracket; callers pass 0, only undo passes 1.
void begin_change(int for_undo);
// Close a change bracket.
void end_change();
// Close every open bracket as one undoable change and repair the mode after an interrupt.
void abort_change();
// Restore the text as before the last change: 1 if restored, 0 if there was nothing to undo.
int  undo();

}  // namespace morak
