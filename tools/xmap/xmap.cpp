// xmap: the level makers' tool for tile maps and map packs.
//
//   xmap show FILE [--index N]          a map in any form, or a pack (its list, or map N)
//   xmap convert IN OUT --mode A|B|T|W|X
//   xmap pack OUT.mpk MAP... [--names A,B,...] [--mode B|T|W|X]
//   xmap unpack PACK DIR [--mode T]
//
// Maps and packs are read and written with the engine's own classes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "maps/XMapChainUnit.h"
#include "maps/XMapPackUnit.h"
#include "maps/XMapUnit.h"
#include "storage/RiffReaderUnit.h"
#include "maps/XMapPackWriterUnit.h"
#include "storage/SPackUnit.h"
#include "units/UnitTable.h"

namespace {

// Printed for --help on stdout, and after "no command" or a bad --log on stderr.
const char* const Usage =
    "usage: xmap [--log FILE] COMMAND ...\n"
    "\n"
    "  show FILE [--index N]\n"
    "      Prints a map (MAPB, MAPW, MAPT or MAPX): size, texts, wraps, extra lines\n"
    "      and the grid. For a map pack (RIFF, MPKT or MPKB) it lists the maps and\n"
    "      the chain, or prints map N (from 0) with --index N.\n"
    "  convert IN OUT --mode A|B|T|W|X\n"
    "      Rewrites a map in another form: A automatic (binary, 8 or 16 bit),\n"
    "      B 8-bit binary, T 8-bit text, W 16-bit binary, X 16-bit text.\n"
    "  pack OUT.mpk MAP... [--names NAME,NAME,...] [--mode B|T|W|X]\n"
    "      Writes a RIFF map pack: version 1, one map chunk per map in the given\n"
    "      order named 01, 02, ... (or the given names), and a chain playing the\n"
    "      maps in order. Maps are stored as they are, or rewritten with --mode.\n"
    "  unpack PACK DIR [--mode T]\n"
    "      Writes every map of a pack into DIR as NAME.map (default form T).\n"
    "\n"
    "  --log FILE   writes the engine's log (warnings, statuses) to FILE.\n"
    "  --help       this text.\n"
    "Errors go to standard error; the exit code is 1 on any error, 2 on bad usage.\n";

// Thrown for a bad command line; main turns it into exit code 2 and a hint to run --help.
struct TUsageError {
    std::string Message;
};

// Thrown when a file or map cannot be read, checked or written; main turns it into exit code 1.
struct TToolError {
    std::string Message;
};

// Engine exceptions from loading are rethrown as tool errors that name the file; the position is
// reset to 0 so every later reader starts at the first byte.
std::unique_ptr<TMemoryStream> ReadFile(const std::string& name) {
    auto s = std::make_unique<TMemoryStream>();
    try {
        s->LoadFromFile(name);
    } catch (const Exception& e) {
        throw TToolError{"cannot read " + name + ": " + e.Message()};
    }
    s->SetPosition(0);
    return s;
}

// The first four bytes name the form, e.g. "MAPT" or "RIFF"; a file shorter than four bytes yields
// a shorter string that matches no known form.
std::string Signature(TMemoryStream& s) {
    std::string sig = s.AsString().substr(0, 4);
    return sig;
}

// The stream counts as a pack when Translate turns its signature into anything other than "0"; the
// list given to it names RIFF, MPKT and MPKB.
bool IsPack(TMemoryStream& s) { return Translate(Signature(s), "RIFF,R,MPKT,T,MPKB,B,0") != "0"; }

// Loads one map from bytes; raises a tool error when it is no readable map.
std::unique_ptr<TXMap> LoadMap(TMemoryStream& bytes, const std::string& what) {
    // The signature is checked before any parsing, so a wrong file gets a plain message instead of
    // a loader error.
    const std::string sig = Signature(bytes);
    if (sig != "MAPB" && sig != "MAPW" && sig != "MAPT" && sig != "MAPX") {
        // A four-byte signature starting with "MAP" but of an unknown form, such as "MAPZ", is
        // reported as an unreadable form rather than as no map at all.
        if (sig.size() == 4 && sig.compare(0, 3, "MAP") == 0)
            throw TToolError{what + ": the form " + sig + " cannot be read"};
        throw TToolError{what + ": not a map (MAPB, MAPW, MAPT or MAPX)"};
    }
    auto map = std::make_unique<TXMap>();
    // Rewinds so Load reads from the first byte, whatever position the stream was left at.
    bytes.SetPosition(0);
    try {
        map->Load(bytes);
    } catch (const Exception& e) {
        throw TToolError{what + ": " + e.Message()};
    }
    // Load can finish without throwing and still leave a status other than "OK"; that status text
    // becomes the error.
    if (map->Status != "OK") throw TToolError{what + ": " + map->Status};
    return map;
}

// The letter is case-insensitive ("t" gives 'T') and must be a single character from allowed,
// which differs per command.
char ModeLetter(const std::string& mode, const std::string& allowed) {
    std::string m = UpperCase(mode);
    if (m.size() != 1 || allowed.find(m[0]) == std::string::npos)
        throw TUsageError{"--mode must be one of " + allowed + " (got \"" + mode + "\")"};
    return m[0];
}

// Saves the map in the given mode into a memory stream; a tool error when
// the form cannot hold it.
std::unique_ptr<TMemoryStream> SaveMap(TXMap& map, char mode, const std::string& what) {
    auto out = std::make_unique<TMemoryStream>();
    // On failure the asked mode is resolved to the form letter it stands for, so the message names
    // a concrete MAP form and gives CheckForm's reason for it.
    if (!map.Save(*out, mode)) {
        char used = map.ResolveMode(mode);
        throw TToolError{"cannot write " + what + " as MAP" + std::string(1, used) + ": " + map.CheckForm(used)};
    }
    return out;
}

void WriteFile(const std::string& name, TMemoryStream& bytes) {
    try {
        bytes.SaveToFile(name);
    } catch (const Exception& e) {
        throw TToolError{"cannot write " + name + ": " + e.Message()};
    }
}

// Bytes outside 32..126 are shown as \x and two hex digits, so a tab shows as "\x09" and the
// output stays on one line.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += "\\x" + IntToHex(c, 2);
    }
    return out;
}

