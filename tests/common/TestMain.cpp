#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "core/ParametersUnit.h"
#include "core/Random.h"
#include "units/UnitTable.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    SetCommandLine(argc > 0 ? argv[0] : "test", {"-mainlog", TestDir() + "test.log"});
    StartUnits(SelectUnits({"core"}, RegisteredTestUnits()));
    RandSeed(12345);
    int result = RUN_ALL_TESTS();
    StopUnits();
    return result;
}
