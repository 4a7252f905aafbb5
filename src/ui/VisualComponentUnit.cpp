/*
 * Keeps each component's settings in the setup-command handler under the component's own group, so
 * every write, and every read including the typed getters built on GetString, goes through
 * GroupName. When SetupCommandHandler is null, writes are dropped and reads give an empty string
 * or an empty list, yet NeedsSetup is still raised.
 */
#include "ui/VisualComponentUnit.h"

#include "config/QVINIFile.h"
#include "config/SetupCommandUnit.h"
#include "core/SysUtils.h"

int32_t ComponentCounter = 0;

// Ids come from the counter in creation order: the first component gets 0, the next 1, and so on.
TVisualComponent::TVisualComponent() : Id(ComponentCounter++) {}

// Ids are never reused, so a freed component's values could never be read
// again; they are dropped with it.
TVisualComponent::~TVisualComponent() { ClearConfig(); }

std::string TVisualComponent::GroupName() const { return GroupPrefix + IntToStr(Id); }

void TVisualComponent::SetConfig(const std::string& line) {
    NeedsSetup = true;
    if (SetupCommandHandler) SetupCommandHandler->AddCommands(TypeName, GroupName(), line);
}

void TVisualComponent::ClearConfig() {
    if (SetupCommandHandler) SetupCommandHandler->ClearGroup(GroupName());
}

void TVisualComponent::LoadFromIni(const std::string& fileName, const std::string& section) {
    NeedsSetup = true;
    TIniFile ini(fileName);
    int32_t count = ini.ListItemCount(section);
    // Each list item goes through SetConfig in order, so an empty section only raises NeedsSetup.
    for (int32_t i = 0; i < count; ++i) SetConfig(ini.ReadListItem(section, i));
}

std::string TVisualComponent::GetString(const std::string& key) const {
    return SetupCommandHandler ? SetupCommandHandler->GetValue(GroupName(), key) : std::string();
}

int32_t TVisualComponent::GetInteger(const std::string& key) const { return StrToIntDef(GetString(key), 0); }

bool TVisualComponent::GetBool(const std::string& key) const {
    std::string v = UpperCase(GetString(key));
    return v == "YES" || v == "Y" || v == "I" || v == "TRUE" || v == "1";
}

std::unique_ptr<TStringList> TVisualComponent::GetLines(const std::string& key) const {
    return SetupCommandHandler ? SetupCommandHandler->GetValues(GroupName(), key) : std::make_unique<TStringList>();
}

const TUnitInfo VisualComponentUnitInfo = {"VisualComponentUnit", "1.06", nullptr, nullptr};
