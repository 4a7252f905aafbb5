#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/Lists.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/Random.h"
#include "core/StackUnit.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    SetCommandLine(argc > 0 ? argv[0] : "test", {"-mainlog", TestDir() + "test.log"});
    StartUnits({&ParametersUnitInfo, &LoggerInfo, &QVToolboxInfo, &StackUnitInfo, &ListsInfo});
    StartUnits(RegisteredTestUnits());
    RandSeed(12345);
    int result = RUN_ALL_TESTS();
    StopUnits();
    return result;
}
