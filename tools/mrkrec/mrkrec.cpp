// mrkrec: lists the texts that mrkprsv preserved and the temp files left by an editor that
// was killed outright, and rebuilds the newest text of a file from one of them.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "preserved.h"

namespace {

using morak::preserved::BLOCK;
using morak::preserved::write_all;

const char* const USAGE =
    "usage: mrkrec [-d DIR]     list the preserved texts (file name, reason, time)\n"
    "       mrkrec [-d DIR] [-f] NAME [OUTPUT]\n"
    "                           write the newest preserved text of NAME to OUTPUT (default\n"
    "                           NAME), with the line ends the file had (CR LF for a DOS\n"
    "                           file); an existing file is overwritten only with -f\n"
    "Texts are kept by mrkprsv in $HOME/.morak-preserve (without HOME: <TMPDIR or\n"
    "/tmp>/morak-preserve-UID); temp files of an editor that was killed, or that could\n"
    "not preserve its text, are found in DIR, else in the editor's default temp directory\n"
    "($TMP, else $TEMP, else /tmp). Preserved copies stay where they are after recovery.\n";

// One text that can be recovered: a preserved copy or a temp file left by a killed editor.
struct Candidate {
    std::string name;     // full name of the edited file (the temp file's name block)
    std::string reason;   // why the editor died
    long long   time;     // when it was preserved, or the temp file's last change
    std::string path;     // the file holding the temp-file blocks
    off_t       base;     // offset of temp-file block 0 in it
};

int fail(const std::string& what) {
    std::fprintf(stderr, "mrkrec: %s\n", what.c_str());
    return 1;
}

bool read_at(int fd, off_t offset, char* data, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = pread(fd, data + got, count - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The value of "key=" in the text of an info block.
std::string info_field(const std::string& info, const char* key) {
    std::string prefix = std::string("\n") + key + "=";
    std::size_t at = info.find(prefix);
    if (at == std::string::npos) return "";
    at += prefix.size();
    return info.substr(at, info.find('\n', at) - at);
}

// The name block of the temp-file image at base in path, or "" when unreadable or abandoned.
std::string name_of(int fd, off_t base, morak::preserved::FileForm* form = nullptr) {
    char block[BLOCK];
    if (!read_at(fd, base + BLOCK, block, sizeof block)) return "";
    if (form) *form = morak::preserved::form_in_block(block);
    return morak::preserved::name_in_block(block);
}

void add_preserved_copies(std::vector<Candidate>& out) {
    std::string dir = morak::preserved::directory();
    if (!morak::preserved::prepare_directory(dir, false).empty()) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string file = e->d_name;
        std::size_t suffix = std::strlen(morak::preserved::SUFFIX);
        if (file.size() <= suffix || file.compare(file.size() - suffix, suffix, morak::preserved::SUFFIX) != 0) continue;
        std::string path = dir + "/" + file;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0) continue;
        char info[BLOCK + 1] = {};
        if (read_at(fd, 0, info, BLOCK) && std::strncmp(info, morak::preserved::MAGIC, std::strlen(morak::preserved::MAGIC)) == 0) {
            std::string text(info, strnlen(info, BLOCK));
            std::string name = name_of(fd, BLOCK);
            if (!name.empty()) {
                out.push_back({name, info_field(text, "reason"), std::atoll(info_field(text, "time").c_str()), path, BLOCK});
            }
        }
        close(fd);
    }
    closedir(d);
}

// The process id in a temp-file name "mrk_<pid>.<number>" (both lower-case hex), or -1.
long temp_file_pid(const std::string& file) {
    if (file.compare(0, 4, "mrk_") != 0) return -1;
    std::size_t dot = file.find('.', 4);
    if (dot == std::string::npos || dot == 4 || dot + 1 == file.size()) return -1;
    for (std::size_t i = 4; i < file.size(); ++i) {
        if (i != dot && !std::strchr("0123456789abcdef", file[i])) return -1;
    }
    return std::strtol(file.substr(4, dot - 4).c_str(), nullptr, 16);
}

bool process_gone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Temp files in dir whose name block still names a file while the editor that made them is
// gone.
void add_killed_temp_files(std::vector<Candidate>& out, const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string file = e->d_name;
        long pid = temp_file_pid(file);
        if (pid < 0 || !process_gone(pid)) continue;
        std::string path = dir + "/" + file;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0) continue;
        std::string name = name_of(fd, 0);
        if (!name.empty()) {
            out.push_back({name, "-Morak was killed (process " + std::to_string(pid) + " gone)",
                           static_cast<long long>(st.st_mtime), path, 0});
        }
        close(fd);
    }
    closedir(d);
}

