// Terminal set-up from a description and the bytes the screen primitives send.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ex/option_cmds.h"
#include "main/entry.h"
#include "options/options.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "term/console.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

// A description with every capability the primitives use, told apart by their values.
const char* FULL =
    "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=<ce>:so=<so>:se=<se>:us=<us>:ue=<ue>:md=<md>:me=<me>:"
    "im=<im>:ei=<ei>:ic=<ic>:al=<al>:dl=<dl>:li#30:co#90:am:";

// Points TERMCAP at a whole description and lets term_setup find it under the name "t". pcbios is
// turned off so that the description is used, and edit_mode is put back to visual because
// term_setup can leave it at EX_MODE. All of this is global state, so a test that depends on the
// terminal sets it up first.
void setup(const char* termcap) {
    ::setenv("TERMCAP", termcap, 1);
    opt_pcbios = 0;
    edit_mode = VISUAL_MODE;
    term_setup("t");
}

// Everything a step sends to the screen, flushed.
std::string output_of(const std::function<void()>& step) {
    // Output can wait in the terminal layer's buffer or in the console driver's, so both are
    // flushed; a step is then judged by its bytes whichever driver it used.
    return test::output_of([] { flush_output(); con_flush(); }, step);
}

TEST(TermSetup, ReadsTheDescription) {
    setup(FULL);
    EXPECT_EQ(screen_rows, 30);
    EXPECT_EQ(screen_cols, 90);
    EXPECT_EQ(visual_capable, 1);
    // FULL has am and no xn, so writing the last column wraps at once. The next test adds xn and
    // expects 0.
    EXPECT_EQ(wraps_at_margin, 1);
    EXPECT_STREQ(attribute_strings[ATTR_STANDOUT_ON], "<so>");
    EXPECT_STREQ(attribute_strings[ATTR_NORMAL], "<se>");
    EXPECT_STREQ(attribute_strings[ATTR_POPUP], "<so>");
    EXPECT_STREQ(attribute_strings[ATTR_VISIBLE], "<so>");   // mv defaults to so
    EXPECT_STREQ(cap_as, "<us>");                            // italics fall back to underline
    EXPECT_STREQ(attribute_strings[ATTR_ITALICS_OFF], "<ue>");
    EXPECT_STREQ(attribute_strings[ATTR_QUIT], "");
    // A key the description does not give is null, while an absent attribute such as the quit
    // colour above is an empty string.
    EXPECT_EQ(cap_ku, nullptr);
}

TEST(TermSetup, PairsUgAndKeys) {
    // This description leaves out se on purpose, so that so has no partner, and gives both kN and
    // PD, which compete for one key.
    setup("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:so=<so>:us=<us>:ue=<ue>:md=<md>:me=<me>:ug#1:xn:am:"
          "kl=\b:K2=<K2>:kN=<kN>:PD=<PD>:kh=<kh>:k0=<F10>:a9=<A9>:ve=<ve>:vs=<vs>:mv=<mv>:");
    EXPECT_STREQ(cap_so, "");          // se is missing, so both are empty
    EXPECT_STREQ(cap_se, "");
    EXPECT_STREQ(cap_us, "");          // ug#1: no underline, bold or italics
    EXPECT_STREQ(cap_md, "");
    EXPECT_STREQ(cap_as, "");
    EXPECT_EQ(wraps_at_margin, 0);     // am with xn
    EXPECT_EQ(cap_kl, nullptr);        // a single BS is not a key
    EXPECT_STREQ(cap_kP, "<K2>");
    // PD wins over kN when both are present.
    EXPECT_STREQ(cap_kN, "<PD>");
    EXPECT_STREQ(cap_kh, "<kh>");
    EXPECT_EQ(cap_kH, nullptr);
    // k0 fills the first slot and a9 slot 39. k1 is not given, so slot 1 stays null instead of
    // taking a neighbour's string.
    EXPECT_STREQ(function_keys[0], "<F10>");
    EXPECT_STREQ(function_keys[39], "<A9>");
    EXPECT_EQ(function_keys[1], nullptr);
    // One capability can serve several cursor shapes: ve fills both cQ and cI, and vs fills cV.
    EXPECT_STREQ(cap_cQ, "<ve>");
    EXPECT_STREQ(cap_cV, "<vs>");
    EXPECT_STREQ(cap_cI, "<ve>");
    EXPECT_STREQ(attribute_strings[ATTR_VISIBLE], "<mv>");
}

