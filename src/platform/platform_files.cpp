// Files and paths: handles with MS-DOS text-mode translation (CR dropped, Ctrl-Z ends the data,
// "\n" written as CR LF) or byte-exact, status queries and directories.
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morak {

namespace {

constexpr int MAX_HANDLES = 1024;
constexpr char CONTROL_Z = 0x1A;

struct HandleState {
    bool text;       // CR LF / Ctrl-Z translation on this handle
    bool ended;      // a Ctrl-Z was read: the data ends here
};
HandleState handles[MAX_HANDLES];   // indexed by descriptor

void remember(int fd, bool text) {
    if (fd >= 0 && fd < MAX_HANDLES) handles[fd] = HandleState{text, false};
}

HandleState* state_of(int fd) {
    return fd >= 0 && fd < MAX_HANDLES ? &handles[fd] : nullptr;
}

// Drops every CR from the n bytes at out; returns how many remain.
std::size_t drop_carriage_returns(char* out, std::size_t n) {
    char* w = static_cast<char*>(std::memchr(out, '\r', n));
    if (!w) return n;
    const char* r = w;
    const char* end = out + n;
    while (r < end) {
        if (*r == '\r') {
            ++r;
            continue;
        }
        const char* next = static_cast<const char*>(std::memchr(r, '\r', static_cast<std::size_t>(end - r)));
        std::size_t len = static_cast<std::size_t>((next ? next : end) - r);
        std::memmove(w, r, len);
        w += len;
        r += len;
    }
    return static_cast<std::size_t>(w - out);
}

long read_text(int fd, HandleState& st, char* out, std::size_t count) {
    if (st.ended || count == 0) return 0;
    for (;;) {
        long n = read_retrying(fd, out, count);
        if (n <= 0) return n;
        std::size_t limit = static_cast<std::size_t>(n);
        if (const char* z = static_cast<const char*>(std::memchr(out, CONTROL_Z, limit))) {
            limit = static_cast<std::size_t>(z - out);
            st.ended = true;
            // Leave the file position just after the Ctrl-Z.
            ::lseek(fd, static_cast<off_t>(limit + 1) - static_cast<off_t>(n), SEEK_CUR);
        }
        std::size_t kept = drop_carriage_returns(out, limit);
        if (kept > 0 || st.ended) return static_cast<long>(kept);
        // A chunk made only of CRs: read on, 0 must mean the end.
    }
}

long write_text(int fd, const char* data, std::size_t count) {
    char chunk[16384];
    std::size_t used = 0;
    const char* p = data;
    const char* end = data + count;
    while (p < end) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::size_t len = static_cast<std::size_t>((newline ? newline : end) - p);
        while (len > 0) {
            if (used == sizeof chunk) {
                if (write_fully(fd, chunk, used) < 0) return -1;
                used = 0;
            }
            std::size_t take = std::min(len, sizeof chunk - used);
            std::memcpy(chunk + used, p, take);
            used += take;
            p += take;
            len -= take;
        }
        if (newline) {
            if (used + 2 > sizeof chunk) {
                if (write_fully(fd, chunk, used) < 0) return -1;
                used = 0;
            }
            chunk[used++] = '\r';
            chunk[used++] = '\n';
            ++p;
        }
    }
    if (used > 0 && write_fully(fd, chunk, used) < 0) return -1;
    return static_cast<long>(count);
}

}  // namespace

long write_fully(int fd, const char* data, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A handle left non-blocking by another program is slow, not broken.
            if (errno == EAGAIN) {
                struct pollfd p {fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long read_retrying(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do n = ::read(fd, buffer, count); while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

int file_open(const char* name, OpenMode mode, bool text) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OPEN_READ:      flags |= O_RDONLY; break;
        case OPEN_WRITE:     flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OPEN_APPEND:    flags |= O_WRONLY | O_CREAT | O_APPEND; break;
        case OPEN_READWRITE: flags |= O_RDWR; break;
        default:             return -1;
    }
    int fd;
    do fd = ::open(name, flags, 0666); while (fd < 0 && errno == EINTR);
    remember(fd, text);
    return fd;
}

int file_create_exclusive(const char* name, bool text) {
    int fd;
    do fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == EEXIST ? FILE_NAME_TAKEN : -1;
    remember(fd, text);
    return fd;
}

long file_read(int fd, void* buffer, std::size_t count) {
    HandleState* st = state_of(fd);
    if (st && st->text) return read_text(fd, *st, static_cast<char*>(buffer), count);
    return read_retrying(fd, buffer, count);
}

long file_write(int fd, const void* data, std::size_t count) {
    HandleState* st = state_of(fd);
    if (st && st->text) return write_text(fd, static_cast<const char*>(data), count);
    return write_fully(fd, static_cast<const char*>(data), count);
}

long file_seek(int fd, long offset, int whence) {
    int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) return -1;
    off_t at = ::lseek(fd, static_cast<off_t>(offset), w);
    if (at < 0) return -1;
    if (HandleState* st = state_of(fd)) st->ended = false;
    return static_cast<long>(at);
}

long file_read_at(int fd, void* buffer, std::size_t count, long offset) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long file_write_at(int fd, const void* data, std::size_t count, long offset) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, static_cast<const char*>(data) + done, count - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

int file_close(int fd) {
    if (HandleState* st = state_of(fd)) *st = HandleState{false, false};
    return ::close(fd);
}

int file_sync(int fd) { return ::fsync(fd); }

int file_delete(const char* name) { return ::unlink(name); }

bool file_exists(const char* name) { return ::access(name, F_OK) == 0; }

bool file_readable(const char* name) { return ::access(name, R_OK) == 0; }

bool file_is_regular(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool file_is_directory(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_is_writable(const char* name) { return ::access(name, W_OK) == 0; }

long file_size(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool file_is_handle_of(const char* name, int fd) {
    struct stat by_name, by_handle;
    return ::lstat(name, &by_name) == 0 && ::fstat(fd, &by_handle) == 0 && by_name.st_dev == by_handle.st_dev &&
           by_name.st_ino == by_handle.st_ino;
}

bool current_directory(char* out, std::size_t size) {
    if (size == 0) return false;
    if (::getcwd(out, size) == nullptr) {
        out[0] = '\0';
        return false;
    }
    return true;
}

int change_directory(const char* name) { return ::chdir(name) == 0 ? 0 : -1; }

// ---- Paths ---------------------------------------------------------------------------------

bool ends_in_separator(const char* name) {
    std::size_t n = std::strlen(name);
    if (n == 0) return false;
    char last = name[n - 1];
    return last == ':' || last == '/' || last == '\\';
}

void path_join(char* out, std::size_t size, const char* dir, const char* name) {
    if (size == 0) return;
    if (dir[0] == '\0' || ends_in_separator(dir))
        std::snprintf(out, size, "%s%s", dir, name);
    else
        std::snprintf(out, size, "%s%c%s", dir, PATH_SEPARATOR, name);
}

bool is_absolute_path(const char* name) {
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

}  // namespace morak
