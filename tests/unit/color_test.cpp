// The color command: parsing, the derived roles, the ANSI sequences, the listing and the
// start-up script lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "ex/table.h"
#include "main/entry.h"
#include "options/options.h"
#include "store/blocks.h"
#include "term/color.h"
#include "term/console.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

// Runs the color command on text arguments and checks what it leaves behind: a byte per role in
// role_colors, the escape sequences in attribute_strings, the pcbios table and the printed
// messages. A role's byte has the foreground in its low four bits, the background in the next
// three and blinking in the top one. This state is global, so use_terminal sets up the terminal
// again before the commands under test. The last test reads the script lines back through a pipe.
std::string output_of(const std::function<void()>& step) { return test::output_of(flush_output, step); }

// cmd_color takes a writable buffer, hence the copy. The result holds everything the command
// sends, colour sequences as well as messages.
std::string color(const char* argument) {
    std::string arg = argument;
    return output_of([&] { cmd_color(0, 0, 0, 0, arg.data()); });
}

void use_terminal(const char* name, const char* termcap = nullptr) {
    // Without an entry the variable is removed, so one left by an earlier test cannot describe
    // this terminal.
    if (termcap) ::setenv("TERMCAP", termcap, 1);
    else ::unsetenv("TERMCAP");
    // Undoes the setting that the pcbios test makes.
    opt_pcbios = 0;
    edit_mode = EX_MODE;
    term_setup(name);
}

std::string colors() {
    // The explicit length matters, because a role's byte can be zero and would end a C string.
    return std::string(reinterpret_cast<const char*>(role_colors), 8);
}

TEST(ColorCommand, FirstColorDerivesTheOtherRoles) {
    use_terminal("ansi");
    std::string sent = color("red");
    // Red on black is 04. Standout swaps the halves to 40, bold adds the bright bit for 0C, quit
    // is 07, and the last four roles take the standout value.
    EXPECT_EQ(colors(), std::string("\x04\x40\x0C\x07\x40\x40\x40\x40", 8));
    // Each sequence starts with a reset, so bold or blinking from the role before does not linger.
    EXPECT_STREQ(attribute_strings[ATTR_NORMAL], "\x1b[m\x1b[31;40m");
    EXPECT_EQ(sent.find("\x1b[m\x1b[31;40m"), 0u);   // the normal colour is sent at once
    EXPECT_STREQ(attribute_strings[ATTR_STANDOUT_ON], "\x1b[m\x1b[30;41m");
    EXPECT_STREQ(attribute_strings[ATTR_STANDOUT_OFF], "\x1b[m\x1b[31;40m");
    // Brightness is sent as a trailing 1 beside the plain colour: 0C gives 31;40;1.
    EXPECT_STREQ(attribute_strings[ATTR_BOLD_ON], "\x1b[m\x1b[31;40;1m");
    EXPECT_STREQ(attribute_strings[ATTR_QUIT], "\x1b[m\x1b[37;40m");
    EXPECT_STREQ(attribute_strings[ATTR_POPUP], "\x1b[m\x1b[30;41m");
    EXPECT_STREQ(attribute_strings[ATTR_UNDERLINE_OFF], "\x1b[m\x1b[31;40m");
    EXPECT_EQ(color(""),
              "color normal red on black\n\r"
              "color standout black on red\n\r"
              "color bold light red on black\n\r"
              "color quit white on black\n\r"
              "color underlined black on red\n\r"
              "color italics black on red\n\r"
              "color popup black on red\n\r"
              "color visible black on red\n\r");
}

TEST(ColorCommand, Parsing) {
    struct Case {
        const char* argument;
        int normal;      // the normal role's byte afterwards
        int standout;
        int bold;
    };
    // Standout swaps the two colours and drops brightness and blinking: 1F becomes 71, and 88
    // becomes 00. Bold brightens a plain foreground, 21 to 29, but turns an already bright one
    // into bright white, 3A to 3F, keeping background and blinking.
    const Case cases[] = {
        {"bright white on blue",           0x1F, 0x71, 0x1F},
        {"standout bright yellow on blue", 0x1E, 0x61, 0x1F},   // no colour yet: normal
        {"blinking gray",                  0x88, 0x00, 0x8F},
        {"light  green   on  cyan",        0x3A, 0x23, 0x3F},
        {"blue red green",                 0x21, 0x12, 0x29},  // later colours replace the background
        {"v yellow",                       0x0E, 0x60, 0x0F},
    };
    for (const Case& c : cases) {
        // Derivation happens only for the first colour set, so each case must start with no
        // colours at all.
        for (unsigned char& b : role_colors) b = 0;
        use_terminal("ansi");
        color(c.argument);
        EXPECT_EQ(role_colors[ROLE_NORMAL], c.normal) << c.argument;
        EXPECT_EQ(role_colors[ROLE_STANDOUT], c.standout) << c.argument;
        EXPECT_EQ(role_colors[ROLE_BOLD], c.bold) << c.argument;
        EXPECT_EQ(role_colors[ROLE_QUIT], 0x07) << c.argument;
        EXPECT_EQ(role_colors[ROLE_VISIBLE], c.standout & 0x7F) << c.argument;
    }
}

