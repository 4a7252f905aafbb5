/*
 * TParameters copies the command line stored by SetCommandLine when the unit starts, so the
 * program entry must set it first; later SetCommandLine calls leave an existing Parameters
 * unchanged. Lookups compare whole entries in any letter case, and options may be deleted as they
 * are read.
 */
#include "core/ParametersUnit.h"

#include "core/SysUtils.h"

std::unique_ptr<TParameters> Parameters;

namespace {

std::string CommandProgram;
std::vector<std::string> CommandArguments;

}  // namespace

TParameters::TParameters(const std::string& programPath, const std::vector<std::string>& arguments) {
    Params.push_back(programPath);
    Params.insert(Params.end(), arguments.begin(), arguments.end());
}

std::string TParameters::Get(int32_t index) const {
    if (index < 0 || index >= Count()) return std::string();
    return Params[static_cast<size_t>(index)];
}

int32_t TParameters::IndexOf(const std::string& text) const {
    std::string up = UpperCase(text);
    for (int32_t i = 0; i < Count(); ++i)
        if (UpperCase(Params[static_cast<size_t>(i)]) == up) return i;
    return -1;
}

bool TParameters::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return false;
    Params.erase(Params.begin() + index);
    return true;
}

int32_t TParameters::FindOption(const std::string& name, bool remove) {
    int32_t i = IndexOf("-" + name);
    // The "-" form is looked for first; the index returned is where the option stood before any
    // removal.
    if (i < 0) i = IndexOf("/" + name);
    if (i >= 0 && remove) Delete(i);
    return i;
}

void TParameters::GetOptionValue(const std::string& name, bool remove, std::string& value) {
    int32_t i = FindOption(name, false);
    // The value is whatever entry follows, and an option in last place yields "". For {prog,
    // -mainlog, a.log} the value is "a.log"; index 2 is deleted before index 1 so that i still
    // points at the option.
    if (i >= 0 && i < Count() - 1) {
        value = Params[static_cast<size_t>(i) + 1];
        if (remove) {
            Delete(i + 1);
            Delete(i);
        }
    } else {
        value.clear();
    }
}

void SetCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    SetCommandLine(ExecutablePath(argc > 0 ? argv[0] : nullptr), args);
}

void SetCommandLine(const std::string& programPath, const std::vector<std::string>& arguments) {
    CommandProgram = programPath;
    CommandArguments = arguments;
}

namespace {

void InitParameters() { Parameters = std::make_unique<TParameters>(CommandProgram, CommandArguments); }

void DoneParameters() { Parameters.reset(); }

}  // namespace

const TUnitInfo ParametersUnitInfo = {"ParametersUnit", nullptr, InitParameters, DoneParameters};
