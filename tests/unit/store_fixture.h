// A temp file for the text-store tests: made through the block store itself, filled with
// given blocks or packed lines, and removed afterwards; plus readers for the whole text.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main/entry.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"
#include "store/modify.h"
#include "store/undo.h"
#include "platform/platform.h"

namespace morak {

// Temp file number n of this process, named as the store names it.
inline std::string store_temp_name(int n) {
    char name[TEMP_NAME_SIZE];
    build_temp_name(name, sizeof name, n);
    if (name[0] == '\0') std::snprintf(name, sizeof name, "/tmp/mrk_%x.%x", process_id(), n);
    return name;
}

// Make a new temp file holding the given text blocks (each whole lines, at most 2047 bytes)
// as logical blocks 1, 2, ... at file blocks 2, 3, ...; block 0 names them.
inline void open_store_blocks(const std::vector<std::string>& blocks) {
    edit_mode = EX_MODE;  // messages are written at once, never waiting for a key
    temp_number++;
    std::string name = store_temp_name(temp_number);
    file_delete(name.c_str());
    std::snprintf(temp_name, sizeof temp_name, "%s", name.c_str());
    temp_fd = file_create_exclusive(name.c_str(), false);
    block_reset();
    line_index[0] = 0;
    for (int i = 1; i < MAX_BLOCKS; i++) line_index[i] = LINE_INFINITY;
    line_count = 0;
    std::vector<char> data(BLOCK_SIZE * (blocks.size() + 2), '\0');
    for (std::size_t i = 0; i < blocks.size(); i++) {
        std::memcpy(&data[BLOCK_SIZE * (i + 2)], blocks[i].data(), blocks[i].size());
        for (char c : blocks[i]) line_count += c == '\n';
        line_index[i + 1] = line_count;
        block_map[i + 1] = static_cast<std::uint16_t>(i + 2);
    }
    std::memcpy(data.data(), block_map, BLOCK_SIZE);
    file_seek(temp_fd, 0, 0);
    file_write(temp_fd, data.data(), data.size());
    garbage();
    cursor = make_mark(1, 0);
    file_flags = 0;
    change_count++;  // a new text: every memory of the old one is stale
}

// Pack whole lines into blocks as loading a file does; an empty text is one empty line.
inline void open_store(const std::string& text) {
    std::vector<std::string> blocks(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start) + 1;
        if (blocks.back().size() + (end - start) > BLOCK_SIZE - 1) blocks.emplace_back();
        blocks.back() += text.substr(start, end - start);
        start = end;
    }
    if (blocks[0].empty()) blocks[0].assign(1, '\n');
    open_store_blocks(blocks);
}

// The blocks in use, for looking at a failure.
inline std::string store_dump() {
    std::string out;
    for (int b = 1; b < MAX_BLOCKS && line_index[b] != LINE_INFINITY; b++) {
        const char* p = block_get(b);
        std::string text(p, strnlen(p, BLOCK_SIZE));
        out += "block " + std::to_string(b) + " (last line " + std::to_string(line_index[b]) + ", " +
               std::to_string(text.size()) + " bytes): ..." + text.substr(text.size() < 40 ? 0 : text.size() - 40) + "|\n";
    }
    return out;
}

inline void close_store() {
    if (temp_fd >= 0) file_close(temp_fd);
    temp_fd = -1;
    for (int n = 1; n <= temp_number; n++) file_delete(store_temp_name(n).c_str());
}

// The whole text as fetch_line gives it, each line with its newline.
inline std::string store_text() {
    std::string text;
    for (std::int32_t n = 1; n <= line_count; n++) (text += fetch_line(n)) += '\n';
    return text;
}

// Every block in use holds whole lines within 2047 bytes, as many as line_index says;
// returns what is wrong, or "".
inline std::string store_fault() {
    std::int32_t lines = 0;
    int b = 1;
    for (; b < MAX_BLOCKS && line_index[b] != LINE_INFINITY; b++) {
        const char* p = block_get(b);
        int used = 0, count = 0;
        while (used < BLOCK_SIZE && p[used] != '\0') count += p[used++] == '\n';
        if (used == 0) return "block " + std::to_string(b) + " is empty";
        if (used > BLOCK_SIZE - 1) return "block " + std::to_string(b) + " overflows";
        if (p[used - 1] != '\n') return "block " + std::to_string(b) + " ends inside a line";
        lines += count;
        if (line_index[b] != lines) return "line_index[" + std::to_string(b) + "] is wrong";
    }
    if (b == 1) return "no block in use";
    if (lines != line_count) return "line_count is wrong";
    return "";
}

}  // namespace morak
