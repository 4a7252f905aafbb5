#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/Units.h"

// The value coder of the progress store: spreads the 17 lowest bits of a
// number over a 32-bit code written as 8 upper-case hexadecimal digits.
// The top and bottom bits are stored as they are; each of the bits 15 .. 1
// becomes a pair of bits whose AND, XOR or OR (cycling from bit 15 down)
// gives it back, the pair itself chosen at random among those that do. So
// the same number is stored differently each time.
class TCoder1732 : public TObject {
public:
    // Uses the program's random generator.
    std::string Encode(int32_t value) const;
    // The 17 bits Encode stored (0 .. 131071); -1 for a text that is not 8
    // characters long. Other characters than hexadecimal digits raise the
    // toolbox's conversion error (EConvertError).
    int32_t Decode(const std::string& text) const;
};

// The coder of the run, made when the unit starts.
extern std::unique_ptr<TCoder1732> Coder1732;

extern const TUnitInfo Code1732UnitInfo;