void ShowMap(TXMap& map, std::ostream& out) {
    out << "Size: " << map.Width << " x " << map.Height << "\n";
    out << "Author: " << Printable(map.Author) << "\n";
    out << "Map name: " << Printable(map.MapName) << "\n";
    out << "Game: " << Printable(map.Game) << "\n";
    out << "Wraps: " << map.LogicalWraps.size() << "\n";
    for (const TLogicalWrap& w : map.LogicalWraps) out << "  " << w.PhysicalID << " -> " << w.LogicalID << "\n";
    out << "Extra lines: " << map.ExtraLines->Count() << "\n";
    for (int32_t i = 0; i < map.ExtraLines->Count(); ++i) out << "  " << Printable(map.ExtraLines->Strings(i)) << "\n";
    // One character per cell when every tile is a printable character,
    // otherwise four hexadecimal digits per cell.
    bool text = true;
    for (int32_t t : map.PhysicalTiles)
        if (t < 32 || t > 126) text = false;
    out << "Grid" << (text ? " (characters):" : " (hexadecimal tile IDs):") << "\n";
    for (int32_t y = 0; y < map.Height; ++y) {
        std::string row;
        for (int32_t x = 0; x < map.Width; ++x) {
            int32_t t = map.GetTile(x, y);
            if (text) row += static_cast<char>(t);
            else row += (x ? " " : "") + IntToHex(static_cast<uint32_t>(t), 4);
        }
        out << row << "\n";
    }
}

