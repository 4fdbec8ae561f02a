// Redraw bookkeeping: how reported changes merge into one region, which rows a moving
// marked region schedules, and the full reset.
#include "screen/redraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "main/entry.h"
#include "options/options.h"
#include "term/term.h"

namespace morak {
namespace {

constexpr std::int32_t INF = LINE_INFINITY;

struct Region {
    std::int32_t from, old_end, new_end;
    bool operator==(const Region&) const = default;
};
Region pending() { return {change_from, change_old_end, change_new_end}; }
void clear_pending() {
    change_from = INF;
    change_old_end = change_new_end = 0;
}

TEST(Redraw, ChangesMergeIntoOneRegion) {
    struct Call { std::int32_t after, pre, post; };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        Region expected;
    };
    const Case cases[] = {
        {"one change", {{5, 6, 7}}, {5, 6, 7}},
        {"two insertions at one place", {{5, 6, 7}, {5, 6, 7}}, {5, 5, 7}},
        {"a longer change at one place", {{5, 6, 6}, {5, 9, 9}}, {5, 9, 9}},
        {"changes apart widen to the end", {{5, 6, 7}, {10, 11, 11}}, {5, INF, INF}},
        {"an earlier change moves the start", {{5, 6, 7}, {10, 11, 11}, {2, 3, 3}}, {2, INF, INF}},
        {"everything", {{0, INF, INF}, {0, INF, INF}}, {0, INF, INF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_pending();
        must_redraw = 0;
        for (const Call& call : c.calls) redraw_range(call.after, call.pre, call.post);
        EXPECT_EQ(pending(), c.expected);
        EXPECT_EQ(must_redraw, 1);
    }
}

TEST(Redraw, MarkedRegionSchedulesTheRowsThatChange) {
    struct Case {
        const char* name;
        std::int32_t drawn_start, drawn_end;  // region as drawn; 0 none
        Mark visible, mark;
        int by_lines;
        Region expected;
        std::int32_t start, end;
        int start_byte, end_byte;
    };
    const Case cases[] = {
        {"new region", 0, 0, make_mark(3, 2), make_mark(7, 4), 0, {3, 7, 7}, 3, 7, 2, 5},
        {"end moves down", 3, 7, make_mark(3, 0), make_mark(9, 0), 0, {7, 9, 9}, 3, 9, 0, 1},
        {"end moves up", 3, 9, make_mark(3, 0), make_mark(5, 0), 0, {5, 10, 10}, 3, 5, 0, 1},
        {"start moves up", 3, 7, make_mark(7, 0), make_mark(1, 0), 0, {1, 4, 4}, 1, 7, 0, 1},
        {"new line-wise region", 0, 0, make_mark(3, 5), make_mark(4, 1), 1, {3, 4, 4}, 3, 4, 0, 2047},
        {"line-wise end moves", 3, 4, make_mark(3, 5), make_mark(6, 1), 1, {5, 6, 6}, 3, 6, 0, 2047},
        {"region dropped", 3, 7, 0, make_mark(7, 0), 0, {3, 8, 8}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_pending();
        marked_start_line = c.drawn_start;
        marked_end_line = c.drawn_end;
        marked_start_byte = marked_end_byte = 0;
        visible_mark = c.visible;
        selection_by_lines = c.by_lines;
        update_marked_region(c.mark);
        EXPECT_EQ(pending(), c.expected);
        EXPECT_EQ(marked_start_line, c.start);
        EXPECT_EQ(marked_end_line, c.end);
        if (c.visible) {
            EXPECT_EQ(marked_start_byte, c.start_byte);
            EXPECT_EQ(marked_end_byte, c.end_byte);
        }
        EXPECT_EQ(marked_changed, 1);
    }
}

TEST(Redraw, NoRegionNothingScheduled) {
    clear_pending();
    visible_mark = 0;
    marked_start_line = marked_end_line = 0;
    update_marked_region(make_mark(4, 0));
    EXPECT_EQ(pending(), (Region{INF, 0, 0}));
    EXPECT_EQ(marked_changed, 0);
}

TEST(Redraw, FullResetForgetsTheScreen) {
    opt_pcbios = 0;
    line_count = 0;
    top_line = 5;
    left_col = 9;
    smart_line = 3;
    marked_start_line = marked_end_line = 4;
    redraw_range(2, 3, 3);
    must_redraw = 0;
    redraw(0, 0);
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(left_col, 0);
    EXPECT_EQ(must_redraw, 1);
    EXPECT_EQ(pending(), (Region{INF, 0, 0}));
    EXPECT_EQ(smart_line, 0);
    EXPECT_EQ(marked_start_line, 0);
    EXPECT_EQ(shown_low, 0);
    EXPECT_EQ(shown_high, INF);
}

TEST(Redraw, CursorRedrawFollowsTheMarkedRegion) {
    edit_mode = VISUAL_MODE;
    clear_pending();
    cursor = make_mark(6, 0);
    visible_mark = make_mark(2, 0);
    redraw(cursor, 0);
    EXPECT_EQ(marked_start_line, 2);
    EXPECT_EQ(marked_end_line, 6);
}

}  // namespace
}  // namespace morak
