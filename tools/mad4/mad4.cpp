// mad4: lists, reads, extracts, adds, deletes and appends MAD4 archives.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Mad4Tool.h"
#include "core/ParametersUnit.h"
#include "core/SysUtils.h"
#include "units/UnitTable.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string logFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "--log" takes the next argument only when one exists; a trailing "--log" is passed on as
        // an ordinary argument.
        if (a == "--log" && i + 1 < argc) {
            logFile = argv[++i];
        } else {
            args.push_back(a);
        }
    }
    // The engine logs only when asked to (--log FILE).
    std::vector<std::string> options = {"-nolog"};
    if (!logFile.empty()) options = {"-mainlog", logFile};
    // With argc 0 there is no argv[0], so null is passed instead.
    SetCommandLine(ExecutablePath(argc > 0 ? argv[0] : nullptr), options);
    StartUnits(SelectUnits(Mad4Subsystems));
    int code;
    try {
        code = Mad4Main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "mad4: " << e.what() << "\n";
        code = 1;
    }
    std::cout.flush();
    // Units are stopped on both the normal and the error path before returning.
    StopUnits();
    return code;
}
