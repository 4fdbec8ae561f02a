// Fuzzing file loading and saving: the input is the bytes of a file. It is loaded with and
// without beautify, every line is fetched, the text is written to another file and loaded
// again, and every text is discarded. What the load keeps follows from the bytes: a DOS file
// (a CR before every newline) loses those CRs and a closing Ctrl-Z, any other file keeps
// every byte; a NUL becomes 0x80, beautify drops control bytes, and only newlines may be
// added. The written file is the text again, with CR LF line ends for a DOS file.
//   build-fuzz/fuzz/load -max_total_time=300 -max_len=20000 -dict=fuzz/load.dict fuzz/corpus/load
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"

namespace {

using namespace morak;

constexpr std::size_t LONGEST_LINE = 2047;   // a block's text, with the newline

char input_name[64];
char output_name[64];

void fail(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "load fuzz: %s\n", what);
    file_write(2, text, std::strlen(text));
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

void write_file(const char* name, const std::string& bytes) {
    int fd = file_open(name, OPEN_WRITE, false);
    if (fd < 0) fail("cannot write the input file");
    if (file_write(fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) fail("short write of the input file");
    file_close(fd);
}

std::string read_file(const char* name) {
    std::string bytes;
    int fd = file_open(name, OPEN_READ, false);
    if (fd < 0) fail("cannot read the saved file");
    char buffer[4096];
    for (long n; (n = file_read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    file_close(fd);
    return bytes;
}

// A DOS file: at least one newline, and a CR before every one.
bool is_dos(const std::string& bytes) {
    std::size_t newlines = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] != '\n') continue;
        if (k == 0 || bytes[k - 1] != '\r') return false;
        ++newlines;
    }
    return newlines > 0;
}

// The bytes a load reads: a DOS file without the CR of each CR LF and its closing Ctrl-Z.
std::string read_bytes(const std::string& bytes) {
    if (!is_dos(bytes)) return bytes;
    std::string body = bytes;
    if (!body.empty() && body.back() == '\x1a') body.pop_back();
    std::string out;
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body[k] == '\r' && k + 1 < body.size() && body[k + 1] == '\n') continue;
        out += body[k];
    }
    return out;
}

// The text as the load should keep it, before any newline is added; beautify also drops
// the control bytes other than tab, newline and form feed.
std::string expected_text(const std::string& bytes, bool beautify) {
    std::string text;
    for (char c : read_bytes(bytes)) {
        if (beautify && c > 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\f') continue;
        text += c == '\0' ? '\x80' : c;
    }
    return text;
}

// Every line fetched and checked; the text with a newline after each line.
std::string loaded_text() {
    std::string text;
    for (std::int32_t n = 1; n <= line_count; ++n) {
        const char* line = fetch_line(n);
        std::size_t length = strnlen(line, LONGEST_LINE + 1);
        expect(length + 1 <= LONGEST_LINE, "a line is longer than a block holds");
        expect(std::memchr(line, '\n', length) == nullptr, "a fetched line holds a newline");
        text.append(line, length);
        text += '\n';
    }
    return text;
}

std::string without_newlines(std::string text) {
    std::erase(text, '\n');
    return text;
}

void load(const char* name) {
    discard_file(1);
    temp_number = 0;   // temp names are numbered per process: start again for each load
    load_file(name);
    expect(temp_fd >= 0, "no temp file after a load");
    expect(line_count >= 1, "a loaded text has no line");
}

void set_up() {
    connect_layers();
    setenv("HOME", "", 1);   // no exfile.rc runs after a load
    int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2_handle(null_fd, 1);   // the load messages are not looked at
    std::snprintf(input_name, sizeof input_name, "/tmp/morak-fuzz-load-%x.in", process_id());
    std::snprintf(output_name, sizeof output_name, "/tmp/morak-fuzz-load-%x.out", process_id());
    edit_mode = EX_MODE;
    build_char_classes(opt_flipcase);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    write_file(input_name, bytes);

    const std::string read = read_bytes(bytes);
    const bool dos = is_dos(bytes);
    std::string text;
    bool added = false;
    for (bool beautify : {true, false}) {
        opt_beautify = beautify;
        load(input_name);
        expect(opt_crlf == dos, "the crlf option does not match the file's line ends");
        text = loaded_text();
        const std::string kept = expected_text(bytes, beautify);
        expect(without_newlines(text) == without_newlines(kept), "the load lost, changed or added bytes");
        added = (file_flags & FILE_ADDED_NEWLINES) != 0;
        if (!added) expect(text == kept || (kept.empty() && text == "\n"), "newlines changed without the message");
        if (!kept.empty() && kept.back() != '\n')
            expect(added, "a last line without newline was not reported");
        expect(((file_flags & FILE_HAD_NULS) != 0) == (read.find('\0') != std::string::npos),
               "the NUL message does not match the NUL bytes");
        expect(((file_flags & FILE_HAD_BACKSPACES) != 0) == (beautify && read.find('\b') != std::string::npos),
               "the backspace message does not match the backspaces");
    }

    file_delete(output_name);
    expect(save_file(output_name, 1) == 1, "the text was not written");
    std::string saved;
    for (char c : text) saved += c == '\n' && dos ? std::string("\r\n") : std::string(1, c);
    if (opt_controlz || (dos && bytes.back() == '\x1a')) saved += '\x1a';
    expect(read_file(output_name) == saved, "the written file is not the text in the file's form");

    // Newlines added after a last CR of a file that was not a DOS file can make a DOS file
    // of the written text; every other text reads back as it was.
    load(output_name);
    if (dos || !added) expect(loaded_text() == text, "loading the written file gave another text");
    expect(!(file_flags & FILE_ADDED_NEWLINES), "loading the written file added newlines");
    discard_file(1);
    return 0;
}
