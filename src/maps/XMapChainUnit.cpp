/*
 * Reads a map chain into Steps as a sequence of one-byte step kinds with 32-bit operands, one text
 * entry per step owning its item, and answers which map a step plays.
 */
#include "maps/XMapChainUnit.h"

#include "core/Logger.h"
#include "core/SysUtils.h"

TXMapChain::TXMapChain() : Steps(std::make_unique<TStringList>(true)) {}

void TXMapChain::Load(TStream& stream) {
    Steps->Clear();
    bool truncated = false;
    // A step is started whenever a byte remains; an operand cut short still adds the step and only
    // sets the flag for one warning at the end.
    while (stream.Position() < stream.Size()) {
        auto item = std::make_unique<TXMapChainItem>();
        uint8_t kind = 0;
        stream.ReadU8(kind);
        item->Kind = static_cast<char>(kind);
        std::string text;
        switch (item->Kind) {
            case 'M':
                truncated |= !stream.ReadI32(item->A);
                text = "M" + IntToStr(item->A);
                break;
            case 'C':
                truncated |= !stream.ReadI32(item->A);
                truncated |= !stream.ReadI32(item->B);
                text = "C " + IntToStr(item->A) + "," + IntToStr(item->B);
                break;
            case 'G':
                truncated |= !stream.ReadI32(item->A);
                text = "G " + IntToStr(item->A);
                break;
            default:
                text = std::string(1, item->Kind);
                break;
        }
        Steps->AddObject(text, item.release());
    }
    if (truncated) LogWarning("The chain data ends inside a step.", "XMapChainUnit, TXMapChain.Load");
}

int32_t TXMapChain::GetMapIndex(int32_t position) const {
    if (position < 0 || position >= Steps->Count()) return -1;
    auto* item = static_cast<TXMapChainItem*>(Steps->Objects(position));
    // A null object or a step of another kind gives -1, just like a bad position.
    if (!item || item->Kind != 'M') return -1;
    return item->A;
}

const TUnitInfo XMapChainUnitInfo = {"XMapChainUnit", "1.04", nullptr, nullptr};
