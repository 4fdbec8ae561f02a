// The message line: deferral in visual mode and "[More...]", output at once in ex mode, the
// bell, the mode indicator and ruler, and the bottom-row line editor.
#include "screen/message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "ex/table.h"
#include "main/entry.h"
#include "options/options.h"
#include "screen/digraph.h"
#include "screen/keys.h"
#include "store/lines.h"
#include "term/term.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

std::string script;        // keys the console hands out, one per read
std::size_t script_pos;
int console_reads;         // reads that asked the console for a key

int scripted_keys(char* buffer, int, int timeout_tenths) {
    console_reads++;
    if (script_pos >= script.size()) return timeout_tenths > 0 ? 0 : -1;
    buffer[0] = script[script_pos++];
    return 1;
}

// Just enough of an ANSI terminal to see the bottom row: cursor motion, erase to the end
// of the row, standout, BS and CR. Cells drawn in standout are recorded in `standout`.
struct Row {
    std::string text = std::string(80, ' ');
    std::string standout = std::string(80, ' ');
    int column = 0;
    bool in_standout = false;

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); i++) {
            char c = bytes[i];
            if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t j = i + 2;
                std::vector<int> params{0};
                while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
                    if (bytes[j] == ';') params.push_back(0);
                    else params.back() = params.back() * 10 + (bytes[j] - '0');
                    j++;
                }
                char final = bytes[j];
                if (final == 'H') column = params.size() > 1 ? params[1] - 1 : 0;
                if (final == 'K') {
                    text.replace(column, std::string::npos, 80 - column, ' ');
                    standout.replace(column, std::string::npos, 80 - column, ' ');
                }
                if (final == 'm') in_standout = params[0] == 7;
                i = j;
            } else if (c == '\b') {
                if (column > 0) column--;
            } else if (c == '\r') {
                column = 0;
            } else if (c != '\n' && c != '\a' && column < 80) {
                text[column] = c;
                standout[column] = in_standout ? 'S' : ' ';
                column++;
            }
        }
    }
    // The row without its trailing blanks.
    std::string shown() const { return text.substr(0, text.find_last_not_of(' ') + 1); }
};

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        opt_pcbios = 0;
        cap_cm = "\033[%i%d;%dH";
        cap_ce = "\033[K";
        std::strcpy(attribute_strings[ATTR_STANDOUT_ON], "\033[7m");
        std::strcpy(attribute_strings[ATTR_STANDOUT_OFF], "\033[m");
        screen_rows = 24;
        screen_cols = 80;
        edit_mode = EX_MODE;
        opt_more = 1;
        opt_tabstop.value = 8;
        opt_showmode = 0;
        opt_ruler = 0;
        opt_flash = 0;   // the bell is a BEL, which the rows here ignore
        message_pending = 0;
        message_text[0] = '\0';
        build_char_classes("");
        key_source = scripted_keys;
        script.clear();
        script_pos = 0;
        console_reads = 0;
    }
    // What was written since the last call.
    std::string output() { return screen.take_raw(); }

    test::CapturedOutput screen;
};

TEST_F(MessageTest, ExModeWritesAtOnce) {
    ex_output_started = 0;
    show_message("%d line%s", 3, "s");
    EXPECT_EQ(output(), "3 lines\n\r");
    EXPECT_EQ(ex_output_started, 1);
    EXPECT_EQ(message_pending, 0);
}

TEST_F(MessageTest, LongMessagesAreCut) {
    std::string long_text(100, 'x');
    show_message("%s", long_text.c_str());
    EXPECT_EQ(std::strlen(message_text), 79u);
}

TEST_F(MessageTest, VisualModeDefersUntilTheNextKey) {
    edit_mode = VISUAL_MODE;
    show_message("one");
    EXPECT_EQ(output(), "");
    EXPECT_EQ(message_pending, 1);

    script = "x";
    show_message("two");  // the first is shown, with a pause that one key ends
    Row row;
    row.feed(output());
    EXPECT_EQ(row.shown(), " one [More...]");
    EXPECT_EQ(row.standout.substr(0, 6), "SSSSS ");
    EXPECT_EQ(script_pos, 1u);
    EXPECT_STREQ(message_text, "two");
    EXPECT_EQ(message_pending, 1);
}

