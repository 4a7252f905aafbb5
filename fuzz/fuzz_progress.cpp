// The progress store. The first byte picks what the rest is:
// even: an 8-character value of the store's coder, which decodes to a value
//   that codes back to itself, -1 for a wrong length, or raises the
//   conversion error;
// odd: the store's file "Quillmoor.vmu". The store mounts it (a damaged file
//   is set aside), its level must be a valid one, it saves the level the
//   first byte names (-1 .. 30), and a store mounted again reads that level.
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "core/Exceptions.h"
#include "progress/Code1732Unit.h"
#include "progress/KVLVMUUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

namespace {
std::string StoreDir, StartDir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"Code1732Unit", "MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit"});
    // The store lives in the current directory: each input's store runs in
    // a private one per process, in memory where the system has it (saves
    // sync the file); the process's own directory, which libFuzzer's paths
    // are relative to, is restored after each input.
    struct stat info;
    StoreDir = stat("/dev/shm", &info) == 0 ? "/dev/shm/qm_fuzz_vmuXXXXXX" : "/tmp/qm_fuzz_vmuXXXXXX";
    char start[4096];
    if (!mkdtemp(StoreDir.data()) || !getcwd(start, sizeof start)) std::abort();
    StartDir = start;
    std::atexit([] {
        std::remove((StoreDir + "/" + TVMU::FileName).c_str());
        std::remove((StoreDir + "/" + TVMU::SetAsideName).c_str());
        rmdir(StoreDir.c_str());
    });
    return 0;
}

namespace {
void RunStore(const uint8_t* data, size_t size) {
    WriteFuzzFile(TVMU::FileName, data + 1, size - 1);
    std::remove(TVMU::SetAsideName);
    const int32_t level = (data[0] >> 1) % 32 - 1;
    {
        TVMU store;
        if (store.Level < -1 || store.Level > TVMU::MaxLevel) std::abort();
        store.SetLevel(level);
    }
    {
        TVMU again;
        if (again.Level != level) std::abort();
    }
    std::remove(TVMU::FileName);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        try {
            const int32_t value = Coder1732->Decode(text);
            if (value == -1 ? text.size() == 8 : (value < 0 || value > 131071 || text.size() != 8)) std::abort();
            if (value >= 0 && Coder1732->Decode(Coder1732->Encode(value)) != value) std::abort();
        } catch (const EConvertError&) {
        }
        return 0;
    }
    if (chdir(StoreDir.c_str()) != 0) std::abort();
    RunStore(data, size);
    if (chdir(StartDir.c_str()) != 0) std::abort();
    return 0;
}
