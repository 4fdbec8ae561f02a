// Text that the cut buffers hold: the blocks kept from reuse and the temp files kept on disk.
#include "store/held.h"

#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"

namespace morak {

CutBuffer cut_buffers[CUT_BUFFERS];  // "1"-"9", "a"-"z", "."

int held_blocks(std::uint16_t* out, int room) {
    int count = 0;
    auto add = [&](const CutBuffer& buffer) {
        if (buffer.nblocks <= 0 || buffer.temp_id != temp_number) return;
        for (int k = buffer.nblocks - 1; k >= 0; k--, count++)
            if (count < room) out[count] = buffer.blocks[k];
    };
    for (int i = CUT_NAMED; i <= CUT_DOT; i++) add(cut_buffers[i]);
    for (int i = CUT_NUMBERED; i < CUT_NAMED; i++) add(cut_buffers[i]);
    return count;
}

void release_temp(int n) {
    if (temp_fd >= 0 && n == temp_number) return;
    if (temp_id_in_use(n)) return;
    char name[TEMP_NAME_SIZE];
    build_temp_name(name, sizeof name, n);
    file_delete(name);
}

void close_temp() {
    // A buffer may name blocks still on their way to the file: they must be there for a put
    // into the next text.
    if (temp_fd >= 0) block_write_pending();
    write_name_block(nullptr);
    if (temp_fd >= 0) file_close(temp_fd);
    temp_fd = -1;
    release_temp(temp_number);
}

void remove_temp_files(bool with_current) {
    char name[TEMP_NAME_SIZE];
    for (const CutBuffer& buffer : cut_buffers) {
        if (buffer.nblocks <= 0 || (!with_current && buffer.temp_id == temp_number)) continue;
        build_temp_name(name, sizeof name, buffer.temp_id);
        file_delete(name);
    }
    if (with_current && temp_number > 0) file_delete(temp_name);
}

bool temp_id_in_use(int n) {
    for (const CutBuffer& buffer : cut_buffers)
        if (buffer.nblocks > 0 && buffer.temp_id == n) return true;
    return false;
}

}  // namespace morak
