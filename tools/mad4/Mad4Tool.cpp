/*
 * Runs the mad4 command-line tool. Mad4Main looks for a help request and then hands the first
 * argument's command, with the remaining arguments, to one handler per command. Each handler
 * checks its arguments, mounts the archive through OpenArchive and prints results to out and
 * problems to err. list, cat and extract mount read-only; add and delete mount writable and call
 * Unmount after their changes. append first checks the archive read-only, then writes the
 * executable. A malformed command line throws TUsageError, which Mad4Main turns into exit code 2
 * with a hint. Any other std::exception gives 1.
 */
#include "Mad4Tool.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "compression/CompressorUnit.h"
#include "core/Exceptions.h"
#include "core/FileLayer.h"
#include "core/Lists.h"
#include "core/Logger.h"
#include "core/ParametersUnit.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

// Printed to out for a help request, and to err (exit code 2) when there is no command at all.
const char* const Mad4Usage =
    "Usage: mad4 COMMAND ARGUMENTS [--log FILE]\n"
    "\n"
    "Works on MAD4 archives: standalone archive files and archives appended to\n"
    "another file (such as the game executable), which are found through the\n"
    "archive's trailer. Entry names are compared ignoring letter case.\n"
    "\n"
    "Commands:\n"
    "  list ARCHIVE\n"
    "      One line per entry: name, chunk type (COMP packed, RAWD stored,\n"
    "      LINK second name of another entry, FVER version strings), packing\n"
    "      method, stored size and unpacked size in bytes; then the archive's\n"
    "      version strings when it has them.\n"
    "  cat ARCHIVE NAME\n"
    "      Writes the unpacked bytes of entry NAME to standard output.\n"
    "  extract ARCHIVE [NAME...] [-C DIR]\n"
    "      Writes the named entries (all entries when none is named) as files\n"
    "      below DIR (default: the current directory; created when missing).\n"
    "      Backslashes in entry names become directory separators. Names\n"
    "      holding \"..\", starting with \"/\" or \"\\\" or with a drive prefix\n"
    "      (\"C:\") are refused and never written.\n"
    "  add ARCHIVE FILE... [--level N | --method M] [--as NAME]\n"
    "      Packs each FILE into the archive under its file name (or NAME, for\n"
    "      a single FILE), replacing an entry of that name. The archive is\n"
    "      created when missing. --level N searches packing methods at level\n"
    "      0 (stored) to 4 (every filter and coder), default 1 (zlib or\n"
    "      stored); --method M (0..127, decimal or 0x hexadecimal) tries that\n"
    "      method byte against storing. The smaller result is kept.\n"
    "  delete ARCHIVE NAME...\n"
    "      Turns the named entries into free space.\n"
    "  append EXECUTABLE ARCHIVE\n"
    "      Appends the standalone ARCHIVE to EXECUTABLE, which then mounts it\n"
    "      through the trailer at its end.\n"
    "  --help\n"
    "      Shows this text.\n"
    "\n"
    "Options:\n"
    "  --log FILE   writes the engine's log to FILE (default: no log)\n"
    "\n"
    "Errors are reported on standard error; the exit code is 0 on success, 1\n"
    "when a command failed and 2 for a malformed command line.\n";

// Rejects an empty name, an embedded NUL, any "..", even inside a name such as "a..b", a leading
// '/' or '\', and a letter followed by ':'. For example, "data\x.bin" passes, while "C:x" and
// "..\x" fail. Extract checks every name before writing.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    return true;
}