// An empty entry list is taken as a failed read, so a pack with no readable maps is reported
// instead of listed as empty.
std::unique_ptr<TXMapPack> LoadPack(TMemoryStream& bytes, const std::string& what) {
    auto pack = std::make_unique<TXMapPack>();
    pack->Load(bytes);
    if (pack->Entries.empty()) throw TToolError{what + ": no maps could be read from this pack"};
    return pack;
}

// Only parses the number; the caller checks it against the pack's size.
int32_t IndexValue(const std::string& text) {
    int32_t v;
    if (!TryStrToInt(text, v)) throw TUsageError{"--index needs a number (got \"" + text + "\")"};
    return v;
}

struct TArgs {
    std::vector<std::string> Positional;
    std::string Index, Mode, Names;
    // Kept apart from Index because "--index ''" must still count as given; IndexValue then
    // refuses the empty text.
    bool HaveIndex = false;
};

// Options may stand anywhere among the positional arguments, and a repeated option overwrites the
// earlier value. A lone "-" and any word not starting with '-' are positional.
TArgs ParseArgs(const std::vector<std::string>& args) {
    TArgs a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        // Takes the next argument as the option's value even when it starts with '-', and moves i
        // past it so the loop does not see it again.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) throw TUsageError{s + " needs a value"};
            into = args[++i];
        };
        if (s == "--index") {
            value(a.Index);
            a.HaveIndex = true;
        } else if (s == "--mode") {
            value(a.Mode);
        } else if (s == "--names") {
            value(a.Names);
        } else if (s.size() > 1 && s[0] == '-' && s != "-") {
            throw TUsageError{"unknown option " + s};
        } else {
            a.Positional.push_back(s);
        }
    }
    return a;
}

// Packs are told apart by signature first; --index is accepted only for packs and is refused for a
// single map.
int Show(const TArgs& a) {
    if (a.Positional.size() != 1) throw TUsageError{"show needs one FILE"};
    const std::string& name = a.Positional[0];
    std::unique_ptr<TMemoryStream> bytes = ReadFile(name);
    if (IsPack(*bytes)) {
        std::unique_ptr<TXMapPack> pack = LoadPack(*bytes, name);
        if (!a.HaveIndex) {
            std::cout << "Pack: " << name << "\nMaps: " << pack->Entries.size() << "\n";
            for (size_t i = 0; i < pack->Entries.size(); ++i) {
                const TXMapPackEntry& e = pack->Entries[i];
                // Each entry line shows its index from 0, name, stored form, size in bytes and,
                // when present, its note.
                std::cout << "  " << i << "  \"" << Printable(e.Name) << "\"  " << Signature(*e.Data) << "  "
                          << e.Data->Size() << " bytes" << (e.Note.empty() ? "" : "  note \"" + Printable(e.Note) + "\"")
                          << "\n";
            }
            std::cout << "Chain: " << pack->Chain->Steps->Count() << " steps\n";
            for (int32_t i = 0; i < pack->Chain->Steps->Count(); ++i)
                std::cout << "  " << Printable(pack->Chain->Steps->Strings(i)) << "\n";
            return 0;
        }
        const int32_t index = IndexValue(a.Index);
        // Indices count from 0: in a pack of 3 maps, index 3 is refused.
        if (index < 0 || index >= static_cast<int32_t>(pack->Entries.size()))
            throw TToolError{name + ": no map " + a.Index + " (the pack holds " +
                             std::to_string(pack->Entries.size()) + ", from 0)"};
        TMemoryStream& data = *pack->Entries[static_cast<size_t>(index)].Data;
        std::unique_ptr<TXMap> map = LoadMap(data, name + " map " + a.Index);
        std::cout << "Pack: " << name << "\nMap " << index << ": \""
                  << Printable(pack->Entries[static_cast<size_t>(index)].Name) << "\"\nForm: " << Signature(data)
                  << "\n";
        ShowMap(*map, std::cout);
        return 0;
    }
    if (a.HaveIndex) throw TUsageError{"--index applies to map packs only"};
    std::unique_ptr<TXMap> map = LoadMap(*bytes, name);
    std::cout << "File: " << name << "\nForm: " << Signature(*bytes) << "\n";
    ShowMap(*map, std::cout);
    return 0;
}

