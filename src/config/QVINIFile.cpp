/*
 * Reads INI text once into memory and answers lookups from it. LoadFromStream files each header as
 * an entry of Sections: a suffix of =0 or =1 records its type, and its object holds the section's
 * lines. FirstSection maps each upper-cased name to that name's first entry. All readers go
 * through FindSection, TypeAt, LinesAt and ValueIn. Misusing the list lookups logs a warning under
 * the labels below and returns an empty result.
 */
#include "config/QVINIFile.h"

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "storage/QVStream.h"

namespace {

const char* const SrcReadRGB = "QVINIFile, TIniFile.ReadRGB";
const char* const SrcReadListItem = "QVINIFile, TIniFile.ReadListItem";
const char* const SrcListItemCount = "QVINIFile, TIniFile.ListItemCount";

}  // namespace

TIniFile::TIniFile(const std::string& name, bool readOnly) : Sections(std::make_unique<TStringList>(true)) {
    // Only the read-only form exists: the name is not kept, so nothing can
    // ever be written back.
    if (!readOnly) FileName = name;
    std::unique_ptr<TStream> stream = OpenResource(name);
    LoadFromStream(*stream);
}

TIniFile::TIniFile(TStream& stream) : Sections(std::make_unique<TStringList>(true)) { LoadFromStream(stream); }

TIniFile::~TIniFile() = default;

void TIniFile::LoadFromStream(TStream& stream) {
    int32_t current = -1;         // first section of the current name
    int32_t currentHeaderType = stNormal;  // the type written in the current header
    std::string line;
    while (stream.Remaining() > 0) {
        ReadLine(stream, line);
        // Blank lines are dropped only inside a normal section. In a list section they are kept
        // for now, so blank lines between list items survive and only the trailing ones are
        // removed after reading.
        if (current >= 0 && currentHeaderType == stNormal && TrimBlanks(line).empty()) continue;
        // Only lines holding '[' are trimmed, so headers may be indented while values and list
        // lines keep their blanks. An indented ';' line without '[' is therefore not a comment.
        if (line.find('[') != std::string::npos) line = TrimBlanks(line);
        if (!line.empty() && line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name;
            // [*Keys] gives the list section Keys with the entry Keys=1; [Video] gives the entry
            // Video=0.
            if (line[1] == '*' && line.size() >= 3) {
                name = line.substr(2, line.size() - 3);
                currentHeaderType = stList;
            } else {
                name = line.substr(1, line.size() - 2);
                currentHeaderType = stNormal;
            }
            const int32_t index = Sections->AddObject(name + (currentHeaderType == stList ? "=1" : "=0"),
                                                      new TStringList(true));
            // emplace keeps an existing index. So a repeated header adds an empty entry to
            // Sections while its lines go to the first section of that name. Blank-line handling
            // then follows the newest header's type, and line handling follows the first section's
            // type.
            current = FirstSection.emplace(UpperCase(name), index).first->second;
            continue;
        }
        if (current < 0) continue;  // lines before the first header
        TStringList* lines = LinesAt(current);
        if (TypeAt(current) == stList) {
            lines->Add(line);
        } else if (line.find('=') == std::string::npos) {
            lines->Add(line + "=1");
        } else {
            lines->Add(line);
        }
    }
    // List sections end at their last non-empty line.
    for (int32_t i = 0; i < Sections->Count(); ++i) {
        // Only truly empty lines are removed here. A line of blanks stays, since lines without '['
        // are never trimmed while loading.
        if (TypeAt(i) != stList) continue;
        TStringList* lines = LinesAt(i);
        while (lines->Count() > 0 && lines->Strings(lines->Count() - 1).empty()) lines->Delete(lines->Count() - 1);
    }
}

int32_t TIniFile::FindSection(const std::string& name) const {
    const auto it = FirstSection.find(UpperCase(name));
    return it == FirstSection.end() ? -1 : it->second;
}

int32_t TIniFile::TypeAt(int32_t index) const {
    const std::string& entry = Sections->Strings(index);
    return !entry.empty() && entry.back() == '1' ? stList : stNormal;
}

