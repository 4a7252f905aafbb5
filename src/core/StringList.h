#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Object.h"

// An ordered list of texts, each with an optional attached object.
// Searches ignore ASCII case unless CaseSensitive is set. With OwnsObjects
// the list frees the objects it holds when entries are deleted, replaced
// or cleared, and when the list is destroyed.
class TStringList : public TObject {
public:
    explicit TStringList(bool ownsObjects = false) : OwnsObjects(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    bool OwnsObjects = false;
    bool CaseSensitive = false;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool Empty() const { return Items.empty(); }

    int32_t Add(const std::string& s) { return AddObject(s, nullptr); }
    virtual int32_t AddObject(const std::string& s, TObject* object);
    void Insert(int32_t index, const std::string& s, TObject* object = nullptr);
    virtual void Delete(int32_t index);
    virtual void Clear();
    // Moves the entry at curIndex so that it stands at newIndex.
    void Move(int32_t curIndex, int32_t newIndex);
    void Exchange(int32_t a, int32_t b);
    // Removes the entry without freeing its object; returns the object.
    TObject* Extract(int32_t index);
    void AddStrings(const TStringList& other);
    void Assign(const TStringList& other);  // texts only, objects are not copied

    // Index accessors; out-of-range reads give "" / nullptr.
    const std::string& Strings(int32_t index) const;
    const std::string& operator[](int32_t index) const { return Strings(index); }
    void SetString(int32_t index, const std::string& s);
    TObject* Objects(int32_t index) const;
    // Replaces the object (an owned previous object is freed).
    void SetObject(int32_t index, TObject* object);

    int32_t IndexOf(const std::string& s) const;
    int32_t IndexOfObject(const TObject* object) const;

    // name=value entries.
    std::string Names(int32_t index) const;
    std::string ValueFromIndex(int32_t index) const;
    // First entry whose name equals the given one; -1 when none.
    int32_t IndexOfName(const std::string& name) const;
    std::string Values(const std::string& name) const;
    // Sets the value of the first entry of that name, adding one when none
    // exists; an empty value deletes the entry.
    void SetValue(const std::string& name, const std::string& value);

    // All entries joined, each followed by a line break.
    std::string Text(const std::string& lineBreak = "\n") const;
    // Replaces the list with the lines of the text (LF, CR LF or CR breaks).
    void SetText(const std::string& text);

protected:
    bool Same(const std::string& a, const std::string& b) const;
    void FreeObject(int32_t index);

    struct TEntry {
        std::string Text;
        TObject* Object;
    };
    std::vector<TEntry> Items;
};
