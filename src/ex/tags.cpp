// The tag and pop commands and the tag stack.
#include "ex/tags.h"

namespace morak {

char          prev_tag[TAG_NAME_SIZE] = "";
TagStackEntry tag_stack[TAG_STACK_SIZE];
int           tag_top = -1;

void cmd_tag(Mark, Mark, int, int, char*) {}
void cmd_pop(Mark, Mark, int, int, char*) {}

}  // namespace morak
