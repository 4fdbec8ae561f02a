// The mouse in visual command mode: a click puts the cursor on the character under the
// pointer, a drag selects the characters from the press to the release, the wheel scrolls.
#pragma once

#include "store/lines.h"

namespace morak {

constexpr int WHEEL_LINES = 3;   // lines one turn of the wheel scrolls

// The text position a screen cell shows: the character under it, or the last character of
// its line when the cell lies past the line's end; 0 on a "~" row, on the message row and
// outside the screen.
Mark mouse_position(int column, int row);

// Acts on mouse_event (a KEY_MOUSE of get_key_or_mouse) in visual command mode.
void mouse_command();

// A key came between a press and its release: the press starts no selection any more.
void end_mouse_drag();

}  // namespace morak
