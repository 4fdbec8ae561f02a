// The tag command, which jumps to a name's definition through the tags files, and pop,
// which returns along the tag stack.
#pragma once

#include <string>

#include "ex/table.h"
#include "store/lines.h"

namespace morak {

constexpr int TAG_NAME_SIZE   = 128;  // bytes of prev_tag
constexpr int TAG_STACK_SIZE  = 15;   // entries of tag_stack

// A place to return to.
struct TagStackEntry {
    Mark        position = 0;  // the cursor when the tag command ran
    std::string file;          // the file it belongs to
};

extern char          prev_tag[TAG_NAME_SIZE];     // the last requested tag name
extern TagStackEntry tag_stack[TAG_STACK_SIZE];   // oldest first
extern int           tag_top;                     // index of the newest entry; -1 when empty

void cmd_tag(Mark from, Mark to, int code, int bang, char* argument);  // tag
void cmd_pop(Mark from, Mark to, int code, int bang, char* argument);  // pop

}  // namespace morak
