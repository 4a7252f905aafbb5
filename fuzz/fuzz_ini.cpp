// INI text: the fuzzer's bytes are an INI file. Every key of every normal
// section is read as text, number and colour, every line of every list
// section is read, and the list lines are handed to the setup-command
// handler as a visual component would. A rejected command ends the program
// in the game; here the handler's fatal exit throws, so the run goes on.
#include "FuzzSupport.h"
#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "core/Exceptions.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/QVStream.h"

namespace {
const char* const ComponentTypes[] = {"EditBox", "ListBox", "Menu", "ScrollBox", "Button"};

struct RejectedCommand {};
[[noreturn]] void RejectCommand(int) { throw RejectedCommand{}; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4HighLevelUnit", "QVStream", "QVINIFile", "SetupCommandUnit"});
    SetupCommandHandler->FatalExit = RejectCommand;
    return 0;
}

namespace {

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
        try {
            SetupCommandHandler->AddCommands(type, group, line);
        } catch (const RejectedCommand&) {
        }
        // Every value stored so far reads back; entries are "GROUP.KEY".
        for (int32_t e = 0; e < SetupCommandHandler->Count(); ++e) {
            const std::string& name = SetupCommandHandler->Strings(e);
            const std::string key = name.substr(name.rfind('.') + 1);
            if (SetupCommandHandler->GetValues(group, key)->Count() < 1) std::abort();
            SetupCommandHandler->GetValue(group, key);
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
        const std::string section = IniSectionName(*ini.Sections, s);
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
