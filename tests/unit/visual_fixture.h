// Visual mode in the test's own process: a small text, keys handed to the visual loop one by
// one, and where the cursor ends up, written "line:offset", then "bell" when the bell rang
// and the last message shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cut/cut.h"
#include "main/entry.h"
#include "options/options.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/modify.h"
#include "term/term.h"
#include "visual/loop.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak::test {

inline std::string visual_script;    // keys still to hand out
inline std::size_t visual_script_pos;

// Hands out the script, then Q (with any selection ended, so that Q is allowed) until the
// visual loop has returned.
inline int visual_keys(char* buffer, int, int timeout_tenths) {
    if (visual_script_pos < visual_script.size()) {
        buffer[0] = visual_script[visual_script_pos++];
        return 1;
    }
    if (timeout_tenths > 0) return 0;
    visible_mark = 0;
    buffer[0] = 'Q';
    return 1;
}

class VisualFixture : public ::testing::Test {
protected:
    void SetUp() override {
        build_char_classes("");
        screen_rows = 25;
        screen_cols = 80;
        visual_capable = 1;
        opt_pcbios = 0;
        opt_wrapscan = 1;
        opt_warn = 1;
        opt_more = 0;  // a second message never waits for a key
        opt_flash = 0;
        opt_errorbells = 1;  // the bell is a BEL byte in the output
        key_source = visual_keys;
    }
    void TearDown() override { close_store(); }

    // Typing and shifting at their plainest: no indentation carried over, no tabs made of
    // blanks, no digraphs, a shift width of 4 on tab stops of 8, no start in input mode.
    void plain_typing() {
        opt_autoindent = 0;
        opt_autotab = 0;
        opt_digraph = 0;
        opt_shiftwidth.value = 4;
        opt_tabstop.value = 8;
        opt_inputmode = 0;
    }

public:
    // Runs keys (then Q, which leaves visual mode) on text with the cursor at line:offset;
    // the cursor afterwards as "line:offset", "bell", and the last message shown, if any.
    std::string run(const std::string& text, const std::string& keys, int line = 1, int offset = 0) {
        open_store(text);
        return more(keys, line, offset);
    }

    // The same on the text as the last run left it (marks, searches and finds remembered).
    std::string more(const std::string& keys, int line, int offset) {
        screen.take_raw();
        start(keys, line, offset);
        std::string r = std::to_string(mark_line(cursor)) + ":" + std::to_string(mark_offset(cursor));
        if (screen.take_raw().find('\a') != std::string::npos) r += " bell";
        if (message_text[0]) r += std::string(" ") + message_text;
        return r;
    }

    // The whole text, each line with its newline.
    static std::string text() { return store_text(); }

    CapturedOutput screen;

private:
    void start(const std::string& keys, int line, int offset) {
        cursor = make_mark(line, offset);
        top_line = 1;  // a fresh screen shows the text from its first line
        message_text[0] = '\0';
        message_pending = 0;
        visual_script = keys;
        visual_script_pos = 0;
        edit_mode = VISUAL_MODE;
        visual_loop();
        EXPECT_EQ(visual_script_pos, visual_script.size()) << "keys left over after " << keys;
    }
};

#define H1 "\xb0\xa1"  // two-byte characters
#define H2 "\xb0\xa2"

// One row of a table of key runs. Control keys are written as escapes ("\x1b" ESC, "\r" Enter).
struct KeyCase {
    const char* text;
    const char* keys;
    int         line, offset;  // where the cursor starts
    const char* where;         // "line:offset", "bell", the last message
    const char* result;        // the text afterwards
};

// Runs every row and compares where the cursor ends and the text it leaves.
inline void check(VisualFixture& t, const KeyCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) {
        const KeyCase& c = cases[i];
        EXPECT_EQ(t.run(c.text, c.keys, c.line, c.offset), c.where) << "keys \"" << c.keys << "\" on \"" << c.text << "\"";
        EXPECT_EQ(t.text(), c.result) << "keys \"" << c.keys << "\" on \"" << c.text << "\"";
    }
}

}  // namespace morak::test
