/*
 * Reads and writes one tile map in four forms selected by the signature's last letter: binary with
 * 8- or 16-bit fields ('B', 'W') and line-based text with raw-byte or hex cells ('T', 'X'). Load
 * clears the map, sets Status and dispatches; the readers fill the physical layer, texts, wraps
 * and extra lines, and finish with ApplyLogicalWraps. Save first resolves the form, then CheckForm
 * tests every value against it. Only when nothing fails does a writer build the whole output in
 * memory and write it in one call.
 */
#include "maps/XMapUnit.h"

#include <cstring>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "storage/QVStream.h"

namespace {

const char* const LoadTag = "XMapUnit, TXMap.Load";
const char* const SaveTag = "XMapUnit, TXMap.Save";

std::string FormName(char mode) { return std::string("MAP") + mode; }

}  // namespace

// ---------------------------------------------------------------- loading

void TXMap::Load(TStream& stream) {
    Status = "OK";
    Clear();
    char sig[4] = {0, 0, 0, 0};
    int64_t got = stream.Read(sig, 4);
    std::string signature(sig, static_cast<size_t>(got > 0 ? got : 0));
    LogDebug("First 4 char: '" + signature + "'", LoadTag);
    // Fewer than four bytes or another prefix sets Status and leaves the map as Clear left it.
    if (got < 4 || std::memcmp(sig, "MAP", 3) != 0) {
        Status = "Not an XMAP file!";
        return;
    }
    switch (sig[3]) {
        case 'B': LoadBinary(stream, false); break;
        case 'W': LoadBinary(stream, true); break;
        case 'T': LoadText(stream, false); break;
        case 'X': LoadText(stream, true); break;
        case 'C':
        case 'P':
        case 'Q':
            LogWarning("The " + signature + " and other compressed formats are no longer supported.", LoadTag);
            break;
        default:
            LogWarning("XMAP.Load: Unknown DFS byte! (" + std::string(1, sig[3]) + ")", LoadTag);
            break;
    }
}

void TXMap::Load(const std::string& fileName) {
    LogDebug("FileName=" + fileName, LoadTag);
    std::unique_ptr<TStream> stream = OpenResource(fileName);
    Load(*stream);
}

void TXMap::LoadBinary(TStream& stream, bool wide) {
    const std::string form = wide ? "MAPW" : "MAPB";
    // Cells take one byte in the narrow form and two, low byte first, in the wide one.
    const int64_t tileBytes = wide ? 2 : 1;
    // Before the cells are read the map is cleared; after that, the cells are kept and the wraps
    // read so far applied, so a file cut off in its texts still yields a usable map.
    auto truncated = [&](bool keepCells) {
        if (keepCells) ApplyLogicalWraps();
        else Clear();
        Status = "Map data is truncated!";
        LogWarning("Unexpected end of map data in " + form + " mode.", LoadTag);
    };
    uint8_t w = 0, h = 0;
    if (!stream.ReadU8(w) || !stream.ReadU8(h)) return truncated(false);
    const int64_t cells = static_cast<int64_t>(w) * h;
    // Width and height are single bytes, so at most 255 x 255 cells; the cell bytes are checked
    // against what remains before any layer is allocated.
    if (cells * tileBytes > stream.Remaining()) return truncated(false);
    AllocateLayers(w, h);
    std::vector<uint8_t> raw(static_cast<size_t>(cells * tileBytes));
    if (!raw.empty()) stream.ReadBuffer(raw.data(), static_cast<int64_t>(raw.size()));
    for (int64_t i = 0; i < cells; ++i)
        PhysicalTiles[static_cast<size_t>(i)] =
            wide ? static_cast<int32_t>(raw[2 * i] | (raw[2 * i + 1] << 8)) : static_cast<int32_t>(raw[i]);

    // Length byte, then that many bytes; false when the stream ends first.
    auto readText = [&](uint8_t n, std::string& text) {
        text.assign(n, '\0');
        return n == 0 || stream.Read(text.data(), n) == n;
    };
    // The texts come in this order; a length of 0 keeps the value Clear set.
    std::string* texts[3] = {&Author, &MapName, &Game};
    for (std::string* t : texts) {
        uint8_t n = 0;
        std::string value;
        if (!stream.ReadU8(n) || !readText(n, value)) return truncated(true);
        if (n > 0) *t = value;
    }
    // The wrap count and each wrap's two IDs are 16-bit in the wide form and bytes in the narrow
    // one.
    int32_t count = 0;
    if (wide) {
        uint16_t c = 0;
        if (!stream.ReadU16(c)) return truncated(true);
        count = c;
    } else {
        uint8_t c = 0;
        if (!stream.ReadU8(c)) return truncated(true);
        count = c;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t p, l;
        if (wide) {
            uint16_t a = 0, b = 0;
            if (!stream.ReadU16(a) || !stream.ReadU16(b)) return truncated(true);
            p = a;
            l = b;
        } else {
            uint8_t a = 0, b = 0;
            if (!stream.ReadU8(a) || !stream.ReadU8(b)) return truncated(true);
            p = a;
            l = b;
        }
        AddLogicalWrap(p, l);
    }
    ApplyLogicalWraps();
    // Extra lines follow as length-prefixed texts up to a zero length byte, which is why an empty
    // extra line cannot be stored in these forms.
    for (;;) {
        uint8_t n = 0;
        if (!stream.ReadU8(n)) return truncated(true);
        if (n == 0) break;
        std::string line;
        if (!readText(n, line)) return truncated(true);
        ExtraLines->Add(line);
    }
}

