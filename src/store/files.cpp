// Loading and saving files, the file status flags, the name block and per-file commands.
#include "store/files.h"

namespace morak {

std::uint16_t file_flags = 0;
char          orig_name[NAME_SIZE] = "";
char          prev_orig_name[NAME_SIZE] = "";
std::int32_t  prev_line = 0;
char          temp_name[TEMP_NAME_SIZE] = "";
std::uint16_t temp_number = 0;

int  load_file(const char*) { return 0; }
int  save_file(const char*, int) { return 0; }
int  discard_file(int) { return 1; }
int  save_and_discard(int) { return 1; }
void write_name_block(const char*) {}
void run_modelines(std::int32_t, std::int32_t) {}
void reopen_temp() {}
void build_temp_name(char* out, std::size_t size, int) { if (size) out[0] = 0; }

}  // namespace morak
