#pragma once

#include <cstdint>
#include <string>

// The small runtime helpers the engine takes for granted: ASCII case
// handling, integer texts, file-name parts, the tick count.

std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
// <0, 0, >0 like strcmp, ignoring ASCII case.
int CompareText(const std::string& a, const std::string& b);

std::string IntToStr(int64_t value);
std::string IntToHex(uint64_t value, int digits);
// Decimal with an optional sign, or "$" / "0x" hexadecimal. TryStrToInt
// allows no blanks; StrToInt skips leading blanks and tabs and raises
// EConvertError "\"s\" is an invalid integer".
int32_t StrToInt(const std::string& s);
bool TryStrToInt(const std::string& s, int32_t& value);
int32_t StrToIntDef(const std::string& s, int32_t fallback);

// Removes characters <= ' ' at both ends.
std::string Trim(const std::string& s);

// File names: the directory part keeps its trailing separator ("/" or "\").
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// The extension with its dot ("" when the file name part has none).
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
bool DirectoryExists(const std::string& dir);

// Milliseconds from an arbitrary fixed point (monotonic).
uint32_t GetTickCount();
void Sleep(uint32_t ms);

// The running executable's full path (/proc/self/exe, else argv[0]).
std::string ExecutablePath(const char* argv0);

// "dd.mm.yyyy" and "hh:mm:ss" of the current local time.
std::string DateString();
std::string TimeString();
