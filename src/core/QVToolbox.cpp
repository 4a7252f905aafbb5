/*
 * Small string, number and file-name helpers, and a line reader that reads streams in 512-byte
 * chunks through one shared buffer.
 */
#include "core/QVToolbox.h"

#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "core/SysUtils.h"

namespace {

// The line reader's shared buffer (the program is single-threaded).
uint8_t LineBuffer[512];

}  // namespace

std::string IntToStrPadded(int32_t value, uint8_t width, char pad) {
    std::string s = std::to_string(value);
    // Pads on the left only: (7, 3, '0') gives "007", and a longer text is kept whole.
    if (s.size() < width) s.insert(0, width - s.size(), pad);
    return s;
}

void ReadLine(TStream& stream, std::string& line) {
    line.clear();
    for (;;) {
        int64_t got = stream.Read(LineBuffer, sizeof LineBuffer);
        // At end of stream the text gathered so far is the line.
        if (got <= 0) return;
        auto* lf = static_cast<uint8_t*>(std::memchr(LineBuffer, 10, static_cast<size_t>(got)));
        if (lf) {
            int64_t i = lf - LineBuffer;
            // Seeks back over the bytes after the LF so the stream sits just past it: with got 100
            // and the LF at 10 it moves -89, so the stream must seek. The LF and one CR before it
            // are left out.
            stream.Seek(i + 1 - got, TSeekOrigin::Current);
            line.append(reinterpret_cast<const char*>(LineBuffer), static_cast<size_t>(i));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return;
        }
        line.append(reinterpret_cast<const char*>(LineBuffer), static_cast<size_t>(got));
    }
}

int32_t HexToInt(const std::string& text) {
    std::string up = UpperCase(text);
    uint32_t v = 0;
    for (char c : up) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else throw EConvertError("Not a hexadecimal expression! ('" + up + "')");
        // Empty text gives 0, more than eight digits push the high ones out, and the bits are
        // taken as signed, so "FFFFFFFF" gives -1.
        v = (v << 4) | d;
    }
    return static_cast<int32_t>(v);
}

std::string TrimLeftBlanks(const std::string& text) {
    size_t a = text.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a);
}

std::string TrimRightBlanks(const std::string& text) {
    size_t b = text.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(0, b + 1);
}

std::string TrimBlanks(const std::string& text) { return TrimLeftBlanks(TrimRightBlanks(text)); }

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return text;
    std::string s = text;
    // Passes repeat until nothing is found, so hits made by a pass are replaced too: "aaa" with
    // "aa" to "a" gives "aa", then "a".
    for (;;) {
        std::string out;
        bool changed = false;
        size_t pos = 0;
        for (;;) {
            size_t hit = s.find(find, pos);
            if (hit == std::string::npos) break;
            out.append(s, pos, hit - pos);
            out += replacement;
            pos = hit + find.size();
            changed = true;
        }
        if (!changed) return s;
        out.append(s, pos, std::string::npos);
        // A replacement holding the find text would never settle; one pass is all it gets.
        if (replacement.find(find) != std::string::npos) return out;
        s = out;
    }
}

uint8_t CountChar(char c, const std::string& text) {
    uint8_t n = 0;
    for (char x : text)
        if (x == c) ++n;
    return n;
}

bool IsNumber(const std::string& text, char decimalSeparator) {
    // 0 means '.'; one leading '-' is allowed, and "" or "-" alone is not a number.
    if (decimalSeparator == 0) decimalSeparator = '.';
    std::string t = text;
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    if (t.empty()) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == decimalSeparator)) return false;
    return true;
}

std::string Translate(const std::string& value, const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            items.push_back(list.substr(start));
            break;
        }
        items.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    std::string up = UpperCase(value);
    // The list is key,value pairs with an optional default after them, keys matched in any case:
    // "a,1,b,2,x" gives "2" for "B" and "x" for "z"; "a,1" gives "" for "z".
    size_t pairs = items.size() / 2;
    for (size_t i = 0; i < pairs; ++i)
        if (UpperCase(items[2 * i]) == up) return items[2 * i + 1];
    // The default: whatever follows the last complete pair.
    size_t pos = 0;
    for (size_t i = 0; i < pairs * 2; ++i) pos = list.find(',', pos) + 1;
    return pairs * 2 < items.size() ? list.substr(pos) : std::string();
}

int32_t RPosN(const std::string& part, const std::string& text, int32_t n) {
    // Returns the 1-based start of the n-th hit counted from the right, overlaps included, or 0:
    // "a" in "banana" with n 2 gives 4.
    if (part.empty() || n <= 0 || part.size() > text.size()) return 0;
    int32_t found = 0;
    for (size_t i = text.size() - part.size() + 1; i-- > 0;) {
        if (text.compare(i, part.size(), part) == 0 && ++found == n) return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

int32_t CountBits(uint8_t value) {
    int32_t n = 0;
    // Each pass clears the lowest set bit: 11 (binary 1011) takes three passes.
    for (; value; value &= static_cast<uint8_t>(value - 1)) ++n;
    return n;
}

std::string AddDefaultExtension(const std::string& fileName, const std::string& extension) {
    size_t dot = fileName.find('.');
    // A dot past the first character keeps the name; otherwise the extension loses its leading
    // dots and is added unless the longer name already ends with it: "save" with ".dat" gives
    // "save.dat".
    if (dot != std::string::npos && dot > 0) return fileName;
    std::string ext = extension;
    while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (fileName.size() > ext.size() &&
        UpperCase(fileName.substr(fileName.size() - ext.size())) == UpperCase(ext))
        return fileName;
    return fileName + "." + ext;
}

bool IsHexRGB(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (!std::strchr("0123456789ABCDEF", c) || c == 0) return false;
    return true;
}

const TUnitInfo QVToolboxInfo = {"QVToolbox", "3.36", nullptr, nullptr};
