// Replacement-text expansion for substitute: "~" first, then "&", groups and case modes.
#include "regex/replace.h"

#include <cstring>
#include <new>

#include "options/options.h"
#include "screen/message.h"
#include "store/chars.h"
#include "store/lines.h"

namespace morak {

// Builds the text that replaces one match, in two stages. re_substitute first resolves "~" against
// the previous replacement and stores the result, with "&", group references and case escapes
// still unexpanded. It then walks that stored text for the current match, copying groups through
// the pointers the last match left in the pattern, so the matched text must still be intact. The
// stored text, the source it came from and the compile count persist between calls, which is how
// later matches of one command skip the first stage.
std::string previous_replacement;               // last replacement after "~" expansion
bool        have_previous_replacement = false;  // previous_replacement holds one

namespace {

constexpr std::size_t MAX_EXPANSION = 32768;  // far beyond any line; stops "~~" doubling away

// The command whose "~" expansion previous_replacement holds: a substitute calls us once per
// match with the same text and pattern, and "~" must mean the same thing for every match.
std::uint32_t expanded_for_compile = 0;   // re_compile_count at that expansion
std::string   expanded_from;              // the replacement text as given

// Upper and Lower last until another case escape. UpperOne and LowerOne fall back to None after
// one character taken from a group.
enum class CaseMode { None, Upper, Lower, UpperOne, LowerOne };

// Writes bytes into the output area, never past its room (which keeps one byte for the NUL).
struct Output {
    char* out;
    int   room;
    int   length = 0;
    bool  full   = false;

