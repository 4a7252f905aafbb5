#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/Program.h"
#include "common/TestSupport.h"

namespace {

void StartedFine() {}
void SaysItStopped() { std::fprintf(stderr, "first unit stopped\n"); }
void FailsToStart() { throw std::runtime_error("no memory for the unit"); }

}  // namespace

// A unit whose start-up raises is caught by the program's handler: the
// error is reported, the units started before it shut down, exit code 1.
TEST(ProgramDeathTest, UnitThatFailsToStart) {
    static const TUnitInfo first = {"FirstUnit", "1.0", StartedFine, SaysItStopped};
    static const TUnitInfo failing = {"FailingUnit", "1.0", FailsToStart, nullptr};
    static const TUnitTable units = {&first, &failing};
    char name[] = "quillmoor";
    char* argv[] = {name, nullptr};
    EXPECT_EXIT(std::exit(RunProgram(1, argv, units)), ::testing::ExitedWithCode(1),
                "quillmoor: no memory for the unit\nfirst unit stopped\n");
}
