/*
 * Implements the list as a vector of text and object-pointer pairs, where every method taking an
 * index checks its range first. Deleting, replacing and clearing go through FreeObject, which
 * deletes an object only when OwnsObjects is set, while Extract hands the object back without
 * freeing it. Lookups compare with Same, so CaseSensitive governs IndexOf, IndexOfName, Values and
 * SetValue alike.
 */
#include "core/StringList.h"

#include <algorithm>

#include "core/SysUtils.h"

namespace {

const std::string EmptyText;

}  // namespace

TStringList::~TStringList() {
    if (OwnsObjects)
        for (auto& e : Items) delete e.Object;
}

bool TStringList::Same(const std::string& a, const std::string& b) const {
    return CaseSensitive ? a == b : SameText(a, b);
}

void TStringList::FreeObject(int32_t index) {
    if (OwnsObjects) {
        delete Items[static_cast<size_t>(index)].Object;
        Items[static_cast<size_t>(index)].Object = nullptr;
    }
}

int32_t TStringList::AddObject(const std::string& s, TObject* object) {
    Items.push_back({s, object});
    return Count() - 1;
}

void TStringList::Insert(int32_t index, const std::string& s, TObject* object) {
    // An index out of range is clamped, so -3 inserts at the front and Count() + 5 appends.
    index = std::clamp(index, 0, Count());
    Items.insert(Items.begin() + index, TEntry{s, object});
}

void TStringList::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    FreeObject(index);
    Items.erase(Items.begin() + index);
}

void TStringList::Clear() {
    for (int32_t i = 0; i < Count(); ++i) FreeObject(i);
    Items.clear();
}

void TStringList::Move(int32_t curIndex, int32_t newIndex) {
    if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() || curIndex == newIndex) return;
    // The entry is copied out before the erase: Move(0, 2) on A, B, C, D erases A to give B, C, D
    // and inserts it to give B, C, A, D.
    TEntry e = Items[static_cast<size_t>(curIndex)];
    Items.erase(Items.begin() + curIndex);
    Items.insert(Items.begin() + newIndex, e);
}

void TStringList::Exchange(int32_t a, int32_t b) {
    if (a < 0 || a >= Count() || b < 0 || b >= Count()) return;
    std::swap(Items[static_cast<size_t>(a)], Items[static_cast<size_t>(b)]);
}

TObject* TStringList::Extract(int32_t index) {
    if (index < 0 || index >= Count()) return nullptr;
    TObject* o = Items[static_cast<size_t>(index)].Object;
    Items.erase(Items.begin() + index);
    return o;
}

void TStringList::AddStrings(const TStringList& other) {
    // Only texts are copied and the new entries have no objects, so owned objects are never held
    // by two lists.
    for (const auto& e : other.Items) Add(e.Text);
}

void TStringList::Assign(const TStringList& other) {
    Clear();
    AddStrings(other);
}

const std::string& TStringList::Strings(int32_t index) const {
    if (index < 0 || index >= Count()) return EmptyText;
    return Items[static_cast<size_t>(index)].Text;
}

void TStringList::SetString(int32_t index, const std::string& s) {
    if (index >= 0 && index < Count()) Items[static_cast<size_t>(index)].Text = s;
}

TObject* TStringList::Objects(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[static_cast<size_t>(index)].Object;
}

void TStringList::SetObject(int32_t index, TObject* object) {
    if (index < 0 || index >= Count()) return;
    // Setting the same pointer again must not free it, or the entry would keep a deleted object.
    if (Items[static_cast<size_t>(index)].Object != object) FreeObject(index);
    Items[static_cast<size_t>(index)].Object = object;
}

int32_t TStringList::IndexOf(const std::string& s) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Same(Items[static_cast<size_t>(i)].Text, s)) return i;
    return -1;
}

int32_t TStringList::IndexOfObject(const TObject* object) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items[static_cast<size_t>(i)].Object == object) return i;
    return -1;
}

std::string TStringList::Names(int32_t index) const {
    const std::string& s = Strings(index);
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int32_t index) const {
    const std::string& s = Strings(index);
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int32_t TStringList::IndexOfName(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const std::string& s = Items[static_cast<size_t>(i)].Text;
        size_t p = s.find('=');
        // The length check comes first, so an entry is compared only when its name is exactly as
        // long; with case ignored, the entry Key=1 matches the name key.
        if (p != std::string::npos && p == name.size() && Same(s.substr(0, p), name)) return i;
    }
    return -1;
}

std::string TStringList::Values(const std::string& name) const {
    int32_t i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    int32_t i = IndexOfName(name);
    // An empty value removes the entry, so Values then returns an empty text, as for a name never
    // set.
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        SetString(i, name + "=" + value);
    } else {
        Add(name + "=" + value);
    }
}

std::string TStringList::Text(const std::string& lineBreak) const {
    std::string r;
    // Every entry, the last included, is followed by the break; an empty list gives an empty text.
    for (const auto& e : Items) r += e.Text + lineBreak;
    return r;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
        Add(text.substr(i, j - i));
        // A CR followed by LF is one break, so a CR LF text gives no empty entries between its
        // lines.
        if (j < text.size() && text[j] == '\r') {
            ++j;
            if (j < text.size() && text[j] == '\n') ++j;
        } else if (j < text.size()) {
            ++j;
        }
        // A break at the very end adds no empty entry, while two breaks in a row give an empty one
        // between them.
        i = j;
    }
}
