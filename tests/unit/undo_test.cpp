// Change brackets and undo: one step back, the undo of the undo, nesting, and the flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "options/options.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

// Reads block 0 straight from the temp file rather than through the store, so a caller that
// expects pending blocks to be there must call block_sync() first. Moves the file position of
// temp_fd.
std::string header_on_disk() {
    std::string data(BLOCK_SIZE, '\0');
    file_seek(temp_fd, 0, 0);
    file_read(temp_fd, data.data(), BLOCK_SIZE);
    return data;
}

struct Undo : ::testing::Test {
    void SetUp() override {
        opt_pcbios = 0;  // messages as text on standard output
        std::string text;
        for (int i = 1; i <= 300; i++) text += "line " + std::to_string(i) + "\n";
        open_store(text);
        original = text;
    }
    void TearDown() override { close_store(); }
    std::string original;
    // Built before SetUp and destroyed after TearDown, so output from opening and closing the
    // store is captured too.
    test::CapturedOutput messages;
};

TEST_F(Undo, NothingToUndoAfterLoading) {
    // Drops whatever loading printed, so that the comparison below sees undo's message alone.
    messages.take();
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(messages.take(), "You haven't modified this file yet.\n");
    EXPECT_EQ(store_text(), original);
}

TEST_F(Undo, AnUnreadableOldHeaderIsReportedAndUndoGoesOn) {
    begin_change(0);
    delete_text(make_mark(1, 0), make_mark(2, 0));
    end_change();
    block_sync();
    ASSERT_EQ(ftruncate(temp_fd, 100), 0);  // block 0 is cut short
    messages.take();
    EXPECT_EQ(undo(), 1);
    // The change bracket of undo rebuilds the free map from the same short header.
    EXPECT_EQ(messages.take(), "Trouble rereading the old header from tmp file\ngarbage() failed to read oldhdr??\n");
}

TEST_F(Undo, AFailedHeaderWriteEndsTheEditor) {
    opt_sync = 0;  // reopening the temp file would make it writable again
    file_close(temp_fd);
    temp_fd = file_open(temp_name, OPEN_READ, false);  // every write fails
    // The statement runs in a child process, so the redirected output and the exit stay out of the
    // test process.
    EXPECT_EXIT((test::messages_to_stderr(), begin_change(0)), ::testing::ExitedWithCode(9),
                "Trouble writing header to tmp file");
}

// Both marks and the cursor lie inside the deleted range 2:3 to 250:1, so undo has to bring back
// their saved values; the text alone would not give them.
TEST_F(Undo, UndoAndUndoOfUndoRestoreTextMarksAndLineCount) {
    marks[0] = make_mark(200, 2);
    marks[5] = make_mark(3, 1);
    cursor = make_mark(150, 1);
    begin_change(0);
    delete_text(make_mark(2, 3), make_mark(250, 1));
    add_text(make_mark(1, 0), "new first\nline\n");
    end_change();
    std::string changed = store_text();
    Mark changed_a = marks[0], changed_f = marks[5];
    std::int32_t changed_lines = line_count;
    // Moved away from its place so that the check after undo shows the cursor was restored to
    // 150:1, not merely left alone.
    cursor = make_mark(2, 0);

    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(store_text(), original);
    EXPECT_EQ(line_count, 300);
    EXPECT_EQ(marks[0], make_mark(200, 2));
    EXPECT_EQ(marks[5], make_mark(3, 1));
    EXPECT_EQ(cursor, make_mark(150, 1));
    EXPECT_EQ(store_fault(), "");

    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(store_text(), changed);
    EXPECT_EQ(line_count, changed_lines);
    EXPECT_EQ(marks[0], changed_a);
    EXPECT_EQ(marks[5], changed_f);
    EXPECT_EQ(store_fault(), "");
}

// Each change_text is a bracket of its own here, so the second one replaces the state that undo
// returns to.
TEST_F(Undo, OnlyTheLastChangeIsUndone) {
    change_text(make_mark(1, 0), make_mark(1, 4), "first");
    change_text(make_mark(2, 0), make_mark(2, 4), "second");
    undo();
    EXPECT_STREQ(fetch_line(1), "first 1");
    EXPECT_STREQ(fetch_line(2), "line 2");
}

TEST_F(Undo, ANestedBracketWritesNoHeaderAndSavesNoState) {
    begin_change(0);
    delete_text(make_mark(1, 0), make_mark(2, 0));
    std::string header = header_on_disk();
    std::int32_t saved_lines = undo_line_count;
    begin_change(0);
    delete_text(make_mark(1, 0), make_mark(2, 0));
    // Forces pending blocks out, so that a header written by the inner bracket would show up in
    // the comparison.
    block_sync();
    EXPECT_EQ(header_on_disk(), header);
    // The first delete already took a line away, so a second save would store a smaller count.
    EXPECT_EQ(undo_line_count, saved_lines);
    end_change();
    end_change();
    EXPECT_EQ(change_depth, 0);
    undo();
    EXPECT_EQ(store_text(), original);
}

// If the depth fell below zero, the next begin_change would not count as the outermost bracket.
TEST_F(Undo, UnmatchedEndLeavesDepthAtZero) {
    end_change();
    end_change();
    EXPECT_EQ(change_depth, 0);
    begin_change(0);
    EXPECT_EQ(change_depth, 1);
    end_change();
    EXPECT_EQ(change_depth, 0);
}

TEST_F(Undo, UndoInsideAnOpenBracketGoesBackToItsStart) {
    change_text(make_mark(1, 0), make_mark(1, 1), "L");
    std::string at_start = store_text();
    begin_change(0);
    delete_text(make_mark(1, 0), make_mark(3, 0));
    EXPECT_EQ(undo(), 1);
    // The outer bracket stays open across undo and still needs its own end_change.
    EXPECT_EQ(change_depth, 1);
    EXPECT_EQ(store_text(), at_start);
    EXPECT_EQ(store_fault(), "");
    end_change();
    EXPECT_EQ(change_depth, 0);
}

TEST_F(Undo, ModifiedAfterUndoOnlyIfTheTextWasChangedSinceTheWrite) {
    change_text(make_mark(1, 0), make_mark(1, 1), "L");
    // As a successful write leaves them:
    file_flags &= static_cast<std::uint16_t>(~FILE_MODIFIED);
    text_changed = 0;
    undo();
    EXPECT_EQ(file_flags & FILE_MODIFIED, 0);
    // Undo can itself be undone even when the text counts as unmodified.
    EXPECT_NE(file_flags & FILE_UNDOABLE, 0);
    change_text(make_mark(1, 0), make_mark(1, 1), "X");
    EXPECT_NE(file_flags & FILE_MODIFIED, 0);
}

// One abort takes the depth from 2 to 0. The deletion stays in the text until undo reverts it.
TEST_F(Undo, AbortClosesEveryBracketAsOneChange) {
    begin_change(0);
    begin_change(0);
    delete_text(make_mark(1, 0), make_mark(3, 0));
    abort_change();
    EXPECT_EQ(change_depth, 0);
    EXPECT_NE(file_flags & FILE_UNDOABLE, 0);
    undo();
    EXPECT_EQ(store_text(), original);
}

TEST_F(Undo, CursorBeyondTheTextIsPulledBackWhenTheBracketCloses) {
    cursor = make_mark(290, 3);
    begin_change(0);
    delete_text(make_mark(10, 0), make_mark(301, 0));
    end_change();
    EXPECT_EQ(cursor, make_mark(9, 0));
}

}  // namespace
}  // namespace morak
