#pragma once

#include <functional>
#include <string>

#include "core/StringList.h"
#include "core/Units.h"

// A string list that hands every entry to a callback.
class TCallbackStringList : public TStringList {
public:
    using TStringList::TStringList;
    void ForEach(void (*proc)(const std::string&)) const;
    // The method form: any callable bound to an object.
    void ForEachMethod(const std::function<void(const std::string&)>& method) const;
};

// First in, first out: Add at the end, Pop from the front.
class TFIFOStringList : public TCallbackStringList {
public:
    using TCallbackStringList::TCallbackStringList;
    // text := the oldest entry (removed), or "" when empty.
    void Pop(std::string& text);
};

extern const TUnitInfo ListsInfo;