TEST_F(MessageTest, ALongMessageKeepsOffTheLastColumn) {
    edit_mode = VISUAL_MODE;
    std::string long_text(79, 'x');
    show_message("%s", long_text.c_str());
    script = "k";
    show_message("next");  // the long one is drawn with its pause
    Row row;
    row.feed(output());
    EXPECT_EQ(row.text.substr(70, 10), "[More...] ") << "the prompt is seen; the last column stays blank";
    EXPECT_EQ(row.text.substr(0, 70), " " + long_text.substr(0, 69));
}

// In UTF-8 mode the message is cut by columns, between characters.
TEST_F(MessageTest, ALongUtf8MessageIsCutBetweenCharacters) {
    edit_mode = VISUAL_MODE;
    opt_utf8 = 1;
    terminal_utf8 = 1;
    screen_cols = 40;
    std::string hangul;
    for (int i = 0; i < 26; i++) hangul += "\xea\xb0\x80";  // 52 columns
    show_message("%s", hangul.c_str());
    show_pending_message();
    std::string shown = output();
    std::string eighteen;
    for (int i = 0; i < 18; i++) eighteen += "\xea\xb0\x80";  // 36 of the 37 columns
    EXPECT_NE(shown.find(" " + eighteen + " "), std::string::npos);
    EXPECT_EQ(shown.find(eighteen + "\xea"), std::string::npos);
    opt_utf8 = 0;
    terminal_utf8 = 0;
}

TEST_F(MessageTest, WithoutMoreTheNextMessageOverwritesWithoutAWait) {
    edit_mode = VISUAL_MODE;
    opt_more = 0;
    show_message("one");
    show_message("two");
    EXPECT_EQ(console_reads, 0);
    Row row;
    row.feed(output());
    EXPECT_EQ(row.shown(), " one");
    script = "k";
    EXPECT_EQ(get_key(KEY_CTX_VISUAL), 'k');
    row.feed(output());
    EXPECT_EQ(row.shown(), " two");
}

TEST_F(MessageTest, EmptyFormatClearsWithoutDrawing) {
    edit_mode = VISUAL_MODE;
    std::strcpy(message_text, "old");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
    show_message("");
#pragma GCC diagnostic pop
    EXPECT_EQ(message_pending, 0);
    EXPECT_STREQ(message_text, "");
    EXPECT_EQ(output(), "");
}

TEST_F(MessageTest, FinishMessageDrawsAndEndsTheRow) {
    edit_mode = VISUAL_MODE;
    show_message("bye");
    finish_message();
    std::string out = output();
    EXPECT_EQ(out.substr(out.size() - 2), "\n\r");
    Row row;
    row.feed(out);
    EXPECT_EQ(row.shown(), " bye");
    EXPECT_EQ(message_pending, 0);
}

TEST_F(MessageTest, AMessageLeftByVisualModeComesOutFirst) {
    edit_mode = VISUAL_MODE;
    show_message("from visual mode");
    output();
    edit_mode = EX_MODE;
    show_message("in ex mode");
    std::string out = output();
    std::size_t first = out.find(" from visual mode ");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, out.find("in ex mode\n\r"));
    EXPECT_EQ(message_pending, 0);
}

TEST_F(MessageTest, BellDiscardsWaitingKeys) {
    std::strcpy(key_queue, "abc");
    read_pos = 1;
    fill_pos = 3;
    opt_flash = 0;
    opt_errorbells = 1;
    ring_bell();
    EXPECT_EQ(output(), "\a");
    EXPECT_EQ(read_pos, fill_pos);
    opt_flash = 1;
    cap_vb = "<flash>";
    ring_bell();
    EXPECT_EQ(output(), "<flash>");
}

