// levelcheck DATADIR: checks the level maps and the star table of a data
// directory against the game's rules. Prints every broken rule and exits
// with 1 when there is one.
#include <cstdio>

#include "LevelSources.h"
#include "ToolUnits.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: levelcheck DATADIR\n");
        return 2;
    }
    TToolUnits units(argv[0], "levelcheck.log");
    auto errors = CheckDataDirectory(argv[1]);
    for (const auto& e : errors) std::printf("%s\n", e.c_str());
    if (!errors.empty()) {
        std::printf("%zu rule(s) broken.\n", errors.size());
        return 1;
    }
    std::printf("30 levels and both star maps follow the rules.\n");
    return 0;
}
