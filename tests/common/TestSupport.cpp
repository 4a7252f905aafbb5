/*
 * Helpers shared by the test suites: a private temporary directory made once per test program,
 * per-object working directories under it, whole-file reads and writes, and a view of the log file
 * limited to what was written after a given moment. TLogCapture notes the log's size when it is
 * made and later rereads the file from that offset, splitting it on CR LF. Units named with
 * QM_TEST_UNITS are collected into a registry that the test main reads before it starts the units.
 */
#include "common/TestSupport.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Logger.h"

const std::string& TestDir() {
    static std::string dir = [] {
        // mkdtemp replaces the six X characters with a unique name and makes the directory; if
        // that fails, plain /tmp is used. The static lambda runs only on the first call.
        char templ[] = "/tmp/qmtest.XXXXXX";
        char* made = mkdtemp(templ);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return dir;
}

TCurrentDirectory::TCurrentDirectory(const std::string& prefix) {
    // The counter gives each object its own name even when several share a prefix, for example
    // prefix1 then prefix2, so mkdir never meets an existing directory.
    static int counter = 0;
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) throw std::runtime_error("the current directory cannot be read");
    Saved = buf;
    Dir = TestDir() + prefix + std::to_string(++counter);
    if (mkdir(Dir.c_str(), 0700) != 0 || chdir(Dir.c_str()) != 0)
        throw std::runtime_error("cannot make and enter " + Dir);
}

TCurrentDirectory::~TCurrentDirectory() {
    // A destructor must not throw, so a failed return is only reported.
    if (chdir(Saved.c_str()) != 0) std::fprintf(stderr, "cannot go back to %s\n", Saved.c_str());
}

std::string ReadFileBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TLogCapture::TLogCapture() {
    // Start is the log file's size in bytes at construction, or 0 when no logger is active.
    Start = Logger && Logger->Active ? static_cast<long long>(ReadFileBytes(Logger->FileName()).size()) : 0;
}

std::vector<std::string> TLogCapture::Lines() const {
    std::vector<std::string> lines;
    if (!Logger || !Logger->Active) return lines;
    std::string all = ReadFileBytes(Logger->FileName());
    // A log that has become shorter than Start yields no lines rather than a bad substring.
    if (static_cast<long long>(all.size()) < Start) return lines;
    std::string rest = all.substr(static_cast<size_t>(Start));
    size_t pos = 0;
    while (pos < rest.size()) {
        // A last line without CR LF is still returned. For the text a CR LF b the lines are a and
        // b, and pos then moves past the end, which ends the loop.
        size_t end = rest.find("\r\n", pos);
        if (end == std::string::npos) end = rest.size();
        lines.push_back(rest.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool TLogCapture::Contains(const std::string& line) const {
    for (const auto& l : Lines())
        if (l == line) return true;
    return false;
}

std::string TLogCapture::Text() const {
    std::string r;
    for (const auto& l : Lines()) r += l + "\n";
    return r;
}

namespace {
std::vector<std::string>& Registry() {
    // A function-local static is built on first use, so TTestUnits objects in other files can
    // register during static initialisation whatever the order of files.
    static std::vector<std::string> names;
    return names;
}
}  // namespace

// Names are appended in order of registration; duplicates are kept.
TTestUnits::TTestUnits(std::initializer_list<const char*> names) { Registry().insert(Registry().end(), names.begin(), names.end()); }

const std::vector<std::string>& RegisteredTestUnits() { return Registry(); }
