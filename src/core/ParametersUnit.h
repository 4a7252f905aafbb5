#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

// The process's command line: entry 0 is the program's own path, entries
// 1..n the arguments. Options are "-name" or "/name" in any letter case.
class TParameters : public TObject {
public:
    TParameters(const std::string& programPath, const std::vector<std::string>& arguments);

    int32_t Count() const { return static_cast<int32_t>(Params.size()); }
    // "" outside 0..Count()-1.
    std::string Get(int32_t index) const;
    int32_t IndexOf(const std::string& text) const;
    bool Delete(int32_t index);
    int32_t FindOption(const std::string& name, bool remove);
    void GetOptionValue(const std::string& name, bool remove, std::string& value);

private:
    std::vector<std::string> Params;
};

extern std::unique_ptr<TParameters> Parameters;

// The command line the parameters unit starts from; set by the program
// entry before the units start.
void SetCommandLine(int argc, char** argv);
void SetCommandLine(const std::string& programPath, const std::vector<std::string>& arguments);

extern const TUnitInfo ParametersUnitInfo;
