// The process entry: everything else is in the editor's library.
#include "main/entry.h"

int main(int argc, char** argv) { return morak::morak_main(argc, argv); }
