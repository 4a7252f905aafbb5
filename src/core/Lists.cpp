/*
 * Walks string lists in index order through a callback and pops them from the front.
 */
#include "core/Lists.h"

void TCallbackStringList::ForEach(void (*proc)(const std::string&)) const {
    for (int32_t i = 0; i < Count(); ++i) proc(Strings(i));
}

void TCallbackStringList::ForEachMethod(const std::function<void(const std::string&)>& method) const {
    for (int32_t i = 0; i < Count(); ++i) method(Strings(i));
}

// Entry 0 is the oldest, since Add appends at the end.
void TFIFOStringList::Pop(std::string& text) {
    if (Empty()) {
        text.clear();
        return;
    }
    text = Strings(0);
    Delete(0);
}

const TUnitInfo ListsInfo = {"Lists", "3.10", nullptr, nullptr};
