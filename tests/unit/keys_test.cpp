// Key input: map matching and its time-out, visual right sides in input mode, remap,
// abbreviations, the map commands with their listing and mkexrc lines, end of input.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "ex/table.h"
#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/lines.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

// Scripted console: runs of keys, and pauses that a read with a time-out sees as the
// time-out passing (a read without one waits them out).
struct Step {
    std::string keys;
    bool pause = false;
    bool mouse = false;   // a mouse report, as the console hands it out
};
const Step PAUSE{"", true};
const Step MOUSE{"", false, true};

std::vector<Step> script;
std::size_t step_index, key_index;
std::vector<int> timeouts;  // the time-out of every console read
int delivered;              // keys handed to the editor

int scripted_keys(char* buffer, int room, int timeout_tenths) {
    EXPECT_GE(room, 2);
    timeouts.push_back(timeout_tenths);
    while (step_index < script.size()) {
        const Step& s = script[step_index];
        if (s.pause) {
            step_index++;
            if (timeout_tenths > 0) return 0;
            continue;
        }
        if (s.mouse) {
            step_index++;
            buffer[0] = '#';
            buffer[1] = static_cast<char>(MOUSE_SCAN);
            return 2;
        }
        if (key_index < s.keys.size()) {
            buffer[0] = s.keys[key_index++];
            delivered++;
            return 1;
        }
        step_index++;
        key_index = 0;
    }
    return timeout_tenths > 0 ? 0 : -1;
}

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        opt_pcbios = 0;
        edit_mode = EX_MODE;
        build_char_classes("");
        key_source = scripted_keys;
        script.clear();
        step_index = key_index = 0;
        timeouts.clear();
        delivered = 0;
        opt_remap = 1;
        opt_keytime.value = 3;
    }
    void feed(std::vector<Step> steps) { script = std::move(steps); }
    // The next count keys read in context, as bytes.
    std::string keys(int count, int context) {
        std::string out;
        for (int i = 0; i < count; i++) out += char(get_key(context));
        return out;
    }
    // Screen output since the last call.
    std::string output() { return screen.take_raw(); }

    test::CapturedOutput screen;
};

