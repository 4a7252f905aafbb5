#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"

// The one way to get a resource by name: the cache of recently opened
// resources, then a file on disk (current directory), then a file in "Data"
// beside the executable, then the mounted MAD4 volumes. Disk files whose
// name ends in ".ZL" hold one zlib stream and are inflated.

// The cache list: names, each with an owned item, in use order (index 0 the
// entry used longest ago, the last the most recent). It offers the string
// list's operations (count, text and typed item by index, case-insensitive
// IndexOf, AddObject, Delete, Move, Clear; out-of-range reads give "" or
// nullptr) and keeps an index keyed on the upper-cased name beside the
// order, so that finding an entry and making it the most recent take
// constant time. Names are unique: adding a name that is already there
// (in any letter case) replaces that entry.
template <class T>
class TNamedList : public TObject {
public:
    TNamedList() = default;
    TNamedList(const TNamedList&) = delete;
    TNamedList& operator=(const TNamedList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
    bool Empty() const { return Entries.empty(); }

    T* Items(int32_t index) const {
        const TEntry* e = At(index);
        return e ? e->Object.get() : nullptr;
    }
    TObject* Objects(int32_t index) const { return Items(index); }
    const std::string& Strings(int32_t index) const {
        static const std::string none;
        const TEntry* e = At(index);
        return e ? e->Text : none;
    }
    int32_t IndexOf(const std::string& name) const {
        const TEntry* e = Find(name);
        if (!e) return -1;
        int32_t i = 0;
        for (auto it = Entries.begin(); &*it != e; ++it) ++i;
        return i;
    }

    // The item of that name made the most recent entry, or nullptr.
    T* Use(std::string_view name) {
        TEntry* e = Find(name);
        if (!e) return nullptr;
        Entries.splice(Entries.end(), Entries, e->Self);
        return e->Object.get();
    }

    // Appends the entry as the most recent; the list owns the item.
    int32_t AddObject(const std::string& name, T* item) {
        std::unique_ptr<T> owned(item);
        if (TEntry* old = Find(name)) {
            Entries.erase(old->Self);
            Rebuild(Slots.size());
        }
        Entries.push_back(TEntry{name, HashOf(name), std::move(owned), {}});
        TEntry& e = Entries.back();
        e.Self = std::prev(Entries.end());
        if (Entries.size() * 2 > Slots.size())
            Rebuild(std::max<size_t>(16, Slots.size() * 2));
        else
            Place(&e);
        return Count() - 1;
    }
    void Delete(int32_t index) {
        const TEntry* e = At(index);
        if (!e) return;
        Entries.erase(e->Self);
        Rebuild(Slots.size());
    }
    // Moves the entry at curIndex so that it stands at newIndex.
    void Move(int32_t curIndex, int32_t newIndex) {
        if (curIndex < 0 || curIndex >= Count() || newIndex < 0 || newIndex >= Count() || curIndex == newIndex)
            return;
        const TEntry* from = At(curIndex);
        const TEntry* before = At(newIndex < curIndex ? newIndex : newIndex + 1);  // nullptr: the end
        Entries.splice(before ? before->Self : Entries.end(), Entries, from->Self);
    }
    void Clear() {
        Entries.clear();
        Slots.assign(Slots.size(), nullptr);
    }

private:
    struct TEntry {
        std::string Text;
        size_t Hash = 0;  // of the upper-cased name
        std::unique_ptr<T> Object;
        typename std::list<TEntry>::iterator Self;  // where it stands in Entries
    };

    // Eight bytes of a name from p (n bytes left there) with the ASCII
    // letters upper-cased, zero-padded past the end.
    static uint64_t UpperWord(const char* p, size_t n) {
        uint64_t w = 0;
        if (n >= 8)
            std::memcpy(&w, p, 8);
        else
            for (size_t i = 0; i < n; ++i) w |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        const uint64_t ones = 0x0101010101010101ull, high = ones * 0x80;
        const uint64_t low7 = w & ~high;
        // Bit 7 of each byte from 'a' to 'z': at least 'a', not above 'z', below 0x80.
        const uint64_t lower = (low7 + ones * (0x80 - 'a')) & ~(low7 + ones * (0x80 - 'z' - 1)) & ~w & high;
        return w - (lower >> 2);  // minus 0x20 in those bytes
    }
    // The hash of the upper-cased name, eight bytes a step.
    static size_t HashOf(std::string_view name) {
        uint64_t h = name.size() * 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < name.size(); i += 8) {
            h = (h ^ UpperWord(name.data() + i, name.size() - i)) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return static_cast<size_t>(h);
    }
    // Equal names, ASCII letter case ignored.
    static bool SameName(std::string_view a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); i += 8)
            if (UpperWord(a.data() + i, a.size() - i) != UpperWord(b.data() + i, b.size() - i)) return false;
        return true;
    }

    // The index: open addressing over a power-of-two table at most half
    // full; a lookup hashes the name once and compares the entries met on
    // its probe path.
    TEntry* Find(std::string_view name) const {
        if (Slots.empty()) return nullptr;
        const size_t hash = HashOf(name);
        const size_t mask = Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            TEntry* e = Slots[i];
            if (!e) return nullptr;
            if (e->Hash == hash && SameName(name, e->Text)) return e;
        }
    }
    void Place(TEntry* e) {
        const size_t mask = Slots.size() - 1;
        size_t i = e->Hash & mask;
        while (Slots[i]) i = (i + 1) & mask;
        Slots[i] = e;
    }
    void Rebuild(size_t size) {
        Slots.assign(size, nullptr);
        for (TEntry& e : Entries) Place(&e);
    }
    const TEntry* At(int32_t index) const {
        if (index < 0 || index >= Count()) return nullptr;
        // From the nearer end.
        if (index < Count() / 2) return &*std::next(Entries.begin(), index);
        return &*std::prev(Entries.end(), Count() - index);
    }

    std::list<TEntry> Entries;
    std::vector<TEntry*> Slots;
};

