#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TestSupport.h"
#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "platform/HeadlessPlatformUnit.h"
#include "units/UnitTable.h"

namespace {

THeadlessPlatform Headless;

}  // namespace

THeadlessPlatform& TestPlatform() { return Headless; }

int main(int argc, char** argv) {
    // Every test runs on the headless platform (frames never wait, events
    // can be posted for a frame) over SDL's dummy video and audio drivers,
    // whatever the shell says.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetPlatform(&Headless);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    SetCommandLine(argc > 0 ? argv[0] : "test", {"-mainlog", TestDir() + "test.log"});
    StartUnits(SelectUnits({"core"}, RegisteredTestUnits()));
    RandSeed(12345);
    int result = RUN_ALL_TESTS();
    StopUnits();
    SetPlatform(nullptr);
    return result;
}
