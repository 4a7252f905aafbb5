/*
 * Provides text, number, file-name and system helpers over plain std::string and POSIX calls. Case
 * handling touches only ASCII letters, so bytes above 127 pass unchanged and compare by their
 * unsigned value. StrToInt and StrToIntDef both parse through TryStrToInt, which takes decimal
 * digits or hexadecimal after a $ or 0x prefix.
 */
#include "core/SysUtils.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/Exceptions.h"

std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

namespace {

unsigned char UpChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

}  // namespace

int CompareText(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = UpChar(a[i]), y = UpChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits) {
    char buf[32];
    // digits is a minimum width; a longer value is not cut, so IntToHex(0x1234, 2) gives 1234.
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

bool TryStrToInt(const std::string& s, int32_t& value) {
    value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    // A hexadecimal number may start with $ or 0x after the optional sign.
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, or an empty text, fails.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // Decimal allows one past INT32_MAX so that -2147483648 parses; the final range check
        // rejects 2147483648 without a minus.
        if (base == 10 && v > int64_t(INT32_MAX) + 1) return false;
        if (base == 16 && v > int64_t(UINT32_MAX)) return false;
    }
    if (base == 16) {
        value = static_cast<int32_t>(static_cast<uint32_t>(v));
        // Hexadecimal takes the full 32 bits and wraps: $FFFFFFFF gives -1, and -$1 also gives -1
        // by negating modulo 2^32.
        if (negative) value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
        return true;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    int32_t v;
    if (!TryStrToInt(s.substr(i), v)) throw EConvertError("\"" + s + "\" is an invalid integer");
    return v;
}

int32_t StrToIntDef(const std::string& s, int32_t fallback) {
    int32_t v;
    return TryStrToInt(s, v) ? v : fallback;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

namespace {

size_t LastSeparator(const std::string& f) {
    size_t p = f.find_last_of("/\\");
    return p;
}

}  // namespace

std::string ExtractFilePath(const std::string& fileName) {
    size_t p = LastSeparator(fileName);
    return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    size_t p = LastSeparator(fileName);
    return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
    std::string name = ExtractFileName(fileName);
    size_t p = name.rfind('.');
    // The extension is taken from the name part only and keeps its dot, so dir.d/file gives an
    // empty text and a.tar.gz gives .gz.
    return p == std::string::npos ? std::string() : name.substr(p);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    std::string ext0 = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - ext0.size()) + ext;
}

bool DirectoryExists(const std::string& dir) {
    struct stat st;
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t GetTickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds of the monotonic clock cut to 32 bits, so the count wraps about every 49.7
    // days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void Sleep(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // After a signal nanosleep leaves the time still due in ts, so the loop sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::string ExecutablePath(const char* argv0) {
    char buf[PATH_MAX];
    // One byte is kept spare and the length n is used, since readlink adds no terminating zero.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    if (argv0 && *argv0) {
        char* real = ::realpath(argv0, nullptr);
        if (real) {
            std::string r = real;
            std::free(real);
            return r;
        }
        // When realpath fails, the text of argv0 is returned as given.
        return argv0;
    }
    return std::string();
}

namespace {

std::string FormatNow(const char* format) {
    time_t t = time(nullptr);
    struct tm tmv;
    localtime_r(&t, &tmv);
    char buf[64];
    strftime(buf, sizeof buf, format, &tmv);
    return buf;
}

}  // namespace

std::string DateString() { return FormatNow("%d.%m.%Y"); }
std::string TimeString() { return FormatNow("%H:%M:%S"); }