class TQVCacheItem : public TObject {
public:
    std::string Name;  // the resolved name the resource was found under
    std::unique_ptr<TMemoryStream> Data;
};

class TQVStreamOpener : public TObject {
public:
    TQVStreamOpener();

    std::string BaseDir;     // "Data" beside the executable, with a trailing separator
    std::string CurrentDir;  // names are resolved against it; empty
    // Index 0 the item used longest ago, the last the most recent.
    std::unique_ptr<TNamedList<TQVCacheItem>> Cache;

    // The resource's bytes at position 0, owned by the caller. Raises
    // EOpenStreamError "OpenStream failed: NAME" when it is found nowhere.
    std::unique_ptr<TStream> OpenStream(const std::string& name);
    // Inflates the whole file (one zlib stream) into memory, at position 0.
    std::unique_ptr<TMemoryStream> OpenZLStream(const std::string& fileName);
    std::string ResolvePath(const std::string& name) const;
    // Drops the cached copy of the resource: the next open reads it anew
    // (after the program wrote the file, as the level editor saves its pack).
    void Forget(const std::string& name);

    // Items the cache keeps beyond which the least recently used is dropped.
    static constexpr int32_t CacheLimit = 64;

private:
    std::unique_ptr<TStream> OpenFromDisk(const std::string& fileName, bool zl);
    bool ResolvesToItself(const std::string& name) const;
};

// The executable's directory (with its trailing separator), set at unit start.
extern std::string ExecutableDir;

extern std::unique_ptr<TQVStreamOpener> StreamOpener;

// StreamOpener->OpenStream(name) for code that names a resource. Before the
// QVStream unit started (or after it stopped) it raises the stream opener's
// own error, EOpenStreamError "OpenStream failed: NAME", which every caller
// handles already.
std::unique_ptr<TStream> OpenResource(const std::string& name);

extern const TUnitInfo QVStreamInfo;
