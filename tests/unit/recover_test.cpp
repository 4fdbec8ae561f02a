// The editor and its companion programs end to end: an editor changing a file dies by
// SIGTERM, SIGHUP or SIGKILL, and mrkrec lists the text and brings it back, never over an
// existing file unless told to.
#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "test_support.h"

namespace {

using morak::test::read_bytes;
using morak::test::run_mrkrec;

class RecoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TMP", dir.c_str(), 1);
        setenv("TERM", "ansi", 1);
        unsetenv("EXINIT");
        std::ofstream("f.txt", std::ios::binary) << "alpha\nbeta\ngamma\n";
    }
    void TearDown() override {
        unsetenv("EXINIT");
        if (editor > 0) {
            kill(editor, SIGKILL);
            waitpid(editor, nullptr, 0);
        }
    }

    // Starts the editor in ex mode on f.txt, types the commands and waits until it has
    // printed `done` (the commands have run and the editor waits for more input).
    void start_editor(const std::string& commands, const std::string& done) {
        std::remove("editor.out");  // so that the wait below never sees an earlier run's output
        int input[2];
        ASSERT_EQ(pipe(input), 0);
        editor = fork();
        ASSERT_GE(editor, 0);
        if (editor == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            int out = open("editor.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execl(MORAK_BINARY_DIR "/morak", "morak", "-e", "f.txt", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        keys = input[1];
        ASSERT_EQ(write(keys, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        for (int i = 0; i < 500 && read_bytes("editor.out").find(done) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(read_bytes("editor.out").find(done), std::string::npos) << read_bytes("editor.out");
    }

    // Sends the signal and returns how the editor ended: its exit status, or 1000 + the
    // signal that killed it.
    int stop_editor(int signal_number) {
        kill(editor, signal_number);
        int status = 0;
        waitpid(editor, &status, 0);
        editor = 0;
        close(keys);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    // The editor's temp file for its n-th text, in directory temp.
    std::string temp_file(const std::string& temp, int n = 1) {
        char name[64];
        std::snprintf(name, sizeof name, "/mrk_%x.%x", static_cast<unsigned>(editor), static_cast<unsigned>(n));
        return temp + name;
    }

    // Types more commands into the running editor and waits until it has printed `done`.
    void type(const std::string& commands, const std::string& done) {
        ASSERT_EQ(write(keys, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        for (int i = 0; i < 500 && read_bytes("editor.out").find(done) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(read_bytes("editor.out").find(done), std::string::npos) << read_bytes("editor.out");
    }

    morak::test::WorkDirectory work{"recover_test"};
    const std::string& dir = work.path();
    pid_t editor = 0;
    int keys = -1;
};

// The first change is kept; the second was under way as far as the preserved header knows.
const char* const COMMANDS = "1s/alpha/ALPHA/\n3d\n2p\n";
const char* const RECOVERED = "ALPHA\nbeta\ngamma\n";

TEST_F(RecoverTest, TheTextComesBackAfterTheEditorDies) {
    const struct { int signal; int status; const char* reason; } cases[] = {
        {SIGTERM, 15,          "-Morak was terminated"},
        {SIGHUP,  1,           "-Morak died"},
        {SIGKILL, 1000 + 9,    "-Morak was killed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        start_editor(COMMANDS, "beta");
        EXPECT_EQ(stop_editor(c.signal), c.status);

        std::string listing;
        EXPECT_EQ(run_mrkrec("", &listing), 0);
        EXPECT_NE(listing.find(dir + "/f.txt\t" + c.reason), std::string::npos) << listing;

        EXPECT_EQ(run_mrkrec("f.txt", &listing), 1);
        EXPECT_NE(listing.find("use -f"), std::string::npos) << listing;
        EXPECT_EQ(read_bytes("f.txt"), "alpha\nbeta\ngamma\n");

        EXPECT_EQ(run_mrkrec("f.txt copy.txt"), 0);
        EXPECT_EQ(read_bytes("copy.txt"), RECOVERED);
        EXPECT_EQ(run_mrkrec("copy.txt"), 1) << "no text of that name";

        EXPECT_EQ(run_mrkrec("-f " + dir + "/f.txt"), 0);
        EXPECT_EQ(read_bytes("f.txt"), RECOVERED);

        std::ofstream("f.txt", std::ios::binary) << "alpha\nbeta\ngamma\n";
        std::remove("copy.txt");
        std::system("rm -rf .morak-preserve mrk_*");
    }
}

// Killed while a global delete rewrites block after block (its writes already reaching the
// temp file), or after it but before the next change, the editor leaves a header that names
// the text as it was before the command, every block of it intact.
TEST_F(RecoverTest, AKillDuringOrAfterALongGlobalDeleteLeavesTheTextBeforeIt) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + (i % 4 ? " x\n" : "\n");
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "after" : "during");
        std::ofstream("f.txt", std::ios::binary) << text;
        start_editor("1p\n", "line 0");
        char temp[64];
        std::snprintf(temp, sizeof temp, "mrk_%x.1", static_cast<unsigned>(editor));
        auto size = [&] {
            struct stat st;
            return stat(temp, &st) == 0 ? static_cast<long>(st.st_size) : -1L;
        };
        long loaded = size();
        ASSERT_GT(loaded, 0);
        const std::string commands = finished ? "g/x/d\n$p\n" : "g/x/d\n";
        ASSERT_EQ(write(keys, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        for (int i = 0; i < 5000; ++i) {
            if (finished ? read_bytes("editor.out").find("line 39996") != std::string::npos : size() > loaded) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(stop_editor(SIGKILL), 1000 + SIGKILL);

        EXPECT_EQ(run_mrkrec("f.txt copy.txt"), 0);
        std::string recovered = read_bytes("copy.txt");
        recovered.erase(std::remove(recovered.begin(), recovered.end(), '\r'), recovered.end());
        EXPECT_TRUE(recovered == text) << recovered.size() << " bytes recovered of " << text.size();
        std::remove("copy.txt");
        std::system("rm -rf .morak-preserve mrk_*");
    }
}

TEST_F(RecoverTest, TheNewestTextOfAFileIsTheOneRecovered) {
    start_editor(COMMANDS, "beta");
    stop_editor(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    start_editor("1s/alpha/NEWER/\n3d\n2p\n", "beta");
    stop_editor(SIGTERM);
    EXPECT_EQ(run_mrkrec("f.txt copy.txt"), 0);
    EXPECT_EQ(read_bytes("copy.txt"), "NEWER\nbeta\ngamma\n");
}

// The text comes back in the form the file is written in: as loaded, or as set.
TEST_F(RecoverTest, TheTextComesBackWithTheFilesLineEnds) {
    const struct { const char* file; const char* commands; const char* recovered; } cases[] = {
        {"alpha\r\nbeta\r\ngamma\r\n\x1a", COMMANDS,                  "ALPHA\r\nbeta\r\ngamma\r\n\x1a"},
        {"alpha\r\nbeta\r\ngamma\r\n",     COMMANDS,                  "ALPHA\r\nbeta\r\ngamma\r\n"},
        {"alpha\nbeta\ngamma\n",            "set crlf\n1s/alpha/ALPHA/\n3d\n2p\n",   "ALPHA\r\nbeta\r\ngamma\r\n"},
        {"alpha\r\nbeta\r\ngamma\r\n",     "set nocrlf\n1s/alpha/ALPHA/\n3d\n2p\n", "ALPHA\nbeta\ngamma\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands);
        std::ofstream("f.txt", std::ios::binary) << c.file;
        start_editor(c.commands, "beta");
        EXPECT_EQ(stop_editor(SIGTERM), 15);
        EXPECT_EQ(run_mrkrec("f.txt copy.txt"), 0);
        EXPECT_EQ(read_bytes("copy.txt"), c.recovered);
        std::remove("copy.txt");
        std::system("rm -rf .morak-preserve mrk_*");
    }
}

TEST_F(RecoverTest, TheTempFileOfARunningOrCleanlyEndedEditorIsNoText) {
    start_editor(COMMANDS, "beta");
    std::string listing;
    EXPECT_EQ(run_mrkrec("", &listing), 0);
    EXPECT_EQ(listing, "no preserved texts\n") << "the editor still runs";
    ASSERT_EQ(write(keys, "q!\n", 3), 3);
    int status = 0;
    waitpid(editor, &status, 0);
    editor = 0;
    EXPECT_EQ(run_mrkrec("", &listing), 0);
    EXPECT_EQ(listing, "no preserved texts\n");
}

// When the preserve program cannot run or fails, the temp file stays, the editor says where,
// and the recover program brings the text back from it.
TEST_F(RecoverTest, WhenThePreserveProgramFailsTheTempFileIsTheCopy) {
    const struct { const char* why; void (*prepare)(); } cases[] = {
        {"a shell that cannot run it", [] { setenv("EXINIT", "set shell=/nonexistent/sh", 1); }},
        {"a preserve directory that is a link", [] {
             ASSERT_EQ(mkdir("elsewhere", 0700), 0);
             ASSERT_EQ(symlink("elsewhere", ".morak-preserve"), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.prepare();
        start_editor(COMMANDS, "beta");
        std::string temp = temp_file(dir);
        EXPECT_EQ(stop_editor(SIGTERM), 15);
        EXPECT_NE(read_bytes("editor.out").find("The preserve program failed: the text is kept in " + temp +
                                                " (\"mrkrec -d " + dir + "\" lists it)"),
                  std::string::npos) << read_bytes("editor.out");
        EXPECT_EQ(access(temp.c_str(), F_OK), 0);
        EXPECT_EQ(run_mrkrec("-d " + dir + " f.txt copy.txt"), 0);
        EXPECT_EQ(read_bytes("copy.txt"), RECOVERED);
        unsetenv("EXINIT");
        std::system("rm -rf copy.txt mrk_* .morak-preserve elsewhere");
    }
}

// A temp file that a cleaner removes is made again from the open handle at the next change,
// or when the editor dies before one, so that preservation still finds it.
TEST_F(RecoverTest, ARemovedTempFileIsMadeAgain) {
    start_editor(COMMANDS, "beta");
    std::string temp = temp_file(dir);
    ASSERT_EQ(unlink(temp.c_str()), 0);
    type("1s/ALPHA/AGAIN/\n", "AGAIN");
    EXPECT_EQ(access(temp.c_str(), F_OK), 0) << "made again at the change";
    ASSERT_EQ(unlink(temp.c_str()), 0);
    EXPECT_EQ(stop_editor(SIGTERM), 15);
    EXPECT_EQ(run_mrkrec("f.txt copy.txt"), 0);
    EXPECT_EQ(read_bytes("copy.txt"), "ALPHA\nbeta\n");
}

// The recover program looks for the temp files of a killed editor where the editor made
// them: in a long TMP, in a relative one after a change of directory, and in the
// directory option's value when told with -d.
TEST_F(RecoverTest, TheEditorAndTheRecoverProgramAgreeOnTheTempDirectory) {
    const std::string long_tmp = dir + "/a-temp-directory-longer-than-thirty-bytes";
    ASSERT_EQ(mkdir(long_tmp.c_str(), 0700), 0);
    ASSERT_EQ(mkdir("sub", 0700), 0);
    ASSERT_EQ(mkdir("relative", 0700), 0);
    const struct { const char* why; std::string tmp, exinit, commands, temp_dir, mrkrec; } cases[] = {
        {"long TMP", long_tmp, "", COMMANDS, long_tmp, ""},
        {"relative TMP", "relative", "", std::string("cd! sub\n") + COMMANDS, dir + "/relative", ""},
        {"directory option", dir, "set dir=" + long_tmp, COMMANDS, long_tmp, "-d " + long_tmp + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        setenv("TMP", c.tmp.c_str(), 1);
        if (!c.exinit.empty()) setenv("EXINIT", c.exinit.c_str(), 1);
        start_editor(c.commands, "beta");
        std::string temp = temp_file(c.temp_dir);
        EXPECT_EQ(access(temp.c_str(), F_OK), 0);
        EXPECT_EQ(stop_editor(SIGKILL), 1000 + 9);
        EXPECT_EQ(run_mrkrec(c.mrkrec + "f.txt copy.txt"), 0);
        EXPECT_EQ(read_bytes("copy.txt"), RECOVERED);
        unsetenv("EXINIT");
        std::system(("rm -f copy.txt " + temp).c_str());
    }
}

// An editor that dies while a filter runs leaves none of the filter's files behind.
TEST_F(RecoverTest, TheFilesOfAFilterUnderWayGoWithTheEditor) {
    start_editor("%!sleep 2; cat\n", "");
    auto others = [&] {
        std::string names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != ".." && name != "f.txt" && name != "editor.out" && name != ".morak-preserve")
                    names += name + " ";
            }
            closedir(d);
        }
        return names;
    };
    // Until the filter's files are there (the temp file of the text is the other name).
    for (int i = 0; i < 100 && others().find(' ') == others().rfind(' '); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stop_editor(SIGTERM), 15);
    EXPECT_EQ(others(), "");
}

// A temp file as the editor lays it out: block 0 maps logical block 1 to file block 2,
// block 1 names the file, block 2 holds the text.
std::string temp_file_image(const std::string& name, const std::string& text) {
    std::string image(3 * 2048, '\0');
    image[2] = 2;
    image.replace(2048, name.size(), name);
    image.replace(4096, text.size(), text);
    return image;
}

TEST_F(RecoverTest, ThePreserveDirectoryMustBeTheUsersOwn) {
    std::ofstream("temp", std::ios::binary) << temp_file_image("/x/f", "hello\n");
    unsetenv("HOME");
    setenv("TMPDIR", dir.c_str(), 1);
    std::string own = dir + "/morak-preserve-" + std::to_string(getuid());
    const std::string run_prsv = std::string(MORAK_BINARY_DIR) + "/mrkprsv \"-why\" temp > prsv.out 2>&1";

    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(symlink("elsewhere", own.c_str()), 0);
    EXPECT_NE(std::system(run_prsv.c_str()), 0);
    EXPECT_EQ(std::system("test -z \"$(ls elsewhere)\""), 0) << "nothing written through the link";

    ASSERT_EQ(unlink(own.c_str()), 0);
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    EXPECT_EQ(std::system(run_prsv.c_str()), 0) << read_bytes("prsv.out");
    struct stat st;
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(run_mrkrec("/x/f out"), 0);
    EXPECT_EQ(read_bytes("out"), "hello\n");
}

TEST_F(RecoverTest, ATempFileWithoutTextIsNotPreserved) {
    const struct { const char* why; std::string image; } cases[] = {
        {"abandoned", temp_file_image(std::string("\0\x7f", 2), "hello\n")},
        {"too short", std::string(100, 'x')},
    };
    for (const auto& c : cases) {
        std::ofstream("temp", std::ios::binary) << c.image;
        std::string command = std::string(MORAK_BINARY_DIR) + "/mrkprsv \"-why\" temp 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << c.why;
    }
    std::string listing;
    EXPECT_EQ(run_mrkrec("", &listing), 0);
    EXPECT_EQ(listing, "no preserved texts\n");
}

}  // namespace
