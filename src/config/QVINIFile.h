#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"

// Read-only INI text with two kinds of section:
//   [Name]   a normal section of key=value lines (a bare word reads as word=1);
//   [*Name]  a list section of raw lines handed out by index.
// Section names and keys ignore ASCII letter case. A repeated section name
// continues the first section of that name, which keeps its own type.
class TIniFile : public TObject {
public:
    enum : int32_t { stNormal = 0, stList = 1 };

    // Opens the resource through the stream opener and reads it; a missing
    // resource raises the stream opener's EOpenStreamError. With readOnly
    // (always true here) no file name is kept and nothing is written back.
    explicit TIniFile(const std::string& name, bool readOnly = true);
    // Reads the stream from its current position to its end; the caller
    // keeps the stream.
    explicit TIniFile(TStream& stream);
    ~TIniFile() override;
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // Empty: the reader never writes back.
    std::string FileName;
    // One entry per section header in file order: name + "=0" (normal) or
    // name + "=1" (list), with the section's lines as its owned object.
    // Filled by reading; read-only afterwards (lookups go through an index).
    std::unique_ptr<TStringList> Sections;

    // The section's non-empty value of the key; otherwise the fallback
    // section's non-empty value (when a fallback is named); otherwise the
    // default. A missing section or a list section gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                           const std::string& fallback = "") const;
    // ReadString converted as an integer; empty gives the default. Text that
    // is not a number raises EConvertError.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue,
                        const std::string& fallback = "") const;
    // A colour written as six hexadecimal digits RRGGBB. A value of another
    // length warns and gives the defaults; a non-hexadecimal digit raises
    // EConvertError.
    void ReadRGB(const std::string& section, const std::string& key, int32_t defaultR, int32_t defaultG,
                 int32_t defaultB, int32_t& r, int32_t& g, int32_t& b, const std::string& fallback = "") const;
    // True when ReadString with an empty default and no fallback is not empty.
    virtual bool KeyExists(const std::string& section, const std::string& key) const;
    // stNormal or stList; -1 when there is no such section.
    int32_t SectionType(const std::string& section) const;
    // Lines of a list section; 0 (with a warning) for a missing or normal section.
    int32_t ListItemCount(const std::string& section) const;
    // Line index (0-based) of a list section; "" with warnings on misuse.
    std::string ReadListItem(const std::string& section, int32_t index) const;

private:
    void LoadFromStream(TStream& stream);
    // Index in Sections of the first section of that name; -1 when none.
    int32_t FindSection(const std::string& name) const;
    // Upper-cased section name -> index in Sections of its first section,
    // so that neither reading many headers nor a lookup walks every section.
    std::unordered_map<std::string, int32_t> FirstSection;
    int32_t TypeAt(int32_t index) const;
    TStringList* LinesAt(int32_t index) const;
    // The section's value of the key ("" when missing), whatever its type.
    std::string ValueIn(int32_t index, const std::string& key) const;
};

extern const TUnitInfo QVINIFileInfo;