void TXMap::LoadText(TStream& stream, bool hex) {
    const std::string form = hex ? "MAPX" : "MAPT";
    const std::string tag = hex ? "XMapUnit, TXMap.LoadMAPX" : "XMapUnit, TXMap.LoadMAPT";
    std::string line;
    ReadLine(stream, line);  // the rest of the signature line
    int32_t row = 0;
    // A new size empties both layers, but they are made only when a row or
    // the end of the map needs them: a file repeating "WI"/"HE" lines would
    // otherwise fill a whole map with zeros once per line.
    bool layersDue = false;
    // An invalid size empties the map and sets Status, and a WI or HE line giving one ends the
    // load; a valid size only records the dimensions and marks the layers as due.
    auto setSize = [&](int32_t w, int32_t h, const std::string& source) {
        if (!ValidSize(w, h)) {
            Clear();
            layersDue = false;
            Status = "Map size is out of range!";
            LogWarning("Map size out of range in " + form + " mode. (" + source + ")", tag);
            return false;
        }
        Width = w;
        Height = h;
        layersDue = true;
        return true;
    };
    auto makeLayers = [&]() {
        if (!layersDue) return;
        layersDue = false;
        // A zero side gives empty layers instead of an allocation.
        if (Width != 0 && Height != 0) {
            AllocateLayers(Width, Height);
        } else {
            PhysicalTiles.clear();
            LogicalTiles.clear();
        }
    };
    try {
        while (stream.Position() < stream.Size()) {
            ReadLine(stream, line);
            // Each line is a two-letter identifier followed directly by its value.
            const std::string id = line.substr(0, 2);
            const std::string value = line.size() > 2 ? line.substr(2) : std::string();
            if ((id == "WI" || id == "HE") && row > 0) {
                // A new size would empty the rows read so far (and, repeated,
                // cost a whole map each time): it is ignored.
                LogWarning("Size line after the map rows ignored in " + form + " mode. (" + line + ")", tag);
                continue;
            }
            if (id == "WI") {
                if (!setSize(StrToInt(value), Height, line)) return;
            } else if (id == "HE") {
                if (!setSize(Width, StrToInt(value), line)) return;
            } else if (id == "AU") {
                Author = value;
            } else if (id == "MN") {
                MapName = value;
            } else if (id == "GM") {
                Game = value;
            } else if (id == "EX") {
                ExtraLines->Add(value);
            } else if (id == "LW") {
                // Text groups are four characters: the first is a raw byte for the physical ID and
                // the next three are decimal digits for the logical one. Hex groups are two
                // five-digit decimal numbers, so "0006500042" maps 65 to 42.
                const size_t group = hex ? 10 : 4;
                size_t at = 0;
                for (; value.size() - at >= group; at += group) {
                    if (hex)
                        AddLogicalWrap(StrToInt(value.substr(at, 5)), StrToInt(value.substr(at + 5, 5)));
                    else
                        AddLogicalWrap(static_cast<uint8_t>(value[at]), StrToInt(value.substr(at + 1, 3)));
                }
                // Trailing characters too few for a group are reported and dropped.
                if (at < value.size())
                    LogWarning("Incomplete wrap group in " + form + " mode. (" + value.substr(at) + ")", tag);
            } else if (id == "MP") {
                // A map row before any size falls back to width 32 or height 20 for the missing
                // side, and Status records which one was missing.
                if (Height == 0) {
                    Status = "Map height is not specified in file!";
                    LogWarning("Map height is not specified!", tag);
                    setSize(Width, 20, line);
                }
                if (Width == 0) {
                    Status = "Map width is not specified in file!";
                    LogWarning("Map width is not specified!", tag);
                    setSize(32, Height, line);
                }
                if (row >= Height) {
                    LogWarning("Too many map lines in " + form + " mode.", tag);
                    continue;
                }
                // Layers are made only now, so the row writes into cells sized by the final Width
                // and Height.
                makeLayers();
                int32_t* cells = PhysicalTiles.data() + static_cast<size_t>(row) * Width;
                if (hex) {
                    // The first character after "MP" is a separator; then each cell is four hex
                    // digits followed by one separator, and cells the line lacks become 32.
                    // Example: "MP 0041 0042" on a width of 3 gives 0x41, 0x42 and 32.
                    std::string rest = value.empty() ? value : value.substr(1);
                    int32_t x = 0;
                    size_t at = 0;
                    for (; rest.size() >= at + 4 && x < Width; at += 5, ++x) cells[x] = HexToInt(rest.substr(at, 4));
                    for (; x < Width; ++x) cells[x] = 32;
                } else {
                    for (int32_t x = 0; x < Width; ++x)
                        cells[x] = static_cast<size_t>(x) < value.size() ? static_cast<uint8_t>(value[x]) : 32;
                }
                ++row;
            } else if (id == "XX") {
                // "XX" ends the map; lines after it stay unread.
                makeLayers();
                ApplyLogicalWraps();
                return;
            } else {
                LogWarning("Unknown identifier in " + form + " mode. (" + id + ")", tag);
            }
        }
    } catch (...) {
        // A conversion error leaves the map partly read but with whole layers.
        makeLayers();
        throw;
    }
    // The stream ended without an "XX" line: the map ends there.
    makeLayers();
    ApplyLogicalWraps();
    LogWarning("Map data ends without an XX line in " + form + " mode.", tag);
}

