/*
 * Writes, reads, saves and loads replays in their text form, and checks a replay against a map by
 * a CRC-32 of its tiles. FromText builds the replay in a local copy and hands it over only when
 * every header line, every key run and the closing "End" have passed. Key sets are bit masks in
 * which bit i stands for letter i of "UDLRF", both when written and when read. ReplayResultText
 * formats a finished replay's outcome.
 */
#include "game/KVLReplayUnit.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/SysUtils.h"
#include "game/KVLMapUnit.h"
#include "maps/TileMapUnit.h"

namespace {

const char* const Magic = "QUILLMOOR REPLAY 1";
// Bit i of a key set belongs to letter i: U 1, D 2, L 4, R 8, F 16.
const char KeyLetters[] = "UDLRF";

// Always 8 lowercase hex digits, padded with zeros.
std::string Hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

bool ParseUnsigned(const std::string& text, uint32_t& value, int base) {
    // The length cap keeps v inside 64 bits before the range check. "4294967296" has 10 digits but
    // fails the check below.
    if (text.empty() || text.size() > (base == 16 ? 8u : 10u)) return false;
    uint64_t v = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return false;
        v = v * base + digit;
    }
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Letters must be known, unique and in UDLRF order: "RF" gives 24, while "FR" and "RR" are
// rejected.
bool ParseKeys(const std::string& text, uint8_t& keys) {
    keys = 0;
    if (text == "-") return true;
    if (text.empty()) return false;
    int last = -1;
    for (char ch : text) {
        int i = 0;
        while (KeyLetters[i] && KeyLetters[i] != ch) ++i;
        if (!KeyLetters[i] || i <= last) return false;  // unknown, repeated or out of order
        last = i;
        keys |= static_cast<uint8_t>(1u << i);
    }
    return true;
}

}  // namespace

bool ReplayMatchesMap(const TReplay& replay, const TTileMap& tileMap, std::string& error) {
    const uint32_t actual = LevelChecksum(tileMap);
    if (actual == replay.MapChecksum) return true;
    error = "the replay was recorded on another map: its checksum is " + Hex8(replay.MapChecksum) + ", level " +
            IntToStr(replay.Level) + " (\"" + tileMap.MapName + "\") has " + Hex8(actual);
    return false;
}

// Keys 9 give "UR". An empty set gives "-".
std::string ReplayKeysText(uint8_t keys) {
    std::string text;
    for (int i = 0; KeyLetters[i]; ++i)
        if (keys & (1u << i)) text += KeyLetters[i];
    return text.empty() ? "-" : text;
}

std::string TReplay::ToText() const {
    std::ostringstream out;
    out << Magic << "\n";
    out << "Level " << Level << "\n";
    out << "Map " << Hex8(MapChecksum) << "\n";
    out << "Seed " << Seed << "\n";
    out << "Version " << Version << "\n";
    out << "Ticks " << Keys.size() << "\n";
    out << "Keys\n";
    // Run-length coding: keys 8, 8, 8, 0 become "3 R" and "1 -".
    for (size_t i = 0; i < Keys.size();) {
        size_t j = i;
        while (j < Keys.size() && Keys[j] == Keys[i]) ++j;
        out << (j - i) << " " << ReplayKeysText(Keys[i] & rkAll) << "\n";
        i = j;
    }
    out << "End\n";
    return out.str();
}

