#pragma once

#include <exception>
#include <string>
#include <vector>

#include <initializer_list>

// The shared test main starts, before any test runs, the core units
// (parameters, logger writing to a file in a private temporary directory,
// toolbox, stack, lists) and the units the suites register by name with
// QM_TEST_UNITS, all in the order of the program's unit table.

class THeadlessPlatform;
// The platform every test runs on (installed by the test main).
THeadlessPlatform& TestPlatform();

// A private temporary directory for this test program (ends with "/").
const std::string& TestDir();

// A new empty directory under TestDir() (prefix and a number) made the
// current directory for the object's life: tests of files the game keeps
// in the current directory (progress, keys, saved packs) each get their
// own. The directory before comes back when the object goes.
class TCurrentDirectory {
public:
    explicit TCurrentDirectory(const std::string& prefix);
    ~TCurrentDirectory();
    TCurrentDirectory(const TCurrentDirectory&) = delete;
    TCurrentDirectory& operator=(const TCurrentDirectory&) = delete;
    const std::string& Path() const { return Dir; }

private:
    std::string Saved, Dir;
};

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

// Registers units (by name) for the test main to start with the core units.
struct TTestUnits {
    TTestUnits(std::initializer_list<const char*> names);
};
const std::vector<std::string>& RegisteredTestUnits();

// Whether this build made the game data: a build without the tools
// (-DQM_TOOLS=OFF) has none, and the suites that need it skip their tests,
// saying why, instead of failing.
constexpr bool GameDataBuilt = QM_GAME_DATA_BUILT;
#define QM_SKIP_WITHOUT_GAME_DATA() \
    if (!GameDataBuilt) GTEST_SKIP() << "the game data is not built in this configuration (-DQM_TOOLS=OFF)"

#define QM_TEST_UNITS_CAT2(a, b) a##b
#define QM_TEST_UNITS_CAT(a, b) QM_TEST_UNITS_CAT2(a, b)
#define QM_TEST_UNITS(...) static TTestUnits QM_TEST_UNITS_CAT(testUnits_, __LINE__)({__VA_ARGS__})

// The message of the exception of type E that call raises: "no exception"
// when it returns, "other exception: <message>" for any other type. Tables
// of bad input compare it, so that each row shows which check fired.
template <class E, class F>
std::string ErrorMessage(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "no exception";
}

std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
