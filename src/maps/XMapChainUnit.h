#pragma once

#include <cstdint>
#include <memory>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"

// One step of a map chain: "M" plays map A; "C" (A, B) and "G" (A) are
// stored but not interpreted.
class TXMapChainItem : public TObject {
public:
    char Kind = 0;
    int32_t A = 0;
    int32_t B = 0;
};

// The ordered steps of a map pack: which map is played at which position.
class TXMapChain : public TObject {
public:
    TXMapChain();

    // Entry texts "M7", "C 1,2", "G 3"; objects are the owned items. A step
    // of any other kind carries no operands; its text is its kind character.
    std::unique_ptr<TStringList> Steps;

    // Replaces the steps with those read from the stream's position to its end.
    void Load(TStream& stream);
    // Map index of the step at position, or -1 (out of range or not a map step).
    int32_t GetMapIndex(int32_t position) const;
};

extern const TUnitInfo XMapChainUnitInfo;
