// Conversions between UTF-8 and the code pages: the editor's tables give what the C library's
// iconv gives (these tests link it dynamically, where it works) for every character both
// ways, for malformed input and for mixed text, and keep the conversion's contract.
#include "platform/platform.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace morak {
namespace {

using namespace std::string_literals;

// Holds convert_charset to the answers of iconv and to a table of fixed ones. A Direction joins
// the editor's selector to the two names iconv_open takes; Iconv reduces a library call to a byte
// count or -1, and same() feeds one input to both converters and compares. The parameterised tests
// run for each Page, first over exhaustive inputs and then over random mixtures in varying room.
// The contract test spells out its results, but passes over a direction that iconv cannot open.
struct Direction {
    CharsetConversion which;
    const char*       to;
    const char*       from;
};
const Direction cp949_to_utf8 = {CONVERT_CP949_TO_UTF8, "UTF-8", "CP949"};
const Direction utf8_to_cp949 = {CONVERT_UTF8_TO_CP949, "CP949", "UTF-8"};
const Direction cp437_to_utf8 = {CONVERT_CP437_TO_UTF8, "UTF-8", "CP437"};
const Direction utf8_to_cp437 = {CONVERT_UTF8_TO_CP437, "CP437", "UTF-8"};

// One direction's iconv, answering under the conversion's contract: the bytes written, or
// -1 (no form, cut short, no room).
class Iconv {
public:
    // iconv_open takes the target before the source. A failed open is kept as the value -1, which
    // known() must rule out before convert() uses the descriptor.
    explicit Iconv(const Direction& d) : cd_(iconv_open(d.to, d.from)) {}
    ~Iconv() {
        if (known()) iconv_close(cd_);
    }
    bool known() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    int convert(const std::string& in, char* out, int room) {
        // iconv itself would report success with 0 bytes for empty input; the contract wants -1.
        if (in.empty() || room <= 0) return -1;
        // All-null arguments return the descriptor to its initial state, so an input that failed
        // before cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(in.data());
        std::size_t from_left = in.size();
        char* to = out;
        std::size_t to_left = static_cast<std::size_t>(room);
        // On success iconv returns a count of irreversible conversions, not a length, so the
        // length is taken from how far the output pointer moved. A bad sequence, a cut one and a
        // full buffer all give -1, and bytes already written are then ignored.
        if (iconv(cd_, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1) || from_left)
            return -1;
        return static_cast<int>(to - out);
    }

private:
    iconv_t cd_;
};

// The editor's conversion of the input gives the bytes and result iconv gives.
::testing::AssertionResult same(Iconv& ref, const Direction& d, const std::string& in, int room = 16) {
    // Both buffers hold 32 bytes, so a caller's room must not exceed that.
    char want[32], got[32];
    int k_want = ref.convert(in, want, room);
    int k_got = convert_charset(d.which, in.data(), static_cast<int>(in.size()), got, room);
    // Bytes count only on success. Testing for a negative result first also keeps -1 from becoming
    // a huge size in memcmp.
    if (k_want == k_got && (k_want < 0 || std::memcmp(want, got, static_cast<std::size_t>(k_want)) == 0))
        return ::testing::AssertionSuccess();
    // Prints unsigned decimal values, so B0 A1 appears as 176 161; a result of -1 prints no bytes.
    auto bytes = [](const char* p, int k) {
        std::string s;
        for (int i = 0; i < k; ++i) s += " " + std::to_string(static_cast<unsigned char>(p[i]));
        return s;
    };
    return ::testing::AssertionFailure()
           << d.from << " to " << d.to << " of" << bytes(in.data(), static_cast<int>(in.size())) << " in room "
           << room << ": iconv " << k_want << ":" << bytes(want, k_want) << ", tables " << k_got << ":"
           << bytes(got, k_got);
}

// A code page both ways; its tests are skipped where this machine's iconv lacks it.
struct Page {
    Direction to_utf8, from_utf8;
    // Decides whether MixedTextAsIconv gives each high byte a trail byte when it collects the
    // page's characters.
    bool      two_byte;
};
class ConvertCharset : public ::testing::TestWithParam<Page> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no body uses an unopened
        // descriptor.
        if (!ref.known() || !back.known()) GTEST_SKIP() << "this machine's iconv has no " << page.to_utf8.from;
    }
    // Must stay declared before ref and back: members are initialised in declaration order, and
    // both read page.
    const Page& page = GetParam();
    Iconv       ref{page.to_utf8}, back{page.from_utf8};
};
void PrintTo(const Page& page, std::ostream* os) { *os << page.to_utf8.from; }
INSTANTIATE_TEST_SUITE_P(Pages, ConvertCharset,
                         ::testing::Values(Page{cp949_to_utf8, utf8_to_cp949, true},
                                           Page{cp437_to_utf8, utf8_to_cp437, false}),
                         [](const auto& info) { return std::string(info.param.to_utf8.from); });

