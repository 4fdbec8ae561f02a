// Every unit-test program uses the layers as the editor does: connected before any test runs.
#include "main/entry.h"

namespace {

[[maybe_unused]] const bool connected = (morak::connect_layers(), true);

}  // namespace