// Does the work of setup by hand, because the message term_setup writes has to be captured. Only
// ce is missing, so the message must name ce and not up.
TEST(TermSetup, MissingRequiredCapabilitiesMeanExMode) {
    ::setenv("TERMCAP", "t|test:up=\\E[A:cm=\\E[%i%d;%dH:", 1);
    opt_pcbios = 0;
    edit_mode = VISUAL_MODE;
    std::string out = output_of([] { term_setup("t"); });
    EXPECT_NE(out.find("This termcap entry lacks the :ce=: capability"), std::string::npos) << out;
    EXPECT_EQ(out.find(":up=:"), std::string::npos);
    EXPECT_EQ(visual_capable, 0);
    EXPECT_EQ(edit_mode, EX_MODE);
    // The missing string becomes empty, not null.
    EXPECT_STREQ(cap_ce, "");
}

TEST(TermSetup, SmallDescriptionWithoutConsoleSizeFallsBack) {
    // A line count of 0 is treated like the absent co: neither gives a size, so 24 by 80 is used.
    setup("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#0:");
    EXPECT_EQ(screen_rows, 24);
    EXPECT_EQ(screen_cols, 80);
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program;
// the environment is set in the parent beforehand. The two small screens fail on one dimension
// each, 1 row and then 29 columns, with the other large enough.
TEST(TermSetupDeathTest, UnknownTermAndTinyScreen) {
    ::unsetenv("TERMCAP");
    EXPECT_EXIT(term_setup("nosuchterm"), testing::ExitedWithCode(3), "Unrecognized TERM type\n");
    ::setenv("TERMCAP", "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#1:co#80:", 1);
    EXPECT_EXIT(term_setup("t"), testing::ExitedWithCode(2), "Screen too small\n");
    ::setenv("TERMCAP", "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:li#25:co#29:", 1);
    EXPECT_EXIT(term_setup("t"), testing::ExitedWithCode(2), "Screen too small\n");
}

// Positions are given as column, row, counted from 0, while the sequence has row, column, counted
// from 1: move_to(4, 2) sends 3;5, and the bottom of 30 rows is 30;1.
TEST(Primitives, EscapeSequenceBytes) {
    setup(FULL);
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string expected;
    };
    // The steps share one terminal state and run in this order, so a case can depend on those
    // before it: clear_eol sends <ce> because the row reached by move_to_bottom is not known to be
    // blank. In the role cases, a new role first ends the old one, and end_attribute after
    // ROLE_NORMAL has nothing left to send.
    const Case cases[] = {
        {"out_char LF adds CR",  [] { out_char('a'); out_char('\n'); },   "a\n\r"},
        {"out_text adds no CR",  [] { out_text("x\ny"); },                "x\ny"},
        {"move_to",              [] { move_to(4, 2); },                   "\x1b[3;5H"},
        {"move_to_bottom",       [] { move_to_bottom(); },                "\x1b[30;1H"},
        {"clear_eol",            [] { clear_eol(); },                     "<ce>"},
        {"standout",             [] { standout_on(); out_char('m'); standout_off(); }, "<so>m<se>"},
        {"insert_char",          [] { insert_char('z'); },                "<im><ic>z<ei>"},
        {"insert_char_pair",     [] { insert_char_pair(0xB0, 0xA1); },    "<im><ic><ic>\xB0\xA1<ei>"},
        {"bold then underline",  [] { set_attribute(ROLE_BOLD); set_attribute(ROLE_UNDERLINED); end_attribute(); },
                                 "<md><me><us><ue>"},
        {"plain role ends bold", [] { set_attribute(ROLE_BOLD); set_attribute(ROLE_NORMAL); end_attribute(); },
                                 "<md><me>"},
        {"no quit colour",       [] { EXPECT_EQ(restore_quit_color(), 0); }, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(output_of(c.step), c.expected) << c.what;
}

TEST(Primitives, QuitColourNeedsAnsiUp) {
    setup(FULL);
    // Written straight into the table, since FULL gives no quit colour.
    std::snprintf(attribute_strings[ATTR_QUIT], ATTRIBUTE_SIZE, "<quit>");
    EXPECT_EQ(output_of([] { EXPECT_EQ(restore_quit_color(), 1); }), "\x1b[m<quit><ce>");
    setup("t|test:up=^K:cm=\\EY:ce=<ce>:");
    // Set again after the second setup, so that the 0 below comes from the form of up and not from
    // an empty colour.
    std::snprintf(attribute_strings[ATTR_QUIT], ATTRIBUTE_SIZE, "<quit>");
    EXPECT_EQ(output_of([] { EXPECT_EQ(restore_quit_color(), 0); }), "");
}

TEST(Primitives, FlushIfFullWaitsForTheThreshold) {
    setup(FULL);
    // The counts below are exact, so the buffer has to start empty.
    flush_output();
    std::string out = output_of([] {
        for (int i = 0; i < OUTPUT_FLUSH_LEVEL; ++i) out_char('x');
        flush_if_full();
        // Exactly at the threshold nothing is sent; the flush comes with one byte more.
        EXPECT_EQ(output_fill, OUTPUT_FLUSH_LEVEL);
        out_char('y');
        flush_if_full();
        EXPECT_EQ(output_fill, 0);
    });
    EXPECT_EQ(out.size(), static_cast<std::size_t>(OUTPUT_FLUSH_LEVEL + 1));
}

TEST(Primitives, LongOutputIsNeverLost) {
    setup(FULL);
    std::string out = output_of([] {
        // flush_if_full is not called here, so out_char itself has to make room when the buffer
        // fills.
        for (int i = 0; i < 3 * OUTPUT_BUFFER_SIZE; ++i) out_char('a' + i % 26);
    });
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * OUTPUT_BUFFER_SIZE));
    // The first byte past one full buffer: a byte lost or sent twice at that boundary would shift
    // the letter.
    EXPECT_EQ(out[OUTPUT_BUFFER_SIZE], 'a' + OUTPUT_BUFFER_SIZE % 26);
}