TEST(ColorCommand, LaterCommandsSetOneRoleOnTheNormalBackground) {
    use_terminal("ansi");
    color("white on blue");
    color("bold yellow");
    // No background was named, so bold takes the blue of normal: 10 plus bright yellow 0E.
    EXPECT_EQ(role_colors[ROLE_BOLD], 0x1E);
    EXPECT_STREQ(attribute_strings[ATTR_BOLD_ON], "\x1b[m\x1b[33;44;1m");
    EXPECT_STREQ(attribute_strings[ATTR_BOLD_OFF], "\x1b[m\x1b[37;44m");
    color("normal black on white");
    // End buffers that were the old normal follow the new one.
    EXPECT_STREQ(attribute_strings[ATTR_BOLD_OFF], "\x1b[m\x1b[30;47m");
    EXPECT_STREQ(attribute_strings[ATTR_STANDOUT_OFF], "\x1b[m\x1b[30;47m");
    // White on blue, 17, gave 71 by the swap; deriving again from black on white, 70, would have
    // given 07.
    EXPECT_EQ(role_colors[ROLE_STANDOUT], 0x71);   // no longer derived
}

TEST(ColorCommand, ErrorsChangeNothing) {
    use_terminal("ansi");
    struct Case {
        const char* argument;
        const char* message;
    };
    // Names are case-sensitive and a tab does not separate words. A line with modifiers or a role
    // but no foreground gets the usage text, and an empty one asks for the listing.
    const Case cases[] = {
        {"foo",          "Invalid color name: foo\n"},
        {"red Blue",     "Invalid color name: Blue\n"},
        {"red\tblue",    "Invalid color name: red\tblue\n"},
        {"on",           "usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]\n"},
        {"bright bold",  "usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]\n"},
        {"",             "no colors have been set\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(color(c.argument), std::string(c.message) + "\r") << c.argument;
        // In "red Blue" the first word is valid, yet nothing is stored: the whole argument has to
        // parse first.
        EXPECT_EQ(colors(), std::string(8, '\0')) << c.argument;
        EXPECT_STREQ(attribute_strings[ATTR_NORMAL], "\x1b[m") << c.argument;
    }
}

TEST(ColorCommand, TerminalWithoutAnsiColours) {
    // The markers <se> and <so> are plain text, so a check can tell the terminal's own strings
    // from generated sequences.
    use_terminal("t", "t|test:up=\\E[1A:cm=\\E[%i%d;%dH:ce=\\E[K:se=<se>:so=<so>:");
    temp_fd = -1;
    // 0 reports that no sequence could be made; the cursor-up test below gets 1 for success.
    EXPECT_EQ(set_role_color(ROLE_NORMAL, 0x04), 0);
    EXPECT_EQ(color("red"), "");   // silent before a file is open
    temp_fd = 0;
    EXPECT_NE(color("red").find("Don't know how to set colors for this terminal\n"), std::string::npos);
    EXPECT_STREQ(attribute_strings[ATTR_NORMAL], "<se>");
    // The colour is recorded even though the terminal cannot show it, so the listing still names
    // it. The 27 characters are exactly the first line with its line end.
    EXPECT_EQ(color("").substr(0, 27), "color normal red on black\n\r");
}

TEST(ColorCommand, ATerminalWithoutAnsiColoursSaysSoOncePerCommand) {
    use_terminal("t", "t|test:up=\\E[1A:cm=\\E[%i%d;%dH:ce=\\E[K:se=<se>:so=<so>:");
    temp_fd = 0;
    // The derived roles fail the same way: one message, not one (and one pause) per role.
    EXPECT_EQ(color("red"), "Don't know how to set colors for this terminal\n\r");
    // The same eight bytes as on an ANSI terminal: derivation does not depend on the sequences.
    EXPECT_EQ(colors(), std::string("\x04\x40\x0C\x07\x40\x40\x40\x40", 8));
    EXPECT_STREQ(attribute_strings[ATTR_STANDOUT_ON], "<so>");
}

TEST(ColorCommand, ApplicationCursorUpIsAnsiToo) {
    // Unlike the refused entry above, this one has another cursor-up string and no standout
    // strings.
    use_terminal("t", "t|test:up=\\EOA:cm=\\E[%i%d;%dH:ce=\\E[K:");
    EXPECT_EQ(set_role_color(ROLE_POPUP, 0x2F), 1);
    EXPECT_STREQ(attribute_strings[ATTR_POPUP], "\x1b[m\x1b[37;42;1m");
}

TEST(ColorCommand, PcbiosWritesTheAttributeTable) {
    ::unsetenv("TERMCAP");
    opt_pcbios = 1;
    edit_mode = EX_MODE;
    term_setup("pcbios");
    std::string arg = "bright white on blue";
    cmd_color(0, 0, 0, 0, arg.data());
    EXPECT_EQ(role_attributes[ROLE_NORMAL], 0x1F);
    EXPECT_EQ(role_attributes[ROLE_STANDOUT], 0x71);
    EXPECT_EQ(role_attributes[ROLE_QUIT], 0x07);
    // The table has a second set of eight entries for monochrome; the colour half went to 71 while
    // this one keeps 70.
    EXPECT_EQ(role_attributes[8 + ROLE_STANDOUT], 0x70);   // monochrome half untouched
}

TEST(WriteColorCommands, LinesForAScript) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    write_color_commands(fds[1]);   // nothing set: nothing written
    use_terminal("ansi");
    color("bright white on blue");
    write_color_commands(fds[1]);
    ::close(fds[1]);
    std::string got;
    char buf[512];
    // The loop ends only because the write end was closed above; otherwise read would wait for
    // more. Nothing is read until both calls have written, so their text must fit in the pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    // Lines end in a bare newline, unlike the listing on the terminal, and a line from the first
    // call would show up ahead of these.
    EXPECT_EQ(got,
              "color normal bright white on blue\n"
              "color standout blue on white\n"
              "color bold bright white on blue\n"
              "color quit white on black\n"
              "color underlined blue on white\n"
              "color italics blue on white\n"
              "color popup blue on white\n"
              "color visible blue on white\n");
}

}  // namespace
}  // namespace morak
