// libFuzzer target for the pattern compiler, the matcher and the replacement expander.
// Input: one flags byte (bit 0 magic, bit 1 ignorecase, bit 2 match a line's tail), then the
// pattern up to the first newline, the line up to the next newline, and the replacement.
#include <cstddef>
#include <cstdint>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "regex/regex.h"
#include "regex/replace.h"
#include "store/lines.h"

using namespace morak;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (connect_layers(), build_char_classes(""), edit_mode = EX_MODE, true);  // messages never wait
    (void)ready;
    if (size == 0) return 0;
    have_previous_pattern = false;        // each input stands alone
    have_previous_replacement = false;
    previous_replacement.clear();
    const unsigned flags = data[0];
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut1 = input.find('\n');
    std::string pattern = input.substr(0, cut1);
    std::string line, replacement;
    if (cut1 != std::string::npos) {
        std::size_t cut2 = input.find('\n', cut1 + 1);
        std::size_t length = cut2 == std::string::npos ? std::string::npos : cut2 - cut1 - 1;
        line = input.substr(cut1 + 1, length);
        if (cut2 != std::string::npos) replacement = input.substr(cut2 + 1);
    }
    opt_magic = flags & 1;
    opt_ignorecase = (flags >> 1) & 1;
    const bool tail = (flags & 4) && !line.empty();

    PatternPtr p = re_compile(pattern.c_str());
    if (!p) return 0;
    const char* text = line.c_str() + (tail ? 1 : 0);
    if (re_match(p.get(), text, tail ? 0 : 1)) {
        const char* end = line.c_str() + line.size();
        for (int k = 0; k < RE_GROUPS; ++k) {
            if (p->group_start[k] && (p->group_start[k] < line.c_str() || p->group_start[k] > end))
                __builtin_trap();
            if (p->group_end[k] && (p->group_end[k] < line.c_str() || p->group_end[k] > end))
                __builtin_trap();
        }
        if (p->group_end[0] < p->group_start[0]) __builtin_trap();
        char out[64];
        int n = re_substitute(p.get(), replacement.c_str(), out, sizeof out);
        if (n >= static_cast<int>(sizeof out)) __builtin_trap();
    }
    return 0;
}
