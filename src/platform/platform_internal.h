// Shared between the files of the platform layer only.
#pragma once

namespace morak {

void run_flush_hook();   // writes out buffered screen output, when a hook is set

}  // namespace morak
