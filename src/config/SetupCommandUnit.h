#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Units.h"

// The stored values of one key of one component.
class TSetupCommandItem : public TObject {
public:
    std::vector<std::string> Values;
};

// Checks configuration commands (KEY=value) of user-interface components
// against a built-in schema of component types and keeps the accepted
// values per group. Its own entries are "GROUP.KEY" in upper case, each
// with an owned TSetupCommandItem. A rejected command is fatal: the error
// is logged and raised as EFatalError with the same text, which ends the
// program with exit code 1.
class TSetupCommandHandler : public TStringList {
public:
    TSetupCommandHandler();
    ~TSetupCommandHandler() override;

    // How a rejected command ends the program, after its error line:
    // EFatalError by default. Tests and fuzz harnesses may put a function
    // here that throws something else; one that returns still raises
    // EFatalError. Nothing of the rejected command is stored either way.
    using TFatalExit = void (*)(int exitCode);
    TFatalExit FatalExit = nullptr;

    // "TYPE.KEY=VALUETYPE" per component type and key, upper case.
    std::unique_ptr<TStringList> Schema;
    // The words a boolean value may be.
    std::unique_ptr<TStringList> BooleanWords;
    // "TYPE.KEY" of the keys whose values accumulate.
    std::unique_ptr<TStringList> MultiKeys;

    // Splits the text at "|" outside double quotes and adds each command.
    void AddCommands(const std::string& componentType, const std::string& group, const std::string& text);
    // Checks one KEY=value command (a bare KEY means KEY=Y) and stores it.
    void AddOneCommand(const std::string& componentType, const std::string& group, const std::string& command);
    // Removes every entry of the group.
    void ClearGroup(const std::string& group);
    // The first stored value of the key, or "".
    std::string GetValue(const std::string& group, const std::string& key) const;
    // All stored values of the key, in order.
    std::unique_ptr<TStringList> GetValues(const std::string& group, const std::string& key) const;

    // SDL 1.2 key names (without "SDLK_") and their key codes, NAME=code.
    static const TStringList& KeyNames();

private:
    TSetupCommandItem* Find(const std::string& group, const std::string& key) const;
    [[noreturn]] void Fail(const std::string& message, const std::string& key, const std::string& value) const;
};

// The program's one handler, created at unit start-up.
extern std::unique_ptr<TSetupCommandHandler> SetupCommandHandler;

extern const TUnitInfo SetupCommandUnitInfo;
