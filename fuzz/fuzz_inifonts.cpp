// Fonts loaded as the INI file names them: the fuzzer's bytes are an INI
// file. Every list section is loaded as the game loads "Menu.Fonts" (each
// line names a section with File, Type, Color, ColorKey, Size, LetterSpace,
// SpaceSpace, Name and Slot), then the numbered sections "Fonts.0" ..
// "Fonts.15". The files they may name are small fonts in every form, put in
// the stream opener's cache: "font.tga" and "font11.tga" (TGA glyph pages),
// "font.qvr" and "normal.qvr" ("QVAR" blocks), "font.gsd" (a grey page) and
// "font.bmp" (a picture), both with glyph boxes "font.bmf". Every font
// loaded measures and draws text.
#include "FuzzSupport.h"
#include "SampleFonts.h"
#include "compression/CodingUnit.h"
#include "compression/CompressorUnit.h"
#include "compression/HuffmanUnit.h"
#include "compression/MyZStreamUnit.h"
#include "compression/RLEUnit.h"
#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"
#include "pictures/FastPaletteUnit.h"
#include "pictures/RawPictureReaderFASTUnit.h"
#include "pictures/RawPictureUnit.h"
#include "storage/MAD4HighLevelUnit.h"
#include "storage/MAD4LowLevelUnit.h"
#include "storage/MAD4MidLevelUnit.h"

namespace {
void CacheFile(const std::string& name, const TByteVector& bytes) { CacheResource(name, bytes.data(), bytes.size()); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzUnits({"MAD4LowLevelUnit", "MyZStreamUnit", "RLEUnit", "HuffmanUnit", "CodingUnit",
                    "CompressorUnit", "MAD4MidLevelUnit", "MAD4HighLevelUnit", "QVStream",
                    "FastPaletteUnit", "RawPictureReaderFASTUnit", "RawPictureUnit", "ImageUnit",
                    "QVINIFile", "QVFonts"});
    // Names are resolved against a private directory that no longer exists,
    // so the names the INI file gives are found in the cache or nowhere
    // (the process's own directory is left alone: libFuzzer's paths are
    // relative to it).
    char dir[] = "/tmp/qm_fuzz_fontsXXXXXX";
    if (!mkdtemp(dir)) std::abort();
    StreamOpener->CurrentDir = std::string(dir) + "/";
    CacheFile("font.tga", SampleTGAFont(3));
    CacheFile("font11.tga", SampleTGAFont(11));
    CacheFile("font.qvr", SampleQVRFont());
    CacheFile("normal.qvr", NormalQVRFont());
    CacheFile("font.gsd", SampleGreyPage());
    CacheFile("font.bmf", SampleGlyphBoxes());
    CacheFile("font.bmp", SampleBMPPage());
    rmdir(dir);
    return 0;
}

namespace {
void UseFonts() {
    TImage target(64, 32);
    for (const auto& font : Fonts) {
        if (!font) continue;
        font->TextWidth("AB ab 01");
        font->DrawTextTo(target, "AB ab 01", 32, 4, 1);
        font->DrawTextTo(target, "BA", -3, 20, 0);
    }
}

void Load(const TIniFile& ini, const std::string& section) {
    try {
        LoadFonts(ini, section);
        UseFonts();
    } catch (const Exception&) {
        // a font file that is missing or cannot be read
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = FuzzStream(data, size);
    TIniFile ini(*stream);
    for (int32_t s = 0; s < ini.Sections->Count(); ++s) {
        const std::string section = IniSectionName(*ini.Sections, s);
        if (ini.SectionType(section) == TIniFile::stList) Load(ini, section);
    }
    Load(ini, "Fonts");
    FreeAllFonts();
    return 0;
}
