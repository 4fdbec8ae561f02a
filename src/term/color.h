// Screen colours: the colour byte of each role and the "color" command, which rewrites the
// attribute sequences (or the console's attribute table in PC BIOS mode).
#pragma once

#include "store/lines.h"

namespace morak {

extern unsigned char role_colors[8];   // PC colour byte per role; normal 0 = none set yet

// 1 when set, 0 when the terminal cannot show colours (its buffers stay as they were).
int  set_role_color(int role, int color);
void cmd_color(Mark from, Mark to, int code, int bang, char* argument);
void write_color_commands(int fd);     // the colour commands for a start-up script

}  // namespace morak