TEST(Primitives, PcbiosModeUsesTheConsole) {
    ::unsetenv("TERMCAP");
    opt_pcbios = 1;
    term_setup("pcbios");
    // Fixed after term_setup so that the result does not depend on the size of the real console.
    screen_rows = 25;
    screen_cols = 80;
    std::string out = output_of([] {
        move_to(3, 1);
        standout_on();
        out_char('x');
        standout_off();
        set_attribute(ROLE_BOLD);
        out_text("y");
        set_attribute(ROLE_NORMAL);
    });
    // The colour goes out with the next character, not when the role changes. Between x and y the
    // role passes through normal to bold, yet one sequence is sent, and the final ROLE_NORMAL
    // sends nothing.
    EXPECT_EQ(out, "\x1b[2;4H\x1b[0;95;44mx\x1b[0;93;44my");
    // The text went to the console driver, so the terminal layer's buffer was not used; the cursor
    // moved from column 3 past x and y to 5.
    EXPECT_EQ(output_fill, 0);
    EXPECT_EQ(current_role, ROLE_NORMAL);
    EXPECT_EQ(con_cursor_column(), 5);
}

// Setting or resetting pcbios while the editor runs takes the other driver at once.
TEST(Primitives, SettingPcbiosSwitchesTheDriver) {
    setup(FULL);
    build_char_classes(opt_flipcase);   // the set command reads option names by them
    // Takes its argument by value because set_options wants writable text.
    auto set = [](std::string argument) { set_options(argument.data()); };
    auto draw = [] {
        move_to(3, 1);
        standout_on();
        out_char('x');
        standout_off();
        insert_char('y');
    };
    set("pcbios");
    // The console driver inserts no characters, so insert_char just writes y in the normal colour.
    EXPECT_EQ(output_of(draw), "\x1b[2;4H\x1b[0;95;44mx\x1b[0;97;44my");
    EXPECT_FALSE(can_insert_chars());
    set("nopcbios");
    // The previous drawing ended in column 5 of this row, yet the full motion is sent and not two
    // backspaces: the position is not carried over between drivers.
    EXPECT_EQ(output_of(draw), "\x1b[2;4H<so>x<se><im><ic>y<ei>");
    EXPECT_TRUE(can_insert_chars());
}

