// Files and paths: handles with text-mode translation (a CR before "\n" and a closing Ctrl-Z
// dropped, "\n" written as CR LF) or byte-exact, status queries, safe replacement of a file's
// bytes and directories.
#include "platform/platform.h"
#include "platform/platform_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace morak {

namespace {

// Descriptors index the table directly. One at or above this limit has no state, so reads and
// writes through it go byte for byte even if text was asked for.
constexpr int MAX_HANDLES = 1024;
constexpr char CONTROL_Z = 0x1A;

struct HandleState {
    bool text;         // CR LF / Ctrl-Z translation on this handle
    bool has_pending;  // a byte read from the file is waiting for the next read
    char pending;      // that byte: a CR or a Ctrl-Z whose meaning the next byte decides
};
HandleState handles[MAX_HANDLES];   // indexed by descriptor
// One value shared by the whole module. open_regular sets it on success as well as on failure, so
// after a file_open it tells about that call and not an older one.
FileError   last_error = FILE_ERROR_NONE;

// Starts the descriptor with no held byte, since its number may have belonged to another file
// before. A failed open may pass its -1 straight in; it is ignored.
void remember(int fd, bool text) {
    if (fd >= 0 && fd < MAX_HANDLES) handles[fd] = HandleState{text, false, 0};
}

HandleState* state_of(int fd) {
    return fd >= 0 && fd < MAX_HANDLES ? &handles[fd] : nullptr;
}

FileError error_of(int err) { return err == ENOENT ? FILE_ERROR_MISSING : FILE_ERROR_OTHER; }

// Drops each CR that comes just before a "\n" from the n bytes at out; returns how many remain.
std::size_t drop_carriage_returns(char* out, std::size_t n) {
    // Works in place: r reads ahead while w marks the end of what is kept, so w is never past r.
    // For "a\r\nb" the run "a" stays, the CR is skipped, and "\nb" moves down one byte, giving 3.
    char* w = out;
    const char* r = out;
    const char* end = out + n;
    while (r < end) {
        const char* cr = static_cast<const char*>(std::memchr(r, '\r', static_cast<std::size_t>(end - r)));
        const char* stop = cr ? cr : end;
        std::size_t len = static_cast<std::size_t>(stop - r);
        // Until the first CR is dropped both pointers are equal and nothing has to move. After
        // that source and destination may overlap, hence memmove.
        if (w != r) std::memmove(w, r, len);
        w += len;
        r = stop;
        if (cr) {
            // A CR that is the last byte is kept. When read_text calls this, a byte it held back
            // is itself a CR or Ctrl-Z, so a CR just before it cannot belong to a "\n". In
            // "\r\r\n" the first CR stays and the second goes.
            if (cr + 1 == end || cr[1] != '\n') *w++ = '\r';
            ++r;
        }
    }
    return static_cast<std::size_t>(w - out);
}

bool needs_next_byte(char c) { return c == '\r' || c == CONTROL_Z; }

// A CR or Ctrl-Z at the end of what one read() gave is held back until the next byte (or the
// end of the file) says whether it is dropped.
long read_text(int fd, HandleState& st, char* out, std::size_t count) {
    // With no room asked for, the loop below could not make progress, and a held byte must stay
    // held.
    if (count == 0) return 0;
    for (;;) {
        std::size_t have = 0;
        if (st.has_pending) {
            char held = st.pending;
            st.has_pending = false;
            // With room for one byte, the held byte and the one after it cannot both go into out,
            // so the next byte is read into a local variable to decide.
            if (count == 1 && needs_next_byte(held)) {
                char next;
                long n = read_retrying(fd, &next, 1);
                if (n < 0) return -1;
                if (n == 0) {
                    // Ctrl-Z was the last byte of the file, so it is dropped and the caller sees
                    // the end. A lone CR at the end is real data and is given out.
                    if (held == CONTROL_Z) return 0;
                    out[0] = held;
                    return 1;
                }
                if (held == '\r' && next == '\n') {
                    out[0] = '\n';
                    return 1;
                }
                out[0] = held;
                // The byte read ahead takes the place of the held one. It may be an ordinary
                // character here, or another CR or Ctrl-Z that needs its own look ahead on the
                // next call.
                st.pending = next;
                st.has_pending = true;
                return 1;
            }
            out[have++] = held;
            // Reached with a count of 1 when the held byte is an ordinary one left by the look
            // ahead above; it needs no further reading.
            if (have == count) return 1;
        }
        long n = read_retrying(fd, out + have, count - have);
        if (n < 0) return -1;
        if (n == 0) {
            // At the end of the file, have is at most 1 and counts the byte held from before. If
            // that is a Ctrl-Z, the result becomes 0, which means the end.
            if (have > 0 && out[have - 1] == CONTROL_Z) --have;  // the very last byte
            return static_cast<long>(have);
        }
        std::size_t total = have + static_cast<std::size_t>(n);
        // Looks at the last byte of the joined data. A Ctrl-Z further inside is not the end of the
        // file and passes through as data.
        bool hold = needs_next_byte(out[total - 1]);
        if (hold) {
            st.pending = out[total - 1];
            st.has_pending = true;
            --total;
        }
        // A held CR put at out[0] meets its "\n" here, so a pair split over two reads still
        // becomes one "\n".
        std::size_t kept = drop_carriage_returns(out, total);
        if (kept > 0) return static_cast<long>(kept);
        // Nothing to give yet (one held byte): read on, 0 must mean the end.
    }
}

// Gathers the translated bytes in chunk to save system calls. Success returns the caller's count,
// not the larger number of bytes in the file: "a\nb" returns 3 though 4 bytes are written.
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
            // The CR and LF go into the chunk together. With 16383 bytes used, 16385 would exceed
            // the chunk, so it is written out first and the pair starts the next one.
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

// Opens a name that must be a regular file. O_NONBLOCK keeps a FIFO or a device from holding
// up the open itself; the status of the opened handle then turns them away.
int open_regular(const char* name, int flags, mode_t mode) {
    // Looking at the name first means that a device or FIFO already there is not opened at all, as
    // the open itself can have effects. If stat fails, the open goes ahead and either creates the
    // file or supplies the error.
    struct stat st;
    if (::stat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        last_error = FILE_ERROR_NOT_REGULAR;
        return -1;
    }
    int fd;
    do fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode); while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader, and
        // EISDIR is a directory opened for writing. Both mean the name is no regular file.
        last_error = errno == ENXIO || errno == EISDIR ? FILE_ERROR_NOT_REGULAR : error_of(errno);
        return -1;
    }
    // The name may have come to mean something else between stat and open, so the handle itself is
    // asked again.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        last_error = FILE_ERROR_NOT_REGULAR;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    last_error = FILE_ERROR_NONE;
    return fd;
}

