// Regular-expression compiler and backtracking matcher.
#include "regex/regex.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "options/options.h"
#include "screen/message.h"
#include "platform/platform.h"
#include "store/chars.h"
#include "store/lines.h"

namespace morak {

std::string previous_pattern;                // source of the last non-empty pattern compiled
bool        have_previous_pattern = false;   // previous_pattern holds a pattern
std::uint32_t re_compile_count = 0;          // bumped by every re_compile: one per command

namespace {

// The compiler's non-local exit: thrown at the first error, caught in re_compile.
struct CompileError {
    const char* text;
};

enum class Tok {
    End, Literal, Any, LineStart, LineEnd, WordStart, WordEnd, Leave, Open, Close, Class,
    Star, Plus, Question, Counted, CursorWord,
};

struct Token {
    Tok           kind   = Tok::End;
    unsigned char value  = 0;  // literal byte, group number or class index
    unsigned char m      = 0;  // counted closure: lower limit
    unsigned char n      = 0;  //                  upper limit, RE_NO_LIMIT for none
    unsigned char length = 0;  // UTF-8 mode: bytes of a literal character; 0 for a plain byte
    unsigned char bytes[4]{};  //             and those bytes
};

constexpr long RAW_BYTE = 0x110000;  // UTF-8 class members: RAW_BYTE + a byte that is no character

bool is_closure(Tok t) {
    return t == Tok::Star || t == Tok::Plus || t == Tok::Question || t == Tok::Counted;
}

// Reads the pattern one token at a time and keeps the group and class counters.
class Tokenizer {
public:
    Tokenizer(const std::string& source, CompiledPattern& pattern)
        : src_(source), pattern_(pattern), magic_(opt_magic != 0), utf8_(opt_utf8 != 0) {}

    Token next() {
        unsigned char c = at(pos_);
        if (c == 0) return end();
        if (c == '^' && pos_ == 0) { ++pos_; return {Tok::LineStart}; }
        if (c == '$' && at(pos_ + 1) == 0) { ++pos_; return {Tok::LineEnd}; }
        if (c == '\\') {
            unsigned char d = at(pos_ + 1);
            if (d == 0) { ++pos_; return end(); }
            pos_ += 2;
            switch (d) {
            case '.': return magic_ ? literal('.') : Token{Tok::Any};
            case '*': return magic_ ? literal('*') : Token{Tok::Star};
            case '+': return {Tok::Plus};
            case '?': return {Tok::Question};
            case '{': return counted();
            case '<': return {Tok::WordStart};
            case '>': return {Tok::WordEnd};
            case '(': return open_group();
            case ')': return close_group();
            case '=': return {Tok::Leave};
            case '@': return {Tok::CursorWord};
            default:  --pos_; return literal_here();
            }
        }
        if (c == '.' && magic_) { ++pos_; return {Tok::Any}; }
        if (c == '*' && magic_) { ++pos_; return {Tok::Star}; }
        if (c == '[' && magic_) { ++pos_; return bracket_class(); }
        return literal_here();
    }

private:
    unsigned char at(std::size_t i) const {
        return i < src_.size() ? static_cast<unsigned char>(src_[i]) : 0;
    }

    static Token literal(unsigned char c) { return {Tok::Literal, c}; }

    // The literal character at pos_, read past: a byte, or in UTF-8 mode a whole character
    // (a byte that begins none is a character of one byte).
    Token literal_here() {
        unsigned char c = at(pos_);
        if (!utf8_ || c < 0x80) {
            ++pos_;
            return literal(c);
        }
        int n;
        long cp = code_point_at(src_.data(), static_cast<int>(src_.size()), static_cast<int>(pos_), &n);
        Token t{Tok::Literal, c};
        t.length = static_cast<unsigned char>(cp < 0 ? 1 : n);
        for (int k = 0; k < t.length; ++k) t.bytes[k] = at(pos_ + k);
        pos_ += t.length;
        return t;
    }

    // A member of a UTF-8 class at pos_, read past: its code point, or RAW_BYTE + a byte that
    // begins no character.
    long class_member() {
        unsigned char c = at(pos_);
        int n = 1;
        long cp = c < 0x80 ? c : code_point_at(src_.data(), static_cast<int>(src_.size()),
                                                static_cast<int>(pos_), &n);
        pos_ += n;
        return cp < 0 ? RAW_BYTE + c : cp;
    }

