// The system's terminal descriptions: an entry of the terminfo database, read through
// ncurses' termcap interface and written out as a description in termcap syntax.
#pragma once

namespace morak {

// The description of the terminal name as the termcap lookups read it (a static text that the
// next call rewrites), or null when the database has no entry of that name.
const char* terminfo_description(const char* name);

}  // namespace morak