FileIdentity identity_from(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<unsigned long>(st.st_dev);
    id.inode = static_cast<unsigned long>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
    // Seconds and nanoseconds are joined in one number, so two writes within the same second can
    // still differ: 2 s and 5 ns give 2000000005.
    id.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

// The directory part of a path ("." when it has none) and the last component.
void split_path(const char* path, char* dir, std::size_t dir_size, const char** base) {
    // base points into path and lives as long as it does. "a/b" gives "a" and "b", "/b" gives "/"
    // and "b", and a path ending in a slash gives an empty last component.
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::snprintf(dir, dir_size, ".");
        *base = path;
    } else if (slash == path) {
        std::snprintf(dir, dir_size, "/");
        *base = slash + 1;
    } else {
        std::snprintf(dir, dir_size, "%.*s", static_cast<int>(slash - path), path);
        *base = slash + 1;
    }
}

// Creates the file beside target that will be renamed over it: ".<name>.XXXXXX" in the same
// directory, mode 0600 until the caller gives it the old mode. -1 when that is not possible.
int create_beside(const char* target, char* temp, std::size_t size) {
    char dir[PATH_SIZE];
    const char* base;
    split_path(target, dir, sizeof dir, &base);
    // A name near the system's limit would not leave room for the suffix.
    int n = std::snprintf(temp, size, "%s/.%.200s.XXXXXX", dir, base);
    // A cut template would have lost its X's or named another file, so it counts as a failure. An
    // empty temp tells remove_beside that there is nothing to delete.
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        temp[0] = '\0';
        return -1;
    }
    // mkostemp replaces the X's in temp with the name it chose, which the later rename or unlink
    // uses. The file sits in the target's directory because rename cannot cross file systems.
    int fd = ::mkostemp(temp, O_CLOEXEC);
    if (fd < 0) temp[0] = '\0';
    return fd;
}

void remove_beside(FileReplacement* r) {
    // Clearing the name makes a second call harmless: it finds temp empty and unlinks nothing.
    if (r->temp[0]) ::unlink(r->temp);
    r->temp[0] = '\0';
}

