// The ex command table: what typed names find, given the order of the table.
#include "ex/table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morak {
namespace {

TEST(ExCommandTable, TypedNamesFindTheirCommands) {
    struct Case {
        const char* typed;
        const char* command;  // null: no entry matches
    };
    const Case cases[] = {
        {"", "print"},      {"p", "print"},      {"g", "global"},    {"j", "join"},
        {"l", "list"},      {"N", "Next"},       {"q", "quit"},      {"y", "yank"},
        {"a", "append"},    {"c", "change"},     {"ch", "change"},   {"d", "delete"},
        {"e", "edit"},      {"i", "insert"},     {"m", "move"},      {"mo", "move"},
        {"ma", "mark"},     {"map", "map"},      {"mak", "make"},    {"n", "next"},
        {"ne", "next"},     {"nu", "number"},    {"r", "read"},      {"re", "read"},
        {"rew", "rewind"},  {"s", "substitute"}, {"su", "substitute"}, {"se", "set"},
        {"sh", "shell"},    {"so", "source"},    {"t", "to"},        {"ta", "tag"},
        {"th", "then"},     {"u", "undo"},       {"un", "undo"},     {"unm", "unmap"},
        {"una", "unabbreviate"}, {"v", "vglobal"}, {"ve", "version"}, {"vi", "visual"},
        {"w", "write"},     {"wq", "wq"},        {"x", "xit"},       {"co", "copy"},
        {"col", "color"},   {"chd", "chdir"},    {"pu", "put"},      {"po", "pop"},
        {"pre", "previous"}, {"el", "else"},     {"er", "errlist"},  {"ex", "ex"},
        // A full name that is a prefix of the typed word also matches.
        {"ka", "k"},        {"printx", "print"}, {"substitutes", "substitute"},
        // Case matters, and a word that fits no entry finds nothing.
        {"P", nullptr},     {"zz", nullptr},     {"Nexts", "Next"},  {"%", nullptr},
        {"!", "!"},         {"\"", "\""},        {"&", "&"},         {"~", "~"},
        {"@", "@"},         {"=", "="},          {"#", "#"},         {"<", "<"},
    };
    for (const Case& c : cases) {
        const ExCommand* entry = lookup_ex_command(c.typed, static_cast<int>(std::strlen(c.typed)));
        if (!c.command) {
            EXPECT_EQ(entry, nullptr) << "typed \"" << c.typed << "\"";
        } else {
            ASSERT_NE(entry, nullptr) << "typed \"" << c.typed << "\"";
            EXPECT_STREQ(entry->name, c.command) << "typed \"" << c.typed << "\"";
        }
    }
}

// Commands that share a handler are told apart by their code; these pairs must agree.
TEST(ExCommandTable, SharedCommandsAgreeOnHandlerAndCode) {
    const char* pairs[][2] = {
        {"&", "~"}, {"Next", "previous"}, {"k", "mark"}, {"cd", "chdir"}, {"to", "copy"},
    };
    for (auto& pair : pairs) {
        const ExCommand* a = lookup_ex_command(pair[0], static_cast<int>(std::strlen(pair[0])));
        const ExCommand* b = lookup_ex_command(pair[1], static_cast<int>(std::strlen(pair[1])));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->handler, b->handler) << pair[0] << " " << pair[1];
        EXPECT_EQ(a->code, b->code) << pair[0] << " " << pair[1];
        EXPECT_EQ(a->flags, b->flags) << pair[0] << " " << pair[1];
    }
}

}  // namespace
}  // namespace morak
