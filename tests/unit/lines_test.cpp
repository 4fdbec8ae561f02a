// Line access through the block store, the class and case tables, and the two-byte rules.
#include <gtest/gtest.h>

#include <string>

#include "options/options.h"
#include "store_fixture.h"

namespace morak {
namespace {

struct Lines : ::testing::Test {
    void TearDown() override { close_store(); }
};

TEST_F(Lines, FetchingAcrossBlockBoundaries) {
    open_store_blocks({"one\ntwo\n", "three\n", "four\nfive\n"});
    // In order (the sequential memory), backwards, and jumping over a block.
    const std::int32_t order[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 5, 1, 3};
    const char* text[] = {"", "one", "two", "three", "four", "five"};
    for (std::int32_t n : order) EXPECT_STREQ(fetch_line(n), text[n]) << "line " << n;
}

TEST_F(Lines, SequentialMemoryDoesNotOutliveAChange) {
    open_store_blocks({"aa\nbb\ncc\n"});
    EXPECT_STREQ(fetch_line(1), "aa");
    // The block changes under the remembered pointer: "aa\n" becomes "a\n".
    begin_change(0);
    delete_text(make_mark(1, 1), make_mark(1, 2));
    end_change();
    EXPECT_STREQ(fetch_line(2), "bb");
    EXPECT_STREQ(fetch_line(3), "cc");
}

TEST_F(Lines, CurrentLineReloadsAfterAChangeOnly) {
    open_store_blocks({"abc\ndef\n"});
    fetch_current(1);
    EXPECT_STREQ(current_text, "abc");
    EXPECT_EQ(current_length, 3);
    std::uint32_t count = change_count;
    fetch_current(1);
    EXPECT_EQ(change_count, count);
    change_text(make_mark(1, 1), make_mark(1, 2), "X");
    fetch_current(1);
    EXPECT_STREQ(current_text, "aXc");
    // fetch_line overwrites the shared buffer, so the current line must be fetched again.
    fetch_line(2);
    fetch_current(1);
    EXPECT_STREQ(current_text, "aXc");
}

TEST(CharClasses, TableOfBytes) {
    build_char_classes("\x87\x80\x81\x9A");
    struct Case {
        unsigned char byte;
        unsigned char classes;
        unsigned char lower, upper;
    };
    const Case cases[] = {
        {'a',  CHAR_LOWER | CHAR_WORD, 'a', 'A'},
        {'Z',  CHAR_UPPER | CHAR_WORD, 'z', 'Z'},
        {'7',  CHAR_DIGIT | CHAR_WORD, '7', '7'},
        {'_',  CHAR_WORD,              '_', '_'},
        {' ',  CHAR_BLANK,             ' ', ' '},
        {'\t', CHAR_BLANK | CHAR_CONTROL, '\t', '\t'},
        {'\n', CHAR_BLANK | CHAR_CONTROL, '\n', '\n'},
        {'\r', CHAR_BLANK | CHAR_CONTROL, '\r', '\r'},
        {'\f', CHAR_BLANK | CHAR_CONTROL, '\f', '\f'},
        {0x0B, CHAR_CONTROL,           0x0B, 0x0B},
        {0x00, CHAR_CONTROL,           0x00, 0x00},
        {0x7F, CHAR_CONTROL,           0x7F, 0x7F},
        {0xFF, CHAR_CONTROL,           0xFF, 0xFF},
        {0x87, CHAR_LOWER | CHAR_WORD, 0x87, 0x80},
        {0x80, CHAR_UPPER | CHAR_WORD, 0x87, 0x80},
        {0x81, CHAR_LOWER | CHAR_WORD, 0x81, 0x9A},
        {0x9A, CHAR_UPPER | CHAR_WORD, 0x81, 0x9A},
        {0x82, 0,                      0x82, 0x82},
        {'-',  0,                      '-', '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(char_class[c.byte], c.classes);
        EXPECT_EQ(to_lower[c.byte], c.lower);
        EXPECT_EQ(to_upper[c.byte], c.upper);
    }
}

TEST(CharClasses, ShorterOrOddFlipcaseDropsPairs) {
    build_char_classes(opt_flipcase);
    EXPECT_TRUE(is_upper(0x9D));
    // Odd length: the last byte has no partner and is ignored.
    build_char_classes("\x87\x80\x81");
    EXPECT_TRUE(is_lower(0x87));
    EXPECT_EQ(char_class[0x81], 0);
    EXPECT_EQ(char_class[0x9D], 0);
    EXPECT_EQ(to_upper[0x81], 0x81);
    EXPECT_EQ(to_lower[0x9A], 0x9A);
}

// "a", a two-byte character whose second byte is plain ASCII, "b", a two-byte character,
// and a lone first byte at the end.
const char two_byte_line[] = "a\xB0" "Ab\xC4\xA1\xB5";

TEST(TwoByte, ByteKindsAndCharacterCounts) {
    struct Case {
        int i;
        int kind;
        int through;  // characters ending at or before byte i
    };
    const Case cases[] = {
        {-1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {2, 2, 2}, {3, 0, 3},
        {4, 1, 3},  {5, 2, 4}, {6, 1, 4}, {7, 0, 4}, {40, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(byte_kind(two_byte_line, c.i), c.kind);
        EXPECT_EQ(chars_through(two_byte_line, c.i), c.through);
    }
}

TEST_F(Lines, StepsOverTwoByteCharacters) {
    open_store_blocks({std::string(two_byte_line) + "\n"});
    struct Case {
        int offset;
        int count;
        int index;  // char_index at offset
        int bytes;  // char_bytes(offset, count)
        int back;   // back_bytes(offset, count)
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0},
        {1, 1, 1, 2, 1},
        {3, 2, 2, 3, 3},
        {4, 1, 3, 2, 1},
        {6, 1, 4, 2, 2},  // the lone first byte: its step passes the end of the line
        {6, 9, 4, 2, 6},  // back more characters than there are: stops at offset 0
        {7, 3, 5, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Mark m = make_mark(1, c.offset);
        EXPECT_EQ(char_index(m), c.index);
        EXPECT_EQ(char_bytes(m, c.count), c.bytes);
        EXPECT_EQ(back_bytes(m, c.count), c.back);
    }
}

}  // namespace
}  // namespace morak