namespace {

// A plain struct, not a std::exception, so only Mad4Main's own catch turns it into exit code 2.
struct TUsageError {
    std::string Message;
};

using TArchive = std::unique_ptr<TMAD4MidLevel>;

// What the damage of an archive is, for messages.
std::string DamageText(TMAD4MidLevel& a) {
    // Counts the bytes from DamageStart to the end of the mounted stream.
    int64_t size = a.Stream ? a.Stream->Size() : 0;
    return "its chunks end at offset " + IntToStr(a.DamageStart) + ", " + IntToStr(size - a.DamageStart) +
           " bytes from there on cannot be read";
}

// Mounts an archive; nullptr (and a message) when it does not exist (and
// create is false) or holds no archive.
TArchive OpenArchive(const std::string& file, bool readOnly, bool create, std::ostream& err) {
    // With create set, a missing file goes straight to Mount; add is the only caller here that
    // passes it.
    if (!create && !FileExists(file)) {
        err << "mad4: " << file << ": no such file\n";
        return nullptr;
    }
    auto archive = std::make_unique<TMAD4MidLevel>();
    archive->Mount(file, readOnly);
    // A non-zero Status after Mount is reported as "not a MAD4 archive". The unique_ptr frees the
    // object.
    if (archive->Status != 0) {
        err << "mad4: " << file << ": not a MAD4 archive\n";
        return nullptr;
    }
    // Damage and a read-only mount matter only for writable opens; list still shows a damaged
    // archive and reports the damage.
    if (!readOnly && archive->Damaged) {
        err << "mad4: " << file << ": damaged archive (" << DamageText(*archive) << "); nothing is written\n";
        archive->Unmount();
        return nullptr;
    }
    if (!readOnly && archive->ReadOnly) {
        err << "mad4: " << file << ": in use by another program; nothing is written\n";
        archive->Unmount();
        return nullptr;
    }
    return archive;
}

std::string TypeOf(TMAD4MidLevel& a, const TMAD4FileData& f) {
    const TMAD4ChunkData* c = a.GetChunk(a.IndexOfChunk(f.ChunkStart));
    return c ? FourCCToStr(c->FourCC) : "????";
}

// Method name, unpacked size of one entry for the listing.
void Describe(TMAD4MidLevel& a, int32_t index, const std::string& type, std::string& method,
              std::string& unpacked) {
    // The listing's method and unpacked-size columns stay "-" unless a case below fills them.
    const TMAD4FileData& f = *a.GetFile(index);
    method = "-";
    unpacked = "-";
    if (type == "COMP") {
        uint8_t m = 0;
        a.Stream->SetPosition(f.DataStart);
        // The first data byte of a COMP entry is its packing method. An empty entry or a failed
        // read shows "?".
        method = f.DataSize > 0 && a.Stream->ReadU8(m) ? TCompressor::NameOfMethod(m) : "?";
    } else if (type == "RAWD") {
        method = "None";
    } else if (type == "LINK") {
        // A LINK entry names its target, or shows "(dangling)" when no entry has the target chunk.
        const TMAD4FileData* target = a.GetFile(a.IndexOfFileChunk(f.LinkTarget));
        method = target ? "-> " + target->Name : "-> (dangling)";
    }
    if (type == "COMP" || type == "RAWD" || type == "LINK") {
        try {
            // The unpacked size comes from opening the whole entry. A zlib error shows "corrupt"
            // instead of aborting the listing.
            auto data = a.OpenFile(index);
            unpacked = data ? IntToStr(data->Size()) : "-";
        } catch (const EZlibError&) {
            unpacked = "corrupt";
        }
    }
}

std::string PadRight(const std::string& s, size_t width) {
    // Pads with spaces up to width and never truncates; longer text passes through unchanged.
    return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

std::string PadLeft(const std::string& s, size_t width) {
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) throw TUsageError{"list takes one ARCHIVE"};
    TArchive a = OpenArchive(args[0], true, false, err);
    if (!a) return 1;
    struct TRow {
        std::string Name, Type, Method, Stored, Unpacked;
    };
    std::vector<TRow> rows;
    // The starting widths are the lengths of the "Name" and "Method" headers, so the header always
    // fits its column.
    size_t nameWidth = 4, methodWidth = 6;
    // All rows are built first so the column widths are known before anything is printed.
    for (int32_t i = 0; i < a->FileCount(); ++i) {
        const TMAD4FileData* f = a->GetFile(i);
        TRow row;
        row.Name = f->Name;
        row.Type = TypeOf(*a, *f);
        Describe(*a, i, row.Type, row.Method, row.Unpacked);
        row.Stored = IntToStr(f->DataSize);
        nameWidth = std::max(nameWidth, row.Name.size());
        methodWidth = std::max(methodWidth, row.Method.size());
        rows.push_back(row);
    }
    out << PadRight("Name", nameWidth) << "  Type  " << PadRight("Method", methodWidth) << "  " << PadLeft("Stored", 10)
        << "  " << PadLeft("Unpacked", 10) << "\n";
    for (const auto& r : rows)
        out << PadRight(r.Name, nameWidth) << "  " << r.Type << "  " << PadRight(r.Method, methodWidth) << "  "
            << PadLeft(r.Stored, 10) << "  " << PadLeft(r.Unpacked, 10) << "\n";
    out << rows.size() << (rows.size() == 1 ? " entry" : " entries");
    // A start above zero means the archive is appended behind other data, such as an executable.
    if (a->ArchiveStart > 0) out << ", archive starts at offset " << a->ArchiveStart;
    out << "\n";
    if (a->Damaged) out << "Damaged archive: " << DamageText(*a) << "; it is never written\n";
    // Version lines appear only when the archive has the "*V" entry.
    if (a->Exists("*V")) {
        out << "Version 1: " << a->Version1 << "\n";
        out << "Version 2: " << a->Version2 << "\n";
    }
    return 0;
}

int Cat(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) throw TUsageError{"cat takes ARCHIVE and NAME"};
    TArchive a = OpenArchive(args[0], true, false, err);
    if (!a) return 1;
    auto data = a->Open(args[1]);
    // Exists tells a missing entry apart from one that exists but cannot be opened.
    if (!data) {
        err << "mad4: " << args[1] << ": " << (a->Exists(args[1]) ? "cannot be opened" : "no such entry") << " in "
            << args[0] << "\n";
        return 1;
    }
    out.write(reinterpret_cast<const char*>(data->Memory()), static_cast<std::streamsize>(data->Size()));
    // The state of out after writing gives the exit code.
    return out ? 0 : 1;
}