bool TReplay::FromText(const std::string& text, TReplay& replay, std::string& error) {
    // Parses into r so that replay stays untouched when reading fails.
    TReplay r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The next line that is not blank or a comment, without its CR.
    auto next = [&](std::string& out) {
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string t = Trim(line);
            if (t.empty() || t[0] == '#') continue;
            out = t;
            return true;
        }
        return false;
    };
    auto fail = [&](const std::string& what) {
        error = "line " + IntToStr(lineNo) + ": " + what;
        return false;
    };
    // "Name value" with the expected name.
    auto field = [&](const char* name, std::string& value) {
        std::string t;
        if (!next(t)) {
            error = std::string("truncated: the \"") + name + "\" line is missing";
            return false;
        }
        const std::string prefix = std::string(name) + " ";
        if (t.rfind(prefix, 0) != 0) return fail(std::string("expected \"") + name + " ...\": " + t);
        value = Trim(t.substr(prefix.size()));
        return true;
    };

    std::string t, value;
    if (!next(t)) {
        error = "empty: not a replay";
        return false;
    }
    if (t != Magic) return fail(std::string("not a replay (expected \"") + Magic + "\"): " + t);
    uint32_t number = 0;
    if (!field("Level", value)) return false;
    // The level index must fit 0..255.
    if (!ParseUnsigned(value, number, 10) || number > 255) return fail("bad level index: " + value);
    r.Level = static_cast<int32_t>(number);
    if (!field("Map", value)) return false;
    // Exactly 8 hex digits, as Hex8 writes them.
    if (value.size() != 8 || !ParseUnsigned(value, r.MapChecksum, 16)) return fail("bad map checksum: " + value);
    if (!field("Seed", value)) return false;
    if (!ParseUnsigned(value, r.Seed, 10)) return fail("bad seed: " + value);
    if (!field("Version", value)) return false;
    r.Version = value;
    if (!field("Ticks", value)) return false;
    // The cap bounds the reserve below.
    if (!ParseUnsigned(value, number, 10) || number > static_cast<uint32_t>(MaxReplayTicks))
        return fail("bad tick count: " + value);
    const uint32_t ticks = number;
    if (!next(t)) {
        error = "truncated: the \"Keys\" line is missing";
        return false;
    }
    if (t != "Keys") return fail("expected \"Keys\": " + t);
    r.Keys.reserve(ticks);
    for (;;) {
        if (!next(t)) {
            error = "truncated after " + IntToStr(static_cast<int32_t>(r.Keys.size())) + " of " +
                    IntToStr(static_cast<int32_t>(ticks)) + " ticks: \"End\" is missing";
            return false;
        }
        if (t == "End") break;
        std::istringstream words(t);
        std::string count, keys, extra;
        // extra catches a third word on the line.
        words >> count >> keys >> extra;
        uint8_t bits = 0;
        if (!ParseUnsigned(count, number, 10) || number == 0 || !ParseKeys(keys, bits) || !extra.empty())
            return fail("expected \"COUNT KEYS\" (keys from UDLRF or \"-\"): " + t);
        // Keeps the count read at or below ticks, so the subtraction cannot go below zero. With
        // Ticks 57 and 50 already read, "9 R" fails.
        if (number > ticks - r.Keys.size()) return fail("more ticks than the " + IntToStr(static_cast<int32_t>(ticks)) + " announced");
        r.Keys.insert(r.Keys.end(), number, bits);
    }
    if (r.Keys.size() != ticks)
        return fail("truncated: " + IntToStr(static_cast<int32_t>(r.Keys.size())) + " of " +
                    IntToStr(static_cast<int32_t>(ticks)) + " ticks");
    // Anything but blank or comment lines after "End" is rejected.
    if (next(t)) return fail("text after \"End\": " + t);
    replay = std::move(r);
    return true;
}

bool TReplay::Save(const std::string& fileName, std::string& error) const {
    // Binary, so lines end with LF on every platform.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + fileName;
        return false;
    }
    out << ToText();
    out.close();
    // Checked after close, which flushes, so a failed write is reported.
    if (!out) {
        error = "could not finish writing " + fileName;
        return false;
    }
    return true;
}

bool TReplay::Load(const std::string& fileName, TReplay& replay, std::string& error) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = "cannot read " + fileName;
        return false;
    }
    // A replay is small; refuse anything far larger than the biggest one.
    std::string text;
    char buffer[65536];
    // The last partial read fails the read, but gcount is still above zero, so those bytes are
    // kept.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > 64u * 1024 * 1024) {
            error = fileName + ": too large for a replay";
            return false;
        }
    }
    if (!FromText(text, replay, error)) {
        error = fileName + ": " + error;
        return false;
    }
    return true;
}

uint32_t LevelChecksum(const TTileMap& tileMap) {
    // One byte per cell, the low byte of each tile, with "X" for cells outside the map.
    unsigned char cells[MapSize * MapSize];
    for (int32_t r = 0; r < MapSize; ++r)
        for (int32_t c = 0; c < MapSize; ++c)
            cells[r * MapSize + c] = static_cast<unsigned char>(
                c < tileMap.Width && r < tileMap.Height ? tileMap.GetTile(c, r) & 0xFF : 'X');
    // crc32(0, Z_NULL, 0) gives zlib's starting value for a fresh CRC.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), cells, sizeof cells));
}

std::string ReplayResultText(const TReplayResult& result) {
    char text[200];
    // A lost result names why: enemies were left or the player was destroyed.
    std::snprintf(text, sizeof text, "%s at tick %d, score %06d, time left %d, bombs used %d%s",
                  result.Won ? "won" : "lost", result.Ticks, result.Score, result.TimeLeft, result.BombsUsed,
                  result.Won ? "" : (result.PlayerAlive ? " (enemies left)" : " (player destroyed)"));
    return text;
}