// ----------------------------------------------------------------- saving

char TXMap::ResolveMode(char mode) const {
    // The mode is compared upper-case, so 'b' picks the 8-bit binary form.
    char m = UpperCase(std::string(1, mode))[0];
    if (m == 0 || std::strchr("ABTWX", m) == nullptr) {
        LogWarning("Unknown mode specified, using automatic mode determination.", SaveTag);
        LogWarning("(Always binary, using 8 or 16 bit mode depending tile IDs in map.)", SaveTag);
        m = 'A';
    }
    // Tile IDs above 255 force 'W' for 'A', 'B' and 'T', while 'W' and 'X' are kept; with byte
    // tiles only, 'A' becomes 'B'.
    if (!HasOnlyByteTiles() && (m == 'A' || m == 'B' || m == 'T')) {
        LogWarning("The tile map contains tiles with ID above 255,", SaveTag);
        LogWarning("so cannot use file formats with 8 bit tile size.", SaveTag);
        LogWarning("Using 16 bit binary mode.", SaveTag);
        m = 'W';
    } else if (m == 'A') {
        LogWarning("The tile map contains tiles only with ID below 256,", SaveTag);
        LogWarning("so 8 bit binary mode will be used.", SaveTag);
        m = 'B';
    }
    return m;
}

namespace {

// Empty and "Unknown" texts count as absent: the writers omit them and the form checks skip them.
bool IsUnset(const std::string& text) { return text.empty() || text == "Unknown"; }

}  // namespace

