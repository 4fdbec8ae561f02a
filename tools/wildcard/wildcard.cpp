// wildcard NAMES...: prints the names with "*" and "?" expanded, separated by blanks and
// ended by a newline. A byte 0xFF in a name stands for a blank, in and out, as the editor's
// argument lists keep them. Exit status 1 when a pattern matches nothing (the editor then
// keeps the names as typed), 2 on a usage error.
#include <glob.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// name with every byte from changed to to: 0xFF and blank swap between list and path form.
std::string with_byte_changed(const char* name, char from, char to) {
    std::string out = name;
    for (char& c : out) if (c == from) c = to;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s names...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> names;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string pattern = with_byte_changed(argv[i], '\xFF', ' ');
        if (pattern.find_first_of("*?") == std::string::npos) {
            names.push_back(argv[i]);
            continue;
        }
        glob_t found{};
        if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
            for (std::size_t k = 0; k < found.gl_pathc; ++k) names.push_back(with_byte_changed(found.gl_pathv[k], ' ', '\xFF'));
        } else {
            names.push_back(argv[i]);
            status = 1;
        }
        globfree(&found);
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::fputs(names[k].c_str(), stdout);
        std::fputc(k + 1 < names.size() ? ' ' : '\n', stdout);
    }
    return std::fflush(stdout) == 0 ? status : 2;
}