    // One member or range of a UTF-8 class: ASCII and bytes that are no character go to the
    // bitmap, every other character to the code-point ranges.
    void add_utf8_member(std::array<unsigned char, 32>& bits,
                         std::vector<std::pair<std::uint32_t, std::uint32_t>>& wide) {
        long x = class_member();
        long y = x;
        if (at(pos_) == '-' && at(pos_ + 1) != 0) {
            ++pos_;
            y = class_member();
            if (y < x) throw CompileError{"Backwards span in []"};
        }
        auto set = [&bits](long v) { bits[v >> 3] |= static_cast<unsigned char>(1 << (v & 7)); };
        for (long v = x; v <= y && v < 0x80; ++v) set(v);
        if (y >= 0x80 && x <= 0x10FFFF)
            wide.emplace_back(static_cast<std::uint32_t>(std::max(x, 0x80L)),
                              static_cast<std::uint32_t>(std::min(y, 0x10FFFFL)));
        for (long v = std::max(x, RAW_BYTE + 0x80); v <= y; ++v) set(v - RAW_BYTE);
    }

    Token end() {
        pos_ = src_.size();
        if (open_count_ > 0) throw CompileError{"Not enough \\)s"};
        return {Tok::End};
    }

    Token open_group() {
        if (groups_opened_ >= RE_GROUPS - 1) throw CompileError{"Too many \\(s"};
        ++groups_opened_;
        open_stack_[open_count_++] = static_cast<unsigned char>(groups_opened_);
        return {Tok::Open, static_cast<unsigned char>(groups_opened_)};
    }

    Token close_group() {
        if (open_count_ == 0) throw CompileError{"Mismatched \\)"};
        return {Tok::Close, open_stack_[--open_count_]};
    }

    // Digits at pos_, saturated well above every limit; -1 when there are none.
    long number() {
        if (!(at(pos_) >= '0' && at(pos_) <= '9')) return -1;
        long value = 0;
        while (at(pos_) >= '0' && at(pos_) <= '9') {
            if (value < 100000) value = value * 10 + (at(pos_) - '0');
            ++pos_;
        }
        return value;
    }

    // After "\{": "m}", "m,}" or "m,n}"; the brace may also be written "\}".
    Token counted() {
        long m = number();
        if (m < 0) m = 0;
        long n = m;
        if (at(pos_) == ',') {
            ++pos_;
            n = number();
            if (n < 0) n = RE_NO_LIMIT;
        }
        if (at(pos_) == '}') {
            ++pos_;
        } else if (at(pos_) == '\\' && at(pos_ + 1) == '}') {
            pos_ += 2;
        } else {
            throw CompileError{"Bad characters after \\{"};
        }
        if (n < m || n == 0 || m >= 255) throw CompileError{"Invalid range for \\{ \\}"};
        if (n > 254) n = RE_NO_LIMIT;
        return {Tok::Counted, 0, static_cast<unsigned char>(m), static_cast<unsigned char>(n)};
    }

    Token bracket_class() {
        if (pattern_.class_count >= RE_MAX_CLASSES) throw CompileError{"Too many []s"};
        int index = pattern_.class_count++;
        auto& bits = pattern_.classes[index];
        bits.fill(0);
        bool negate = false;
        if (at(pos_) == '^') { negate = true; ++pos_; }
        if (at(pos_) == ']') {
            ++pos_;
        } else {
            while (at(pos_) != ']') {
                unsigned char x = at(pos_);
                if (x == 0) throw CompileError{"] missing"};
                if (utf8_) {
                    add_utf8_member(bits, pattern_.wide_members[index]);
                } else if (at(pos_ + 1) == '-' && at(pos_ + 2) != 0) {
                    unsigned char y = at(pos_ + 2);
                    int low = static_cast<signed char>(x), high = static_cast<signed char>(y);
                    if (high < low) throw CompileError{"Backwards span in []"};
                    for (int v = low; v <= high; ++v) bits[(v & 0xFF) >> 3] |= 1 << (v & 7);
                    pos_ += 3;
                } else {
                    bits[x >> 3] |= 1 << (x & 7);
                    ++pos_;
                }
            }
            ++pos_;
        }
        if (negate) {
            for (auto& byte : bits) byte = static_cast<unsigned char>(~byte);
            pattern_.wide_negated[index] = utf8_;
        }
        return {Tok::Class, static_cast<unsigned char>(index)};
    }

