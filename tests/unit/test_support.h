// Shared pieces of the unit tests: a fresh working directory that is also HOME, the editor's
// output captured from standard output, a file's bytes, the recover program, and the
// settings the pattern tests start from.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "screen/message.h"
#include "store/lines.h"
#include "term/term.h"

namespace morak::test {

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A directory of the test's own under /tmp, made the current directory and HOME; removed
// with everything in it at the end.
class WorkDirectory {
public:
    explicit WorkDirectory(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "no directory for the test";
        EXPECT_EQ(chdir(path_.c_str()), 0);
        setenv("HOME", path_.c_str(), 1);
    }
    ~WorkDirectory() {
        if (path_.empty()) return;
        std::string command = "rm -rf '" + path_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The editor's messages on standard output. Standard output also holds what the test
// framework reports, so everything captured is shown again when the test fails.
class CapturedOutput {
public:
    CapturedOutput() { ::testing::internal::CaptureStdout(); }
    ~CapturedOutput() {
        log_ += ::testing::internal::GetCapturedStdout();
        if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s", log_.c_str());
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Output since the last call, byte for byte.
    std::string take_raw() {
        flush_output();
        std::string s = ::testing::internal::GetCapturedStdout();
        log_ += s;
        ::testing::internal::CaptureStdout();
        return s;
    }

    // Output since the last call, without the CR that follows each LF.
    std::string take() {
        std::string plain;
        for (char c : take_raw()) {
            if (c != '\r') plain += c;
        }
        return plain;
    }

private:
    std::string log_;
};

// What step writes to standard output; flush sends out what the layer under test holds
// back, before the step (so that earlier output stays out) and after it.
inline std::string output_of(const std::function<void()>& flush, const std::function<void()>& step) {
    flush();
    ::testing::internal::CaptureStdout();
    step();
    flush();
    return ::testing::internal::GetCapturedStdout();
}

// The settings the pattern tests start from: ex mode (messages are written at once, none
// waits for a key), the standard character classes, magic on, ignorecase off, no message.
inline void pattern_defaults() {
    edit_mode = EX_MODE;
    build_char_classes("");
    opt_magic = 1;
    opt_ignorecase = 0;
    message_text[0] = '\0';
}

// For the child of a death test: the editor's messages go to standard error, where the
// test reads them, and no preserve program can be found, so that nothing leaves the test.
inline void messages_to_stderr() {
    dup2(2, 1);
    setenv("PATH", "/nonexistent", 1);
}

// Runs the recover program with arguments in the current directory; its exit status, with
// what it printed in out.
inline int run_mrkrec(const std::string& arguments, std::string* out = nullptr) {
    std::string command = std::string(MORAK_BINARY_DIR) + "/mrkrec " + arguments + " > mrkrec.out 2>&1";
    int status = std::system(command.c_str());
    if (out) *out = read_bytes("mrkrec.out");
    return WEXITSTATUS(status);
}

}  // namespace morak::test
