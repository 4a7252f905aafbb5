#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

// A byte stack with 32-bit push and pop; the top is the end of Data.
class TStack : public TObject {
public:
    std::vector<uint8_t> Data;

    void Push4(int32_t value);
    // Logs "Stack underflow!" and returns 0 when fewer than 4 bytes remain.
    int32_t Pop4();
    int32_t Size() const { return static_cast<int32_t>(Data.size()); }
};

extern const TUnitInfo StackUnitInfo;