    const std::string& src_;
    CompiledPattern&   pattern_;
    bool               magic_;
    bool               utf8_;
    std::size_t        pos_           = 0;
    int                groups_opened_ = 0;   // groups numbered so far
    int                open_count_    = 0;   // groups still open
    unsigned char      open_stack_[RE_GROUPS]{};  // numbers of the open groups, innermost last
};

void emit_op(std::vector<unsigned char>& program, unsigned char op) {
    program.push_back(RE_ESCAPE);
    program.push_back(op);
}

void emit_item(CompiledPattern& pattern, const Token& t) {
    auto& program = pattern.program;
    switch (t.kind) {
    case Tok::Literal:
        if (t.length == 0) {
            program.push_back(t.value);
        } else {
            emit_op(program, RE_CHAR);
            program.push_back(t.length);
            program.insert(program.end(), t.bytes, t.bytes + t.length);
        }
        break;
    case Tok::Any:       emit_op(program, RE_ANY); break;
    case Tok::LineStart: pattern.anchored = 1; break;
    case Tok::LineEnd:   emit_op(program, RE_LINE_END); break;
    case Tok::WordStart: emit_op(program, RE_WORD_START); break;
    case Tok::WordEnd:   emit_op(program, RE_WORD_END); break;
    case Tok::Leave:     emit_op(program, RE_LEAVE); break;
    case Tok::Open:      emit_op(program, static_cast<unsigned char>(RE_OPEN + t.value)); break;
    case Tok::Close:     emit_op(program, static_cast<unsigned char>(RE_CLOSE + t.value)); break;
    case Tok::Class:     emit_op(program, static_cast<unsigned char>(RE_CLASS + t.value)); break;
    case Tok::CursorWord: {
        const char* word = word_at_cursor(cursor);
        if (word == nullptr) throw CompileError{"cursor not on word"};
        for (; *word; ++word) program.push_back(static_cast<unsigned char>(*word));
        break;
    }
    default: break;
    }
}

void compile(CompiledPattern& pattern, const std::string& source) {
    Tokenizer tokens(source, pattern);
    pattern.program.reserve(source.size() * 2 + 8);
    long min_length = 0;
    bool first_flag = true;
    Token pending{Tok::Open, 0};
    Token next = tokens.next();
    while (pending.kind != Tok::End) {
        if (is_closure(next.kind)) {
            if (pending.kind != Tok::Literal && pending.kind != Tok::Any &&
                pending.kind != Tok::Class) {
                if (pending.kind == Tok::Open) throw CompileError{"Closure operator follows nothing"};
                throw CompileError{
                    "Closure operators can only follow a normal character or . or []"};
            }
            switch (next.kind) {
            case Tok::Star:     emit_op(pattern.program, RE_STAR); break;
            case Tok::Plus:     emit_op(pattern.program, RE_PLUS); min_length += 1; break;
            case Tok::Question: emit_op(pattern.program, RE_QUESTION); break;
            default:
                emit_op(pattern.program, RE_COUNTED);
                pattern.program.push_back(next.m);
                pattern.program.push_back(next.n);
                min_length += next.m;
                break;
            }
            if (first_flag && next.kind == Tok::Plus && pending.kind == Tok::Literal &&
                pending.length == 0)
                pattern.first_char = pending.value;
            first_flag = false;
            next = tokens.next();
            if (is_closure(next.kind)) throw CompileError{"* or \\+ or \\? doubled up"};
        } else if (pending.kind == Tok::Literal) {
            min_length += 1;
            // A character of several bytes has case partners that begin with other bytes.
            if (first_flag && pending.length == 0) pattern.first_char = pending.value;
            first_flag = false;
        } else if (pending.kind == Tok::Any || pending.kind == Tok::Class) {
            min_length += 1;
            first_flag = false;
        } else if (pending.kind == Tok::CursorWord) {
            first_flag = false;
        }
        emit_item(pattern, pending);
        pending = next;
        if (pending.kind != Tok::End) next = tokens.next();
    }
    emit_op(pattern.program, RE_CLOSE);
    pattern.min_length = static_cast<std::uint16_t>(min_length > 65535 ? 65535 : min_length);
    // Literal bytes and nothing else (group 0 around them) are matched by a plain search.
    const std::vector<unsigned char>& prog = pattern.program;
    std::size_t size = prog.size();
    if (!pattern.anchored && size >= 5 && std::memchr(prog.data() + 2, RE_ESCAPE, size - 4) == nullptr)
        pattern.plain_length = static_cast<std::uint32_t>(size - 4);
}

// ---- matcher ----

constexpr long MEMO_AFTER_STEPS = 50000;  // backtracking steps before failed states are kept

// One closure on the backtracking stack: the rest of the program is being tried after
// `count` repetitions; the position after j repetitions is positions[first + j].
struct Choice {
    std::size_t rest;   // program index after the repeated item
    std::size_t first;  // where the closure's positions begin in `positions`
    long        count;  // repetitions in use now
    long        low;    // fewest allowed
};

// Reused by every match, so that matching allocates nothing once they have grown.
std::vector<Choice>      choice_stack;
std::vector<const char*> closure_positions;

struct Matcher {
    Matcher(CompiledPattern& pattern, const char* start, bool at_line_start, const char* line)
        : p(pattern), prog(pattern.program.data()), text(start), line_start(at_line_start),
          icase(opt_ignorecase != 0), utf8(opt_utf8 != 0),
          origin(line ? line : at_line_start ? start : start - 1) {}

