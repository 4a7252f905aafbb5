/*
 * Writes RIFF chunks and fills in their sizes afterwards. Each Begin writes the identifier and a
 * zero placeholder size and pushes the position of that size field. EndChunk pops the innermost
 * open chunk, writes the byte count since that field and returns to the end. Calls must nest, with
 * each Begin matched by one EndChunk, and the target must allow seeking back; no pad bytes follow
 * odd sizes.
 */
#include "storage/RiffWriterUnit.h"

#include "core/Exceptions.h"

TRiffWriter::TRiffWriter(TStream& stream) : Target(stream) {}

void TRiffWriter::CheckFourCC(const std::string& code) {
    if (code.size() != 4) throw EWriteError("RIFF identifier must have 4 characters: \"" + code + "\"");
}

void TRiffWriter::Begin(const std::string& id, bool isList) {
    CheckFourCC(id);
    // Only list chunks may contain chunks, so a data chunk on top of the stack refuses children.
    if (!Open.empty() && !Open.back().IsList) throw EWriteError("RIFF chunk \"" + id + "\" opened inside a data chunk");
    Target.WriteString(id);
    Open.push_back({Target.Position(), isList});
    Target.WriteU32(0);
}

void TRiffWriter::BeginForm(const std::string& type) {
    // The type is checked before Begin writes anything, so a bad type leaves the target untouched.
    CheckFourCC(type);
    Begin("RIFF", true);
    Target.WriteString(type);
}

void TRiffWriter::BeginList(const std::string& type) {
    CheckFourCC(type);
    Begin("LIST", true);
    Target.WriteString(type);
}

void TRiffWriter::BeginChunk(const std::string& id) { Begin(id, false); }

void TRiffWriter::EndChunk() {
    if (Open.empty()) throw EWriteError("RIFF chunk closed with none open");
    const TOpenChunk chunk = Open.back();
    Open.pop_back();
    const int64_t end = Target.Position();
    // The size counts everything after the size field, a list's type included. For example, LIST
    // with type INFO holding one 3-byte data chunk gives 4 + 8 + 3 = 15.
    const int64_t size = end - (chunk.SizeField + 4);
    if (size < 0 || size > int64_t(UINT32_MAX)) throw EWriteError("RIFF chunk size out of range");
    Target.SetPosition(chunk.SizeField);
    Target.WriteU32(static_cast<uint32_t>(size));
    // Returning to the end lets the next write append after this chunk instead of overwriting it.
    Target.SetPosition(end);
}

void TRiffWriter::WriteChunk(const std::string& id, const void* data, int64_t size) {
    BeginChunk(id);
    if (size > 0) Target.WriteBuffer(data, size);
    EndChunk();
}

void TRiffWriter::WriteChunk(const std::string& id, const std::string& data) {
    WriteChunk(id, data.data(), static_cast<int64_t>(data.size()));
}

void TRiffWriter::WriteChunk(const std::string& id, TStream& data) {
    BeginChunk(id);
    // The whole source is copied from its start, wherever its position was.
    data.SetPosition(0);
    const int64_t size = data.Size();
    if (size > 0) Target.CopyFrom(data, size);
    EndChunk();
}