// Creates every directory of path (which ends with a file name) below base.
bool MakeParents(const std::string& base, const std::string& relative, std::ostream& err) {
    // Each '/' in relative ends one directory to create below base; the final component is taken
    // as the file name and is not created. For example, base "out/" and relative "a/b/c.bin"
    // create "out/a" and then "out/a/b", parents first. An existing directory, or EEXIST from a
    // race, is not an error.
    size_t pos = 0;
    while ((pos = relative.find('/', pos)) != std::string::npos) {
        std::string dir = base + relative.substr(0, pos);
        ++pos;
        if (dir.empty() || dir == "." || DirectoryExists(dir)) continue;
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            err << "mad4: cannot create directory " << dir << ": " << std::strerror(errno) << "\n";
            return false;
        }
    }
    return true;
}

int Extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> names;
    std::string dir;
    bool haveDir = false;
    // args[0] is the archive, so parsing starts at 1. "-C" may appear anywhere after it, and the
    // last one wins.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-C") {
            if (i + 1 >= args.size()) throw TUsageError{"-C needs a directory"};
            dir = args[++i];
            haveDir = true;
        } else {
            names.push_back(args[i]);
        }
    }
    if (args.empty()) throw TUsageError{"extract takes an ARCHIVE"};
    if (haveDir && dir.empty()) throw TUsageError{"-C needs a directory"};
    TArchive a = OpenArchive(args[0], true, false, err);
    if (!a) return 1;
    // Entries are opened by their place: names that differ only in case
    // each give their own bytes.
    std::vector<int32_t> indexes;
    // With no names given, every entry except "*V" is extracted. indexes stays parallel to names.
    if (names.empty()) {
        for (int32_t i = 0; i < a->FileCount(); ++i)
            if (a->GetFile(i)->Name != "*V") {
                names.push_back(a->GetFile(i)->Name);
                indexes.push_back(i);
            }
    } else {
        // IndexOf gives a negative index for an unknown name; the loop below reports that case as
        // "no such entry".
        for (const auto& name : names) indexes.push_back(a->IndexOf(name));
    }

    std::string base = haveDir ? dir : ".";
    // base always ends in '/', so it can be joined directly with a relative path.
    if (base.back() != '/') base += '/';
    if (haveDir && !DirectoryExists(dir)) {
        // With an empty base and a path ending in '/', MakeParents creates every level of the -C
        // directory, the last one included.
        if (!MakeParents("", base, err)) return 1;
    }
    int code = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string& name = names[k];
        // An unsafe name is skipped and sets exit code 1; the remaining entries are still
        // extracted.
        if (!IsSafeEntryName(name)) {
            err << "mad4: refusing to extract \"" << name << "\": the name leaves the target directory\n";
            code = 1;
            continue;
        }
        std::unique_ptr<TMemoryStream> data;
        try {
            data = a->OpenFile(indexes[k]);
        } catch (const EZlibError& e) {
            err << "mad4: " << name << ": corrupt packed data (" << e.what() << ")\n";
            code = 1;
            continue;
        }
        if (!data) {
            err << "mad4: " << name << ": " << (indexes[k] >= 0 ? "cannot be opened" : "no such entry") << " in "
                << args[0] << "\n";
            code = 1;
            continue;
        }
        // Backslashes become separators only after the safety check, which rejects both kinds of
        // leading separator.
        std::string relative = ReplaceAll(name, "\\", "/");
        if (!MakeParents(base, relative, err)) {
            code = 1;
            continue;
        }
        try {
            data->SaveToFile(base + relative);
        } catch (const EStreamError& e) {
            err << "mad4: " << e.what() << "\n";
            code = 1;
            continue;
        }
        // One line per written entry. The command returns 1 if any entry failed.
        out << "extracted " << name << " (" << data->Size() << " bytes)\n";
    }
    return code;
}

