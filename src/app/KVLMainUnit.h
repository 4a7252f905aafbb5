#pragma once

#include <string>

#include "core/Object.h"

// The application object: sets the machine up, runs the game flow and
// tears it down again.
class TMain : public TObject {
public:
    TMain(const std::string& version, const std::string& date, const std::string& build);
    ~TMain() override;
    void Run();
};
