// The temp-file block store: the text lives in a temp file of 2048-byte blocks, five of which
// are cached in memory; a block map and a line index say where each logical block and line is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morak {

constexpr int           BLOCK_SIZE    = 2048;        // bytes in every block, on disk and in memory
constexpr int           MAX_BLOCKS    = 1024;        // entries of block_map and line_index
constexpr int           CACHE_BLOCKS  = 5;           // blocks held in memory
constexpr std::int32_t  LINE_INFINITY = 2000000001;  // line_index of a logical block past the text
constexpr int           FREE_MAP_BITS = 4096;        // file blocks the free map can track
constexpr int           SCRATCH_SIZE  = 2048;        // bytes of scratch_block

// One cached block: its bytes, the logical block it holds and whether it differs from disk.
struct CacheEntry {
    char          data[BLOCK_SIZE];  // the block's bytes: whole lines, then NUL bytes
    std::uint16_t logical;           // logical block held; 0 = entry free
    std::uint16_t dirty;             // data differs from file block block_map[logical]
};

extern std::uint16_t block_map[MAX_BLOCKS];       // file block of each logical block; 0 = not on disk
extern std::int32_t  line_index[MAX_BLOCKS];      // last line of each logical block; LINE_INFINITY past the text
extern std::int32_t  line_count;                  // lines in the text (line_index of the last block in use)
extern std::uint32_t change_count;                // bumped by every cache miss and every change
extern CacheEntry    block_cache[CACHE_BLOCKS];   // the five blocks in memory
extern int           most_recent;                 // entry last returned by block_get
extern int           second_recent;               // entry returned before it
extern int           next_victim;                 // cyclic cursor for eviction
extern unsigned char free_map[FREE_MAP_BITS / 8]; // bit set = that file block may be reused
extern int           temp_fd;                     // the open temp file (untranslated); -1 = none
extern bool          temp_written;                // written to since block_sync last committed it
extern bool          header_committed;            // the header of the open change has been committed
// One shared block of scratch space, used in turn by start-up, file-name expansion, option
// display, conditions, cut-buffer reads and preservation; valid until its next user.
extern char          scratch_block[SCRATCH_SIZE];

// Forget every cached block and zero the block map.
void  block_reset();
// The cached data of a logical block (block 0: the block map itself).
char* block_get(int logical);
// Write one cache entry back to a fresh file block if it needs it.
void  block_flush(int entry);
// After an entry's data changed: update line_index and line_count, mark it dirty, or drop
// the block from the text when it became empty. `lines` and `used`: how many lines and bytes
// of text the data now holds, when the caller knows (-1: count them).
void  block_recount(int entry, int lines = -1, int used = -1);
// Insert an empty logical block at `logical`; later blocks move up by one.
char* block_insert(int logical);
// Flush every entry; with the sync option, make the system commit the file.
void  block_sync();
// Byte offset in the temp file where the next block may be written.
std::int32_t block_alloc();
// Write 2048 bytes to a fresh file block at once and return its number; a failed write ends
// in preserve_and_exit.
std::uint16_t block_write_new(const char* data);
// Rebuild free_map: a file block is free unless the current map, the previous header or a
// cut buffer names it.
void  garbage();
// Write out every block still on its way to the temp file, the stash too (which closes it:
// the next stashed bytes go to a fresh block).
void  block_write_pending();
// Copy `length` bytes of text into the stash, a shared temp-file block written once it is
// full or closed; returns their offset in it and sets *number to its file block, or -1
// when they do not fit a block or no block can be had.
int   block_stash(const char* text, int length, std::uint16_t* number);
// The cached text of a logical block differs from the file block its map entry names.
bool  block_changed(int logical);

// memcpy kept a call: inlined, a copy of a short text of unknown length becomes a string
// instruction that is slow to start.
void  copy_bytes(char* to, const char* from, std::size_t count);

// The cache entry whose data `block` points into, or -1.
int   block_entry(const char* block);
// Newlines in a block's text, up to its first NUL (or in its first `used` bytes).
int   count_lines(const char* data, int used = -1);
// Byte offset in a block's text after skipping `skip` lines from offset `from` (at most the
// end of its text).
int   skip_lines(const char* data, std::int32_t skip, int from = 0);
// Read a whole block at a byte offset of an untranslated file; the bytes that did not arrive
// are NUL. False when fewer than BLOCK_SIZE bytes arrived.
bool  read_block_at(int fd, long offset, char* data);
// The first logical block whose last line is at or after `line` (MAX_BLOCKS - 1 if none).
int   block_of_line(std::int32_t line);
// The last logical block in use (1 if none).
int   last_block();

}  // namespace morak