int Convert(const TArgs& a) {
    if (a.Positional.size() != 2) throw TUsageError{"convert needs IN and OUT"};
    // Convert has no default form, so --mode is required here, unlike pack and unpack.
    if (a.Mode.empty()) throw TUsageError{"convert needs --mode A|B|T|W|X"};
    const char mode = ModeLetter(a.Mode, "ABTWX");
    std::unique_ptr<TMemoryStream> bytes = ReadFile(a.Positional[0]);
    std::unique_ptr<TXMap> map = LoadMap(*bytes, a.Positional[0]);
    std::unique_ptr<TMemoryStream> out = SaveMap(*map, mode, a.Positional[1]);
    WriteFile(a.Positional[1], *out);
    // The form reported is read from the bytes actually written, so mode A shows which binary form
    // was chosen.
    std::cout << "Wrote " << a.Positional[1] << " as " << out->AsString().substr(0, 4) << "\n";
    return 0;
}

// Empty parts are kept: "a,,b" gives "a", "", "b", and a trailing comma adds an empty last name;
// the caller then compares the count with the number of maps.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

int Pack(const TArgs& a) {
    if (a.Positional.size() < 2) throw TUsageError{"pack needs OUT.mpk and at least one MAP"};
    const std::string& outName = a.Positional[0];
    const std::vector<std::string> files(a.Positional.begin() + 1, a.Positional.end());
    // Mode 0 means no --mode: each map's original bytes go into the pack unchanged.
    const char mode = a.Mode.empty() ? 0 : ModeLetter(a.Mode, "BTWX");
    std::vector<std::string> names;
    if (!a.Names.empty()) {
        names = SplitNames(a.Names);
        if (names.size() != files.size())
            throw TUsageError{"--names gives " + std::to_string(names.size()) + " names for " +
                              std::to_string(files.size()) + " maps"};
    } else {
        for (size_t i = 0; i < files.size(); ++i) names.push_back(IntToStrPadded(static_cast<int32_t>(i + 1), 2, '0'));
    }
    // Each name is limited to 255 bytes; the message shows only its first 20 bytes.
    for (const std::string& n : names)
        if (n.size() > 255) throw TUsageError{"the map name \"" + n.substr(0, 20) + "...\" is longer than 255 bytes"};

    // The pack is built in memory and written only after every map was read, so an unreadable map
    // leaves no partial output file.
    TMemoryStream out;
    TXMapPackWriter pack(out);
    for (size_t i = 0; i < files.size(); ++i) {
        std::unique_ptr<TMemoryStream> bytes = ReadFile(files[i]);
        // Loaded even when stored as-is, so a broken map is refused rather than packed.
        std::unique_ptr<TXMap> map = LoadMap(*bytes, files[i]);  // every map must be readable
        // Without a mode, the bytes read from disk are moved into the pack unchanged.
        std::unique_ptr<TMemoryStream> stored = mode ? SaveMap(*map, mode, files[i]) : std::move(bytes);
        pack.AddMap(names[i], stored->AsString());
    }
    // Finish must come before the stream is written out.
    pack.Finish();
    WriteFile(outName, out);
    std::cout << "Wrote " << outName << " with " << files.size() << " maps\n";
    return 0;
}

// A pack entry's name as a file name: names that are empty or could leave
// the directory become the entry's number.
std::string EntryFileName(const std::string& name, size_t index) {
    // A name is replaced by the entry's number when it is empty, "." or "..", contains '/' or
    // '\\', or holds a control byte; entry index 0 named "../x" becomes "01.map".
    bool safe = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
    for (unsigned char c : name)
        if (c < 32) safe = false;
    return (safe ? name : IntToStrPadded(static_cast<int32_t>(index + 1), 2, '0')) + ".map";
}