std::string time_text(long long t) {
    std::time_t when = static_cast<std::time_t>(t);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&when));
    return text;
}

// The text of a temp-file image: the blocks that block 0 maps, in order, each up to its
// first NUL, in the form the name block gives (CR LF line ends, a closing Ctrl-Z).
bool rebuild(const Candidate& c, std::string& text, std::string& problem) {
    int fd = open(c.path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        problem = c.path + ": " + std::strerror(errno);
        return false;
    }
    morak::preserved::FileForm form;
    name_of(fd, c.base, &form);
    unsigned char map[BLOCK];
    bool ok = read_at(fd, c.base, reinterpret_cast<char*>(map), sizeof map);
    int blocks = 0;
    for (int i = 1; ok && i < BLOCK / 2; ++i) {
        unsigned word = map[2 * i] | (map[2 * i + 1] << 8);
        if (word == 0) break;
        char block[BLOCK];
        if (word < 2 || !read_at(fd, c.base + static_cast<off_t>(word) * BLOCK, block, sizeof block)) {
            ok = false;
            break;
        }
        for (std::size_t k = 0, n = strnlen(block, BLOCK); k < n; ++k) {
            if (block[k] == '\n' && form.crlf) text += '\r';
            text += block[k];
        }
        ++blocks;
    }
    close(fd);
    if (ok && form.control_z) text += '\x1A';
    if (!ok) problem = c.path + ": damaged copy (a block of the text cannot be read)";
    else if (blocks == 0) problem = c.path + ": the copy holds no text";
    return ok && blocks > 0;
}

int list(std::vector<Candidate>& all) {
    if (all.empty()) {
        std::printf("no preserved texts\n");
        return 0;
    }
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.time < b.time; });
    for (const Candidate& c : all) {
        std::printf("%s\t%s\t%s\n", c.name.c_str(), c.reason.c_str(), time_text(c.time).c_str());
    }
    return 0;
}

int recover(const std::vector<Candidate>& all, const std::string& name, const std::string& output, bool force) {
    std::string absolute = name;
    if (name[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + (std::strcmp(cwd, "/") ? "/" : "") + name;
    }
    const Candidate* newest = nullptr;
    for (const Candidate& c : all) {
        if ((c.name == name || c.name == absolute) && (!newest || c.time >= newest->time)) newest = &c;
    }
    if (!newest) return fail("no preserved text of " + name);

    std::string text, problem;
    if (!rebuild(*newest, text, problem)) return fail(problem);

    int fd = open(output.c_str(), O_WRONLY | O_CREAT | (force ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0 && errno == EEXIST) return fail(output + " exists; use -f to overwrite it");
    if (fd < 0) return fail(output + ": " + std::strerror(errno));
    bool ok = write_all(fd, text.data(), text.size());
    ok = close(fd) == 0 && ok;
    if (!ok) return fail(output + ": " + std::strerror(errno));
    std::printf("recovered %s (%s, %s) into %s\n", newest->name.c_str(), newest->reason.c_str(),
                time_text(newest->time).c_str(), output.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool force = false;
    std::string temp_dir = morak::preserved::temp_directory();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-f") == 0) {
            force = true;
        } else if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc && args.empty()) {
            temp_dir = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] && args.empty()) {
            std::fputs(USAGE, stderr);
            return 2;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() > 2 || (args.empty() && force) || (!args.empty() && args[0].empty())) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    std::vector<Candidate> all;
    add_preserved_copies(all);
    add_killed_temp_files(all, temp_dir);
    if (args.empty()) return list(all);
    return recover(all, args[0], args.size() == 2 ? args[1] : args[0], force);
}
