// The block store: cache protection and eviction, block removal and insertion with their
// renumbering, file blocks never rewritten in place, reuse only of blocks nobody names.
#include <gtest/gtest.h>

#include <string>

#include "cut/cut.h"
#include "options/options.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

// n blocks of one line each: "1\n", "2\n", ...
void open_numbered(int n) {
    std::vector<std::string> blocks;
    for (int i = 1; i <= n; i++) blocks.push_back(std::to_string(i) + "\n");
    open_store_blocks(blocks);
}

bool cached(int logical) {
    for (const CacheEntry& e : block_cache)
        if (e.logical == logical) return true;
    return false;
}

// The file block at a given number, read straight from the temp file.
std::string file_block(int number) {
    char data[BLOCK_SIZE + 1] = {};
    file_seek(temp_fd, number * BLOCK_SIZE, 0);
    file_read(temp_fd, data, BLOCK_SIZE);
    return data;
}

void write_header() {
    file_seek(temp_fd, 0, 0);
    file_write(temp_fd, block_map, BLOCK_SIZE);
}

struct BlockStore : ::testing::Test {
    void SetUp() override { opt_pcbios = 0; }  // messages as text on standard output
    void TearDown() override { close_store(); }
    test::CapturedOutput messages;
};


TEST_F(BlockStore, BlockZeroIsTheMapItself) {
    open_numbered(2);
    EXPECT_EQ(block_get(0), reinterpret_cast<char*>(block_map));
}

TEST_F(BlockStore, TheTwoMostRecentBlocksAreNeverEvicted) {
    open_numbered(12);
    // Any pair held while a stream of other blocks comes in stays cached, whatever
    // next_victim points at.
    for (int round = 0; round < CACHE_BLOCKS * 3; round++) {
        char* a = block_get(1 + round % 3);
        char* b = block_get(4 + round % 2);
        std::string a_text = a, b_text = b;
        char* c = block_get(6 + round % 7);
        EXPECT_NE(c, a);
        EXPECT_NE(c, b);
        EXPECT_EQ(a_text, a);
        EXPECT_EQ(b_text, b);
        EXPECT_EQ(std::string(c), std::to_string(6 + round % 7) + "\n");
    }
}

int entry_of(int logical) {
    for (int i = 0; i < CACHE_BLOCKS; i++)
        if (block_cache[i].logical == logical) return i;
    return -1;
}

TEST_F(BlockStore, RequestingTheMostRecentAgainProtectsOnlyIt) {
    // Block 1 is requested, then block 2 once or twice; the next miss starts its search at
    // block 1's entry.
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "2 requested twice" : "2 requested once");
        open_numbered(8);
        block_get(1);
        block_get(2);
        if (twice) block_get(2);
        EXPECT_EQ(most_recent == second_recent, twice);
        next_victim = entry_of(1);
        block_get(3);
        EXPECT_EQ(cached(1), !twice);
        EXPECT_TRUE(cached(2));
        close_store();
    }
}

TEST_F(BlockStore, AnEmptiedBlockIsRemovedAndCachedSuccessorsRenumber) {
    open_numbered(4);
    char* third = block_get(3);
    char* fourth = block_get(4);
    char* second = block_get(2);
    second[0] = '\0';
    block_recount(most_recent);
    EXPECT_EQ(line_count, 3);
    EXPECT_EQ(line_index[3], 3);
    EXPECT_EQ(line_index[4], LINE_INFINITY);
    EXPECT_EQ(block_map[4], 0);
    // The cached copies of the old blocks 3 and 4 answer for blocks 2 and 3 without a read.
    std::uint32_t before = change_count;
    EXPECT_EQ(block_get(2), third);
    EXPECT_EQ(block_get(3), fourth);
    EXPECT_EQ(change_count, before);
    EXPECT_EQ(store_text(), "1\n3\n4\n");
}

TEST_F(BlockStore, InsertedBlockMovesLaterBlocksUp) {
    open_numbered(3);
    char* second = block_get(2);
    char* fresh = block_insert(2);
    EXPECT_EQ(fresh[0], '\0');
    EXPECT_EQ(line_index[2], 1);
    std::strcpy(fresh, "new\nline\n");
    block_recount(most_recent);
    EXPECT_EQ(block_get(3), second);
    EXPECT_EQ(store_text(), "1\nnew\nline\n2\n3\n");
    EXPECT_EQ(store_fault(), "");
}

TEST_F(BlockStore, ARewrittenBlockGoesToAFreshFileBlock) {
    open_numbered(2);
    write_header();
    garbage();
    char* p = block_get(1);
    p[0] = 'X';
    block_recount(most_recent);
    block_sync();
    EXPECT_NE(block_map[1], 2);
    EXPECT_EQ(file_block(2), "1\n");
    EXPECT_EQ(file_block(block_map[1]), "X\n");
}