    CompiledPattern&           p;
    const unsigned char*       prog;
    const char*                text;
    bool                       line_start;
    bool                       icase;
    bool                       utf8;
    const char*                origin;    // as far back as a word boundary may look
    long                       steps = 0;
    std::size_t                text_length = 0;  // known once failed states are kept
    std::vector<std::uint64_t> failed;  // (rest, position) states known to fail; empty = off
    std::vector<Choice>&       stack = choice_stack;
    std::vector<const char*>&  positions = closure_positions;

    bool same(unsigned char a, unsigned char b) const {
        return a == b || (icase && to_lower[a] == to_lower[b]);
    }

    // The length the character functions are given: the text is NUL-terminated.
    static int rest_of(const char*) { return NUL_ENDED; }

    std::size_t item_length(std::size_t pc) const {
        if (prog[pc] != RE_ESCAPE) return 1;
        return prog[pc + 1] == RE_CHAR ? 3 + prog[pc + 2] : 2;
    }

    bool class_bit(int k, unsigned char c) const { return (p.classes[k][c >> 3] >> (c & 7)) & 1; }

    // A UTF-8 class against the whole character at `at`: its bytes, or 0.
    int class_match(int k, const char* at) const {
        unsigned char c = static_cast<unsigned char>(*at);
        int n = char_len_at(at, rest_of(at), 0);
        int s;
        long cp = c < 0x80 ? -1 : code_point_at(at, rest_of(at), 0, &s);
        if (cp < 0) return class_bit(k, c) ? n : 0;
        bool listed = false;
        for (const auto& [low, high] : p.wide_members[k])
            if (static_cast<std::uint32_t>(cp) >= low && static_cast<std::uint32_t>(cp) <= high) listed = true;
        return listed != p.wide_negated[k] ? n : 0;
    }

    // A literal character of the UTF-8 mode at `at`: the bytes it matched, or 0. One of a
    // single byte is a byte that is no character and matches only such a byte.
    int char_match(std::size_t pc, const char* at) const {
        int n = prog[pc + 2];
        const char* bytes = reinterpret_cast<const char*>(prog + pc + 3);
        if (n == 1) return *at == bytes[0] && char_len_at(at, rest_of(at), 0) == 1 ? 1 : 0;
        int same_bytes = 0;  // a mismatch (the NUL at the latest) stops the comparison
        while (same_bytes < n && at[same_bytes] == bytes[same_bytes]) ++same_bytes;
        if (same_bytes == n) return n;
        if (!icase) return 0;
        int s, t;
        long cp = code_point_at(at, rest_of(at), 0, &s);
        long want = code_point_at(bytes, n, 0, &t);
        if (cp < 0 || want < 0) return 0;
        return unicode_lower(static_cast<std::uint32_t>(cp)) ==
                       unicode_lower(static_cast<std::uint32_t>(want)) ? s : 0;
    }

