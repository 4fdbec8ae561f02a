// Where preserved texts live and how a preserved copy is laid out; shared by the preserve
// program and the recover program.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace morak::preserved {

constexpr int BLOCK = 2048;  // block size of the editor's temp file

// A preserved copy is one 2048-byte info block (NUL-padded text lines "reason=...",
// "time=...", "temp=...") followed by the temp file byte for byte: its block 0 (the block
// map of the text), block 1 (the edited file's full name) and its text blocks.
constexpr const char* MAGIC  = "morak preserved text\n";
constexpr const char* SUFFIX = ".mrk";

// The preserve directory: $HOME/.morak-preserve, or without a home directory
// <TMPDIR or /tmp>/morak-preserve-<uid>.
inline std::string directory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.morak-preserve";
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/morak-preserve-" + std::to_string(getuid());
}

// Makes sure the directory exists, is a real directory of this user and has mode 0700.
// Returns an error text, or "" when it is usable.
inline std::string prepare_directory(const std::string& dir, bool create) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) return dir + ": " + std::strerror(errno);
        if (mkdir(dir.c_str(), 0700) != 0) return dir + ": " + std::strerror(errno);
        if (lstat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return dir + ": not a directory of this user";
    if ((st.st_mode & 0777) != 0700 && chmod(dir.c_str(), 0700) != 0) return dir + ": " + std::strerror(errno);
    return "";
}

// The temp directory the editor uses by default, by its own rule: TMP when set, else TEMP
// when set, else /tmp; an empty value is the current directory, and one too long for the
// editor's directory option leaves /tmp.
inline std::string temp_directory() {
    const char* tmp = std::getenv("TMP");
    if (!tmp) tmp = std::getenv("TEMP");
    if (!tmp || std::strlen(tmp) >= static_cast<std::size_t>(PATH_SIZE)) return "/tmp";
    return *tmp ? tmp : ".";
}

// The file name held in a name block, or "" for an empty or abandoned block.
inline std::string name_in_block(const char* block) {
    if (block[0] == 0) return "";
    return std::string(block, strnlen(block, BLOCK));
}

// How the edited file is written: the name block may say, after the name and its NUL,
// "form=crlf" (CR LF line ends) or "form=crlf+ctrl-z" (and a closing Ctrl-Z); without that
// the text's bytes are the file's.
struct FileForm {
    bool crlf = false;
    bool control_z = false;
};
inline FileForm form_in_block(const char* block) {
    FileForm form;
    std::size_t at = strnlen(block, BLOCK) + 1;
    if (at >= BLOCK) return form;
    std::string field(block + at, strnlen(block + at, BLOCK - at));
    form.crlf = field == "form=crlf" || field == "form=crlf+ctrl-z";
    form.control_z = field == "form=crlf+ctrl-z";
    return form;
}

// Writes all count bytes, going on after interrupted or partial writes; false on an error.
inline bool write_all(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace morak::preserved