int32_t ParseNumber(const std::string& option, const std::string& text, int32_t low, int32_t high) {
    int32_t value = 0;
    // Both range ends are inclusive; text that does not parse is reported the same way as a value
    // out of range.
    if (!TryStrToInt(text, value) || value < low || value > high)
        throw TUsageError{option + " needs a number from " + IntToStr(low) + " to " + IntToStr(high) + ", not \"" +
                          text + "\""};
    return value;
}

int Add(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    // A method of -1 means no method was given; it is passed on to Add as is.
    int32_t level = 1, method = -1;
    bool haveLevel = false, haveMethod = false, haveAs = false;
    std::string as;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--level" || a == "--method" || a == "--as") {
            if (i + 1 >= args.size()) throw TUsageError{a + " needs a value"};
            const std::string& v = args[++i];
            if (a == "--level") {
                level = ParseNumber(a, v, 0, 4);
                haveLevel = true;
            } else if (a == "--method") {
                method = ParseNumber(a, v, 0, 127);
                haveMethod = true;
            } else {
                as = v;
                haveAs = true;
            }
        } else {
            files.push_back(a);
        }
    }
    // This check comes after the loop, which simply does not run when args is empty.
    if (args.empty() || files.empty()) throw TUsageError{"add takes ARCHIVE and at least one FILE"};
    if (haveLevel && haveMethod) throw TUsageError{"--level and --method exclude each other"};
    if (haveAs && files.size() != 1) throw TUsageError{"--as names exactly one FILE"};
    if (haveAs && as.empty()) throw TUsageError{"--as needs a name"};

    std::vector<std::pair<std::string, std::string>> work;  // file, entry name
    // Every file and entry name is checked before the archive is mounted, so a bad argument leaves
    // the archive untouched.
    for (const auto& f : files) {
        std::string name = haveAs ? as : ExtractFileName(f);
        if (!FileExists(f)) {
            err << "mad4: " << f << ": no such file\n";
            return 1;
        }
        if (name.empty() || name.size() > TMAD4MidLevel::MaxNameLength) {
            err << "mad4: \"" << name << "\": entry names have 1 to 255 bytes\n";
            return 1;
        }
        work.emplace_back(f, name);
    }
    TArchive a = OpenArchive(args[0], false, true, err);
    if (!a) return 1;
    // The level is set even when --method was given; then it stays at the default of 1.
    a->CompressionLevel = level;
    for (const auto& [file, name] : work) {
        TMemoryStream data;
        data.LoadFromFile(file);
        // Add returns a ratio in hundredths of a percent, or a negative value on failure. For
        // example, 4250 prints as "42.50%".
        int32_t ratio = a->Add(name, data, method);
        if (ratio < 0) {
            err << "mad4: " << name << ": could not be added\n";
            return 1;
        }
        // The entry is looked up again to report its stored size, with 0 if it cannot be found.
        const TMAD4FileData* entry = a->GetFile(a->IndexOf(name));
        out << "added " << name << ": " << a->LastMethodName << ", " << data.Size() << " -> "
            << (entry ? entry->DataSize : 0) << " bytes (" << ratio / 100 << "." << IntToStrPadded(ratio % 100, 2, '0')
            << "%)\n";
    }
    a->Unmount();
    return 0;
}

int Delete(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) throw TUsageError{"delete takes ARCHIVE and at least one NAME"};
    TArchive a = OpenArchive(args[0], false, false, err);
    if (!a) return 1;
    int code = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        // Each name is deleted on its own: a missing name sets exit code 1, but the other names
        // are still deleted.
        if (a->Delete(args[i], false)) {
            out << "deleted " << args[i] << "\n";
        } else {
            err << "mad4: " << args[i] << ": no such entry in " << args[0] << "\n";
            code = 1;
        }
    }
    a->Unmount();
    return code;
}

