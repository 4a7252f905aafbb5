// INI text: the fuzzer's bytes are an INI file. Every key of every normal
// section is read as text, number and colour, every line of every list
// section is read, and the list lines are handed to the setup-command
// handler as a visual component would, limited to commands of free-text
// keys (a rejected command ends the program by design).
#include "FuzzSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4HighLevelUnit", "QVStream", "QVINIFile", "SetupCommandUnit"});
    return 0;
}

namespace {
const char* const ComponentTypes[] = {"EditBox", "ListBox", "Menu", "ScrollBox", "Button"};

// Commands split at "|" outside double quotes, empty ones dropped.
std::vector<std::string> SplitCommands(const std::string& text) {
    std::vector<std::string> commands;
    std::string command;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            if (!command.empty()) commands.push_back(command);
            command.clear();
        } else {
            command += c;
        }
    }
    if (!command.empty()) commands.push_back(command);
    return commands;
}

std::string KeyOf(const std::string& command) {
    const std::string upper = UpperCase(command);
    const size_t eq = upper.find('=');
    return eq == std::string::npos ? upper : upper.substr(0, eq);
}

// Free-text keys take any value, so the handler never rejects them.
bool IsFreeText(const std::string& type, const std::string& command) {
    const int32_t index = SetupCommandHandler->Schema->IndexOfName(UpperCase(type) + "." + KeyOf(command));
    return index >= 0 && SetupCommandHandler->Schema->ValueFromIndex(index) == "S";
}

void ReadNormalSection(const TIniFile& ini, const std::string& section, const TStringList& lines) {
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::string key = lines.Names(i).empty() ? lines.Strings(i) : lines.Names(i);
        ini.ReadString(section, key, "default");
        ini.ReadString(section, key, "", "Fallback");
        ini.KeyExists(section, key);
        try {
            ini.ReadInteger(section, key, -1);
        } catch (const EConvertError&) {
        }
        try {
            int32_t r = 0, g = 0, b = 0;
            ini.ReadRGB(section, key, 1, 2, 3, r, g, b);
            if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) std::abort();
        } catch (const EConvertError&) {
        }
    }
}

void ConfigureFromList(const TIniFile& ini, const std::string& section, const std::string& type) {
    const std::string group = "Fuzz." + section;
    const int32_t count = ini.ListItemCount(section);
    for (int32_t i = 0; i < count; ++i) {
        const std::string line = ini.ReadListItem(section, i);
        const std::vector<std::string> commands = SplitCommands(line);
        bool allFree = true;
        for (const std::string& command : commands) {
            if (IsFreeText(type, command))
                SetupCommandHandler->AddOneCommand(type, group, command);
            else
                allFree = false;
        }
        if (allFree) SetupCommandHandler->AddCommands(type, group, line);
        for (const std::string& command : commands) {
            SetupCommandHandler->GetValue(group, KeyOf(command));
            SetupCommandHandler->GetValues(group, KeyOf(command));
        }
    }
    ini.ReadListItem(section, -1);
    ini.ReadListItem(section, count);
    SetupCommandHandler->ClearGroup(group);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TIniFile ini(*stream);
    for (int32_t s = 0; s < ini.Sections->Count(); ++s) {
        // Entries are the section's name, "=" and its type.
        const std::string& entry = ini.Sections->Strings(s);
        const std::string section = entry.substr(0, entry.size() >= 2 ? entry.size() - 2 : 0);
        const auto* lines = static_cast<const TStringList*>(ini.Sections->Objects(s));
        if (!lines) std::abort();
        const int32_t type = ini.SectionType(section);
        if (type == TIniFile::stNormal)
            ReadNormalSection(ini, section, *lines);
        else if (type == TIniFile::stList)
            ConfigureFromList(ini, section, ComponentTypes[s % 5]);
        else
            std::abort();  // a section the reader listed must be found again
    }
    ini.ReadString("No such section", "Key", "d");
    ini.ListItemCount("No such section");
    if (SetupCommandHandler->Count() != 0) std::abort();  // every group was cleared
    return 0;
}