// With the sync option, block_sync commits the temp file (reopens it) only when something was
// written since the last commit. Inside a change whose header is committed, later writes are
// reachable only through the next header, and the begin_change that writes it commits first.
TEST_F(BlockStore, SyncCommitsOnlyWhatWasWrittenSinceTheLastCommit) {
    open_numbered(3);
    auto commits = [] {
        int fd = temp_fd;
        block_sync();
        return temp_fd != fd;  // a reopened file gets a new handle
    };
    auto dirty = [](int b) {
        block_get(b)[0] = 'X';
        block_recount(most_recent);
    };
    EXPECT_TRUE(commits());  // a new temp file
    EXPECT_FALSE(commits());
    dirty(1);
    EXPECT_TRUE(commits());
    begin_change(0);
    EXPECT_TRUE(commits());  // the header of the change
    dirty(2);
    EXPECT_FALSE(commits());
    end_change();
    int fd = temp_fd;
    begin_change(0);
    EXPECT_NE(temp_fd, fd) << "the next change must commit what the last one wrote";
    end_change();
    opt_sync = 0;
    dirty(3);
    EXPECT_FALSE(commits());
}

// Who still names file block 2 (the first text block) after it was rewritten elsewhere.
struct HolderCase {
    const char* name;
    bool header_names_it;  // the header from before the change still maps it
    bool buffer_holds_it;  // a cut buffer of this temp file holds it
    bool reused;           // garbage may hand it out again
};

TEST_F(BlockStore, AFileBlockIsReusedOnlyWhenNobodyNamesIt) {
    const HolderCase cases[] = {
        {"old header",  true,  false, false},
        {"cut buffer",  false, true,  false},
        {"both",        true,  true,  false},
        {"nobody",      false, false, true },
    };
    for (const HolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_numbered(3);
        CutBuffer& a = cut_buffers['a' - 'a' + 9];
        a = CutBuffer{};
        if (c.buffer_holds_it) {
            a.blocks = {2};
            a.nblocks = 1;
            a.temp_id = temp_number;
        }
        char* p = block_get(1);
        p[0] = 'X';
        block_recount(most_recent);
        block_sync();
        if (!c.header_names_it) write_header();
        garbage();
        bool found = false;
        for (int i = 0; i < 8; i++) found |= block_alloc() == 2 * BLOCK_SIZE;
        EXPECT_EQ(found, c.reused);
        a = CutBuffer{};
        close_store();
    }
}

TEST_F(BlockStore, WithoutFreeBlocksEveryFlushAppends) {
    open_numbered(2);
    std::memset(free_map, 0, sizeof free_map);
    long size = file_seek(temp_fd, 0, 2);
    for (int round = 0; round < 3; round++) {
        char* p = block_get(1);
        p[0] = static_cast<char>('a' + round);
        block_recount(most_recent);
        block_flush(most_recent);
        EXPECT_EQ(block_map[1] * BLOCK_SIZE, size + round * BLOCK_SIZE);
    }
}

TEST_F(BlockStore, AnEntryPastTheTextIsDroppedWithoutAWrite) {
    open_numbered(2);
    long size = file_seek(temp_fd, 0, 2);
    block_get(5);
    int entry = most_recent;
    block_flush(entry);
    EXPECT_EQ(block_cache[entry].logical, 0);
    EXPECT_EQ(block_map[5], 0);
    EXPECT_EQ(file_seek(temp_fd, 0, 2), size);
}

TEST_F(BlockStore, UnreadableHeaderStopsAllReuse) {
    open_numbered(2);
    file_close(temp_fd);
    temp_fd = file_open(temp_name, OPEN_WRITE, false);  // truncated: block 0 cannot be read
    messages.take();
    garbage();
    for (unsigned char byte : free_map) EXPECT_EQ(byte, 0);
    EXPECT_EQ(messages.take(), "garbage() failed to read oldhdr??\n");
}

TEST_F(BlockStore, AShortReadIsReportedAndTheRestReadsAsNul) {
    open_numbered(2);
    block_map[2] = 40;  // past the end of the temp file
    messages.take();
    const char* p = block_get(2);
    EXPECT_EQ(messages.take(), "Error reading back from tmp file!\n");
    for (int i = 0; i < BLOCK_SIZE; i++) ASSERT_EQ(p[i], '\0') << i;
}

TEST_F(BlockStore, AnInsertWithBlock1014InUseWarnsOfTheComingOverflow) {
    const struct { int blocks; const char* messages; } cases[] = {
        {1013, ""},
        {1014, "WARNING: The edit buffer will overflow soon.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        open_numbered(c.blocks);
        messages.take();
        std::strcpy(block_insert(2), "new\n");
        block_recount(most_recent);
        EXPECT_EQ(messages.take(), c.messages);
        EXPECT_EQ(fetch_line(2), std::string("new"));
        EXPECT_EQ(line_count, c.blocks + 1);
        close_store();
    }
}

TEST_F(BlockStore, OverflowPreservesTheTextAndEnds) {
    open_numbered(2);
    block_map[1022] = 9;
    EXPECT_EXIT((test::messages_to_stderr(), block_insert(2)), ::testing::ExitedWithCode(9),
                "BAD NEWS: edit buffer overflow -- GOOD NEWS: text preserved");
}

TEST_F(BlockStore, AFailedBlockWriteEndsTheEditor) {
    open_numbered(2);
    char* p = block_get(1);
    p[0] = 'X';
    block_recount(most_recent);
    file_close(temp_fd);
    temp_fd = file_open(temp_name, OPEN_READ, false);  // every write fails
    EXPECT_EXIT((test::messages_to_stderr(), block_sync()), ::testing::ExitedWithCode(9), "Trouble writing to tmp file");
}

}  // namespace
}  // namespace morak