std::string TXMap::CheckForm(char mode) const {
    const bool binary = mode == 'B' || mode == 'W';
    const int32_t maxTile = (mode == 'B' || mode == 'T') ? 255 : 65535;
    // Binary forms store each side in one byte.
    if (binary && (Width > 255 || Height > 255))
        return "a map of " + IntToStr(Width) + " x " + IntToStr(Height) + " cells is larger than 255 x 255.";
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            int32_t t = GetTile(x + OriginX, y + OriginY);
            // Negative IDs never fit; in 'T', tile 10 would end the row line early.
            if (t < 0 || t > maxTile || (mode == 'T' && t == 10))
                return "tile ID " + IntToStr(t) + " at (" + IntToStr(x) + ", " + IntToStr(y) + ") cannot be stored.";
        }
    const std::string* texts[3] = {&Author, &MapName, &Game};
    for (const std::string* t : texts) {
        if (IsUnset(*t)) continue;
        if (binary && t->size() > 255) return "the text \"" + t->substr(0, 20) + "...\" is longer than 255 bytes.";
        // Text forms put each text on its own line, so a line feed would split it.
        if (!binary && t->find('\n') != std::string::npos) return "a text holds a line feed.";
    }
    for (int32_t i = 0; i < ExtraLines->Count(); ++i) {
        const std::string& e = ExtraLines->Strings(i);
        // In binary forms a zero length byte ends the extra lines, so an empty one would cut the
        // list short.
        if (binary && e.empty()) return "extra line " + IntToStr(i) + " is empty.";
        if (binary && e.size() > 255) return "extra line " + IntToStr(i) + " is longer than 255 bytes.";
        if (!binary && e.find('\n') != std::string::npos) return "extra line " + IntToStr(i) + " holds a line feed.";
    }
    // The binary count field is a byte or 16 bits wide; the text forms spread wraps over as many
    // lines as needed.
    int32_t maxCount = mode == 'B' ? 255 : mode == 'W' ? 65535 : INT32_MAX;
    if (static_cast<int64_t>(LogicalWraps.size()) > maxCount)
        return IntToStr(static_cast<int64_t>(LogicalWraps.size())) + " wraps are more than the form holds.";
    for (const TLogicalWrap& w : LogicalWraps) {
        bool fits;
        switch (mode) {
            case 'B': fits = w.PhysicalID >= 0 && w.PhysicalID <= 255 && w.LogicalID >= 0 && w.LogicalID <= 255; break;
            case 'W': fits = w.PhysicalID >= 0 && w.PhysicalID <= 65535 && w.LogicalID >= 0 && w.LogicalID <= 65535; break;
            // 'T' writes the physical ID as a raw byte and the logical ID in three digits; the
            // default, 'X', allows five digits for each.
            case 'T': fits = w.PhysicalID >= 0 && w.PhysicalID <= 255 && w.PhysicalID != 10 && w.LogicalID >= 0 && w.LogicalID <= 999; break;
            default: fits = w.PhysicalID >= 0 && w.PhysicalID <= 99999 && w.LogicalID >= 0 && w.LogicalID <= 99999; break;
        }
        if (!fits)
            return "the wrap " + IntToStr(w.PhysicalID) + ", " + IntToStr(w.LogicalID) + " does not fit the form.";
    }
    // An empty reason means every value fits the resolved form.
    return std::string();
}

bool TXMap::Save(TStream& stream, char mode) {
    char m = ResolveMode(mode);
    // The form is checked in full before the first byte is written, so a refused save leaves the
    // stream untouched.
    std::string reason = CheckForm(m);
    if (!reason.empty()) {
        LogWarning("Cannot save in " + FormName(m) + " mode: " + reason, SaveTag);
        LogWarning("Nothing was written.", SaveTag);
        return false;
    }
    switch (m) {
        case 'B': SaveBinary(stream, false); break;
        case 'W': SaveBinary(stream, true); break;
        case 'T': SaveText(stream, false); break;
        default: SaveText(stream, true); break;
    }
    return true;
}

