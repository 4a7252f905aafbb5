#pragma once

#include <string>
#include <vector>

#include "core/Units.h"

// The shared test main starts the core units (parameters, logger writing to
// a file in a private temporary directory, toolbox, stack, lists) before any
// test runs, then the units a suite registers with QM_TEST_UNITS, in order.

// A private temporary directory for this test program (ends with "/").
const std::string& TestDir();

// Lines the logger wrote since this object was made (CR LF removed).
class TLogCapture {
public:
    TLogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& line) const;
    std::string Text() const;  // the lines joined with "\n"

private:
    long long Start;
};

// Registers extra units for the test main to start (after the core units).
struct TTestUnits {
    explicit TTestUnits(const TUnitTable& units);
};
const TUnitTable& RegisteredTestUnits();

#define QM_TEST_UNITS_CAT2(a, b) a##b
#define QM_TEST_UNITS_CAT(a, b) QM_TEST_UNITS_CAT2(a, b)
#define QM_TEST_UNITS(...) static TTestUnits QM_TEST_UNITS_CAT(testUnits_, __LINE__)({__VA_ARGS__})

std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
