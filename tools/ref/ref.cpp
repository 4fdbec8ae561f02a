// ref WORD: prints the definition of WORD that the tags file of the current directory (or
// the one named by -f FILE) points to: the file name and line, then the lines from the tag's
// address to the end of the definition (a line that starts with "}", the first blank line,
// or 40 lines).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int MAX_LINES = 40;

struct Tag {
    std::string file;
    std::string address;
};

// Only regular files are read: a FIFO or a device could wait for ever or never end.
bool regular_file(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool find_tag(const char* tags, const std::string& word, Tag& tag) {
    if (!regular_file(tags)) return false;
    std::ifstream in(tags, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= word.size() || line.compare(0, word.size(), word) != 0 ||
            line[word.size()] != '\t') continue;
        std::size_t tab = line.find('\t', word.size() + 1);
        if (tab == std::string::npos) continue;
        tag.file = line.substr(word.size() + 1, tab - word.size() - 1);
        tag.address = line.substr(tab + 1);
        return true;
    }
    return false;
}

// The line a tag address names (1-based), 0 when it names none. Addresses are a line number
// or a search pattern between "/" or "?" with an optional "^" and "$" and literal text.
long find_address(const std::vector<std::string>& lines, const std::string& address) {
    if (!address.empty() && address[0] >= '0' && address[0] <= '9') {
        long n = std::strtol(address.c_str(), nullptr, 10);
        return n >= 1 && n <= static_cast<long>(lines.size()) ? n : 0;
    }
    if (address.size() < 2 || (address[0] != '/' && address[0] != '?')) return 0;
    char delimiter = address[0];
    std::string text;
    std::size_t k = 1;
    for (; k < address.size() && address[k] != delimiter; ++k) {
        if (address[k] == '\\' && k + 1 < address.size()) ++k;
        text += address[k];
    }
    bool anchored = !text.empty() && text[0] == '^';
    if (anchored) text.erase(0, 1);
    bool to_end = !text.empty() && text.back() == '$';
    if (to_end) text.pop_back();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        bool hit = anchored ? (to_end ? l == text : l.compare(0, text.size(), text) == 0)
                            : (to_end ? l.size() >= text.size() &&
                                            l.compare(l.size() - text.size(), text.size(), text) == 0
                                      : l.find(text) != std::string::npos);
        if (hit) return static_cast<long>(n + 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tags = "tags";
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "-f") == 0) {
        tags = argv[i + 1];
        i += 2;
    }
    if (i + 1 != argc) {
        std::fprintf(stderr, "usage: %s [-f tagsfile] word\n", argv[0]);
        return 2;
    }
    std::string word = argv[i];
    Tag tag;
    if (!find_tag(tags, word, tag)) {
        std::fprintf(stderr, "%s: \"%s\" not found in %s\n", argv[0], word.c_str(), tags);
        return 1;
    }
    std::ifstream in;
    if (regular_file(tag.file.c_str())) in.open(tag.file, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], tag.file.c_str());
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    long first = find_address(lines, tag.address);
    if (first == 0) {
        std::fprintf(stderr, "%s: the address of \"%s\" is out of date\n", argv[0], word.c_str());
        return 1;
    }
    std::printf("%s:%ld\n", tag.file.c_str(), first);
    for (long n = first; n <= static_cast<long>(lines.size()) && n < first + MAX_LINES; ++n) {
        const std::string& l = lines[n - 1];
        if (n > first && l.empty()) break;
        std::printf("%s\n", l.c_str());
        if (l.compare(0, 1, "}") == 0) break;
    }
    return 0;
}
