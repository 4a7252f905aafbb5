#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/Units.h"
#include "platform/QV_SDL.h"

// The base of the user-interface components: an event receiver whose
// configuration lives in the setup-command handler under a group of its own
// (GroupPrefix followed by Id). Subclasses set TypeName to their component
// type and read their keys again whenever NeedsSetup is set.
class TVisualComponent : public TMouseObject {
public:
    TVisualComponent();
    ~TVisualComponent() override;

    int32_t Id = 0;           // unique in the program, from ComponentCounter
    std::string TypeName;     // component type of the command schema ("Menu")
    std::string GroupPrefix;  // put before Id to form the group name
    bool NeedsSetup = false;  // new configuration arrived

    std::string GroupName() const;

    // Hands one command line (KEY=value|KEY=value...) to the handler.
    void SetConfig(const std::string& line);
    // Forgets every configured value of this component.
    void ClearConfig();
    // Configures from every line of a list section of an INI resource, in
    // order. A missing or normal section gives no lines (the INI warns).
    void LoadFromIni(const std::string& fileName, const std::string& section);

    // The key's first value; "" when not configured.
    std::string GetString(const std::string& key) const;
    // The value as an integer; 0 when empty or not a number.
    int32_t GetInteger(const std::string& key) const;
    // True for "YES", "Y", "I", "TRUE" and "1" in any letter case.
    bool GetBool(const std::string& key) const;
    // Every value of a repeatable key, in order.
    std::unique_ptr<TStringList> GetLines(const std::string& key) const;
};

// The next component's Id; starts at 0.
extern int32_t ComponentCounter;

extern const TUnitInfo VisualComponentUnitInfo;
