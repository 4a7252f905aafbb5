/*
 * Stores 32-bit values as four little-endian bytes at the end of a byte vector, and Pop4 reads the
 * last four back in the same order.
 */
#include "core/StackUnit.h"

#include "core/Logger.h"

void TStack::Push4(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) Data.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int32_t TStack::Pop4() {
    if (Data.size() < 4) {
        LogWarning("Stack underflow!", "StackUnit, TStack.Pop4");
        return 0;
    }
    size_t n = Data.size();
    uint32_t v = uint32_t(Data[n - 4]) | (uint32_t(Data[n - 3]) << 8) | (uint32_t(Data[n - 2]) << 16) |
                 (uint32_t(Data[n - 1]) << 24);
    // Dropping the four bytes makes the value pushed before them the top again.
    Data.resize(n - 4);
    return static_cast<int32_t>(v);
}

const TUnitInfo StackUnitInfo = {"StackUnit", "1.02", nullptr, nullptr};