    // The bytes a literal, ".", class or character item matches at `at`; 0 when it does not.
    int item_match(std::size_t pc, const char* at) const {
        unsigned char c = static_cast<unsigned char>(*at);
        if (c == 0) return 0;
        unsigned char b = prog[pc];
        if (b != RE_ESCAPE) return same(b, c) ? 1 : 0;
        unsigned char op = prog[pc + 1];
        if (op == RE_CHAR) return char_match(pc, at);
        if (utf8) return op == RE_ANY ? char_len_at(at, rest_of(at), 0) : class_match(op - RE_CLASS, at);
        return op == RE_ANY || class_bit(op - RE_CLASS, c) ? 1 : 0;
    }

    std::size_t state_index(std::size_t rest, const char* at) const {
        return rest * (text_length + 1) + static_cast<std::size_t>(at - text);
    }
    bool known_failed(std::size_t rest, const char* at) const {
        if (failed.empty()) return false;
        std::size_t i = state_index(rest, at);
        return (failed[i >> 6] >> (i & 63)) & 1;
    }
    void note_failed(std::size_t rest, const char* at) {
        if (failed.empty()) return;
        std::size_t i = state_index(rest, at);
        failed[i >> 6] |= std::uint64_t{1} << (i & 63);
    }
    // Heavy backtracking: from now on remember failed states, so that no state is tried twice.
    void count_step() {
        if (++steps != MEMO_AFTER_STEPS) return;
        text_length = std::strlen(text);
        std::size_t states = p.program.size() * (text_length + 1);
        failed.assign(states / 64 + 1, 0);
    }