TEST_F(KeysTest, MapsApplyOnlyWhenExactlyOneMatchesCompletely) {
    struct Map { const char* left; const char* right; int contexts; };
    struct Case {
        const char* name;
        std::vector<Map> maps;
        int keytime;
        std::vector<Step> input;
        int context;
        std::string expected;
    };
    const Case cases[] = {
        {"gx in time", {{"gx", "dd", 1}}, 3, {{"gx"}}, KEY_CTX_VISUAL, "dd"},
        {"g times out", {{"gx", "dd", 1}}, 3, {{"g"}, PAUSE, {"j"}}, KEY_CTX_VISUAL, "gj"},
        {"timeout off waits", {{"gx", "dd", 1}}, 0, {{"g"}, PAUSE, {"x"}}, KEY_CTX_VISUAL, "dd"},
        {"a and ab stay unmapped", {{"a", "X", 1}, {"ab", "Y", 1}}, 3, {{"ab"}, PAUSE, {"c"}},
         KEY_CTX_VISUAL, "abc"},
        {"longer keys typed", {{"ab", "X", 1}}, 3, {{"abc"}}, KEY_CTX_VISUAL, "Xc"},
        {"other context", {{"q", "X", 1}}, 3, {{"q"}}, KEY_CTX_INPUT, "q"},
        {"raw key", {{"q", "X", 1}}, 3, {{"q"}}, 0, "q"},
        {"input map", {{"q", "X", 6}}, 3, {{"q"}}, KEY_CTX_REPLACE, "X"},
        {"visual side in input", {{"v", "visual dd", 1}}, 3, {{"v"}}, KEY_CTX_INPUT,
         "\x0f" "d\x0f" "d"},
        {"visual side in command mode", {{"v", "visual dd", 1}}, 3, {{"v"}}, KEY_CTX_VISUAL, "dd"},
        {"remap chains", {{"a", "b", 1}, {"b", "c", 1}}, 3, {{"a"}}, KEY_CTX_VISUAL, "c"},
        {"NUL becomes BS", {}, 3, {{std::string(1, '\0')}}, KEY_CTX_VISUAL, "\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map_list.clear();
        read_pos = fill_pos = expand_mark = 0;
        step_index = key_index = 0;
        for (const Map& m : c.maps) set_map(m.left, m.right, m.contexts, nullptr);
        opt_keytime.value = static_cast<unsigned char>(c.keytime);
        feed(c.input);
        EXPECT_EQ(keys(int(c.expected.size()), c.context), c.expected);
    }
}

TEST_F(KeysTest, PartialMatchWaitsKeytimeTenths) {
    set_map("gx", "dd", KEY_CTX_VISUAL, nullptr);
    opt_keytime.value = 7;
    feed({{"g"}, PAUSE, {"j"}});
    EXPECT_EQ(keys(1, KEY_CTX_VISUAL), "g");
    EXPECT_EQ(timeouts, (std::vector<int>{0, 7}));
}

TEST_F(KeysTest, RemapOffExpandsOnce) {
    opt_remap = 0;
    set_map("a", "b", KEY_CTX_VISUAL, nullptr);
    set_map("b", "c", KEY_CTX_VISUAL, nullptr);
    feed({{"ab"}});
    EXPECT_EQ(keys(2, KEY_CTX_VISUAL), "bc") << "the typed b is still mapped";
}

TEST_F(KeysTest, SelfRepeatingMapEnds) {
    opt_remap = 1;
    set_map("x", "xy", KEY_CTX_VISUAL, nullptr);
    feed({{"x"}});
    EXPECT_EQ(keys(2, KEY_CTX_VISUAL), "xy");
}

TEST_F(KeysTest, HangulInsertEntersInputModeBeforeTheCharacter) {
    opt_hangulinsert = 1;
    opt_readonly = 0;
    learn_name = 'a';
    feed({{"\xb0\xa1"}});
    EXPECT_EQ(get_key(KEY_CTX_VISUAL), 'i');
    EXPECT_EQ(get_key(KEY_CTX_INPUT), static_cast<signed char>(0xB0));
    EXPECT_EQ(get_key(KEY_CTX_INPUT), static_cast<signed char>(0xA1));
    // Recorded once, so that replaying the recording in command mode types it once.
    EXPECT_EQ(std::string(learn_keys, learn_length), "\xb0\xa1");
}

// A mouse report goes beside the queue: only get_key_or_mouse with the mouse option on
// answers it, after the keys typed before it (it ends a map's wait as the time-out would),
// and no map or recording sees its bytes.
TEST_F(KeysTest, MouseReportsPassBesideTheQueue) {
    set_map("#", "x", KEY_CTX_VISUAL, nullptr);
    set_map("ab", "z", KEY_CTX_VISUAL, nullptr);
    learn_name = 'a';
    opt_mouse = 1;
    auto read = [](bool mouse) {
        std::string out;
        for (int i = 0; i < 3; i++) {
            int key = mouse ? get_key_or_mouse(KEY_CTX_VISUAL) : get_key(KEY_CTX_VISUAL);
            out += key == KEY_MOUSE ? std::string("<mouse>") : std::string(1, char(key));
        }
        return out;
    };
    auto again = [&](std::vector<Step> steps) {
        feed(std::move(steps));
        step_index = key_index = 0;
    };
    again({{"a"}, MOUSE, {"b"}});
    EXPECT_EQ(read(true), "a<mouse>b");
    EXPECT_EQ(std::string(learn_keys, learn_length), "ab");
    again({{"a"}, MOUSE, {"bc"}});
    EXPECT_EQ(read(false), "abc") << "get_key passes reports over";
    opt_mouse = 0;
    again({{"a"}, MOUSE, {"bc"}});
    EXPECT_EQ(read(true), "abc") << "with mouse off reports change nothing";
}

// In UTF-8 mode the first byte of a character of several bytes starts input mode; a byte
// that begins none is a command key like any other.
TEST_F(KeysTest, HangulInsertInUtf8TextReactsToALeadByte) {
    opt_hangulinsert = 1;
    opt_readonly = 0;
    opt_utf8 = 1;
    feed({{"\xea\xb0\x80\xb0"}});
    EXPECT_EQ(get_key(KEY_CTX_VISUAL), 'i');
    EXPECT_EQ(keys(3, KEY_CTX_INPUT), "\xea\xb0\x80");
    EXPECT_EQ(get_key(KEY_CTX_VISUAL), static_cast<signed char>(0xB0));
    opt_utf8 = 0;
}

TEST_F(KeysTest, ReplaceKeysDropsReadKeysAndRefusesOverflow) {
    feed({{"abcd"}});
    get_key(0);
    read_keys(0, 1);
    read_keys(0, 1);
    read_keys(0, 1);  // queue "abcd", read_pos 1
    ASSERT_TRUE(replace_keys(2, "XYZ", 0));
    EXPECT_EQ(std::string(key_queue, fill_pos), "XYZd");
    EXPECT_EQ(read_pos, 0);
    ASSERT_TRUE(replace_keys(1, "q", 1));
    EXPECT_EQ(std::string(key_queue, fill_pos), "\x0fqYZd");
    std::string huge(KEY_QUEUE_SIZE, 'z');
    EXPECT_FALSE(replace_keys(0, huge.c_str(), 0));
    EXPECT_EQ(std::string(key_queue, fill_pos), "\x0fqYZd");
}

TEST_F(KeysTest, AbbreviationsExpandAtTheEndOfAWord) {
    edit_mode = VISUAL_MODE;
    struct Case {
        const char* left;
        const char* right;
        const char* typed;
        const char* key;
        std::string expected;  // keys handed out from then on
    };
    const Case cases[] = {
        {"teh", "the", "teh", " ", "\b\b\bthe "},
        {"teh", "the", "a teh", ".", "\b\b\bthe."},
        {"teh", "the", "tehx", " ", " "},   // the typed text does not end in it
        {"teh", "the", "teh", "x", "x"},    // a word character follows
        {"teh", "the", "ateh", " ", " "},   // preceded by a word character
        {"\xb0\xa1", "ok", "\xb0\xa1", " ", "\bok "},  // a two-byte character erases once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        abbr_list.clear();
        read_pos = fill_pos = expand_mark = 0;
        step_index = key_index = 0;
        set_map(c.left, c.right, KEY_CTX_INPUT | KEY_CTX_REPLACE, "abbr");
        feed({{c.key}});
        std::string out;
        for (std::size_t i = 0; i < c.expected.size(); i++)
            out += char(get_key(KEY_CTX_INPUT, c.typed, int(std::strlen(c.typed))));
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(KeysTest, AnAbbreviationThatDoesNotFitIsNotExpandedAtAll) {
    set_map("teh", "the", KEY_CTX_INPUT | KEY_CTX_REPLACE, "abbr");
    struct Case {
        int waiting;         // keys in the queue, the one that ends the word first
        const char* starts;  // the queue afterwards
    };
    const Case cases[] = {
        {994, "\b\b\bthe "},  // exactly fills the queue
        {996, " "},            // "the" fits, its three BS do not: neither goes in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        std::memset(key_queue, 'x', sizeof key_queue);
        key_queue[0] = ' ';
        read_pos = expand_mark = 0;
        fill_pos = std::uint16_t(c.waiting);
        expand_abbreviation("teh", 3, KEY_CTX_INPUT);
        EXPECT_EQ(std::string(key_queue, std::strlen(c.starts)), c.starts);
        EXPECT_EQ(fill_pos - read_pos, c.waiting + int(std::strlen(c.starts)) - 1);
    }
}

TEST_F(KeysTest, NoAbbreviationsInExMode) {
    set_map("teh", "the", KEY_CTX_INPUT, "abbr");
    feed({{" "}});
    EXPECT_EQ(get_key(KEY_CTX_INPUT, "teh", 3), ' ');
}

TEST_F(KeysTest, UnabbreviateByExpansionAndUnmap) {
    char add[] = "teh the";
    cmd_map(0, 0, CODE_ABBREVIATE, 0, add);
    ASSERT_EQ(abbr_list.size(), 1u);
    char remove[] = "the";
    cmd_map(0, 0, CODE_UNABBREVIATE, 0, remove);
    EXPECT_TRUE(abbr_list.empty());

    char map[] = "x dd";
    cmd_map(0, 0, CODE_MAP, 0, map);
    char bang_map[] = "x yy";
    cmd_map(0, 0, CODE_MAP, 1, bang_map);
    ASSERT_EQ(map_list.size(), 2u) << "map and map! of one key are separate entries";
    char unmap[] = "x";
    cmd_map(0, 0, CODE_UNMAP, 1, unmap);
    ASSERT_EQ(map_list.size(), 1u);
    EXPECT_EQ(map_list[0].right, "dd");
}

TEST_F(KeysTest, FunctionKeysByLabel) {
    char missing[] = "#1 :w";
    cmd_map(0, 0, CODE_MAP, 0, missing);
    EXPECT_STREQ(message_text, "This terminal has no #1 key");
    EXPECT_TRUE(map_list.empty());
    function_keys[2] = "";  // an empty k2= in the description: no key (it would match always)
    char empty[] = "#2 :w";
    cmd_map(0, 0, CODE_MAP, 0, empty);
    EXPECT_STREQ(message_text, "This terminal has no #2 key");
    EXPECT_TRUE(map_list.empty());
    output();

    // A number too large for a number names no key; one that fits counts modulo 10.
    char huge[] = "#1999999999999 xx";
    cmd_map(0, 0, CODE_MAP, 0, huge);
    EXPECT_STREQ(message_text, "This terminal has no #1999999999999 key");
    EXPECT_TRUE(map_list.empty());
    output();

    function_keys[1] = "#;";
    function_keys[20] = "#^";
    char f1[] = "#21 :w";
    cmd_map(0, 0, CODE_MAP, 0, f1);
    char f10c[] = "#10c x";
    cmd_map(0, 0, CODE_MAP, 0, f10c);
    char list[] = "";
    cmd_map(0, 0, CODE_MAP, 0, list);
    EXPECT_EQ(output(), "#1       #;       :w\n\r#10c     #^       x\n\r");
}

TEST_F(KeysTest, ListingShowsControlKeysAndVisualSides) {
    set_map("\x01", "a\x7f", KEY_CTX_VISUAL, nullptr);
    set_map("v", "visual dd", KEY_CTX_VISUAL, nullptr);
    set_map("teh", "the", 6, "abbr");
    list_maps(KEY_CTX_INPUT | KEY_CTX_REPLACE, 0);
    EXPECT_EQ(output(), "         v        visual dd\n\r");
    list_maps(KEY_CTX_VISUAL, 0);
    EXPECT_EQ(output(), "         ^A       a^?\n\r         v        dd\n\r");
    list_maps(6, 1);
    EXPECT_EQ(output(), "teh      the\n\r");
}

// Runs "map" and "abbr" lines as the ex parser hands them over: name, optional "!", argument.
void run_map_lines(const std::string& lines) {
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find('\n', at);
        std::string line = lines.substr(at, end - at);
        at = end + 1;
        std::size_t name_end = line.find_first_of("! ");
        int bang = line[name_end] == '!';
        std::string argument = line.substr(name_end + bang + 1);
        cmd_map(0, 0, line.substr(0, name_end) == "map" ? CODE_MAP : CODE_ABBREVIATE, bang, argument.data());
    }
}

// What write_maps writes into a script file.
std::string written_maps(int abbreviations) {
    std::string name = ::testing::TempDir() + "written_maps.rc";
    int fd = file_open(name.c_str(), OPEN_WRITE, false);
    if (fd < 0) return "cannot write " + name;
    write_maps(fd, abbreviations);
    file_close(fd);
    char text[300] = {};
    fd = file_open(name.c_str(), OPEN_READ, false);
    long n = file_read(fd, text, sizeof text - 1);
    file_close(fd);
    return std::string(text, n > 0 ? std::size_t(n) : 0);
}

TEST_F(KeysTest, WrittenLinesReadBackToTheSameEntries) {
    install_key_maps();  // labelled terminal keys are not written
    char a[] = "\x16\x01 x\x16 y";
    cmd_map(0, 0, CODE_MAP, 0, a);
    char v[] = "v visual dd";
    cmd_map(0, 0, CODE_MAP, 1, v);
    char ab[] = "teh the";
    cmd_map(0, 0, CODE_ABBREVIATE, 0, ab);
    char ab_ex[] = "rdd read|x";
    cmd_map(0, 0, CODE_ABBREVIATE, 1, ab_ex);

    std::string name = ::testing::TempDir() + "maps.rc";
    int fd = file_open(name.c_str(), OPEN_WRITE, false);
    ASSERT_GE(fd, 0);
    write_maps(fd, 0);
    write_maps(fd, 1);
    file_close(fd);
    char text[300] = {};
    fd = file_open(name.c_str(), OPEN_READ, false);
    long n = file_read(fd, text, sizeof text - 1);
    file_close(fd);
    EXPECT_EQ(std::string(text, n),
              "map \x16\x01 x\x16 y\n"
              "map! v visual dd\n"
              "abbr teh the\n"
              "abbr! rdd read\x16|x\n");

    // Read the lines back as the ex parser hands them over.
    std::vector<MapEntry> maps = map_list, abbrs = abbr_list;
    map_list.clear();
    abbr_list.clear();
    run_map_lines(std::string(text, n));
    ASSERT_EQ(map_list.size(), 2u);
    ASSERT_EQ(abbr_list.size(), 2u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(map_list[i].flags, maps[maps.size() - 2 + i].flags);
        EXPECT_EQ(map_list[i].right, maps[maps.size() - 2 + i].right);
        EXPECT_EQ(abbr_list[i].flags, abbrs[i].flags);
        EXPECT_EQ(abbr_list[i].right, abbrs[i].right);
    }
}

// A command-mode map of visual commands also works in input mode; the script must keep both.
TEST_F(KeysTest, AVisualMapIsWrittenForCommandAndInputMode) {
    char v[] = "v visual dd";
    cmd_map(0, 0, CODE_MAP, 0, v);
    std::string lines = written_maps(0);
    EXPECT_EQ(lines, "map v dd\nmap! v visual dd\n");
    map_list.clear();
    run_map_lines(lines);
    feed({{"vv"}});
    EXPECT_EQ(keys(2, KEY_CTX_VISUAL), "dd");
    EXPECT_EQ(keys(4, KEY_CTX_INPUT), "\x0f" "d\x0f" "d");
}

TEST_F(KeysTest, InstallerMapsTheTerminalKeys) {
    cap_ku = "#H";
    cap_kD = "#S";
    install_key_maps();
    opt_keytime.value = 3;
    ASSERT_EQ(map_list.size(), 4u);
    EXPECT_EQ(map_list[0].label, "<Up>");
    EXPECT_EQ(map_list[0].flags, KEY_CTX_VISUAL | MAP_VISUAL_RHS | 0x26);
    EXPECT_EQ(map_list[1].left, "#s");
    EXPECT_EQ(map_list[3].label, "<Del>");
    feed({{"#H"}});
    EXPECT_EQ(keys(1, KEY_CTX_VISUAL), "k");
}

TEST_F(KeysTest, MoreDropsKeysLeftFromAnExpansion) {
    edit_mode = VISUAL_MODE;
    opt_more = 1;
    set_map("z", "abc", KEY_CTX_VISUAL, nullptr);
    feed({{"z"}, {"q"}});
    EXPECT_EQ(get_key(KEY_CTX_VISUAL), 'a');
    show_message("one");
    show_message("two");  // waits for a key: the expansion's "bc" must not dismiss it
    EXPECT_EQ(delivered, 2);
    EXPECT_NE(output().find(" one [More...]"), std::string::npos);
}

TEST_F(KeysTest, EndOfInputEndsTheProgram) {
    feed({});
    EXPECT_EXIT(get_key(KEY_CTX_VISUAL), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace morak
