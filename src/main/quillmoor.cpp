#include <cstring>

#include "app/DriverUnit.h"
#include "app/Program.h"

// With --keys the game plays a key script headless, as qmdrive does.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--keys")) return RunDriver(argc, argv, "quillmoor");
    return RunProgram(argc, argv);
}
