// The temp-file block store: the block cache, the block map and line index, and the
// allocation of file blocks, which are never rewritten in place.
#include "store/blocks.h"

#include <algorithm>
#include <cstring>

#include "options/options.h"
#include "platform/check.h"
#include "platform/platform.h"
#include "store/files.h"
#include "store/held.h"
#include "store/preserve.h"
#include "store/undo.h"
#include "term/term.h"

namespace morak {

std::uint16_t block_map[MAX_BLOCKS];        // file block of each logical block; 0 = not on disk
std::int32_t  line_index[MAX_BLOCKS];       // last line of each logical block
std::int32_t  line_count;                   // lines in the text
std::uint32_t change_count;                 // bumped by every cache miss and every change
CacheEntry    block_cache[CACHE_BLOCKS];    // the blocks in memory
int           most_recent;                  // entry last returned by block_get
int           second_recent;                // entry returned before it
int           next_victim;                  // cyclic cursor for eviction
unsigned char free_map[FREE_MAP_BITS / 8];  // bit set = that file block may be reused
int           temp_fd = -1;                 // the open temp file; -1 = none
bool          temp_written = true;          // written to since the last commit
bool          header_committed;             // the open change's header has been committed
char          scratch_block[SCRATCH_SIZE];  // shared scratch space

namespace {

std::uint32_t warned_change_count = 0xFFFFFFFFu;  // change_count at the last overflow warning
int           removed_block;                      // logical block the last recount removed; 0 none
int           committed_fd = -1;                  // temp_fd after the last commit
constexpr int REUSE_AFTER = 256;                  // blocks written before garbage() runs again
int           allocated_since_garbage;            // blocks block_alloc() gave out since garbage()
bool          garbage_read_ok;                    // the last garbage() could read the old header

// Blocks on their way to the temp file: a changed block leaving the cache and a closed stash
// wait here and go out in block order, each run of neighbouring blocks in one call. Reads
// through block_get see them as written; everything goes out before a header names it.
constexpr int PENDING_BLOCKS = 32;
struct PendingBlock {
    char          data[BLOCK_SIZE];  // the bytes to write
    std::uint16_t number;            // the file block they go to
};
PendingBlock  pending[PENDING_BLOCKS];            // blocks not yet written
int           pending_count;                      // entries of pending in use
std::int32_t  reserved_end;                       // end of the file with every block handed out

// Blocks read ahead: a cache miss on the block after the one missed before (a walk down the
// text) reads the run of neighbouring file blocks that holds it in one call. Kept by file
// block; handing one of them out again, or writing over it, voids them.
constexpr int AHEAD_BLOCKS = 32;
char          ahead[AHEAD_BLOCKS][BLOCK_SIZE];    // file blocks ahead_first and on
unsigned      ahead_first;                        // file block of ahead[0]
unsigned      ahead_count;                        // blocks in ahead; 0 = none
int           last_missed;                        // logical block of the last cache miss

// The stash: a file block shared by small cuts from changed blocks, which copy their bytes
// into it rather than have the whole changed block written for them.
constexpr int STASH_ROOM = BLOCK_SIZE - 2;        // a cut's end offset stays below 2047
char          stash[BLOCK_SIZE];                  // its bytes so far, then NUL bytes
int           stash_used;                         // bytes of it in use
std::uint16_t stash_number;                       // its file block; 0 = none open

void clear_bit(unsigned block) {
    if (block < FREE_MAP_BITS) free_map[block / 8] &= static_cast<unsigned char>(~(1u << (block % 8)));
}

int pending_slot(unsigned number) {
    for (int i = 0; i < pending_count; i++)
        if (pending[i].number == number) return i;
    return -1;
}

void set_bit(unsigned block) {
    if (block < FREE_MAP_BITS) free_map[block / 8] |= static_cast<unsigned char>(1u << (block % 8));
}

bool bit_set(unsigned block) { return block < FREE_MAP_BITS && (free_map[block / 8] >> (block % 8) & 1u); }

// The first of `count` neighbouring free blocks, or 0 when the free map has no such run.
// With `aligned` the run starts at a multiple of PENDING_BLOCKS: the system keeps a file's
// aligned 64 KB in one piece of memory, which is cheaper to write and to drop.
unsigned free_run(int count, bool aligned) {
    for (unsigned start = 2; start + static_cast<unsigned>(count) <= FREE_MAP_BITS;) {
        if (aligned && start % PENDING_BLOCKS != 0) {
            start += PENDING_BLOCKS - start % PENDING_BLOCKS;
            continue;
        }
        unsigned b = start;
        while (b < start + static_cast<unsigned>(count) && bit_set(b)) b++;
        if (b == start + static_cast<unsigned>(count)) return start;
        start = b + 1;
    }
    return 0;
}

// Which pending blocks the text names (the logical block; 0 = none) and which a cut buffer
// names; false when not every block the buffers hold could be listed.
bool pending_names(int* logical, bool* held_by_cut) {
    std::uint16_t held[MAX_BLOCKS];
    int count = held_blocks(held, MAX_BLOCKS);
    if (count > MAX_BLOCKS) return false;
    for (int i = 0; i < pending_count; i++) {
        logical[i] = 0;
        held_by_cut[i] = false;
    }
    for (int i = 0; i < count; i++) {
        int slot = pending_slot(held[i]);
        if (slot >= 0) held_by_cut[slot] = true;
    }
    // A bit for each pending block's number makes the walk over the map cheap.
    static std::uint64_t is_pending[0x10000 / 64];
    for (int i = 0; i < pending_count; i++) is_pending[pending[i].number / 64] |= 1ull << (pending[i].number % 64);
    for (int j = 1; j < MAX_BLOCKS; j++) {
        unsigned number = block_map[j];
        if (!(is_pending[number / 64] >> (number % 64) & 1u)) continue;
        int slot = pending_slot(number);
        if (slot >= 0) logical[slot] = j;
    }
    for (int i = 0; i < pending_count; i++) is_pending[pending[i].number / 64] = 0;
    return true;
}

// Before a batch goes out, a pending block that neither the text nor a cut buffer names any
// more (a stash whose cuts have all left the numbered buffers, a block rewritten since) is
// dropped: it need never be written, and its file block is free again. The blocks only the
// text names then move to one run of free blocks, in text order, so that the batch goes out
// in one call and reads back ahead; a block a cut buffer names keeps its place. Nothing on
// the file names a pending block yet, so its number may change. With `unless_room` the batch
// stays when dropping made room for a few more.
void write_pending(bool unless_room = false) {
    int logical[PENDING_BLOCKS];
    bool held_by_cut[PENDING_BLOCKS];
    if (pending_count > 0 && pending_names(logical, held_by_cut)) {
        for (int i = pending_count - 1; i >= 0; i--) {
            if (logical[i] != 0 || held_by_cut[i]) continue;
            set_bit(pending[i].number);
            int last = --pending_count;
            if (i == last) continue;
            pending[i] = pending[last];
            logical[i] = logical[last];
            held_by_cut[i] = held_by_cut[last];
        }
        if (unless_room && pending_count <= PENDING_BLOCKS - 4) return;
        int order[PENDING_BLOCKS];
        int movable = 0;
        for (int i = 0; i < pending_count; i++)
            if (logical[i] != 0 && !held_by_cut[i] && pending[i].number < FREE_MAP_BITS) order[movable++] = i;
        std::sort(order, order + movable, [&](int x, int y) { return logical[x] < logical[y]; });
        for (int k = 0; k < movable; k++) set_bit(pending[order[k]].number);
        // A full batch takes aligned 64 KB; a small one fills the first gap it fits.
        unsigned first = movable > PENDING_BLOCKS / 2 ? free_run(movable, true) : 0;
        if (first == 0 && movable > 0) first = free_run(movable, false);
        for (int k = 0; k < movable; k++) {
            PendingBlock& p = pending[order[k]];
            if (first != 0) {
                p.number = static_cast<std::uint16_t>(first + static_cast<unsigned>(k));
                block_map[logical[order[k]]] = p.number;
            }
            clear_bit(p.number);
        }
    }
    if (pending_count == 0) return;
    int order[PENDING_BLOCKS];
    for (int i = 0; i < pending_count; i++) order[i] = i;
    std::sort(order, order + pending_count, [](int a, int b) { return pending[a].number < pending[b].number; });
    for (int i = 0; i < pending_count;) {
        FilePiece pieces[PENDING_BLOCKS];
        int n = 0;
        unsigned first = pending[order[i]].number;
        while (i < pending_count && pending[order[i]].number == first + n) {
            pieces[n++] = {pending[order[i]].data, BLOCK_SIZE};
            i++;
        }
        if (first < ahead_first + ahead_count && ahead_first < first + n) ahead_count = 0;
        if (file_write_pieces_at(temp_fd, pieces, n, static_cast<long>(first) * BLOCK_SIZE) != n * BLOCK_SIZE) {
            pending_count = 0;  // the hand-over must not try them again
            show_message("Trouble writing to tmp file");
            preserve_and_exit(0);
        }
    }
    pending_count = 0;
    temp_written = true;
}

// A block for file block `number`; a later one for the same block replaces it. A full batch
// goes out unless dropping what nobody names made room.
void add_pending(unsigned number, const char* data) {
    int slot = pending_slot(number);
    if (slot < 0) {
        if (pending_count == PENDING_BLOCKS) write_pending(true);
        slot = pending_count++;
        pending[slot].number = static_cast<std::uint16_t>(number);
    }
    std::memcpy(pending[slot].data, data, BLOCK_SIZE);
}

void close_stash() {
    if (stash_number == 0) return;
    add_pending(stash_number, stash);
    stash_number = 0;
}

// File block `number` as the file holds it, from the blocks read ahead, which are read first
// when the miss on logical block `logical` follows the last one: the file blocks from `number`
// up to the furthest that one of the next logical blocks lies in, where that is close enough.
bool read_ahead(int logical, unsigned number, char* data) {
    if (number - ahead_first >= ahead_count && logical == last_missed + 1) {
        unsigned count = 1;
        for (int k = logical + 1; k < logical + AHEAD_BLOCKS && k < MAX_BLOCKS; k++) {
            unsigned next = block_map[k];
            if (next > number && next - number < AHEAD_BLOCKS) count = std::max(count, next - number + 1);
        }
        if (count < 2) return false;
        long got = file_read_at(temp_fd, ahead, count * BLOCK_SIZE, static_cast<long>(number) * BLOCK_SIZE);
        ahead_first = number;
        ahead_count = got > 0 ? static_cast<unsigned>(got / BLOCK_SIZE) : 0;
    }
    if (number - ahead_first >= ahead_count) return false;
    std::memcpy(data, ahead[number - ahead_first], BLOCK_SIZE);
    return true;
}

// A file block for a write: false when the file has grown past what the map can name.
bool usable(std::int32_t offset) { return offset >= 0 && offset / BLOCK_SIZE <= 0xFFFF; }

// The file block for a write from block_alloc; one past 16 bits cannot be recorded in the
// map, and the file is unusable then.
std::uint16_t fresh_block() {
    std::int32_t offset = block_alloc();
    if (!usable(offset)) {
        show_message("Trouble writing to tmp file");
        preserve_and_exit(0);
    }
    return static_cast<std::uint16_t>(offset / BLOCK_SIZE);
}

void touch(int entry) {
    second_recent = most_recent;
    most_recent = entry;
}

// Before any text is loaded every logical block lies past the end of the text.
[[maybe_unused]] const bool line_index_ready = [] {
    for (int i = 1; i < MAX_BLOCKS; i++) line_index[i] = LINE_INFINITY;
    return true;
}();

// Counted 64 bytes at a time, which the compiler turns into vector compares: lines are short,
// and a search from newline to newline would cost a call for each. (Picking the widest
// vectors at run time would cost every start a probe of the processor.)
int newlines_in(const char* data, int used) {
    int lines = 0;
    int i = 0;
    for (; i + 64 <= used; i += 64) {
        int n = 0;
        for (int k = 0; k < 64; k++) n += data[i + k] == '\n';
        lines += n;
    }
    for (; i < used; i++) lines += data[i] == '\n';
    return lines;
}

// Adds delta to line_index[from, to): a deletion early in a long text moves the index of
// every later block. Sixteen at a time, which the compiler turns into vector adds. (Picking
// the widest vectors at run time would cost every start a probe of the processor.)
void shift_line_index(int from, int to, int delta) {
    int j = from;
    for (; j + 16 <= to; j += 16)
        for (int i = 0; i < 16; i++) line_index[j + i] += delta;
    for (; j < to; j++) line_index[j] += delta;
}

}  // namespace

void block_reset() {
    for (CacheEntry& e : block_cache) {
        e.logical = 0;
        e.dirty = 0;
    }
    std::memset(block_map, 0, sizeof block_map);
    // What was on its way to the file belongs to the text forgotten here.
    pending_count = 0;
    stash_number = 0;
    reserved_end = 0;
    ahead_count = 0;
    last_missed = 0;
    change_count++;  // every memory of a cached block is stale now
}

char* block_get(int logical) {
    if (logical == 0) return reinterpret_cast<char*>(block_map);
    check(logical > 0 && logical < MAX_BLOCKS);
    if (logical < 0 || logical >= MAX_BLOCKS) logical = MAX_BLOCKS - 1;
    // Most requests are for the block just used: it becomes both of the protected entries.
    if (block_cache[most_recent].logical == logical) {
        second_recent = most_recent;
        return block_cache[most_recent].data;
    }
    for (int i = 0; i < CACHE_BLOCKS; i++) {
        if (block_cache[i].logical == logical) {
            touch(i);
            return block_cache[i].data;
        }
    }
    int victim;
    do {
        victim = next_victim;
        next_victim = (next_victim + 1) % CACHE_BLOCKS;
    } while (victim == most_recent || victim == second_recent);

    // Flushing an empty victim removes its block, which renumbers the blocks after it.
    removed_block = 0;
    block_flush(victim);
    if (removed_block != 0 && removed_block < logical) logical--;

    CacheEntry& e = block_cache[victim];
    e.logical = static_cast<std::uint16_t>(logical);
    if (block_map[logical] != 0) {
        int slot = pending_slot(block_map[logical]);
        if (slot >= 0)
            std::memcpy(e.data, pending[slot].data, BLOCK_SIZE);
        else if (!read_ahead(logical, block_map[logical], e.data) &&
                 !read_block_at(temp_fd, static_cast<long>(block_map[logical]) * BLOCK_SIZE, e.data))
            show_message("Error reading back from tmp file!");
    } else {
        std::memset(e.data, 0, BLOCK_SIZE);
    }
    last_missed = logical;
    change_count++;
    e.dirty = 0;
    touch(victim);
    return e.data;
}

void block_flush(int entry) {
    CacheEntry& e = block_cache[entry];
    if (e.logical != 0 && e.data[0] == '\0') block_recount(entry);
    if (e.logical == 0) return;
    if (block_map[e.logical] != 0 && !e.dirty) return;

    std::uint16_t number = fresh_block();
    add_pending(number, e.data);
    e.dirty = 0;
    block_map[e.logical] = number;
}

std::uint16_t block_write_new(const char* data) {
    std::uint16_t number = fresh_block();
    if (file_write_at(temp_fd, data, BLOCK_SIZE, static_cast<long>(number) * BLOCK_SIZE) != BLOCK_SIZE) {
        show_message("Trouble writing to tmp file");
        preserve_and_exit(0);
    }
    temp_written = true;
    return number;
}

void block_recount(int entry, int lines, int used) {
    CacheEntry& e = block_cache[entry];
    int k = e.logical;
    if (k == 0) return;
    if (line_index[k] == LINE_INFINITY) {
        e.logical = 0;
        e.dirty = 0;
        return;
    }
    if (used < 0) used = static_cast<int>(strnlen(e.data, BLOCK_SIZE));
    if (lines < 0) lines = newlines_in(e.data, used);
    int delta = static_cast<std::int16_t>(lines - (line_index[k] - line_index[k - 1]));
    if (delta != 0) {
        line_count += delta;
        // The blocks in use end where LINE_INFINITY begins.
        shift_line_index(k, std::max(k, last_block()) + 1, delta);
    }
    if (e.data[0] != '\0') {
        check(lines > 0 && used > 0 && e.data[used - 1] == '\n');  // whole lines only
        e.dirty = 1;
        return;
    }
    for (CacheEntry& other : block_cache)
        if (other.logical >= k) other.logical--;
    e.logical = 0;
    e.dirty = 0;
    for (int j = k; j < MAX_BLOCKS - 1; j++) {
        block_map[j] = block_map[j + 1];
        line_index[j] = line_index[j + 1];
    }
    block_map[MAX_BLOCKS - 1] = 0;
    line_index[MAX_BLOCKS - 1] = LINE_INFINITY;
    removed_block = k;
}

char* block_insert(int logical) {
    if (block_map[1014] != 0 && change_count != warned_change_count) {
        show_message("WARNING: The edit buffer will overflow soon.");
        warned_change_count = change_count;
    }
    // A block in use at 1022 (on disk or only cached) would be pushed out of the map.
    if (block_map[1022] != 0 || line_index[1022] != LINE_INFINITY) {
        show_message("BAD NEWS: edit buffer overflow -- GOOD NEWS: text preserved");
        preserve_and_exit(0);
    }
    for (int j = MAX_BLOCKS - 1; j > logical; j--) {
        block_map[j] = block_map[j - 1];
        line_index[j] = line_index[j - 1];
    }
    block_map[logical] = 0;
    line_index[logical] = line_index[logical - 1];
    for (CacheEntry& e : block_cache)
        if (e.logical >= logical) e.logical++;
    return block_get(logical);
}

void block_sync() {
    for (int i = 0; i < CACHE_BLOCKS; i++) block_flush(i);
    write_pending();
    // A temp file removed while the text is edited (by a cleaner of old files) is made again
    // from the open handle, so that the sync option, the preserve and the recover programs
    // find it under its name.
    if (temp_fd >= 0 && !restore_temp_file())
        show_message("Temp file \"%s\" was removed and can't be made again", temp_name);
    // Committing again what is already committed is a waste of two system calls; a temp file
    // other than the one last committed counts as written.
    if (!opt_sync || (!temp_written && temp_fd == committed_fd)) return;
    // Inside a change whose header is committed, what is written since can be reached only
    // through the next header, and the begin_change that writes it commits all first.
    if (change_depth > 0 && header_committed && temp_fd == committed_fd) return;
    reopen_temp();
    temp_written = false;
    committed_fd = temp_fd;
    header_committed = change_depth > 0;
}

std::int32_t block_alloc() {
    // A long change (a global command, say) writes the same blocks again and again: every so
    // many blocks, those that nobody names any more become free again, so the file stays small.
    if (++allocated_since_garbage > REUSE_AFTER && garbage_read_ok) garbage();
    int i = 0;
    // Skip eight clear bytes at a time: a long change uses the whole map up.
    for (std::uint64_t word; i < FREE_MAP_BITS / 8; i += 8) {
        std::memcpy(&word, free_map + i, sizeof word);
        if (word != 0) break;
    }
    for (; i < FREE_MAP_BITS / 8; i++) {
        if (free_map[i] == 0) continue;
        int bit = 0;
        while (!(free_map[i] & (1u << bit))) bit++;
        free_map[i] &= static_cast<unsigned char>(~(1u << bit));
        // Nobody named that block when garbage() freed it: a write still waiting for it is
        // void, and what was read ahead of it will be out of date.
        unsigned number = static_cast<unsigned>(i * 8 + bit);
        int slot = pending_slot(number);
        if (slot >= 0) pending[slot] = pending[--pending_count];
        if (number - ahead_first < ahead_count) ahead_count = 0;
        return (i * 8 + bit) * BLOCK_SIZE;
    }
    // Blocks handed out but not yet written lie past the end the file shows.
    long end = file_seek(temp_fd, 0, 2);
    if (end >= 0 && end < reserved_end) end = reserved_end;
    if (end < 0 || end > 0x7FFFFFFFL - BLOCK_SIZE) return -1;
    reserved_end = static_cast<std::int32_t>(end) + BLOCK_SIZE;
    return static_cast<std::int32_t>(end);
}

void block_write_pending() {
    close_stash();
    write_pending();
}

int block_stash(const char* text, int length, std::uint16_t* number) {
    if (length <= 0 || length > STASH_ROOM) return -1;
    if (stash_number != 0 && stash_used + length > STASH_ROOM) close_stash();
    if (stash_number == 0) {
        std::int32_t offset = block_alloc();
        if (!usable(offset)) return -1;
        stash_number = static_cast<std::uint16_t>(offset / BLOCK_SIZE);
        stash_used = 0;
        std::memset(stash, 0, sizeof stash);
    }
    copy_bytes(stash + stash_used, text, static_cast<std::size_t>(length));
    *number = stash_number;
    int at = stash_used;
    stash_used += length;
    return at;
}

bool block_changed(int logical) {
    for (const CacheEntry& e : block_cache)
        if (e.logical == logical) return e.dirty || block_map[logical] == 0;
    return block_map[logical] == 0;
}

void garbage() {
    std::memset(free_map, 0xFF, sizeof free_map);
    clear_bit(0);
    clear_bit(1);
    clear_bit(stash_number);  // the open stash is not on disk yet, but cuts name it
    for (int i = 1; i < MAX_BLOCKS; i++) clear_bit(block_map[i]);

    std::uint16_t old_header[MAX_BLOCKS];
    allocated_since_garbage = 0;
    garbage_read_ok = read_block_at(temp_fd, 0, reinterpret_cast<char*>(old_header));
    if (!garbage_read_ok) {
        show_message("garbage() failed to read oldhdr??");
        std::memset(free_map, 0, sizeof free_map);
        return;
    }
    for (int i = 1; i < MAX_BLOCKS; i++) clear_bit(old_header[i]);

    int held = held_blocks(old_header, MAX_BLOCKS);
    // More held blocks than the buffer takes: reuse nothing rather than a held block.
    if (held > MAX_BLOCKS) {
        std::memset(free_map, 0, sizeof free_map);
        return;
    }
    for (int i = 0; i < held; i++) clear_bit(old_header[i]);
}

int count_lines(const char* data, int used) {
    return newlines_in(data, used >= 0 ? used : static_cast<int>(strnlen(data, BLOCK_SIZE)));
}

// The NUL bytes after a block's text hold no newline, so the search for the next one may run
// to the end of the block; the end of the text is looked for only when there is none.
int skip_lines(const char* data, std::int32_t skip, int from) {
    const char* limit = data + BLOCK_SIZE;
    const char* q = data + from;
    for (; skip > 0 && q < limit; skip--) {
        const char* nl = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(limit - q)));
        if (nl == nullptr) return std::max(from, static_cast<int>(strnlen(data, BLOCK_SIZE)));
        q = nl + 1;
    }
    return static_cast<int>(q - data);
}

