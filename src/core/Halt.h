#pragma once

// Ends the process with the exit code after running every started unit's
// shut-down code (the log gets its closing line).
[[noreturn]] void Halt(int exitCode);
