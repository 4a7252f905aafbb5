/*
 * Builds a flat index of data chunks by walking a RIFF stream recursively, then serves copies of
 * chunk payloads from that index. Parse rewinds and starts ParseChunk, which descends into RIFF
 * and LIST chunks while extending CurrentPath, and records every other chunk as an element with
 * its position and declared size. FindChunk later seeks the same stream, so that stream must stay
 * alive and unchanged between parsing and lookup.
 */
#include "storage/RiffReaderUnit.h"

#include "core/Logger.h"

const TUnitInfo RiffReaderUnitInfo = {"RiffReaderUnit", "2.02", nullptr, nullptr};

namespace {

bool ReadFourCC(TStream& stream, std::string& code) {
    char bytes[4];
    // A short read means the stream ended inside an identifier; callers treat that as the end of
    // the parse.
    if (stream.Read(bytes, 4) != 4) return false;
    code.assign(bytes, 4);
    return true;
}

}  // namespace

TRiffReader::TRiffReader(TStream* stream) : Stream(stream) {
    if (Stream) Parse();
}

void TRiffReader::Parse() {
    if (!Stream) return;
    Stream->SetPosition(0);
    Depth = 0;
    CurrentPath.clear();
    ParseChunk();
}

bool TRiffReader::ParseChunk() {
    ++Depth;
    // The guard decrements Depth on every return path, the early ones included, so each sibling
    // chunk is checked against its real nesting level.
    struct TLeave {
        int32_t& D;
        ~TLeave() { --D; }
    } leave{Depth};
    if (Depth > MaxDepth) return false;

    std::string id;
    uint32_t size = 0;
    if (!ReadFourCC(*Stream, id) || !Stream->ReadU32(size)) return false;

    if (id == "RIFF" || id == "LIST") {
        std::string type;
        if (!ReadFourCC(*Stream, type)) return false;
        // The declared size counts the 4 type bytes already read. For example, a LIST of size 12
        // holding the 8-byte header of one empty chunk leaves 8 bytes, and the loop stops once 8
        // bytes past p are consumed. A size below 4 makes remaining negative, and then no child is
        // read.
        const int64_t remaining = int64_t(size) - 4;
        const int64_t p = Stream->Position();
        const size_t pathLength = CurrentPath.size();
        CurrentPath += "/" + type;
        bool complete = true;
        while (Stream->Position() - p < remaining) {
            if (!ParseChunk()) {
                complete = false;
                break;
            }
        }
        // Cutting back to the saved length removes this list's segment, so the parent's later
        // children get the parent's path.
        CurrentPath.resize(pathLength);
        return complete;
    }

    TRiffElement element;
    element.Path = CurrentPath + "/" + id;
    element.Start = Stream->Position();
    element.Size = size;
    Elements.push_back(std::move(element));
    // The seek skips the payload without reading it, even past the end of the stream; the next
    // header read then fails and ends the parse.
    Stream->Seek(size, TSeekOrigin::Current);
    return true;
}

std::unique_ptr<TMemoryStream> TRiffReader::FindChunk(const std::string& path, int32_t occurrence) {
    const std::string wanted = !path.empty() && path[0] != '/' ? "/" + path : path;
    for (const TRiffElement& element : Elements) {
        if (element.Path != wanted) continue;
        // Counting down returns the occurrence-th match; an occurrence below 1 never reaches zero
        // and finds nothing.
        if (--occurrence != 0) continue;
        if (!Stream) return nullptr;
        auto copy = std::make_unique<TMemoryStream>();
        Stream->SetPosition(element.Start);
        if (element.Size > 0) copy->CopyFrom(*Stream, element.Size);
        copy->SetPosition(0);
        return copy;
    }
    return nullptr;
}

void TRiffReader::List() {
    if (!LoggerActive()) return;
    const std::string source = "RiffReaderUnit, TRiffReader.List";
    LogDebug("RiffReader listing starts...", source);
    LogDebug(FileName != "*" ? "* Filename: " + FileName : "* Created from stream.", source);
    for (const TRiffElement& element : Elements)
        LogDebug(element.Path + ", " + std::to_string(element.Start) + ", " + std::to_string(element.Size), source);
    LogDebug("RiffReader listing ends.", source);
}
