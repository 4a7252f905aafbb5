// ".ZL" files: a file whose name ends in ".ZL" holds one zlib stream, which
// the stream opener inflates when it opens the file from the disk. The first
// byte picks how the file is read, the rest is the file: 0 opens it as data
// and reads it to the end; otherwise it is a picture ("pic.<ext>.zl") read
// through the picture reader the extension picks.
#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Exceptions.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream", "FastPaletteUnit",
                    "RawPictureReaderFASTUnit", "RawPictureUnit"});
    return 0;
}

namespace {
const char* const Kinds[] = {"", ".tga", ".bmp", ".cel", ".mi", ".gsd", ".kep", ".k16"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] % 8;
    const std::string& name = FuzzFileName(std::string(Kinds[kind]) + (data[0] & 0x80 ? ".ZL" : ".zl"));
    WriteFuzzFile(name, data + 1, size - 1);
    try {
        if (kind == 0) {
            std::unique_ptr<TStream> stream = StreamOpener->OpenStream(name);
            // The inflated data starts at position 0 and reads to its end.
            if (stream->Position() != 0 || stream->Size() > MaxUnpackedSize) std::abort();
            TByteVector bytes(static_cast<size_t>(stream->Size()));
            if (!bytes.empty()) stream->ReadBuffer(bytes.data(), stream->Size());
            // A second open is served from the cache with the same bytes.
            std::unique_ptr<TStream> again = StreamOpener->OpenStream(name);
            TByteVector cached(static_cast<size_t>(again->Size()));
            if (!cached.empty()) again->ReadBuffer(cached.data(), again->Size());
            if (cached != bytes) std::abort();
        } else {
            TRawPicture picture;
            picture.ReadFile(name);
            if (picture.Width < 0 || picture.Height < 0) std::abort();
        }
    } catch (const Exception&) {
    }
    ForgetResource(name);
    return 0;
}
