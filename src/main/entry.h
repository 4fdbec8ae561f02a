// The program entry: the command line, the start-up steps, the outer loop that runs the ex
// or visual loop until the user quits, interrupt recovery and the exit path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "term/term.h"

namespace morak {

// What the command-line flags ask for once the start-up scripts have run: the tag or error
// list that picks the first file, the command run on it, or the recover hint.
struct StartupRequest {
    bool        has_tag      = false;  // -t given with a name
    std::string tag;                   // the tag to look up
    bool        has_errlist  = false;  // -m given (the name may be empty)
    std::string errlist;               // the error-list file
    bool        has_command  = false;  // -c or "+" given with a command
    std::string command;               // the start-up ex command
    bool        recover      = false;  // -r or -L: show the recover hint and exit 1
};

// Reads the flags and the "+" command from argv[1] on into request, applying -R, -s, -v,
// -e, -i and -w directly; returns the index of the first file-name argument.
int  read_flags(int argc, char** argv, StartupRequest& request);
// Builds the blank-separated file list of argv[first..argc) in out (size bytes): blanks in
// a name become 0xFF, names that would reach the size are dropped.
void build_file_list(int argc, char** argv, int first, char* out, int size);

// Points the hooks through which the lower layers call up at the layers above them: messages,
// lines of output and redraw requests (term), the changed lines the store reports, the
// commands a loaded file brings (modelines, exfile.rc) and the filters' temp files at a fatal
// exit. The first step of start-up; programs that use the layers without morak_main (tests,
// fuzzers, benchmarks) call it first too.
void connect_layers();
// The whole program: start-up, the outer loop, exit. Returns only through the process exit.
int  morak_main(int argc, char** argv);
// Deals with a keyboard interrupt at the top of the outer loop, once the command it stopped
// has returned with its partial change closed as one undoable change: the bell, the wait
// for RETURN, and a change bracket or global flag left open cleared.
void on_interrupt();

}  // namespace morak
