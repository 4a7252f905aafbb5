// The player's keys file: the fuzzer's bytes are Quillmoor.keys. Whatever
// they hold, the bindings that come out bind every action to a key with a
// name and no two actions to one key or one button.
#include <cstdlib>
#include <set>

#include "FuzzSupport.h"
#include "config/KeyNamesUnit.h"
#include "platform/KeyBindingsUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"QVINIFile"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> warnings;
    const TKeyBindings b = TKeyBindings::FromText(std::string(reinterpret_cast<const char*>(data), size), warnings);
    std::set<int32_t> keys, buttons;
    for (int32_t a = 0; a < ActionCount; ++a) {
        if (KeyNameFromCode(b.Keys[a]).empty() || !keys.insert(b.Keys[a]).second) std::abort();
        if (b.Buttons[a] != NoButton && (b.Buttons[a] < 0 || b.Buttons[a] >= ButtonLimit || !buttons.insert(b.Buttons[a]).second))
            std::abort();
    }
    TKeyBindings::FromText(b.ToText(), warnings);
    return 0;
}