    void put(char c) {
        // One byte stays reserved for the terminator: with room 4, three bytes are stored and a
        // fourth sets full instead.
        if (length + 1 >= room) { full = true; return; }
        out[length++] = c;
    }
};

// Replaces every "~" ("\~" without magic) by the previous replacement. False after a message.
bool expand_tilde(const char* replacement, bool magic, std::string& expanded) {
    bool escaped = false;
    bool uses_previous = false;
    for (const char* p = replacement; *p; ++p) {
        // True for a bare "~" with magic and for "\~" without it. This first pass lets a missing
        // previous text be reported before anything is built.
        if (*p == '~' && escaped != magic) uses_previous = true;
        // A backslash that is itself escaped does not escape what follows, so in "\\~" the "~"
        // counts as bare.
        escaped = *p == '\\' && !escaped;
    }
    if (uses_previous && !have_previous_replacement) {
        show_message("RE error: %s", "No prev text to substitute for ~");
        return false;
    }
    bool too_long = false;
    auto insert_previous = [&] {
        if (expanded.size() + previous_replacement.size() > MAX_EXPANSION) too_long = true;
        else expanded += previous_replacement;
    };
    expanded.reserve(std::strlen(replacement));
    for (const char* p = replacement; *p && !too_long; ++p) {
        if (*p == '\\') {
            // A lone trailing backslash is dropped. Kept, it would pair with whatever follows when
            // this text is later inserted for a "~".
            if (p[1] == '\0') break;
            if (!magic && p[1] == '~') {
                insert_previous();
            } else {
                // Other pairs are copied whole, backslash included, because the second stage
                // interprets them. With magic and previous text "ab", "x~\~" becomes "xab\~",
                // which finally yields "xab~".
                expanded += p[0];
                expanded += p[1];
            }
            ++p;
        } else if (*p == '~' && magic) {
            insert_previous();
        } else {
            expanded += *p;
        }
    }
    if (too_long) {
        show_message("RE error: %s", "Not enough memory for ~ expansion");
        return false;
    }
    return true;
}

void insert_group(const CompiledPattern& pattern, int k, CaseMode& mode, Output& out) {
    const char* from = pattern.group_start[k];
    const char* to = pattern.group_end[k];
    // A group that took no part in the match inserts nothing and leaves a pending one-character
    // mode waiting for the next group.
    if (from == nullptr || to == nullptr) return;
    if (opt_utf8) {
        // Character by character, with the C library's case mapping beyond ASCII.
        const int length = static_cast<int>(to - from);
        for (int i = 0; i < length;) {
            int n = char_len_at(from, length, i);
            char changed[CHAR_MAX_BYTES + 4];
            // Changing case may alter the byte count, so written counts the output bytes while n
            // still advances through the source.
            int written = n;
            bool upper = mode == CaseMode::Upper || mode == CaseMode::UpperOne;
            if (mode == CaseMode::None) std::memcpy(changed, from + i, static_cast<std::size_t>(n));
            else written = change_case_at(from, length, i, upper ? CASE_UPPER : CASE_LOWER, changed);
            if (mode == CaseMode::UpperOne || mode == CaseMode::LowerOne) mode = CaseMode::None;
            for (int b = 0; b < written; ++b) out.put(changed[b]);
            i += n;
        }
        return;
    }
    for (; from < to; ++from) {
        unsigned char c = static_cast<unsigned char>(*from);
        if (mode == CaseMode::Upper || mode == CaseMode::UpperOne) c = to_upper[c];
        else if (mode == CaseMode::Lower || mode == CaseMode::LowerOne) c = to_lower[c];
        if (mode == CaseMode::UpperOne || mode == CaseMode::LowerOne) mode = CaseMode::None;
        out.put(static_cast<char>(c));
    }
}

}  // namespace

int re_substitute(CompiledPattern* pattern, const char* replacement, char* output, int room) {
    const bool magic = opt_magic != 0;
    if (replacement == nullptr) replacement = "";
    // Without this check, "~x" with previous text "a" would give "ax" for the first match and
    // "axx" for the second. The compile count separates commands that repeat the same replacement
    // text.
    const bool same_command = have_previous_replacement &&
                              expanded_for_compile == re_compile_count &&
                              expanded_from == replacement;
    if (!same_command) {
        std::string expanded;
        try {
            // A failed expansion returns before the stored text is touched, so the earlier
            // replacement remains available to "~".
            if (!expand_tilde(replacement, magic, expanded)) return RE_SUBST_ERROR;
            expanded_from = replacement;
            previous_replacement = expanded;
        } catch (const std::bad_alloc&) {
            show_message("RE error: %s", "Not enough memory for ~ expansion");
            return RE_SUBST_ERROR;
        }
        expanded_for_compile = re_compile_count;
        have_previous_replacement = true;
    }
    // Tested after the expansion, so the replacement is remembered even when there is no room for
    // output.
    if (room <= 0) return RE_SUBST_OVERFLOW;

    Output out{output, room};
    CaseMode mode = CaseMode::None;
    const char* p = previous_replacement.c_str();
    for (; *p && !out.full; ++p) {
        if (*p == '&' && magic) {
            if (pattern) insert_group(*pattern, 0, mode, out);
        } else if (*p != '\\') {
            // A bare carriage return becomes a newline, while one after a backslash goes through
            // the last branch unchanged. Literal characters ignore the case mode, which acts on
            // group text alone.
            out.put(*p == '\r' ? '\n' : *p);
        } else {
            char c = *++p;
            // Stops on the terminator, which the loop's own increment would otherwise step past.
            if (c == '\0') break;
            if (c == '&' && !magic) {
                if (pattern) insert_group(*pattern, 0, mode, out);
            } else if (c >= '0' && c <= '9') {
                if (pattern) insert_group(*pattern, c - '0', mode, out);
            } else if (c == 'U') {
                mode = CaseMode::Upper;
            } else if (c == 'L') {
                mode = CaseMode::Lower;
            } else if (c == 'u') {
                mode = CaseMode::UpperOne;
            } else if (c == 'l') {
                mode = CaseMode::LowerOne;
            } else if (c == 'E' || c == 'e') {
                mode = CaseMode::None;
            } else {
                out.put(c);
            }
        }
    }
    // Put keeps length below room, so the terminator fits even after an overflow, when the output
    // holds only the beginning of the result.
    output[out.length] = '\0';
    return out.full ? RE_SUBST_OVERFLOW : out.length;
}

}  // namespace morak