    bool run(const char* at) {
        stack.clear();
        positions.clear();
        std::size_t pc = 0;
        for (;;) {
            count_step();
            unsigned char b = prog[pc];
            bool ok = true;
            if (b != RE_ESCAPE) {
                ok = same(b, static_cast<unsigned char>(*at)) && *at != 0;
                if (ok) { ++pc; ++at; }
            } else {
                unsigned char op = prog[pc + 1];
                if (op == RE_LINE_END) {
                    ok = *at == 0;
                    pc += 2;
                } else if (op == RE_WORD_START) {
                    ok = (at == text && line_start) ||
                         !word_char_before(origin, static_cast<int>(at - origin));
                    pc += 2;
                } else if (op == RE_WORD_END) {
                    ok = !word_char_at(at, rest_of(at), 0);
                    pc += 2;
                } else if (op == RE_LEAVE) {
                    p.leave_at = at;
                    pc += 2;
                } else if (op == RE_ANY || op == RE_CHAR || (op >= RE_CLASS && op < RE_OPEN)) {
                    int k = item_match(pc, at);
                    ok = k > 0;
                    if (ok) { pc += item_length(pc); at += k; }
                } else if (op >= RE_OPEN && op < RE_CLOSE) {
                    p.group_start[op - RE_OPEN] = at;
                    pc += 2;
                } else if (op >= RE_CLOSE && op < RE_CLOSE + RE_GROUPS) {
                    p.group_end[op - RE_CLOSE] = at;
                    if (op == RE_CLOSE) return true;
                    pc += 2;
                } else {
                    long low = 0, high = -1;  // -1: up to the end of the text
                    std::size_t item = pc + 2;
                    if (op == RE_PLUS) low = 1;
                    else if (op == RE_QUESTION) high = 1;
                    else if (op == RE_COUNTED) {
                        low = prog[pc + 2];
                        if (prog[pc + 3] != RE_NO_LIMIT) high = prog[pc + 3];
                        item = pc + 4;
                    }
                    std::size_t first = positions.size();
                    positions.push_back(at);
                    long count = 0;
                    while (high < 0 || count < high) {
                        int k = item_match(item, at);
                        if (k == 0) break;
                        at += k;
                        positions.push_back(at);
                        ++count;
                    }
                    std::size_t rest = item + item_length(item);
                    if (count < low) {
                        positions.resize(first);
                        ok = false;
                    } else {
                        stack.push_back({rest, first, count, low});
                        pc = rest;
                        ok = !known_failed(rest, at);
                    }
                }
            }
            if (ok) continue;
            // Backtrack: give one repetition back at the innermost closure that has one.
            for (;;) {
                if (stack.empty()) return false;
                Choice& top = stack.back();
                note_failed(top.rest, positions[top.first + top.count]);
                if (top.count > top.low) {
                    --top.count;
                    count_step();
                    const char* back = positions[top.first + top.count];
                    if (known_failed(top.rest, back)) continue;
                    pc = top.rest;
                    at = back;
                    break;
                }
                positions.resize(top.first);
                stack.pop_back();
            }
        }
    }
};

// Whether text holds at least `need` bytes from `from`; `scan` remembers how far the
// text is known to go, so that moving the start along costs nothing extra.
bool long_enough(const char* from, long need, const char*& scan) {
    if (scan < from) scan = from;
    while (scan - from < need && *scan) ++scan;
    return scan - from >= need;
}

}  // namespace

PatternPtr re_compile(const char* pattern) {
    ++re_compile_count;
    try {
        std::string source;
        if (pattern == nullptr || *pattern == '\0') {
            if (!have_previous_pattern) throw CompileError{"No previous RE"};
            source = previous_pattern;
        } else {
            source = pattern;
            previous_pattern = source;
            have_previous_pattern = true;
        }
        auto compiled = std::make_unique<CompiledPattern>();
        compile(*compiled, source);
        return compiled;
    } catch (const CompileError& e) {
        show_message("RE error: %s", e.text);
    } catch (const std::bad_alloc&) {
        show_message("RE error: %s", "Not enough memory for this RE");
    }
    return nullptr;
}

int re_match(CompiledPattern* pattern, const char* text, int at_line_start, const char* line) {
    if (pattern == nullptr || text == nullptr || pattern->program.empty()) return 0;
    // Without ignorecase a pattern of literal bytes is a plain search. In UTF-8 mode its
    // first byte must be ASCII, which only ever starts a character.
    const std::size_t count = pattern->plain_length;
    const unsigned char* bytes = pattern->program.data() + 2;  // after the opening of group 0
    if (count > 0 && !opt_ignorecase && !(opt_utf8 && bytes[0] >= 0x80)) {
        // Lines are short: the first byte found, the rest compared (never past the NUL).
        const char* found = std::strchr(text, bytes[0]);
        const char* rest = reinterpret_cast<const char*>(bytes + 1);
        while (count > 1 && found != nullptr && std::strncmp(found + 1, rest, count - 1) != 0)
            found = std::strchr(found + 1, bytes[0]);
        if (found == nullptr) return 0;
        pattern->group_start[0] = found;
        pattern->group_end[0] = found + count;
        return 1;
    }
    Matcher m(*pattern, text, at_line_start != 0, line);
    const unsigned char first = pattern->first_char;
    const long need = pattern->min_length;
    const char* scan = text;
    try {
        if (pattern->anchored) {
            if (!at_line_start) return 0;
            if (first != 0 && !m.same(first, static_cast<unsigned char>(*text))) return 0;
            if (!long_enough(text, need, scan)) return 0;
            return m.run(text) ? 1 : 0;
        }
        // In UTF-8 mode a match begins only where a character does (first_char is ASCII).
        for (const char* at = text;; at += m.utf8 ? char_len_at(at, m.rest_of(at), 0) : 1) {
            if (first != 0) {
                // Without ignorecase the first byte is found by the library's search.
                if (!m.icase) {
                    at = std::strchr(at, first);
                    if (at == nullptr) return 0;
                }
                while (*at && !m.same(first, static_cast<unsigned char>(*at))) ++at;
                if (*at == 0) return 0;
            }
            if (!long_enough(at, need, scan)) return 0;
            if (m.run(at)) return 1;
            if (*at == 0) return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

char* find_pattern_end(char* text) {
    char delimiter = *text;
    if (!delimiter) return text;
    char* p = text + 1;
    while (*p && *p != delimiter) {
        if (*p == '\\' && p[1]) {
            p++;  // the escaped character, "[" included, is taken as it stands
        } else if (*p == '[' && p[1]) {
            p++;
            while (*p != ']' && p[1]) p++;
        }
        p++;
    }
    if (*p != delimiter) return p;
    *p = '\0';
    return p + 1;
}

}  // namespace morak
