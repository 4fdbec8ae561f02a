// The text store on a generated file: load, read every line, 10 000 one-character changes
// each its own undo step, undo, save; time per step and peak resident memory, for a small
// and a large file (memory must stay flat: only five blocks of text are ever in memory).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "main/entry.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"
#include "store/modify.h"
#include "store/undo.h"

using namespace morak;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never jumps when the system time is set, so a difference is always a true
// elapsed time, here in fractional milliseconds.
double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ru_maxrss is a high-water mark for the whole process and never falls; Linux gives it in
// kilobytes.
long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Written in small pieces, so that the generator adds nothing to the peak memory.
void make_file(const char* name, long bytes, std::mt19937& rng) {
    int fd = file_open(name, OPEN_WRITE, false);
    std::string chunk;
    for (long written = 0; written < bytes;) {
        int len = static_cast<int>(rng() % 100);
        for (int i = 0; i < len; i++) chunk += static_cast<char>(i % 9 == 8 ? ' ' : 'a' + rng() % 26);
        chunk += '\n';
        // written grows only at a flush, so the second test is what ends the loop. The file
        // overshoots by less than one line: for 20480 bytes it ends between 20480 and 20579, as a
        // line is at most 99 characters and a newline.
        if (chunk.size() > 4000 || written + static_cast<long>(chunk.size()) >= bytes) {
            file_write(fd, chunk.data(), chunk.size());
            written += static_cast<long>(chunk.size());
            chunk.clear();
        }
    }
    file_close(fd);
}

void run(const char* label, long bytes) {
    // The fixed seed gives the same text and the same changes on every run, so timings can be
    // compared.
    std::mt19937 rng(1234);
    std::string dir = "/tmp";
    char in[128], out[128];
    std::snprintf(in, sizeof in, "%s/store_bench_%x.txt", dir.c_str(), static_cast<unsigned>(process_id()));
    std::snprintf(out, sizeof out, "%s/store_bench_%x.out", dir.c_str(), static_cast<unsigned>(process_id()));
    make_file(in, bytes, rng);

    auto t = Clock::now();
    load_file(in);
    double load = since(t);

    t = Clock::now();
    long read = 0;
    // The added 1 stands for the newline that fetch_line leaves off.
    for (std::int32_t n = 1; n <= line_count; n++) read += static_cast<long>(std::strlen(fetch_line(n))) + 1;
    double fetch = since(t);

    const int changes = 10000;
    t = Clock::now();
    for (int i = 0; i < changes; i++) {
        std::int32_t line = 1 + static_cast<std::int32_t>(rng() % line_count);
        int len = static_cast<int>(std::strlen(fetch_line(line)));
        // An empty line has no character to replace, and the modulo below would divide by zero.
        if (len == 0) continue;
        // The offset is at most len - 1, so at + 1 never passes the newline and the number of
        // lines stays the same.
        Mark at = make_mark(line, static_cast<int>(rng() % len));
        char c[2] = {static_cast<char>('A' + rng() % 26), 0};
        begin_change(0);
        change_text(at, at + 1, c);
        end_change();
    }
    double change = since(t);

    t = Clock::now();
    // Each change had its own bracket, so this times the undo of the last one alone.
    undo();
    double undone = since(t);

    t = Clock::now();
    save_file(out, 1);
    double save = since(t);

    std::printf("\n%s: %ld bytes, %d lines (%ld bytes read back)\n", label, bytes, line_count, read);
    std::printf("  load           %9.2f ms\n", load);
    std::printf("  fetch_line     %9.2f ms   %7.3f us per line\n", fetch, 1000 * fetch / line_count);
    std::printf("  change         %9.2f ms   %7.3f us per bracketed change\n", change, 1000 * change / changes);
    std::printf("  undo           %9.2f ms\n", undone);
    std::printf("  save           %9.2f ms\n", save);
    // Seeking to the end returns the size; it must come before discard_file gives up the temp
    // file.
    std::printf("  temp file      %9ld bytes\n", file_seek(temp_fd, 0, 2));
    std::printf("  peak RSS       %9ld KB\n", peak_rss_kb());
    discard_file(1);
    file_delete(in);
    file_delete(out);
}

}  // namespace

int main() {
    connect_layers();
    edit_mode = EX_MODE;
    std::printf("peak RSS at start: %ld KB\n", peak_rss_kb());
    run("small file", 20 * 1024);
    // The large file goes last because the peak never falls: run first, it would hide the small
    // file's figure.
    run("large file", 1900 * 1024);
    return 0;
}
