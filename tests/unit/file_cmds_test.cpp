// The argument list as args builds it from its input form: runs of blanks end names, 0xFF
// stands for a blank inside a name, and the 2048-byte list never overflows.
#include "ex/file_cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/entry.h"

namespace morak {
namespace {

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    const char* p = arg_list;
    for (int k = 0; k < arg_count; ++k) {
        names.emplace_back(p);
        p += names.back().size() + 1;
    }
    return names;
}

TEST(Args, BuildsTheListFromItsInputForm) {
    struct Case {
        std::string              argument;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a.c",                   {"a.c"}},
        {"a.c b.c c.c",           {"a.c", "b.c", "c.c"}},
        {"  a.c \t  b.c  ",       {"a.c", "b.c"}},
        {"my\xFF" "file.c other", {"my file.c", "other"}},
    };
    edit_mode = EX_MODE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string text = c.argument;
        arg_index = 3;
        cmd_args(0, 0, CODE_ARGS, 1, text.data());
        EXPECT_EQ(listed_names(), c.names);
        EXPECT_EQ(arg_index, -1);
    }
}

TEST(Args, AnArgumentLongerThanTheListIsCutWithoutOverflow) {
    std::string text(3000, 'n');
    text[1500] = ' ';
    edit_mode = EX_MODE;
    cmd_args(0, 0, CODE_ARGS, 1, text.data());
    ASSERT_EQ(arg_count, 2);
    std::vector<std::string> names = listed_names();
    EXPECT_EQ(names[0].size(), 1500u);
    EXPECT_EQ(names[0].size() + 1 + names[1].size(), static_cast<std::size_t>(ARG_LIST_SIZE - 1));
}

}  // namespace
}  // namespace morak
