/*
 * Loads a map pack from one of three container forms into Entries, each a name, a note and an
 * undecoded copy of one map's bytes, plus the pack's chain. Load reads the signature, hands the
 * stream to the matching reader and returns the stream to where it started. Every reader adds
 * entries through AddEntry, which copies a byte range out of its source. GetMap decodes an entry
 * into a new map on each call, and GetChainMap resolves ChainPosition through the chain first.
 */
#include "maps/XMapPackUnit.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "storage/QVStream.h"
#include "storage/RiffReaderUnit.h"
#include "storage/SPackUnit.h"

namespace {

const char* const LoadTag = "XMapPackUnit, TXMapPack.Load";

}  // namespace

TXMapPack::TXMapPack() : Chain(std::make_unique<TXMapChain>()) {}

TXMapPack::~TXMapPack() { Clear(); }

void TXMapPack::Clear() { Entries.clear(); }

void TXMapPack::AddEntry(const std::string& name, const std::string& note, TStream& source, int64_t from, int64_t to) {
    TXMapPackEntry entry;
    entry.Name = name;
    entry.Note = note;
    entry.Data = std::make_unique<TMemoryStream>();
    // An empty or reversed range leaves the entry's data empty; the source still ends at to.
    if (to > from) {
        source.SetPosition(from);
        entry.Data->CopyFrom(source, to - from);
    }
    entry.Data->SetPosition(0);
    Entries.push_back(std::move(entry));
    source.SetPosition(to);
}

void TXMapPack::Load(TStream& stream) {
    Clear();
    const int64_t start = stream.Position();
    char sig[4] = {0, 0, 0, 0};
    int64_t got = stream.Read(sig, 4);
    std::string kind = Translate(std::string(sig, static_cast<size_t>(got > 0 ? got : 0)), "RIFF,R,MPKT,T,MPKB,B,0");
    if (kind == "R")
        LoadRiff(stream, start);
    else if (kind == "T")
        LoadText(stream);
    else if (kind == "B")
        LoadBinary(stream);
    else
        LogWarning("Not a MapPack file!", LoadTag);
    // Each reader leaves the stream at its own place, so the position is restored here whatever
    // the form.
    stream.SetPosition(start);
    LogStatus(IntToStr(static_cast<int64_t>(Entries.size())) + " maps loaded.", LoadTag);
}

void TXMapPack::Load(const std::string& fileName) {
    std::unique_ptr<TStream> stream = OpenResource(fileName);
    Load(*stream);
}

void TXMapPack::LoadRiff(TStream& stream, int64_t start) {
    static const char* const tag = "XMapPackUnit, TXMapPack.LoadRiff";
    // The RIFF reader parses from position 0; a pack further into the
    // stream is read from a copy that starts with it.
    std::unique_ptr<TMemoryStream> copy;
    TStream* source = &stream;
    if (start != 0) {
        copy = std::make_unique<TMemoryStream>();
        stream.SetPosition(start);
        int64_t rest = stream.Size() - start;
        if (rest > 0) copy->CopyFrom(stream, rest);
        source = copy.get();
    }
    TRiffReader reader(source);
    reader.List();

    std::unique_ptr<TMemoryStream> vers = reader.FindChunk(std::string(XMapPackFormat::Form) + "/" + XMapPackFormat::VersionChunk, 1);
    if (!vers) {
        LogError("RIFF MapPack without VERS chunk!", tag);
        return;
    }
    int32_t version = 0;
    vers->ReadI32(version);
    // A missing chunk or a version other than Version ends the load before any entry is added.
    if (version != XMapPackFormat::Version) {
        LogError("Unknown RIFF MapPack version! (" + IntToStr(version) + ")", tag);
        return;
    }
    std::unique_ptr<TMemoryStream> chain = reader.FindChunk(std::string(XMapPackFormat::Form) + "/" + XMapPackFormat::ChainChunk, 1);
    if (!chain) {
        LogError("RIFF MapPack without CHND chunk!", tag);
        return;
    }
    // The map chunks in file order, taken in one walk over the chunk table
    // (a search per occurrence would take entries x chunks steps).
    const std::string mapPath = std::string("/") + XMapPackFormat::Form + "/" + XMapPackFormat::MapChunk;
    for (const TRiffElement& element : reader.Elements) {
        if (element.Path != mapPath) continue;
        // The payload as far as the stream holds it.
        auto chunk = std::make_unique<TMemoryStream>();
        // A chunk whose declared size runs past the stream is clipped: Size 100 starting 60 bytes
        // before the end copies 60 bytes, and a start beyond the end copies none.
        const int64_t available = std::min(element.Size, std::max<int64_t>(source->Size() - element.Start, 0));
        if (available > 0) {
            source->SetPosition(element.Start);
            chunk->CopyFrom(*source, available);
        }
        chunk->SetPosition(0);
        // Length byte, then up to that many bytes; the text is shortened to what the chunk still
        // holds.
        auto readShort = [&](std::string& text) {
            uint8_t len = 0;
            chunk->ReadU8(len);
            text.assign(len, '\0');
            text.resize(static_cast<size_t>(std::max<int64_t>(chunk->Read(text.data(), len), 0)));
        };
        std::string name, note;
        readShort(name);
        readShort(note);
        AddEntry(name, note, *chunk, chunk->Position(), chunk->Size());
    }
    Chain->Load(*chain);
}

