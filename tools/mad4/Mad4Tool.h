#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The mad4 archive tool over the engine's archive classes. Arguments
// without the program name; file bytes and listings go to out, messages to
// err. Returns the process exit code (0 success, 1 failure, 2 usage error).
// The units of Mad4Subsystems must be running.
int Mad4Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The subsystems whose units the tool starts (SelectUnits of the unit table).
inline const std::vector<std::string> Mad4Subsystems = {"core", "compression", "storage"};

// True when an entry name may be written below a target directory: no "..",
// no leading "/" or "\", no drive prefix, no empty name and no NUL byte.
bool IsSafeEntryName(const std::string& name);

extern const char* const Mad4Usage;