TEST_F(MessageTest, ModeIndicatorAndRuler) {
    opt_showmode = 1;
    opt_ruler = 1;
    cursor = make_mark(12, 0);
    struct Case {
        int context;
        int learn;
        const char* ruler;      // from screen_cols - 22
        const char* indicator;  // from screen_cols - 10
    };
    const Case cases[] = {
        {KEY_CTX_INPUT, 0, "     12,1   ", " Input "},
        {KEY_CTX_VISUAL, 'a', "     12a1   ", "Command"},
        {KEY_CTX_MARK_NAME, 0, "            ", " Mark  "},  // no ruler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indicator);
        learn_name = c.learn;
        Row row;
        forget_terminal_state();  // the row is read afresh: every motion is sent
        show_status(c.context);
        row.feed(output());
        EXPECT_EQ(row.text.substr(58, 12), c.ruler);
        EXPECT_EQ(row.text.substr(70, 7), c.indicator);
        EXPECT_EQ(row.standout.substr(70, 7), "SSSSSSS");
    }
    learn_name = 0;
    show_status(KEY_CTX_MARK_NAME);
    EXPECT_EQ(output().find(" Mark  "), std::string::npos) << "drawn again with nothing changed";
}

TEST_F(MessageTest, IndicatorAndRulerComeBackAfterAMessage) {
    opt_showmode = 1;
    opt_ruler = 1;
    cursor = make_mark(12, 0);
    show_status(KEY_CTX_VISUAL);
    output();

    std::strcpy(message_text, "short");  // leaves them room: drawn again at once
    message_pending = 1;
    Row row;
    show_pending_message();
    show_status(KEY_CTX_VISUAL);
    row.feed(output());
    EXPECT_EQ(row.text.substr(0, 7), " short ");
    EXPECT_EQ(row.text.substr(58, 12), "     12,1   ");
    EXPECT_EQ(row.text.substr(70, 7), "Command");

    std::string long_text(70, 'm');      // would be cut: it stays whole until the next key
    std::strcpy(message_text, long_text.c_str());
    message_pending = 1;
    Row long_row;
    show_pending_message();
    show_status(KEY_CTX_VISUAL);
    long_row.feed(output());
    EXPECT_EQ(long_row.shown(), " " + long_text);
    show_status(KEY_CTX_VISUAL);
    long_row.feed(output());
    EXPECT_EQ(long_row.text.substr(58, 12), "     12,1   ");
    EXPECT_EQ(long_row.text.substr(70, 7), "Command");
    show_status(KEY_CTX_VISUAL);
    EXPECT_EQ(output().find("Command"), std::string::npos) << "drawn again with nothing changed";
}

TEST_F(MessageTest, RulerColumnCountsTabsAndControls) {
    open_store("\tab\x01x\n");
    opt_ruler = 1;
    learn_name = 0;
    struct Case {
        int offset;
        int context;
        const char* ruler;  // from screen_cols - 22
    };
    const Case cases[] = {
        {0, KEY_CTX_VISUAL, "      1,8   "},  // on a tab in command mode: its last cell
        {0, KEY_CTX_INPUT,  "      1,1   "},  // while typing: its first
        {1, KEY_CTX_VISUAL, "      1,9   "},
        {4, KEY_CTX_VISUAL, "      1,13  "},  // ^A takes two columns
        {END_OF_LINE, KEY_CTX_INPUT, "      1,14  "},  // past the end of the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        cursor = make_mark(1, c.offset);
        Row row;
        show_status(c.context);
        row.feed(output());
        EXPECT_EQ(row.text.substr(58, 12), c.ruler);
    }
    file_close(temp_fd);
    file_delete(temp_name);
}

TEST_F(MessageTest, RulerOffShowsTheRecordingBuffer) {
    learn_name = 'q';
    Row row;
    show_status(KEY_CTX_INPUT);
    row.feed(output());
    EXPECT_EQ(row.text[65], 'q');
}