void TXMapPack::LoadText(TStream& stream) {
    std::string line;
    ReadLine(stream, line);  // the rest of the signature line
    // Without any header line the one map starts right after the signature line.
    int64_t from = stream.Position();
    bool named = false;
    std::string name;
    while (stream.Position() < stream.Size()) {
        ReadLine(stream, line);
        const std::string t = TrimBlanks(line);
        // Blank lines and lines starting with ';' are skipped; the keywords compare
        // case-insensitively.
        if (t.empty() || t[0] == ';') continue;
        const std::string upper = UpperCase(t);
        if (upper == "!END" || upper == "!CHAIN") break;
        // A "[name]" line closes the previous entry, if there is one, and starts the next one
        // right after itself.
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            const int64_t here = stream.Position();
            if (named) AddEntry(name, "", stream, from, here);
            named = true;
            from = here;
            name = t.substr(1, t.size() - 2);
        }
    }
    // The last entry, or the only one when no header appeared, runs to where the scan stopped;
    // without any header its name is empty.
    AddEntry(name, "", stream, from, stream.Position());
}

void TXMapPack::LoadBinary(TStream& stream) {
    // Directory offsets are absolute stream positions; every one is checked
    // against the bytes present before anything is copied.
    const int64_t size = stream.Size();
    auto broken = [&]() {
        Clear();
        LogWarning("Broken MapPack directory!", "XMapPackUnit, TXMapPack.LoadBinary");
    };
    try {
        const int64_t count = ReadPackedInt(stream);
        uint32_t directory = 0;
        // The directory must lie inside the stream and leave at least count + 1 bytes after it,
        // which also bounds count before the loop runs.
        if (!stream.ReadU32(directory) || directory > size || count + 1 > size - directory) return broken();
        stream.SetPosition(directory);
        // The directory holds count + 1 positions; entry i spans from position i to position i +
        // 1.
        int64_t from = ReadPackedInt(stream);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t to = ReadPackedInt(stream);
            const int64_t next = stream.Position();
            if (from >= to || to > size) return broken();
            stream.SetPosition(from);
            uint8_t len = 0;
            stream.ReadU8(len);
            // Example: from 10, to 30 and a name of 5 bytes put the name at 11..15 and the map
            // data at 16..29; a name reaching past to is refused.
            if (from + 1 + len > to) return broken();
            std::string name(len, '\0');
            if (len > 0) stream.ReadBuffer(name.data(), len);
            AddEntry(name, "", stream, stream.Position(), to);
            // AddEntry left the stream at the entry's end, so the directory read resumes from the
            // saved position.
            stream.SetPosition(next);
            from = to;
        }
    } catch (const EReadError&) {
        // The directory ends inside a packed integer.
        broken();
    }
}

std::unique_ptr<TXMap> TXMapPack::GetMap(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(Entries.size())) return nullptr;
    TXMapPackEntry& entry = Entries[static_cast<size_t>(index)];
    LogStatus("GetMap serves map having name \"" + entry.Name + "\".", "XMapPackUnit, TXMapPack.GetMap");
    auto map = std::make_unique<TXMap>();
    // The entry stream is rewound so the same entry can be decoded again.
    entry.Data->SetPosition(0);
    map->Load(*entry.Data);
    return map;
}

std::unique_ptr<TXMap> TXMapPack::GetChainMap() {
    if (ChainPosition < 0) return nullptr;
    // A position holding no map step gives -1, which GetMap turns into nullptr.
    return GetMap(Chain->GetMapIndex(ChainPosition));
}

const TUnitInfo XMapPackUnitInfo = {"XMapPackUnit", "3.09", nullptr, nullptr};