// The terminal layer follows what it sent, and leaves out what would change nothing.
TEST(KnownTerminal, MotionsTakeTheShortestForm) {
    // The same with a column-only and a row-only move, and with forms of them the motion
    // code does not make, which are not taken.
    const char* with_moves = "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=<ce>:ch=\\E[%i%dG:cv=\\E[%i%dd:li#30:co#90:";
    const char* other_forms = "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=<ce>:ch=<ch>:cv=\\E&%dY:li#30:co#90:";
    struct Case {
        const char* name;
        const char* termcap;
        int from_column, from_row;   // -1: nothing known
        int column, row;
        const char* bytes;
    };
    // The byte counts decide. Three backspaces beat a six-byte cursor motion, but seven newlines
    // would only equal the seven bytes of "\x1b[10;1H", which is sent instead. For row 20, column
    // 60, the row-only and column-only moves take ten bytes together against eight. A newline is
    // used just for targets in column 0.
    const Case cases[] = {
        {"nothing known",              FULL, -1, -1, 3, 2,  "\x1b[3;4H"},
        {"already there",              FULL, 3, 2, 3, 2,    ""},
        {"start of the row",           FULL, 3, 2, 0, 2,    "\r"},
        {"start of the next row",      FULL, 3, 2, 0, 3,    "\n\r"},
        {"from the start, rows down",  FULL, 0, 2, 0, 5,    "\n\n\n"},
        {"too many rows down",         FULL, 0, 2, 0, 9,    "\x1b[10;1H"},
        {"down, not to column 0",      FULL, 3, 2, 3, 3,    "\x1b[4;4H"},
        {"one row up",                 FULL, 3, 2, 3, 1,    "\x1b[A"},
        {"start of the row above",     FULL, 3, 2, 0, 1,    "\x1b[A\r"},
        {"three to the left",          FULL, 9, 2, 6, 2,    "\b\b\b"},
        {"up and left",                FULL, 9, 2, 8, 1,    "\x1b[A\b"},
        {"along the row",              FULL, 3, 2, 9, 2,    "\x1b[3;10H"},
        {"column-only move",           with_moves, 3, 2, 9, 2,   "\x1b[10G"},
        {"row-only move",              with_moves, 3, 2, 3, 22,  "\x1b[23d"},
        {"row-only, then start",       with_moves, 9, 20, 0, 5,  "\x1b[6d\r"},
        {"cursor motion is shorter",   with_moves, 3, 2, 60, 20, "\x1b[21;61H"},
        {"other forms are not taken",  other_forms, 3, 2, 9, 2,  "\x1b[3;10H"},
        {"nor a row-only form",        other_forms, 3, 2, 3, 22, "\x1b[23;4H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(c.termcap);
        forget_terminal_state();
        // The starting point is reached by a real move whose bytes are dropped; with -1 the state
        // stays forgotten.
        if (c.from_row >= 0) output_of([&] { move_to(c.from_column, c.from_row); });
        EXPECT_EQ(output_of([&] { move_to(c.column, c.row); }), c.bytes);
    }
    setup(FULL);
    // Text moves the cursor on; a sequence sent from elsewhere makes the position unknown.
    forget_terminal_state();
    // After "abc" from column 0 the cursor is known to be in column 3, so the last move sends
    // nothing.
    EXPECT_EQ(output_of([] { move_to(0, 5); out_text("abc"); move_to(3, 5); }), "\x1b[6;1Habc");
    EXPECT_EQ(output_of([] { out_text("\x1b[?5h"); move_to(3, 5); }), "\x1b[?5h\x1b[6;4H");
}

TEST(KnownTerminal, RowEndsThatAreBlankAreNotCleared) {
    setup(FULL);
    forget_terminal_state();
    EXPECT_EQ(output_of([] { move_to(0, 1); clear_eol(); clear_eol(); }), "\x1b[2;1H<ce>");
    EXPECT_EQ(output_of([] { out_text("abcdef"); clear_eol(); }), "abcdef");
    // The cursor stood in column 6 after "abcdef", hence four backspaces to column 2. Clearing
    // there makes the row blank from 2 on, so the second clear, at column 4, is left out.
    EXPECT_EQ(output_of([] { move_to(2, 1); clear_eol(); move_to(4, 1); clear_eol(); }), "\b\b\b\b<ce>\x1b[2;5H");
    EXPECT_TRUE(row_is_blank(1) == false);
    // Row 1 is made blank here so that it can be recognised as row 0 after the scroll below.
    output_of([] { move_to(0, 1); clear_eol(); });
    EXPECT_TRUE(row_is_blank(1));

    // A newline on the last row scrolls: what was known moves up with the rows.
    output_of([] { move_to(0, 29); clear_eol(); out_text("xy"); out_char('\n'); });
    // "xy" was written on row 29 and moved up to 28, where the blank part starts at column 2.
    EXPECT_EQ(row_blank_from(28), 2);
    EXPECT_TRUE(row_is_blank(29));
    EXPECT_TRUE(row_is_blank(0));  // row 1 came up
    // Inserting and deleting rows move them too.
    output_of([] { move_to(0, 27); clear_eol(); insert_line(); });
    EXPECT_TRUE(row_is_blank(27));
    EXPECT_TRUE(row_is_blank(28));
    // The insertion at row 27 pushed "xy" from row 28 to 29; the two deletions below bring it back
    // up to 27.
    EXPECT_EQ(row_blank_from(29), 2);
    output_of([] { move_to(0, 27); delete_line(); delete_line(); });
    EXPECT_EQ(row_blank_from(27), 2);
    // Characters inserted and deleted change where the row's text ends.
    output_of([] { move_to(0, 27); insert_char('z'); });
    EXPECT_EQ(row_blank_from(27), 3);
    output_of([] { delete_char(); });
    EXPECT_EQ(row_blank_from(27), 2);
    // A two-byte character is not followed: the row counts as full, the cursor as unknown.
    output_of([] { move_to(0, 3); out_text("\xb0\xa1"); });
    // Blank from screen_cols on means no cell is known to be blank, so the clear that follows has
    // to be sent.
    EXPECT_EQ(row_blank_from(3), screen_cols);
    EXPECT_EQ(output_of([] { clear_eol(); }), "<ce>");
}

TEST(KnownTerminal, NormalColourOnlyWhenNotInEffect) {
    setup(FULL);
    forget_terminal_state();
    // After forgetting, the colour in effect is unknown, so the first call must send <se>; the
    // second changes nothing.
    EXPECT_EQ(output_of([] { normal_attribute(); normal_attribute(); }), "<se>");
    EXPECT_EQ(output_of([] { standout_on(); normal_attribute(); }), "<so><se>");
    // standout_off has already sent <se>, which is the normal colour here, so normal_attribute
    // adds nothing.
    EXPECT_EQ(output_of([] { standout_on(); standout_off(); normal_attribute(); }), "<so><se>");
    EXPECT_EQ(output_of([] { forget_terminal_state(); normal_attribute(); }), "<se>");
}

}  // namespace
}  // namespace morak
