// mrkprsv: keeps a copy of an editor temp file, with the reason and the time, in the user's
// preserve directory, so that mrkrec can bring the text back after the editor died.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "../mrkrec/preserved.h"

namespace {

using morak::preserved::BLOCK;
using morak::preserved::write_all;

const char* const USAGE =
    "usage: mrkprsv \"reason\" TEMPFILE\n"
    "Keeps a copy of the editor temp file TEMPFILE, with the reason and the time, in the\n"
    "preserve directory $HOME/.morak-preserve (without HOME: <TMPDIR or /tmp>/morak-preserve-UID,\n"
    "mode 0700). \"mrkrec\" lists the preserved texts and \"mrkrec NAME\" brings one back.\n";

// Returns 1 so that main can report a failure and set its exit status in a single return
// statement.
int fail(const std::string& what) {
    std::fprintf(stderr, "mrkprsv: %s\n", what.c_str());
    return 1;
}

// Reads up to count bytes; fewer only at the end of the file. -1 on error.
ssize_t read_full(int fd, char* data, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = read(fd, data + got, count - got);
        // A signal that interrupts the read before any data arrives is no error, so the same range
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fputs(USAGE, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::string reason = argv[1];
    // A field of the info block ends at its newline, so a line break inside the reason would cut
    // it short for mrkrec.
    for (char& c : reason) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    const char* temp = argv[2];

    int in = open(temp, O_RDONLY | O_NOFOLLOW);
    if (in < 0) return fail(std::string(temp) + ": " + std::strerror(errno));
    char head[2 * BLOCK];
    // Blocks 0 and 1 must both be there: a file of 4095 bytes is refused, one of 4096 passes. This
    // and the name check come before the preserve directory is created.
    if (read_full(in, head, sizeof head) != static_cast<ssize_t>(sizeof head)) {
        return fail(std::string(temp) + ": not an editor temp file");
    }
    std::string name = morak::preserved::name_in_block(head + BLOCK);
    if (name.empty()) return fail(std::string(temp) + ": holds no text");

    std::string dir = morak::preserved::directory();
    std::string problem = morak::preserved::prepare_directory(dir, true);
    if (!problem.empty()) return fail(problem);

    std::time_t now = std::time(nullptr);
    std::string base = dir + "/" + std::to_string(static_cast<long long>(now)) + "-" + std::to_string(getpid());
    std::string part = base + ".part";
    // mrkrec takes only names ending in SUFFIX, so it skips the copy while it is still being
    // written under ".part".
    int out = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (out < 0) return fail(part + ": " + std::strerror(errno));

    char info[BLOCK] = {};
    // MAGIC ends in a newline, which lets info_field find "reason" by the same "\nkey=" search as
    // the later fields.
    std::snprintf(info, sizeof info, "%sreason=%s\ntime=%lld\ntemp=%s\n", morak::preserved::MAGIC, reason.c_str(),
                  static_cast<long long>(now), temp);
    // The head has already been read from the input, so it is written from memory and the loop
    // goes on at byte 4096. Behind the info block, temp-file block n lands at (n + 1) * 2048, so
    // the name block starts at 4096.
    bool ok = write_all(out, info, sizeof info) && write_all(out, head, sizeof head);
    char buffer[16 * BLOCK];
    // A read error gives -1, which clears ok and ends the loop; 0 is the normal end.
    for (ssize_t n; ok && (n = read_full(in, buffer, sizeof buffer)) != 0;) {
        ok = n > 0 && write_all(out, buffer, static_cast<std::size_t>(n));
    }
    // The data is flushed before the rename gives the copy its final name.
    ok = ok && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    std::string final_name = base + morak::preserved::SUFFIX;
    if (!ok || rename(part.c_str(), final_name.c_str()) != 0) {
        // Saved first because unlink may change errno.
        int error = errno;
        unlink(part.c_str());
        return fail(final_name + ": " + std::strerror(error));
    }
    std::fprintf(stderr, "mrkprsv: the text of \"%s\" was preserved (%s); \"mrkrec %s\" brings it back\n",
                 name.c_str(), reason.c_str(), name.c_str());
    return 0;
}