bool TXMap::Save(const std::string& fileName, char mode) {
    TMemoryStream bytes;
    // The map is built in memory first, so the file is created only when the form fits.
    if (!Save(bytes, mode)) return false;
    TFileStream file(fileName, TFileMode::Create);
    if (bytes.Size() > 0) file.WriteBuffer(bytes.Memory(), bytes.Size());
    return true;
}

void TXMap::SaveBinary(TStream& stream, bool wide) const {
    std::string out = wide ? "MAPW" : "MAPB";
    // put8 keeps only the low byte; CheckForm has already ensured that each value fits its field.
    auto put8 = [&](int32_t v) { out += static_cast<char>(v & 0xFF); };
    auto put16 = [&](int32_t v) {
        put8(v);
        put8(v >> 8);
    };
    auto putText = [&](const std::string& t) {
        // An absent text is written as length 0, which the loader reads back as the value Clear
        // sets.
        if (IsUnset(t)) return put8(0);
        put8(static_cast<int32_t>(t.size()));
        out += t;
    };
    put8(Width);
    put8(Height);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            const int32_t t = GetTile(x + OriginX, y + OriginY);
            wide ? put16(t) : put8(t);
        }
    putText(Author);
    putText(MapName);
    putText(Game);
    const int32_t count = static_cast<int32_t>(LogicalWraps.size());
    wide ? put16(count) : put8(count);
    for (const TLogicalWrap& w : LogicalWraps) {
        wide ? put16(w.PhysicalID) : put8(w.PhysicalID);
        wide ? put16(w.LogicalID) : put8(w.LogicalID);
    }
    for (int32_t i = 0; i < ExtraLines->Count(); ++i) {
        const std::string& e = ExtraLines->Strings(i);
        put8(static_cast<int32_t>(e.size()));
        out += e;
    }
    // The zero length byte ends the extra lines for the reader.
    put8(0);
    stream.WriteString(out);
}

void TXMap::SaveText(TStream& stream, bool hex) const {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    line(hex ? "MAPX" : "MAPT");
    line("WI" + IntToStr(Width));
    line("HE" + IntToStr(Height));
    if (!IsUnset(Author)) line("AU" + Author);
    if (!IsUnset(MapName)) line("MN" + MapName);
    if (!IsUnset(Game)) line("GM" + Game);
    std::string groups;
    for (size_t i = 0; i < LogicalWraps.size(); ++i) {
        const TLogicalWrap& w = LogicalWraps[i];
        if (hex)
            groups += IntToStrPadded(w.PhysicalID, 5, '0') + IntToStrPadded(w.LogicalID, 5, '0');
        else
            groups += static_cast<char>(w.PhysicalID & 0xFF) + IntToStrPadded(w.LogicalID, 3, '0');
        // A wrap line is flushed once it holds 240 characters or more, or after the last wrap; an
        // empty wrap list writes no "LW" line.
        if (groups.size() >= 240 || i + 1 == LogicalWraps.size()) {
            line("LW" + groups);
            groups.clear();
        }
    }
    // A map without columns has no cells: rows for it would read back as
    // rows of a map whose width is missing.
    for (int32_t y = 0; Width > 0 && y < Height; ++y) {
        // Hex rows start with a separator and end each cell with a space, matching the
        // five-character stride the reader steps by.
        std::string row = hex ? "MP " : "MP";
        for (int32_t x = 0; x < Width; ++x) {
            int32_t t = GetTile(x + OriginX, y + OriginY);
            if (hex) row += IntToHex(static_cast<uint32_t>(t), 4) + " ";
            else row += static_cast<char>(t & 0xFF);
        }
        // Trailing spaces are dropped; the reader fills the missing cells with 32 again, so text
        // rows ending in spaces read back unchanged.
        line(TrimRightBlanks(row));
    }
    for (int32_t i = 0; i < ExtraLines->Count(); ++i) line("EX" + ExtraLines->Strings(i));
    // "XX" closes the map so the reader stops there.
    line("XX");
    stream.WriteString(out);
}

const TUnitInfo XMapUnitInfo = {"XMapUnit", "1.89", nullptr, nullptr};