TStringList* TIniFile::LinesAt(int32_t index) const { return static_cast<TStringList*>(Sections->Objects(index)); }

std::string TIniFile::ValueIn(int32_t index, const std::string& key) const {
    if (index < 0) return std::string();
    TStringList* lines = LinesAt(index);
    int32_t i = lines->IndexOfName(key);
    return i < 0 ? std::string() : lines->ValueFromIndex(i);
}

// An empty value counts as missing, so Key= reads as the default. The fallback section is searched
// without a type check. A fallback name that matches no section gives "" through ValueIn, and so
// the default.
std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 const std::string& fallback) const {
    int32_t s = FindSection(section);
    if (s < 0 || TypeAt(s) != stNormal) return defaultValue;
    std::string value = ValueIn(s, key);
    if (!value.empty()) return value;
    if (!fallback.empty()) {
        value = ValueIn(FindSection(fallback), key);
        if (!value.empty()) return value;
    }
    return defaultValue;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue,
                              const std::string& fallback) const {
    // An empty default is passed so that a missing key can be told apart, letting the integer
    // default come back unconverted.
    std::string s = ReadString(section, key, "", fallback);
    if (s.empty()) return defaultValue;
    return StrToInt(s);
}

void TIniFile::ReadRGB(const std::string& section, const std::string& key, int32_t defaultR, int32_t defaultG,
                       int32_t defaultB, int32_t& r, int32_t& g, int32_t& b, const std::string& fallback) const {
    // The defaults are turned into hexadecimal text so that a missing key goes through the same
    // parse: 255, 128, 0 give FF8000.
    std::string defaultText = IntToHex(static_cast<uint32_t>(defaultR), 2) +
                              IntToHex(static_cast<uint32_t>(defaultG), 2) +
                              IntToHex(static_cast<uint32_t>(defaultB), 2);
    std::string s = ReadString(section, key, defaultText, fallback);
    if (s.size() != 6) {
        LogWarning("Invalid RGB value! (Section: " + section + ", Key: " + key + ", Value: " + s + ")", SrcReadRGB);
        r = defaultR;
        g = defaultG;
        b = defaultB;
        return;
    }
    r = HexToInt(s.substr(0, 2));
    g = HexToInt(s.substr(2, 2));
    b = HexToInt(s.substr(4, 2));
}

bool TIniFile::KeyExists(const std::string& section, const std::string& key) const {
    // A key with an empty value, or a key in a list section, reports false.
    return !ReadString(section, key, "", "").empty();
}

int32_t TIniFile::SectionType(const std::string& section) const {
    int32_t s = FindSection(section);
    return s < 0 ? -1 : TypeAt(s);
}

int32_t TIniFile::ListItemCount(const std::string& section) const {
    int32_t s = FindSection(section);
    if (s < 0) {
        LogWarning("Section not found! (" + section + ")", SrcListItemCount);
        return 0;
    }
    if (TypeAt(s) == stNormal) {
        LogWarning("ListItemCount is only allowed on List type Sections! (" + section + ")", SrcListItemCount);
        return 0;
    }
    return LinesAt(s)->Count();
}

std::string TIniFile::ReadListItem(const std::string& section, int32_t index) const {
    int32_t s = FindSection(section);
    if (s < 0) {
        LogWarning("Section not found! (" + section + ")", SrcReadListItem);
        return std::string();
    }
    if (TypeAt(s) == stNormal) {
        LogWarning("ReadListItem is not allowed on stNormal type Sections!", SrcReadListItem);
        LogWarning("Section: " + section + " Index: " + IntToStr(index), SrcReadListItem);
        return std::string();
    }
    TStringList* lines = LinesAt(s);
    if (index >= 0 && index < lines->Count()) return lines->Strings(index);
    LogWarning("Index is out of range! (" + IntToStr(index) + ")", SrcReadListItem);
    return std::string();
}

const TUnitInfo QVINIFileInfo = {"QVINIFile", "2.12", nullptr, nullptr};
