// A small command interpreter over the text store, for fuzzing and for replaying a failing
// sequence by hand. One command per line (numbers are clamped into the text; "|" in a text
// is a newline):
//   a LINE OFFSET TEXT              insert          d LINE OFFSET LINE OFFSET    delete
//   c LINE OFFSET LINE OFFSET TEXT  replace         u                            undo
//   y NAME LINE LINE                yank lines      p NAME LINE                  put after
//   m MARK LINE OFFSET              set a mark      s                            show the text
// After every command the blocks must hold whole lines as line_index says, and undo twice
// must give the same text back.
//   build-fuzz/fuzz/store -max_total_time=180 -dict=fuzz/store.dict fuzz/corpus/store
//   build-fuzz/fuzz/store failing-input      (with STORE_TRACE=1 to see every step)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cut/cut.h"
#include "main/entry.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"
#include "store/modify.h"
#include "store/undo.h"

namespace {

using namespace morak;

constexpr int MAX_LINE = 2000;  // longest line a command may make

std::string whole_text() {
    std::string text;
    for (std::int32_t n = 1; n <= line_count; n++) (text += fetch_line(n)) += '\n';
    return text;
}

void verify() {
    std::int32_t lines = 0;
    for (int b = 1; b < MAX_BLOCKS && line_index[b] != LINE_INFINITY; b++) {
        const char* p = block_get(b);
        std::size_t used = strnlen(p, BLOCK_SIZE);
        if (used == 0 || used > BLOCK_SIZE - 1 || p[used - 1] != '\n') std::abort();
        for (std::size_t i = 0; i < used; i++) lines += p[i] == '\n';
        if (line_index[b] != lines) std::abort();
    }
    if (lines != line_count || line_count < 1) std::abort();
}

int length_of(std::int32_t line) { return static_cast<int>(std::strlen(fetch_line(line))); }

// A position inside the text from two numbers: the line clamped to 1..line_count+1, the
// offset to the line's length.
Mark position(long line, long offset) {
    if (line < 1) line = 1;
    if (line > line_count) return make_mark(line_count + 1, 0);
    long len = length_of(static_cast<std::int32_t>(line));
    if (offset < 0) offset = 0;
    if (offset > len) offset = len;
    return make_mark(static_cast<std::int32_t>(line), static_cast<int>(offset));
}

// Would the joined or extended line stay within MAX_LINE?
bool fits(Mark from, Mark to, const std::string& text) {
    long head = mark_offset(from);
    long rest = mark_line(to) > line_count ? 0 : length_of(mark_line(to)) - mark_offset(to);
    std::size_t first_nl = text.find('\n'), last_nl = text.rfind('\n');
    if (first_nl == std::string::npos) return head + static_cast<long>(text.size()) + rest <= MAX_LINE;
    return head + static_cast<long>(first_nl) <= MAX_LINE &&
           static_cast<long>(text.size() - last_nl - 1) + rest <= MAX_LINE;
}

void run_command(const char* line, bool trace) {
    char op = line[0];
    char* p = const_cast<char*>(line) + (op ? 1 : 0);
    auto number = [&] { return std::strtol(p, &p, 10); };
    auto text = [&] {
        std::string s = *p == ' ' ? p + 1 : p;
        for (char& c : s)
            if (c == '|') c = '\n';
        return s;
    };
    std::string before = whole_text();
    bool changes = true;
    if (op == 'a') {
        long l = number(), o = number();
        Mark at = position(l, o);
        std::string s = text();
        if (!fits(at, at, s)) return;
        begin_change(0);
        add_text(at, s.c_str());
        end_change();
    } else if (op == 'd' || op == 'c') {
        long l1 = number(), o1 = number(), l2 = number(), o2 = number();
        Mark from = position(l1, o1), to = position(l2, o2);
        if (to < from) std::swap(from, to);
        std::string s = op == 'c' ? text() : "";
        if (!fits(from, to, s)) return;
        begin_change(0);
        if (op == 'c')
            change_text(from, to, s.c_str());
        else
            delete_text(from, to);
        end_change();
    } else if (op == 'u') {
        changes = false;
        undo();
    } else if (op == 'y' || op == 'p') {
        while (*p == ' ') p++;
        int name = *p ? *p++ : 0;
        long l1 = number();
        Mark from = position(l1, 0);
        select_cut_buffer(name);
        if (op == 'y') {
            changes = false;
            long last = number();
            Mark to = position(last < 0 || last > 1048575 ? last : last + 1, 0);
            cut_text(from, to < from ? from : to);
        } else {
            // Every command that may change the text is one bracket, so that undo takes
            // back exactly this command even when it changed nothing.
            begin_change(0);
            paste_text(from, 1, 0);
            end_change();
        }
    } else if (op == 'm') {
        changes = false;
        long m = number(), l = number(), o = number();
        Mark at = position(l, o);
        if (mark_line(at) > line_count) at = make_mark(line_count, 0);
        if (m >= 0 && m < NUM_MARKS) marks[m] = at;
    } else if (op == 's') {
        std::fputs(whole_text().c_str(), stderr);
        return;
    } else {
        return;
    }
    if (trace) std::fprintf(stderr, "%s  -> %d lines\n", line, line_count);
    verify();
    // A put at the end leaves its end mark at the start of the line after the text.
    for (Mark m : marks)
        if (m != 0 && (m < MARK_LINE || m > make_mark(line_count + 1, 0))) std::abort();
    if (changes && (file_flags & FILE_UNDOABLE)) {
        std::string after = whole_text();
        auto expect = [&](const std::string& want, const char* what) {
            verify();
            if (whole_text() == want) return;
            if (trace) std::fprintf(stderr, "%s gives:\n%s---- instead of:\n%s----\n", what, whole_text().c_str(), want.c_str());
            std::abort();
        };
        undo();
        expect(before, "undo");
        undo();
        expect(after, "undo of undo");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool trace = (connect_layers(), std::getenv("STORE_TRACE") != nullptr);
    edit_mode = EX_MODE;
    load_file(nullptr);
    for (Mark& m : marks) m = 0;
    add_text(make_mark(1, 0), "one\ntwo \xB0\xA1 three\n\nfour\n");
    std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0, steps = 0; start < input.size() && steps < 200; steps++) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, end - start);
        if (line.find('\0') == std::string::npos && line.size() < 3000) run_command(line.c_str(), trace);
        start = end + 1;
    }
    discard_file(1);
    free_all_buffers();
    return 0;
}
