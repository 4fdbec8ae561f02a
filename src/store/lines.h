// Lines, text positions and the two-byte character rules: line access by number through the
// block store, Mark packing, and the character-class and case tables.
#pragma once

#include <cstdint>

namespace morak {

// A text position: line number × 2048 + byte offset within the line; 0 means no position.
using Mark = std::int32_t;

}  // namespace morak