TEST_F(MessageTest, ReadExLineEditing) {
    struct Case {
        const char* name;
        int mode;
        int prompt;
        std::string keys;
        int size;
        int result;
        std::string stored;
        std::string row;  // the bottom row afterwards
    };
    const Case cases[] = {
        {"tab widths", EX_MODE, ':', "a\tb\r", 150, 3, "a\tb", ":a      b"},
        {"no prompt", EX_MODE, 0, "\tb\n", 150, 2, "\tb", "        b"},
        {"escape ends", EX_MODE, '/', "ab\033", 150, 2, "ab", "/ab"},
        {"quoted control", EX_MODE, ':', "\x16\x01\r", 150, 1, "\x01", ":^A"},
        {"quoted tab", EX_MODE, ':', "\x16\t\r", 150, 1, "\t", ":^I"},
        {"delete", EX_MODE, ':', "\x7f\r", 150, 1, "\x7f", ":^?"},
        {"erase", EX_MODE, ':', "abc\bd\r", 150, 3, "abd", ":abd"},
        {"erase a two-byte character", EX_MODE, ':', "x\xb0\xa1\b\r", 150, 1, "x", ":x"},
        {"erase a control", EX_MODE, ':', "a\x16\x02\bz\r", 150, 2, "az", ":az"},
        {"erase a tab", EX_MODE, ':', "a\t\bz\r", 150, 2, "az", ":az"},
        {"kill line", EX_MODE, ':', "abc\x15" "d\r", 150, 1, "d", ":d"},
        {"erase word", EX_MODE, ':', "ab cd  \x17x\r", 150, 4, "ab x", ":ab x"},
        {"two-byte character", EX_MODE, ':', "\xb0\xa1\r", 150, 2, "\xb0\xa1", ":\xb0\xa1"},
        {"full buffer", EX_MODE, ':', "abcde\r", 4, 3, "abc", ":abc"},
        {"no room for a pair", EX_MODE, ':', "ab\xb0\xa1\r", 4, 2, "ab", ":ab"},
        // The refused byte uses up the ^V: BS and RETURN work again (no LF needed).
        {"quoted key refused", EX_MODE, ':', "abc\x16x\b\r\n", 4, 2, "ab", ":ab"},
        {"^O marks dropped", VISUAL_MODE, ':', "\x0f" "d\x0f" "d\r", 150, 2, "dd", ":dd"},
        {"quoted ^O marks", VISUAL_MODE, ':', "\x0f\x16\x0f\x01\r", 150, 1, "\x01", ":^A"},
        {"empty line", EX_MODE, ':', "\r", 150, 0, "", ":"},
        {"^D cancels", EX_MODE, ':', "ab\x04", 150, -1, "", ""},
        {"BS on empty cancels", EX_MODE, ':', "\b", 150, -1, "", ""},
        {"^W on empty cancels", EX_MODE, ':', "\x17", 150, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit_mode = static_cast<std::int16_t>(c.mode);
        script = c.keys;
        script_pos = 0;
        read_pos = fill_pos = expand_mark = 0;
        char buffer[150];
        int result = read_ex_line(c.prompt, buffer, c.size);
        EXPECT_EQ(result, c.result);
        if (result >= 0) {
            EXPECT_EQ(std::string(buffer), c.stored);
            Row row;
            row.feed(output());
            EXPECT_EQ(row.shown(), c.row);
        }
        output();
    }
}

// A line end after a lead byte ends the line; a line with refused bytes is reported as
// overflowed and read up to its line end, unless an erase made the shown line the one to run.
TEST_F(MessageTest, ReadExLineEndsAndOverflow) {
    struct Case {
        const char* name;
        std::string keys;
        int size;
        int result;
        std::string stored;
        int overflow;
        std::string left;  // keys not read
    };
    const Case cases[] = {
        {"lead byte before LF", "ab\xb0\nx\r", 150, 3, "ab\xb0", 0, "x\r"},
        {"lead byte before CR", "\xb0\r2d\r", 150, 1, "\xb0", 0, "2d\r"},
        {"full line before LF", "abc\xb0\nx", 4, 3, "abc", 1, "x"},
        {"just fits", "abc\r", 4, 3, "abc", 0, ""},
        {"one byte too many", "abcd\rx", 4, 3, "abc", 1, "x"},
        {"no room for a pair", "ab\xb0\xa1\r", 4, 2, "ab", 1, ""},
        // The second half of a refused pair is not an erase.
        {"pair refused whole", "abc\xb0\b\r", 4, 3, "abc", 1, ""},
        // ESC and ^D in the rest of a long line neither end nor cancel it.
        {"escape after overflow", "abcd\033e\rx", 4, 3, "abc", 1, "x"},
        {"^D after overflow", "abcd\x04" "e\nx", 4, 3, "abc", 1, "x"},
        {"erase after overflow", "abcd\bz\r", 4, 3, "abz", 0, ""},
        {"kill after overflow", "abcd\x15z\r", 4, 1, "z", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = c.keys;
        script_pos = 0;
        read_pos = fill_pos = expand_mark = 0;
        char buffer[150];
        EXPECT_EQ(read_ex_line(':', buffer, c.size), c.result);
        EXPECT_EQ(std::string(buffer), c.stored);
        EXPECT_EQ(ex_line_overflow, c.overflow);
        EXPECT_EQ(script.substr(script_pos), c.left);
    }
}

// In UTF-8 mode a character is typed, shown and erased whole; in the two-byte mode on a
// UTF-8 terminal a typed UTF-8 character becomes its two bytes and shows as itself.
TEST_F(MessageTest, ReadExLineTakesWholeCharacters) {
    load_builtin_digraphs();
    struct Case {
        const char* name;
        bool        utf8;
        std::string keys;
        int         size;
        std::string stored;
        std::string shown;  // a piece of the output
    };
    const std::string ga = "\xea\xb0\x80", na = "\xeb\x82\x98";
    const Case cases[] = {
        {"erase hangul",           true,  ga + na + "\b\r",          150, ga,           na + "\b\b\033[K"},
        {"erase word",             true,  "ab " + ga + na + "\x17x\r", 150, "ab x",       ga + na},
        {"erase a marked letter",  true,  "ae\xcc\x81\b\r",          150, "a",          "e\xcc\x81\b\033[K"},
        {"byte that ends nothing", true,  "\xea" "a\r",               150, "\xea" "a",    "\xef\xbf\xbd" "a"},
        {"no room for hangul",     true,  "a" + ga + "\r",            4,   "a",          "a"},
        {"digraph as utf-8",       true,  "e\b'\r",                   150, "\xc3\xa9",    "\xc3\xa9"},
        {"typed into two-byte",    false, ga + "\b" + ga + "\r",      150, "\xb0\xa1",    ga + "\b\b\033[K" + ga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opt_utf8 = c.utf8;
        terminal_utf8 = 1;
        opt_digraph = 1;
        script = c.keys;
        script_pos = 0;
        read_pos = fill_pos = expand_mark = 0;
        char buffer[150];
        int result = read_ex_line(':', buffer, c.size);
        EXPECT_EQ(result, static_cast<int>(c.stored.size()));
        EXPECT_EQ(std::string(buffer), c.stored);
        EXPECT_NE(output().find(c.shown), std::string::npos);
    }
    opt_utf8 = 0;
    terminal_utf8 = 0;
    opt_digraph = 0;
}

TEST_F(MessageTest, ReadExLineDigraphAfterAnErase) {
    load_builtin_digraphs();
    opt_digraph = 1;
    script = "xa\be\r";
    char buffer[20];
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer), "x\x91");

    opt_digraph = 0;
    script = "a\be\r";
    script_pos = 0;
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), "e");
}