TEST_P(ConvertCharset, EveryByteAndPairAsIconv) {
    for (int a = 0; a < 0x100; ++a) {
        ASSERT_TRUE(same(ref, page.to_utf8, std::string(1, static_cast<char>(a))));
        for (int b = 0; b < 0x100; ++b)
            ASSERT_TRUE(same(ref, page.to_utf8, std::string{static_cast<char>(a), static_cast<char>(b)}));
    }
}

TEST_P(ConvertCharset, EveryCodePointAndMalformedUtf8AsIconv) {
    // The range takes in the surrogates D800 to DFFF, where the two converters must agree as well.
    for (std::uint32_t cp = 0; cp < 0x110000; ++cp) ASSERT_TRUE(same(back, page.from_utf8, utf8_string(cp)));
    // Lone continuation bytes, overlong forms, values past 10FFFF, impossible lead bytes, cut
    // sequences and wrong continuations. E0 9F BF, for example, is an overlong 7FF, and F4 90 80
    // 80 would be 110000. The last entry, the byte order mark, is well formed.
    for (const char* in : {"\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF",
                           "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                           "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "\xC2", "\xE2\x96", "\xF0\x9F\x98",
                           "\xC2\x41", "\xE2\x41\x91", "\xEF\xBB\xBF"})
        ASSERT_TRUE(same(back, page.from_utf8, in));
}

// Texts of a few characters, good and bad, in rooms of every size around their converted
// length.
TEST_P(ConvertCharset, MixedTextAsIconv) {
    // The first few of each list do not convert, or are odd; the rest are the page's every
    // character above 0x7F and its UTF-8 form.
    std::vector<std::string> units = {"\x80", "\xFF", "\xC9\xA1", "\x81\x20", "\x81", "A", "\0"s};
    // Must have as many entries as units has above, since pick() uses one count, odd, for the
    // special entries of both lists.
    std::vector<std::string> texts = {"\xC0\x81", "\xE2\x82", "\xED\xA0\x80", "\xF3\xA0\x81\x81", "A",
                                      "\0"s, "\xE2\x82\xAC"};
    // Taken before the loop below appends the page's real characters.
    const std::size_t odd = units.size();
    char out[16];
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = 0; b < (page.two_byte ? 0x100 : 1); ++b) {
            std::string unit(1, static_cast<char>(a));
            if (page.two_byte) unit += static_cast<char>(b);
            int k = ref.convert(unit, out, sizeof out);
            // The two lists grow together, and only by units that iconv converts.
            if (k > 0) units.push_back(unit), texts.emplace_back(out, static_cast<std::size_t>(k));
        }
    // The fixed seed lets a failing run be repeated.
    std::mt19937 random(949);
    auto pick = [&](const std::vector<std::string>& from) {
        // Three picks in four draw from the whole list, the fourth from the odd entries alone,
        // which would otherwise be rare among thousands of characters.
        return from[random() % (random() % 4 ? from.size() : odd)];
    };
    for (int run = 0; run < 5000; ++run) {
        std::string in, text;
        // Joining units can form new pairs: 81 followed by A becomes 81 41, which is a character.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) in += pick(units), text += pick(texts);
        // Four characters of three bytes need 12, so the rooms run from too small through exact to
        // spare.
        for (int room = 1; room <= 14; ++room) {
            ASSERT_TRUE(same(ref, page.to_utf8, in, room));
            ASSERT_TRUE(same(back, page.from_utf8, text, room));
        }
    }
}

