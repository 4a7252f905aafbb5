/*
 * Builds a RIFF map pack. The constructor opens the form and writes the version chunk. AddMap
 * writes each map chunk at once, while AddStep collects chain steps in memory. Finish writes the
 * collected steps as the last chunk before closing the form.
 */
#include "maps/XMapPackWriterUnit.h"

#include "core/Exceptions.h"

namespace {

std::string ShortString(const std::string& text, const char* what) {
    // The length travels in one byte, so 255 is the most it can state.
    if (text.size() > 255) throw EWriteError(std::string("Map pack ") + what + " longer than 255 bytes");
    return std::string(1, static_cast<char>(text.size())) + text;
}

}  // namespace

TXMapPackWriter::TXMapPackWriter(TStream& stream) : Writer(stream) {
    Writer.BeginForm(XMapPackFormat::Form);
    TMemoryStream version;
    version.WriteI32(XMapPackFormat::Version);
    Writer.WriteChunk(XMapPackFormat::VersionChunk, version);
}

void TXMapPackWriter::AddMap(const std::string& name, const std::string& mapData, const std::string& note) {
    Writer.WriteChunk(XMapPackFormat::MapChunk, ShortString(name, "name") + ShortString(note, "note") + mapData);
    ++Maps;
}

void TXMapPackWriter::AddStep(char kind, int32_t a, int32_t b) {
    Chain.WriteU8(static_cast<uint8_t>(kind));
    if (kind == 'M' || kind == 'G' || kind == 'C') Chain.WriteI32(a);
    if (kind == 'C') Chain.WriteI32(b);
}

void TXMapPackWriter::Finish() {
    // A second Finish writes nothing more.
    if (Finished) return;
    if (Chain.Size() == 0)
        for (int32_t i = 0; i < Maps; ++i) AddStep('M', i);
    Writer.WriteChunk(XMapPackFormat::ChainChunk, Chain);
    Writer.EndChunk();
    Finished = true;
}
