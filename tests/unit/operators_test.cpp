// The visual commands that are not movements, through the visual loop: cut buffers run as
// keys, marks, ZZ, the previous file, and ex lines that cannot run.
#include "visual/operators.h"

#include <gtest/gtest.h>

#include <string>

#include "visual_fixture.h"

namespace morak {
namespace {

class OperatorsTest : public test::VisualFixture {};

TEST_F(OperatorsTest, BufferRunsAsKeys) {
    const char* text = "jj\nx\ny\n";
    EXPECT_EQ(run(text, "\"ay$@a"), "3:0");       // the yanked "jj" typed again
    EXPECT_EQ(run(text, "@b"), "1:0 bell");         // an empty buffer
    EXPECT_EQ(run(text, "@\x1b"), "1:0");           // no buffer named
}

TEST_F(OperatorsTest, MarksAreSetAtTheCursor) {
    run("abc\ndef\n", "jlma", 1, 0);
    EXPECT_EQ(marks[0], make_mark(2, 1));
    EXPECT_EQ(more("G`a", 1, 0), "2:1");
}

TEST_F(OperatorsTest, CommandsThatCannotAct) {
    EXPECT_EQ(run("abc\n", "Zx"), "1:0 bell");
    EXPECT_EQ(text(), "abc\n");
    EXPECT_EQ(edit_mode, EX_MODE);                  // still running until Q
    prev_orig_name[0] = '\0';
    EXPECT_EQ(run("abc\n", "\x1e"), "1:0 bell No previous file");
    // A line longer than the bottom row holds is refused whole.
    std::string keys = ":s/a/b/" + std::string(140, 'x') + "\r";
    EXPECT_EQ(run("abc\n", keys), "1:0 bell Line too long");
    EXPECT_EQ(text(), "abc\n");
}

}  // namespace
}  // namespace morak