int Unpack(const TArgs& a) {
    if (a.Positional.size() != 2) throw TUsageError{"unpack needs PACK and DIR"};
    // Unpack defaults to 8-bit text and, unlike pack, also accepts A.
    const char mode = a.Mode.empty() ? 'T' : ModeLetter(a.Mode, "ABTWX");
    std::unique_ptr<TMemoryStream> bytes = ReadFile(a.Positional[0]);
    if (!IsPack(*bytes)) throw TToolError{a.Positional[0] + ": not a map pack (RIFF, MPKT or MPKB)"};
    std::unique_ptr<TXMapPack> pack = LoadPack(*bytes, a.Positional[0]);
    std::string dir = a.Positional[1];
    // Only the last directory level is created; a missing parent makes mkdir fail and errno gives
    // the reason.
    if (!DirectoryExists(dir) && mkdir(dir.c_str(), 0777) != 0)
        throw TToolError{"cannot create the directory " + dir + ": " + std::strerror(errno)};
    // A trailing '/' is added so file names can simply be appended.
    if (dir.back() != '/') dir += '/';
    std::vector<std::string> used;
    for (size_t i = 0; i < pack->Entries.size(); ++i) {
        const std::string what = a.Positional[0] + " map " + std::to_string(i);
        std::unique_ptr<TXMap> map = LoadMap(*pack->Entries[i].Data, what);
        std::unique_ptr<TMemoryStream> out = SaveMap(*map, mode, what);
        // A name met before would overwrite its map: the entry's number is
        // used instead, with "_" added until the name is new.
        std::string base = EntryFileName(pack->Entries[i].Name, i);
        auto taken = [&](const std::string& n) { return std::find(used.begin(), used.end(), n) != used.end(); };
        // Example: entry 0 named "02" writes "02.map"; entry 1 with an empty name also maps to
        // "02.map", which is taken, so "02" grows to "02_" and the file is "02_.map".
        if (taken(base)) {
            std::string number = IntToStrPadded(static_cast<int32_t>(i + 1), 2, '0');
            while (taken(number + ".map")) number += '_';
            base = number + ".map";
        }
        used.push_back(base);
        const std::string file = dir + base;
        WriteFile(file, *out);
        std::cout << "Wrote " << file << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --log are handled anywhere on the line before the command is read; --help wins
    // even after a command.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string logFile;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (args[i] == "--log") {
            if (i + 1 >= args.size()) {
                std::cerr << "xmap: --log needs a value\n" << Usage;
                return 2;
            }
            logFile = args[i + 1];
            // The option and its value are removed so ParseArgs never sees them; i is stepped back
            // so the element that moved into place i is checked as well.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            --i;
        }
    }
    if (args.empty()) {
        std::cerr << "xmap: no command given\n" << Usage;
        return 2;
    }
    // Without --log the engine is started with logging off; with it, the engine's main log goes to
    // the given file.
    SetCommandLine(argv[0], logFile.empty() ? std::vector<std::string>{"-nolog"}
                                            : std::vector<std::string>{"-mainlog", logFile});
    // The engine units are started before any map or pack class is used, and StopUnits runs after
    // the catches, whichever error was caught.
    StartUnits(SelectUnits({"core", "compression", "storage", "maps"}));
    int result = 1;
    try {
        const std::string command = args[0];
        TArgs a = ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()));
        if (command == "show") result = Show(a);
        else if (command == "convert") result = Convert(a);
        else if (command == "pack") result = Pack(a);
        else if (command == "unpack") result = Unpack(a);
        else throw TUsageError{"unknown command " + command};
    } catch (const TUsageError& e) {
        std::cerr << "xmap: " << e.Message << "\n(xmap --help lists the commands)\n";
        result = 2;
    } catch (const TToolError& e) {
        std::cerr << "xmap: " << e.Message << "\n";
        result = 1;
    } catch (const std::exception& e) {
        std::cerr << "xmap: " << e.what() << "\n";
        result = 1;
    }
    StopUnits();
    return result;
}