TEST_F(MessageTest, ReadExLineExpandsOnlyExLineAbbreviations) {
    edit_mode = VISUAL_MODE;
    struct Case {
        int bang;            // abbreviate! also works on the ex line
        const char* stored;
    };
    const Case cases[] = {{1, "s/the x"}, {0, "s/teh x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bang);
        abbr_list.clear();
        char abbreviation[] = "teh the";
        cmd_map(0, 0, CODE_ABBREVIATE, c.bang, abbreviation);
        script = "s/teh x\r";
        script_pos = 0;
        read_pos = fill_pos = expand_mark = 0;
        char buffer[40];
        EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 7);
        EXPECT_EQ(std::string(buffer), c.stored);
    }
}

TEST_F(MessageTest, ReadExLineTypesTheAnonymousBuffer) {
    open_store("hello world\n");
    cut_name = 0;
    cut_text(make_mark(1, 0), make_mark(1, 5));
    script = "s/\x10/x\r";
    char buffer[40];
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer), "s/hello/x");
    file_close(temp_fd);
    file_delete(temp_name);
}

// Keys as the console delivers them, one read each: "<up>" and "<down>" stand for the
// keyboard's two-byte codes of Up and Down ("#H", "#P"), every other byte is a read of its own.
std::vector<std::string> reads;
std::size_t next_read;