TEST(ConvertCharset, Contract) {
    struct Case {
        const char*       name;
        const Direction&  d;
        // A std::string, so that the zero byte in the first case counts as input.
        std::string       in;
        int               room;
        int               result;
        std::string       out;
    };
    // The two tag cases belong together: the output is the single byte A, yet room 1 fails because
    // the dropped character still requires a free byte after it.
    const Case cases[] = {
        {"ASCII is itself", cp949_to_utf8, "a\0"s, 4, 2, "a\0"s},
        {"a pair", cp949_to_utf8, "\xB0\xA1", 4, 3, "\xEA\xB0\x80"},
        {"a pair of the extended rows", cp949_to_utf8, "\x81\x41", 4, 3, "\xEA\xB0\x82"},
        {"a lone lead byte", cp949_to_utf8, "\xB0", 4, -1, ""},
        {"a lead byte cut short after a character", cp949_to_utf8, "A\xB0", 4, -1, ""},
        {"a pair that is no character", cp949_to_utf8, "\xC9\xA1", 4, -1, ""},
        {"a trail byte out of range", cp949_to_utf8, "\x81\x20", 4, -1, ""},
        {"no room for the third byte", cp949_to_utf8, "\xB0\xA1", 2, -1, ""},
        {"no room at all", cp949_to_utf8, "A", 0, -1, ""},
        {"nothing to convert", cp949_to_utf8, "", 4, -1, ""},
        {"back to a pair", utf8_to_cp949, "\xEA\xB0\x80", 2, 2, "\xB0\xA1"},
        {"no room for the pair", utf8_to_cp949, "\xEA\xB0\x80", 1, -1, ""},
        {"a character with no pair", utf8_to_cp949, "\xC3\x87", 4, -1, ""},
        {"UTF-8 cut short", utf8_to_cp949, "\xEA\xB0", 4, -1, ""},
        {"an overlong form", utf8_to_cp949, "\xC1\x81", 4, -1, ""},
        {"a tag character is dropped", utf8_to_cp949, "A\xF3\xA0\x81\x81", 2, 1, "A"},
        {"but needs a byte of room", utf8_to_cp949, "A\xF3\xA0\x81\x81", 1, -1, ""},
        {"a high byte of the PC page", cp437_to_utf8, "\xFF", 2, 2, "\xC2\xA0"},
        {"a box character back", utf8_to_cp437, "\xE2\x96\x91", 1, 1, "\xB0"},
        {"no PC byte for the euro", utf8_to_cp437, "\xE2\x82\xAC", 4, -1, ""},
    };
    for (const Case& c : cases) {
        if (!Iconv(c.d).known()) continue;
        char out[16] = {};
        int k = convert_charset(c.d.which, c.in.data(), static_cast<int>(c.in.size()), out, c.room);
        EXPECT_EQ(c.result, k) << c.name;
        if (k >= 0) {
            EXPECT_EQ(c.out, std::string(out, static_cast<std::size_t>(k))) << c.name;
        }
    }
    // The count ends the input, whatever the bytes after it are.
    if (Iconv(cp949_to_utf8).known()) {
        char out[16];
        // The byte just past the count would complete the pair, so -1 shows that it was not used.
        // The next call does the same with the third byte of a UTF-8 character.
        EXPECT_EQ(-1, convert_charset(CONVERT_CP949_TO_UTF8, "A\xB0\xA1", 2, out, sizeof out));
        EXPECT_EQ(-1, convert_charset(CONVERT_UTF8_TO_CP949, "\xEA\xB0\x80", 2, out, sizeof out));
    }
}

}  // namespace
}  // namespace morak
