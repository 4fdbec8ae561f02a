// Preservation inside the editor: a fatal signal or store error hands the temp file to the
// preserve program, ends with the right status, and the recover program rebuilds the text
// as it was at the start of the last change.
#include "store/preserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

using test::read_bytes;

class PreserveTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TMP", dir.c_str(), 1);
        setenv("PATH", (std::string(MORAK_BINARY_DIR) + ":" + std::getenv("PATH")).c_str(), 1);
        std::snprintf(opt_directory, sizeof opt_directory, "%s", dir.c_str());
        edit_mode = EX_MODE;
        opt_pcbios = 0;
        build_char_classes(opt_flipcase);
        block_reset();
    }

    // Loads "f" and makes two changes; the preserved text is the one before the second.
    void edit() {
        std::ofstream("f", std::ios::binary) << "alpha\nbeta\n";
        load_file("f");
        begin_change(0);
        add_text(make_mark(1, 0), "first\n");
        end_change();
        begin_change(0);
        delete_text(make_mark(2, 0), make_mark(3, 0));
        end_change();
    }

    test::WorkDirectory work{"preserve_test"};
    const std::string& dir = work.path();
    test::CapturedOutput messages;
};

TEST_F(PreserveTest, EveryFatalCauseHandsOverTheTextAndEndsWithItsStatus) {
    const struct { int signal; int status; const char* reason; } cases[] = {
        {SIG_TERMINATE, 15, "-Morak was terminated"},
        {SIG_HANGUP,    1,  "-Morak died"},
        {SIG_SEGV,      11, "-Morak had a segmentation violation"},
        {SIG_ILLEGAL,   4,  "-Morak hit an illegal instruction"},
        {0,             9,  "-Morak died"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        edit();
        std::string temp = temp_name;
        EXPECT_EXIT(preserve_and_exit(c.signal), ::testing::ExitedWithCode(c.status), "");
        EXPECT_FALSE(file_exists(temp.c_str())) << "the handed-over temp file is removed";

        std::string listing;
        EXPECT_EQ(test::run_mrkrec("", &listing), 0);
        EXPECT_NE(listing.find(dir + "/f\t" + c.reason + "\t"), std::string::npos) << listing;

        EXPECT_EQ(test::run_mrkrec("f recovered"), 0);
        EXPECT_EQ(read_bytes("recovered"), "first\nalpha\nbeta\n");
        std::remove("recovered");
        std::system("rm -rf .morak-preserve");
        discard_file(1);
    }
}

TEST_F(PreserveTest, WithoutATempFileNothingIsPreserved) {
    EXPECT_EXIT(preserve_and_exit(SIG_TERMINATE), ::testing::ExitedWithCode(15), "");
    std::string listing;
    EXPECT_EQ(test::run_mrkrec("", &listing), 0);
    EXPECT_EQ(listing, "no preserved texts\n");
}

}  // namespace
}  // namespace morak
