// levelcheck DATADIR: checks the level maps and the star table of a data
// directory against the game's rules. Prints every broken rule and exits
// with 1 when there is one.
#include <cstdio>
#include <cstring>

#include "LevelSources.h"
#include "ToolUnits.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: levelcheck DATADIR\n"
                    "Checks DATADIR/levels/01.mapt ... 30.mapt and DATADIR/stars.txt against the\n"
                    "level and star-map rules; prints every broken rule and exits with 1 when\n"
                    "there is one.\n");
        return 0;
    }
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
