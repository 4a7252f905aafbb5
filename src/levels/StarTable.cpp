/*
 * Turns the text of stars.txt into star entries line by line, recording a message for each
 * malformed line and going on with the next one.
 */
#include "levels/StarTable.h"

#include <sstream>

#include "core/SysUtils.h"

std::vector<TStarEntry> ParseStarTable(const std::string& text, std::vector<std::string>& errors) {
    std::vector<TStarEntry> result;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Stripping a trailing CR lets files with CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == ';') continue;
        std::istringstream fields(trimmed);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part) parts.push_back(part);
        TStarEntry entry;
        // A line needs exactly five blank-separated fields, so a name cannot contain blanks and
        // any sixth field rejects the line.
        bool ok = parts.size() == 5 && TryStrToInt(parts[0], entry.Level) && TryStrToInt(parts[2], entry.X) &&
                  TryStrToInt(parts[3], entry.Y) && TryStrToInt(parts[4], entry.Time);
        if (!ok) {
            // lineNo counts every line, including blank and comment lines, so the reported number
            // matches the line in the file.
            errors.push_back("stars line " + std::to_string(lineNo) + ": expected \"level name x y time\": " + trimmed);
            continue;
        }
        entry.Name = parts[1];
        result.push_back(entry);
    }
    return result;
}