int console_keys(char* buffer, int, int timeout_tenths) {
    if (next_read >= reads.size()) return timeout_tenths > 0 ? 0 : -1;
    const std::string& keys = reads[next_read++];
    std::memcpy(buffer, keys.data(), keys.size());
    return int(keys.size());
}

void console_script(const std::string& keys) {
    reads.clear();
    next_read = 0;
    for (std::size_t i = 0; i < keys.size(); i++) {
        if (keys.compare(i, 4, "<up>") == 0) {
            reads.push_back("#H");
            i += 3;
        } else if (keys.compare(i, 6, "<down>") == 0) {
            reads.push_back("#P");
            i += 5;
        } else {
            reads.push_back(keys.substr(i, 1));
        }
    }
}

// Each step reads one line; the lines entered before it make up the histories it walks.
TEST_F(MessageTest, ReadExLineRecallsTheHistoryOfItsPrompt) {
    key_source = console_keys;
    struct Step {
        int prompt;
        const char* keys;
        const char* stored;
        const char* row;  // the bottom row afterwards, when it matters
    };
    const Step steps[] = {
        {':', "set ts=4\r", "set ts=4", nullptr},
        {'/', "abc\r", "abc", nullptr},
        {'?', "abc\r", "abc", nullptr},           // same as the newest: not stored again
        {':', "<up>\r", "set ts=4", ":set ts=4"}, // ":" has a history of its own
        {'/', "<up><up>\r", "abc", nullptr},      // "?" shares "/"'s; nothing older: bell
        {'/', "d\x16\x01\te\r", "d\x01\te", nullptr},
        {'/', "xy<up>\r", "d\x01\te", "/d^A    e"},  // a recalled line shows as typed
        {'/', "xy<up><up><down><down>\r", "xy", "/xy"},  // past the newest: the typed line
        {'/', "<down>z\r", "z", nullptr},           // nothing newer than the line typed
        {'/', "<up><up><up>\b\bq\r", "d\x01q", nullptr},  // a recalled line is edited
        {'/', "<up><up><up><up><up><up>\r", "abc", nullptr},  // the oldest of five
        {':', "#H\r", "#H", nullptr},               // '#' and 'H' typed apart
        {0, "<up>\r", "#H", "#H"},                  // no prompt, no history
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        console_script(step.keys);
        read_pos = fill_pos = expand_mark = 0;
        char buffer[150];
        int result = read_ex_line(step.prompt, buffer, sizeof buffer);
        EXPECT_EQ(result, int(std::strlen(step.stored)));
        EXPECT_EQ(std::string(buffer), step.stored);
        EXPECT_EQ(next_read, reads.size());
        Row row;
        row.feed(output());
        if (step.row) {
            EXPECT_EQ(row.shown(), step.row);
        }
    }
}

// Lines read off a terminal are a script's, not typed: they are not remembered. A recalled
// line too long for a smaller line is refused like a typed one, and a '#H' pushed by ^P is text.
TEST_F(MessageTest, ReadExLineHistoryLimits) {
    key_source = console_keys;
    char buffer[150];
    batch_mode = 1;
    console_script("from a script\r");
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 13);
    batch_mode = 0;
    console_script("<up>\r");
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 0);

    console_script("abcdef\r");
    read_ex_line(':', buffer, sizeof buffer);
    console_script("<up>\rx");
    EXPECT_EQ(read_ex_line(':', buffer, 4), 3);
    EXPECT_EQ(std::string(buffer), "abc");
    EXPECT_EQ(ex_line_overflow, 1);
    EXPECT_EQ(next_read, reads.size() - 1);

    open_store("#H\n");
    cut_name = 0;
    cut_text(make_mark(1, 0), make_mark(1, 2));
    console_script("\x10\r");
    EXPECT_EQ(read_ex_line(':', buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer), "#H");
    file_close(temp_fd);
    file_delete(temp_name);
}

}  // namespace
}  // namespace morak
