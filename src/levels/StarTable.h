#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One level's place on the star maps, read from data/stars.txt.
struct TStarEntry {
    int32_t Level = 0;
    std::string Name;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Time = 0;
};

// Parses the star table: one line per level, "level name x y time", blanks
// between the fields; empty lines and lines starting with ";" are comments.
// Malformed lines are reported in errors (with their line number) and skipped.
std::vector<TStarEntry> ParseStarTable(const std::string& text, std::vector<std::string>& errors);
