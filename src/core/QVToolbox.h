#pragma once

#include <cstdint>
#include <string>

#include "core/Streams.h"
#include "core/Units.h"

// Small string, number and stream helpers shared by the engine.

std::string IntToStrPadded(int32_t value, uint8_t width, char pad);
// Reads the next line (LF or CR LF ends it); the stream is left just after
// the line end. At the end of the stream the line is empty.
void ReadLine(TStream& stream, std::string& line);
// Raises EConvertError "Not a hexadecimal expression! ('TEXT')".
int32_t HexToInt(const std::string& text);
std::string TrimBlanks(const std::string& text);
std::string TrimLeftBlanks(const std::string& text);
std::string TrimRightBlanks(const std::string& text);
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement);
uint8_t CountChar(char c, const std::string& text);
// separator 0 means the default separator ".".
bool IsNumber(const std::string& text, char decimalSeparator);
std::string Translate(const std::string& value, const std::string& list);
int32_t RPosN(const std::string& part, const std::string& text, int32_t n);
int32_t CountBits(uint8_t value);
std::string AddDefaultExtension(const std::string& fileName, const std::string& extension);
bool IsHexRGB(const std::string& text);

extern const TUnitInfo QVToolboxInfo;
