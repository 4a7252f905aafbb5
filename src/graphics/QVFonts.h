#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Streams.h"
#include "core/Units.h"
#include "graphics/ImageUnit.h"

class TIniFile;

// A glyph's box on the page.
struct TGlyphBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t W = 0;
    int32_t H = 0;
};
using TGlyphTable = std::array<TGlyphBox, 256>;

// A bitmap font: a glyph page kept twice (as grey levels, and coloured and
// scaled for drawing) plus the boxes of its 256 glyphs. A character whose
// box is all zero has no glyph: it draws nothing and only advances.
class TFont : public TObject {
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Width (16 bits), height (16 bits), one grey byte per pixel.
    std::unique_ptr<TMemoryStream> GreyPage;
    // The coloured, scaled page that drawing blits from.
    std::unique_ptr<TImage> Page;
    TGlyphTable BaseGlyphs{};  // boxes at size 1
    TGlyphTable Glyphs{};      // boxes at the current size
    std::string FileName;
    bool KeySet = false;
    int32_t KeyR = 0, KeyG = 0, KeyB = 0;
    int32_t ColorR = 255, ColorG = 255, ColorB = 255;
    int32_t Size = 1;
    int32_t FixedWidth = 0;  // cell width of fixed-pitch drawing; 0 = proportional
    std::string DisplayName;
    int32_t LineHeight = 0;
    int32_t LetterSpace = 1;
    int32_t SpaceSpace = 10;

    // Colours outside 0..255 warn and change nothing.
    virtual void SetColor(int32_t r, int32_t g, int32_t b);
    void SetColorKey(int32_t r, int32_t g, int32_t b);
    // Scale 1..16 by pixel replication; other values warn.
    void SetSize(int32_t newSize);
    int32_t TextWidth(const std::string& text) const;
    // align: 0 left edge at x, 1 centred on x, 2 right edge at x (others: left).
    void DrawText(const std::string& text, int32_t x, int32_t y, int32_t align);
    void DrawTextTo(TImage& target, const std::string& text, int32_t x, int32_t y, int32_t align);

protected:
    // Rebuilds Page from GreyPage in the current colour and size.
    void RebuildPage();
    // GreyPage from the current Page.
    void MakeGreyPage();
    // Reads a ".bmf" glyph-box file (nine-byte records) into both tables.
    void ReadGlyphFile(const std::string& name);
    // Spacing, line height, no key and a grey copy of Page (the common end
    // of loading a page-based font).
    void FinishPageFont();
};

// A font from a greyscale TGA picture whose info block is a glyph table.
class TTGAFont : public TFont {
public:
    // Adds ".tga" when the name has no extension; opens it through the
    // stream opener (a missing file raises EOpenStreamError).
    explicit TTGAFont(const std::string& fileName);
    explicit TTGAFont(TStream& stream);

private:
    void Read(TStream& stream);
};

// A font from any picture (name or name.ext, BMP by default) and its ".bmf"
// glyph file.
class TBMPFont : public TFont {
public:
    explicit TBMPFont(const std::string& fileName);
};

// A font from a grey page file (name.gsd) tinted r, g, b and name.bmf.
class TGSDFont : public TFont {
public:
    TGSDFont(const std::string& fileName, int32_t r, int32_t g, int32_t b);
};

// A one-bit fixed-cell font file ("QVAR").
class TQVRFont : public TFont {
public:
    explicit TQVRFont(const std::string& fileName);
    explicit TQVRFont(TStream& stream);

private:
    void Read(TStream& stream);
};

constexpr int32_t FontSlotCount = 16;
// The font slots that menus and screens address by number.
extern std::array<std::unique_ptr<TFont>, FontSlotCount> Fonts;

// Loads the font of an INI section and stores it in its slot ("Slot", by
// default defaultSlot). Returns the font (owned by the unit: by its slot,
// or, for a slot outside 0..15, kept until FreeAllFonts) or nullptr.
TFont* LoadFont(const TIniFile& ini, const std::string& section, int32_t defaultSlot);
// FreeAllFonts, then the fonts of a list section (line i is slot i) or of
// the sections section.0 .. section.15.
void LoadFonts(const TIniFile& ini, const std::string& section);
void LoadFontsFromFile(const std::string& fileName, const std::string& section);
void FreeAllFonts();

extern const TUnitInfo QVFontsInfo;