bool read_block_at(int fd, long offset, char* data) {
    long got = file_read_at(fd, data, BLOCK_SIZE, offset);
    if (got < 0) got = 0;
    std::memset(data + got, 0, BLOCK_SIZE - got);
    return got == BLOCK_SIZE;
}

// line_index never decreases, so both searches are binary. Most lookups find what the one
// before found, which is tried first.
int block_of_line(std::int32_t line) {
    static int last_found = 1;
    int b = last_found;
    if (line_index[b - 1] < line && line <= line_index[b]) return b;
    b = static_cast<int>(std::lower_bound(line_index + 1, line_index + MAX_BLOCKS - 1, line) - line_index);
    last_found = b;
    return b;
}

int last_block() {
    static int last_found = 1;
    int b = last_found;
    if (line_index[b + 1] >= LINE_INFINITY && (b == 1 || line_index[b] < LINE_INFINITY)) return b;
    int past = static_cast<int>(std::lower_bound(line_index + 2, line_index + MAX_BLOCKS - 1, LINE_INFINITY) - line_index);
    last_found = past - 1;
    return past - 1;
}

__attribute__((noinline)) void copy_bytes(char* to, const char* from, std::size_t count) {
    std::memcpy(to, from, count);
}

int block_entry(const char* block) {
    for (int i = 0; i < CACHE_BLOCKS; i++)
        if (block >= block_cache[i].data && block < block_cache[i].data + BLOCK_SIZE) return i;
    return -1;
}

}  // namespace morak
