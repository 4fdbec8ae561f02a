// Screen colours: the colour byte of each role and the "color" command, which rewrites the
// attribute sequences (or the console's attribute table in PC BIOS mode).
#pragma once

namespace morak {

extern unsigned char role_colors[8];   // PC colour byte per role; normal 0 = none set yet

// 1 when set, 0 when the terminal cannot show colours (its buffers stay as they were).
int  set_role_color(int role, int color);
// The color command: sets a role's colour (and the derived roles' with the first colour) or,
// without an argument, lists them. complain: a terminal that cannot show colours is told so.
void color_command(const char* argument, bool complain);
void write_color_commands(int fd);     // the colour commands for a start-up script

}  // namespace morak
