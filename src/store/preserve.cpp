// Crash preservation through the external preserve program.
#include "store/preserve.h"

#include "platform/platform.h"

namespace morak {

void preserve_and_exit(int signal_number) { process_exit(signal_number); }

}  // namespace morak