// Gives the new file the old one's owner, group and mode; false when that is not possible.
bool copy_attributes(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    // The owner is changed only when it differs, so the usual case of a user saving their own file
    // makes no such call. It comes before the mode because changing the owner may clear the
    // set-user-ID and set-group-ID bits.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // The mask keeps the permission, set-ID and sticky bits and leaves out the file type that
    // st_mode also carries.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes a rename in dir last through a crash.
void sync_directory(const char* target) {
    char dir[PATH_SIZE];
    const char* base;
    split_path(target, dir, sizeof dir, &base);
    // An attempt only: the rename has already happened by now, so a directory that cannot be
    // opened is not reported as a failed save.
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Goes on after short writes until everything is out, so the result is either count or -1. After
// -1 some of the bytes may already have been written.
long write_fully(int fd, const char* data, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A handle left non-blocking by another program is slow, not broken.
            if (errno == EAGAIN) {
                // Sleeps until the descriptor takes data again instead of spinning on EAGAIN. The
                // result is not looked at, since the next write shows the state.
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

// Makes one successful read at most, so fewer bytes than asked for is normal and 0 means the end
// of input.
long read_retrying(int fd, void* buffer, std::size_t count) {
    ssize_t n;
    do n = ::read(fd, buffer, count); while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

int file_open(const char* name, OpenMode mode, bool text) {
    int flags = 0;
    switch (mode) {
        case OPEN_READ:      flags = O_RDONLY; break;
        // Creation and emptying happen in the open itself. OPEN_READWRITE below has neither flag,
        // so there the file must exist and keeps its bytes.
        case OPEN_WRITE:     flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case OPEN_APPEND:    flags = O_WRONLY | O_CREAT | O_APPEND; break;
        case OPEN_READWRITE: flags = O_RDWR; break;
        default:             last_error = FILE_ERROR_OTHER; return -1;
    }
    int fd = open_regular(name, flags, 0666);
    remember(fd, text);
    return fd;
}

FileError file_error() { return last_error; }

int file_create_exclusive(const char* name, bool text) {
    int fd;
    // With O_EXCL the check and the creation are one step, so two programs cannot both get the
    // same name. A symbolic link of that name counts as taken too.
    do fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == EEXIST ? FILE_NAME_TAKEN : -1;
    remember(fd, text);
    return fd;
}

void file_set_text(int fd, bool text) {
    if (HandleState* st = state_of(fd)) st->text = text;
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
    // The numbers 0, 1 and 2 mean from the start, from the current position and from the end;
    // anything else is refused before the handle is touched.
    int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) return -1;
    off_t at = ::lseek(fd, static_cast<off_t>(offset), w);
    if (at < 0) return -1;
    // The held byte belongs to the old position and would otherwise appear before the data at the
    // new one. A failed seek leaves it in place.
    if (HandleState* st = state_of(fd)) st->has_pending = false;
    return static_cast<long>(at);
}

// Reads the raw bytes whatever the text setting, and leaves the handle's own position and held
// byte alone. A result below count means that the file ended there.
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
        // At least one byte is asked for here, so a result of 0 means no progress and ends the
        // loop as an error.
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// Writes the pieces one after another from offset, as if they were one block, without copying them
// together. first and skip say where the next call goes on.
long file_write_pieces_at(int fd, const FilePiece* pieces, int count, long offset) {
    constexpr int MOST = 64;  // pieces given to one system call
    std::size_t done = 0;
    int first = 0;
    std::size_t skip = 0;  // bytes of pieces[first] already written
    for (;;) {
        // Passes over a piece that is fully written, and also an empty one, whose size equals a
        // skip of 0. After this the first piece has at least one byte left to write.
        while (first < count && pieces[first].size == skip) {
            first++;
            skip = 0;
        }
        if (first >= count) break;
        iovec parts[MOST];
        int n = 0;
        for (int i = first; i < count && n < MOST; i++, n++) {
            // Only the piece at which writing resumes can be partly done; those after it start at
            // their first byte.
            std::size_t from = i == first ? skip : 0;
            parts[n].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].data) + from);
            parts[n].iov_len = pieces[i].size - from;
        }
        ssize_t wrote = ::pwritev(fd, parts, n, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return -1;
        done += static_cast<std::size_t>(wrote);
        // Step over what went out; a short write goes on inside a piece.
        for (std::size_t left = static_cast<std::size_t>(wrote); left > 0;) {
            // With pieces of 3 and 5 bytes and 4 written, the first step takes 3 and moves to the
            // second piece, and the next takes 1. That leaves first at 1 and skip at 1, so 4 bytes
            // remain.
            std::size_t rest = pieces[first].size - skip;
            std::size_t step = left < rest ? left : rest;
            skip += step;
            left -= step;
            // When the written bytes end exactly at a piece's end, first stays where it is and the
            // loop at the top moves on. This keeps pieces[first] from being read past the last
            // piece.
            if (skip == pieces[first].size && left > 0) {
                first++;
                skip = 0;
            }
        }
    }
    return static_cast<long>(done);
}

int file_close(int fd) {
    // The state is cleared before the close because the system may give the same number to the
    // next file opened.
    if (HandleState* st = state_of(fd)) *st = HandleState{false, false, 0};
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

bool file_is_writable(const char* name) {
    struct stat st;
    // The mode bits are checked as well because access lets the superuser write to any regular
    // file. One with mode 0444 counts as not writable even then.
    return ::stat(name, &st) == 0 && (st.st_mode & 0222) != 0 && ::access(name, W_OK) == 0;
}

long file_size(const char* name) {
    struct stat st;
    if (::stat(name, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool file_is_handle_of(const char* name, int fd) {
    struct stat by_name, by_handle;
    // lstat does not follow links, so a symbolic link to the open file is not a match. Device and
    // inode are compared together since inode numbers repeat between file systems.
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

bool operator==(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists) return false;
    // Two files that do not exist are equal whatever the other fields hold. Existing ones must
    // agree in size and time too, so a file rewritten in place is noticed.
    return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified);
}

FileIdentity file_identity(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 ? identity_from(st) : FileIdentity{};
}

FileIdentity file_identity_of(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? identity_from(st) : FileIdentity{};
}

bool file_text_form(int fd, TextForm* form) {
    *form = TextForm{};
    char buffer[65536];
    long offset = 0;
    long newlines = 0;
    bool all_after_cr = true;
    // The last byte of the block before, so that a CR at the end of one block is matched with a
    // "\n" at the start of the next. Being 0 at first, it makes a "\n" that opens the file count
    // as having no CR.
    char previous = 0;
    for (;;) {
        long n = file_read_at(fd, buffer, sizeof buffer, static_cast<long>(offset));
        if (n < 0) return false;
        if (n == 0) break;
        const char* end = buffer + n;
        for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
             ++p) {
            ++newlines;
            char before = p == buffer ? previous : p[-1];
            if (before != '\r') all_after_cr = false;
        }
        previous = end[-1];
        offset += n;
        // One newline without its CR settles the form: only the last byte is still wanted.
        if (!all_after_cr) {
            struct stat st;
            if (::fstat(fd, &st) != 0) return false;
            // If the file ends where reading stopped, previous already is its last byte. Otherwise
            // that one byte is fetched and the blocks between are skipped.
            if (st.st_size > offset && file_read_at(fd, &previous, 1, static_cast<long>(st.st_size) - 1) != 1)
                return false;
            offset = std::max(offset, static_cast<long>(st.st_size));
            break;
        }
    }
    form->newline = newlines > 0;
    // One bare "\n" is enough to make this false, and so is a file with no newline at all.
    form->dos = newlines > 0 && all_after_cr;
    form->control_z = offset > 0 && previous == CONTROL_Z;
    return true;
}

int file_replace_begin(const char* name, bool text, FileReplacement* r) {
    *r = FileReplacement{};
    last_error = FILE_ERROR_NONE;
    struct stat link_st, st;
    bool exists = false;
    const char* target = name;
    // lstat shows the link itself. Renaming over a link would replace it with a plain file, so the
    // file it leads to becomes the target.
    if (::lstat(name, &link_st) == 0) {
        if (S_ISLNK(link_st.st_mode)) {
            char resolved[PATH_MAX];
            // A link to a file that is not there yet is written through, creating its target.
            if (::realpath(name, resolved) && std::strlen(resolved) < sizeof r->target) {
                std::snprintf(r->target, sizeof r->target, "%s", resolved);
                target = r->target;
                exists = ::stat(target, &st) == 0;
            } else {
                r->in_place = true;
            }
        } else {
            st = link_st;
            exists = true;
        }
    } else if (errno != ENOENT) {
        last_error = error_of(errno);
        return -1;
    }
    if (target != r->target) std::snprintf(r->target, sizeof r->target, "%s", name);
    if (exists && !S_ISREG(st.st_mode)) {
        last_error = FILE_ERROR_NOT_REGULAR;
        return -1;
    }
    if (!exists) {
        // A new file gets the mode a plain creation would give it.
        mode_t mask = ::umask(0);
        ::umask(mask);
        st = {};
        // With a mask of 022 this gives 0644. The mode must be set explicitly later, as the file
        // made beside the target starts at 0600.
        st.st_mode = S_IFREG | (0666 & ~mask);
        st.st_uid = ::geteuid();
        st.st_gid = ::getegid();
    }
    // A file with several hard links is written in place, because a rename would give this name a
    // new inode and leave the other names with the old bytes.
    if (!r->in_place && !(exists && st.st_nlink > 1)) {
        r->fd = create_beside(r->target, r->temp, sizeof r->temp);
        if (r->fd >= 0 && !(exists ? copy_attributes(r->fd, st) : ::fchmod(r->fd, st.st_mode & 07777) == 0)) {
            ::close(r->fd);
            r->fd = -1;
            remove_beside(r);
        }
    }
    // Also reached when the directory takes no new file or the old owner and mode could not be
    // copied. Writing in place keeps both.
    if (r->fd < 0) {
        r->in_place = true;
        // Opened without O_TRUNC, so the old bytes stay until they are overwritten. The commit
        // cuts off what is left: 60 new bytes over 100 old ones end with a file of 60.
        r->fd = open_regular(r->target, O_WRONLY | O_CREAT, 0666);
        if (r->fd < 0) return -1;
    }
    remember(r->fd, text);
    return r->fd;
}

int file_replace_commit(FileReplacement* r, FileIdentity* written) {
    int fd = r->fd;
    // From here on the handle belongs to this call, so a later abort does not close it a second
    // time.
    r->fd = -1;
    bool ok = true;
    if (r->in_place) {
        off_t end = ::lseek(fd, 0, SEEK_CUR);
        ok = end >= 0 && ::ftruncate(fd, end) == 0;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on a
    // file whose bytes had not arrived.
    ok = ok && ::fsync(fd) == 0;
    // Taken while the handle is open, so it describes this very file. The rename keeps inode, size
    // and modification time, so the identity holds for the target afterwards.
    FileIdentity id = file_identity_of(fd);
    // The close stands first in the condition so that it runs even after an earlier failure. Its
    // own error counts, since some file systems report a failed write only then.
    ok = file_close(fd) == 0 && ok;
    if (!r->in_place) {
        // The rename swaps the files in one step. If anything failed before it, the target still
        // has its old bytes and the new file is deleted.
        ok = ok && ::rename(r->temp, r->target) == 0;
        if (!ok) {
            remove_beside(r);
            return -1;
        }
        // The temporary name is gone after the rename, so it is cleared to keep an abort from
        // unlinking whatever may take that name later.
        r->temp[0] = '\0';
        sync_directory(r->target);
    }
    if (ok && written) *written = id;
    return ok ? 0 : -1;
}

// Has nothing left to do after a commit that renamed its file, as both the handle and the
// temporary name are cleared by then.
void file_replace_abort(FileReplacement* r) {
    if (r->fd >= 0) file_close(r->fd);
    r->fd = -1;
    remove_beside(r);
}

// ---- Paths ---------------------------------------------------------------------------------

bool ends_in_separator(const char* name) {
    std::size_t n = std::strlen(name);
    if (n == 0) return false;
    char last = name[n - 1];
    // A colon counts so that "C:" joined with "x" gives "C:x", with no separator put in.
    return last == ':' || last == '/' || last == '\\';
}

bool path_join(char* out, std::size_t size, const char* dir, const char* name) {
    if (size == 0) return false;
    // An empty directory adds no separator, as "/name" would point to the root instead of the
    // current directory.
    int n = dir[0] == '\0' || ends_in_separator(dir) ? std::snprintf(out, size, "%s%s", dir, name)
                                                      : std::snprintf(out, size, "%s%c%s", dir, PATH_SEPARATOR, name);
    // snprintf returns the length without the closing zero, so a length equal to size was cut: 8
    // characters need a buffer of 9. On false, out may hold a shortened path.
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

bool is_absolute_path(const char* name) {
    // The test for an empty name comes before name[1] is read. A character followed by a colon is
    // enough, so "C:x" counts as absolute too.
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

}  // namespace morak