int Append(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) throw TUsageError{"append takes EXECUTABLE and ARCHIVE"};
    const std::string& exe = args[0];
    const std::string& archive = args[1];
    for (const auto& f : args)
        if (!FileExists(f)) {
            err << "mad4: " << f << ": no such file\n";
            return 1;
        }
    // Device and inode catch two different paths to the same file. A failed stat skips the check.
    // a.st_mode is reused later for chmod.
    struct stat a, b;
    if (::stat(exe.c_str(), &a) == 0 && ::stat(archive.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        err << "mad4: " << exe << " and " << archive << " are the same file\n";
        return 1;
    }
    TMemoryStream bytes;
    bytes.LoadFromFile(archive);
    {
        // Only a standalone archive that ends in its trailer can be found
        // again at the end of another file.
        TArchive check = OpenArchive(archive, true, false, err);
        if (!check) return 1;
        int64_t size = bytes.Size();
        // The archive must start at offset 0 and hold at least 20 bytes. Its last 12 bytes must
        // read "ENDS", the number 4 and the archive's total length. For example, a 5000-byte
        // archive must end with "ENDS", 4, 5000.
        bool standalone = check->ArchiveStart == 0 && size >= 20;
        if (standalone) {
            bytes.SetPosition(size - 12);
            char tag[4];
            int32_t four = 0, length = 0;
            standalone = bytes.Read(tag, 4) == 4 && std::memcmp(tag, "ENDS", 4) == 0 && bytes.ReadI32(four) &&
                         four == 4 && bytes.ReadI32(length) && length == size;
        }
        if (!standalone) {
            err << "mad4: " << archive << ": not a standalone MAD4 archive ending in its trailer\n";
            return 1;
        }
    }
    // The executable with the archive behind it is written to a new file
    // beside it and renamed over it once on the disk: a failure or a stop
    // leaves the executable as it was.
    int64_t offset;
    std::string temporary = exe + ".new";
    try {
        TMemoryStream original;
        original.LoadFromFile(exe);
        // The executable's old size is where the archive will start.
        offset = original.Size();
        std::unique_ptr<TStream> target = FileLayer().Open(temporary, TFileMode::Create);
        original.SetPosition(0);
        target->CopyFrom(original, original.Size());
        bytes.SetPosition(0);
        target->CopyFrom(bytes, bytes.Size());
        target->Flush();
        target.reset();
        // The executable stays executable.
        ::chmod(temporary.c_str(), a.st_mode & 07777);
        FileLayer().Rename(temporary, exe);
    } catch (const std::exception& e) {
        // The rename is the last step, so after any exception only the temporary file needs
        // removing.
        FileLayer().Remove(temporary);
        err << "mad4: " << exe << ": " << e.what() << "; the file is unchanged\n";
        return 1;
    }
    TArchive mounted = OpenArchive(exe, true, false, err);
    // Mounting the result must find the archive exactly at the old end of the executable.
    if (!mounted || mounted->ArchiveStart != offset) {
        err << "mad4: " << exe << ": the appended archive is not found again\n";
        return 1;
    }
    out << "appended " << archive << " (" << bytes.Size() << " bytes) to " << exe << " at offset " << offset << "\n";
    return 0;
}

}  // namespace

int Mad4Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A help request wins anywhere on the line, so "add x --help" prints help; "help" counts only
    // as the first word.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == "--help" || args[i] == "-h" || (i == 0 && args[i] == "help")) {
            out << Mad4Usage;
            return 0;
        }
    if (args.empty()) {
        err << Mad4Usage;
        return 2;
    }
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (command == "list") return List(rest, out, err);
        if (command == "cat") return Cat(rest, out, err);
        if (command == "extract") return Extract(rest, out, err);
        if (command == "add") return Add(rest, out, err);
        if (command == "delete") return Delete(rest, out, err);
        if (command == "append") return Append(rest, out, err);
        // Any other first word is a usage error, so it exits with code 2.
        throw TUsageError{"unknown command \"" + command + "\""};
    } catch (const TUsageError& e) {
        err << "mad4: " << e.Message << "\nTry \"mad4 --help\".\n";
        return 2;
    } catch (const std::exception& e) {
        err << "mad4: " << e.what() << "\n";
        return 1;
    }
}
