/*
 * Loads bitmap fonts of four kinds into the common TFont: TGA with a glyph table, any picture with
 * a .bmf box file, a .gsd grey page, and one-bit QVAR cells. Text is drawn by blitting each
 * character's box from the font's page. Each font keeps an uncoloured grey copy of its page, so
 * SetColor and SetSize can rebuild the drawable page; that rebuild needs GreyPage to exist first.
 * LoadFont reads one INI section and files the font in one of 16 global slots, and LoadFonts fills
 * them all. FreeAllFonts, also run at unit shut-down, frees slot and retained fonts together,
 * leaving every returned pointer dangling.
 */
#include "graphics/QVFonts.h"

#include <algorithm>
#include <limits>

#include "config/QVINIFile.h"
#include "core/Exceptions.h"
#include "core/Logger.h"
#include "core/QVToolbox.h"
#include "core/SysUtils.h"
#include "pictures/RawPictureUnit.h"
#include "pictures/TGAReaderUnit.h"
#include "storage/QVStream.h"

// A slot's font lives until LoadFont replaces it (it then moves to RetainedFonts) or FreeAllFonts
// runs.
std::array<std::unique_ptr<TFont>, FontSlotCount> Fonts;

namespace {

// Fonts that LoadFont made but could not keep in a slot (a slot outside
// 0..15, or a slot that already held a font): they stay valid for whoever
// holds them and are freed with the slots.
std::vector<std::unique_ptr<TFont>> RetainedFonts;

void QVFontsDone() { FreeAllFonts(); }

// Scales a grey level onto a colour channel, rounding down: level 128 on channel 200 gives 128 *
// 200 / 255 = 100.
uint8_t Tint(int32_t level, int32_t component) { return static_cast<uint8_t>(level * component / 255); }

// Writes only the 16-bit width and height header; the caller appends width * height grey bytes
// after it.
std::unique_ptr<TMemoryStream> NewGreyPage(uint16_t width, uint16_t height) {
    auto page = std::make_unique<TMemoryStream>();
    page->WriteU16(width);
    page->WriteU16(height);
    return page;
}

}  // namespace

const TUnitInfo QVFontsInfo = {"QVFonts", "2.36", nullptr, QVFontsDone};

// ---------------------------------------------------------------- TFont

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::RebuildPage() {
    // Page is dropped first, so a font without GreyPage ends up with no page at all.
    Page.reset();
    if (!GreyPage) return;
    GreyPage->SetPosition(0);
    uint16_t width = 0, height = 0;
    // The header is read to size the scaled page.
    GreyPage->ReadU16(width);
    GreyPage->ReadU16(height);
    const int64_t count = int64_t(width) * height;
    if (Size == 1 || GreyPage->Remaining() < count) {
        // CreateTinted also refuses (with a warning) a page whose file holds
        // fewer grey bytes than its size claims, at any scale.
        Page = TImage::CreateTinted(*GreyPage, ColorR, ColorG, ColorB);
    } else {
        // Scaled path: each nonzero grey pixel becomes a Size x Size block. The 2,048 x 16
        // built-in page at size 3 becomes 6,144 x 48. At size 8 its width of 16,384 passes
        // MaxSurfaceSize, so the constructor raises ESurfaceError, which SetSize catches.
        std::vector<uint8_t> grey(static_cast<size_t>(count));
        if (count > 0) GreyPage->ReadBuffer(grey.data(), count);
        Page = std::make_unique<TImage>(Size * width, Size * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t v = grey[static_cast<size_t>(y) * width + x];
                if (v == 0) continue;  // the page is black already
                Page->FillRect(x * Size, y * Size, Size, Size, Tint(v, ColorR), Tint(v, ColorG), Tint(v, ColorB));
            }
    }
    // Rewound so later rebuilds start at the header again.
    GreyPage->SetPosition(0);
    // A freshly made Page has no key, so the stored one is applied again.
    if (KeySet) SetColorKey(KeyR, KeyG, KeyB);
}

void TFont::MakeGreyPage() {
    // GreySnapshot leaves its stream at the end, hence the rewind.
    GreyPage = GreySnapshot(Page.get());
    GreyPage->SetPosition(0);
}

void TFont::ReadGlyphFile(const std::string& name) {
    std::unique_ptr<TStream> stream = OpenResource(name);
    // Only whole nine-byte records are read: a shorter tail is ignored, and a later record for the
    // same code overwrites the earlier one.
    while (stream->Remaining() >= 9) {
        uint8_t code = 0;
        uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        stream->ReadU8(code);
        stream->ReadU16(x1);
        stream->ReadU16(y1);
        stream->ReadU16(x2);
        stream->ReadU16(y2);
        // Corners are inclusive, so x1 = 10 and x2 = 17 give a width of 8.
        BaseGlyphs[code] = {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
        Glyphs[code] = BaseGlyphs[code];
    }
}

void TFont::FinishPageFont() {
    LetterSpace = 1;
    SpaceSpace = 10;
    LineHeight = Page ? Page->Height() : 0;
    // A new page carries no key yet, so the flag is cleared to match.
    KeySet = false;
    FixedWidth = 0;
    MakeGreyPage();
}

void TFont::SetColor(int32_t r, int32_t g, int32_t b) {
    // An unchanged colour skips the rebuild, even before the range check.
    if (r == ColorR && g == ColorG && b == ColorB) return;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
        LogWarning("Color is out of range! (" + IntToStr(r) + ", " + IntToStr(g) + ", " + IntToStr(b) + ")",
                   "QVFonts, TFont.SetColor");
        return;
    }
    ColorR = r;
    ColorG = g;
    ColorB = b;
    RebuildPage();
}

void TFont::SetColorKey(int32_t r, int32_t g, int32_t b) {
    // Stored even without a page, so RebuildPage can apply it to every later page.
    KeySet = true;
    KeyR = r;
    KeyG = g;
    KeyB = b;
    if (Page && Page->HasPixels())
        Page->SetColorKey(Page->MapRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)));
}

void TFont::SetSize(int32_t newSize) {
    if (newSize == Size) return;
    if (newSize < 1 || newSize > 16) {
        LogWarning("Invalid size! (" + IntToStr(newSize) + ")", "QVFonts, TFont.SetSize");
        return;
    }
    // The old size is kept so that a page too large for a surface can be rolled back.
    const int32_t oldSize = Size;
    Size = newSize;
    try {
        RebuildPage();
    } catch (const ESurfaceError&) {
        // The scaled page is larger than a surface can be: keep the old size.
        Size = oldSize;
        RebuildPage();
        LogWarning("Invalid size! (" + IntToStr(newSize) + ")", "QVFonts, TFont.SetSize");
        return;
    }
    // Line height and boxes are updated only once the new page exists; a refused size leaves them
    // as they were.
    LineHeight = Page ? Page->Height() : 0;
    for (size_t c = 0; c < Glyphs.size(); ++c) {
        const TGlyphBox& b = BaseGlyphs[c];
        // Always scaled from the size-1 boxes, so going back to a smaller size restores the exact
        // earlier boxes.
        Glyphs[c] = {b.X * Size, b.Y * Size, b.W * Size, b.H * Size};
    }
}

namespace {

// Widths are summed in 64 bits (spacings from the font's INI file may be
// anything) and given back within the 32-bit range.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t TFont::TextWidth(const std::string& text) const {
    // There is one letter gap between characters but none after the last, scaled by Size.
    const int64_t gap = int64_t(LetterSpace) * Size;
    // Fixed pitch gives n cells with n - 1 gaps: 3 characters, cell 8, LetterSpace 1 and Size 2
    // give 3 * (2 + 8) - 2 = 28.
    if (FixedWidth > 0) return ClampToInt32(static_cast<int64_t>(text.size()) * (gap + FixedWidth) - gap);
    int64_t width = 0;
    // A space adds SpaceSpace * Size with no gap; other characters add the gap plus their box
    // width. With widths 5 and 6, gap 1 and SpaceSpace 10, "a b" gives 6 + 10 + 7 - 1 = 22.
    for (unsigned char c : text) width += c == ' ' ? int64_t(SpaceSpace) * Size : gap + Glyphs[c].W;
    return ClampToInt32(width - gap);
}

void TFont::DrawText(const std::string& text, int32_t x, int32_t y, int32_t align) {
    // Nothing is drawn while ImageTarget is unset.
    if (TImage* target = ImageTarget) DrawTextTo(*target, text, x, y, align);
}

void TFont::DrawTextTo(TImage& target, const std::string& text, int32_t left, int32_t y, int32_t align) {
    int64_t x = left;
    // Centring subtracts half the width, rounded toward zero; align values other than 1 and 2 draw
    // from the left edge.
    if (align == 1)
        x -= TextWidth(text) / 2;
    else if (align == 2)
        x -= TextWidth(text);
    const int64_t gap = int64_t(LetterSpace) * Size;
    for (unsigned char c : text) {
        // Past the 32-bit range nothing can be seen any more.
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) break;
        const TGlyphBox& g = Glyphs[c];
        const int32_t at = static_cast<int32_t>(x);
        if (FixedWidth > 0) {
            // The glyph is centred in its cell, and its page row g.Y is added to y as its vertical
            // offset.
            if (c != ' ' && Page) target.DrawPart(ClampToInt32(x + (FixedWidth - g.W) / 2), y + g.Y, g.X, g.Y, g.W, g.H, *Page);
            x += gap + FixedWidth;
        } else if (c == ' ') {
            x += int64_t(SpaceSpace) * Size;
        } else {
            // A character with an all-zero box draws nothing but still advances by the gap.
            if (Page) target.DrawPart(at, y + g.Y, g.X, g.Y, g.W, g.H, *Page);
            x += gap + g.W;
        }
    }
}

// ---------------------------------------------------------------- TTGAFont

TTGAFont::TTGAFont(const std::string& fileName) {
    const std::string name = AddDefaultExtension(fileName, ".tga");
    this->FileName = name;
    std::unique_ptr<TStream> stream = OpenResource(name);
    Read(*stream);
}

TTGAFont::TTGAFont(TStream& stream) { Read(stream); }

void TTGAFont::Read(TStream& stream) {
    TRawPicture picture;
    ReadTGA(picture, stream, false);
    if (picture.InfoKind == InfoGlyphTable) {
        // Box records start right after the presence mask: eight bytes for each present code, in
        // code order.
        int32_t p = static_cast<int32_t>(GlyphTable::MaskSize);
        // Reads a little-endian 16-bit value from two info bytes.
        auto word = [&picture](int32_t at) {
            return static_cast<int32_t>(picture.GetInfoByte(at) | (picture.GetInfoByte(at + 1) << 8));
        };
        for (int32_t c = 0; c < 256; ++c) {
            if (!(picture.GetInfoByte(c / 8) & GlyphTable::MaskBit(c))) continue;
            const int32_t x1 = word(p), y1 = word(p + 2), x2 = word(p + 4), y2 = word(p + 6);
            BaseGlyphs[c] = {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
            Glyphs[c] = BaseGlyphs[c];
            p += 8;
        }
        // The page is made after the boxes; FinishPageFont then takes its grey copy.
        Page = TImage::CreateFromRawPicture(picture);
    } else {
        // Without a glyph table the font gets a blank 16 x 16 black page and every box stays zero,
        // so text only advances.
        Page = std::make_unique<TImage>(16, 16);
    }
    FinishPageFont();
}

// ---------------------------------------------------------------- TBMPFont

TBMPFont::TBMPFont(const std::string& fileName) {
    std::string name = fileName, extension = "bmp";
    // The name splits at its first dot: "menu" loads menu.bmp and "menu.pcx" loads menu.pcx, and
    // both read menu.bmf. FileName keeps only the part before the dot.
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
        extension = name.substr(dot + 1);
        name.erase(dot);
    }
    // An unreadable picture gives a page without pixels; the boxes are still read.
    Page = TImage::LoadImage(name + "." + extension);
    ReadGlyphFile(name + ".bmf");
    this->FileName = name;
    FinishPageFont();
}

// ---------------------------------------------------------------- TGSDFont

TGSDFont::TGSDFont(const std::string& fileName, int32_t r, int32_t g, int32_t b) {
    {
        // The whole file is copied into memory and the opened stream closes with this block, so
        // GreyPage stays readable for later rebuilds.
        std::unique_ptr<TStream> stream = OpenResource(fileName + ".gsd");
        GreyPage = std::make_unique<TMemoryStream>();
        stream->SetPosition(0);
        GreyPage->CopyFrom(*stream, stream->Size());
        GreyPage->SetPosition(0);
    }
    // The colour tints the page directly, while ColorR, ColorG and ColorB keep their white
    // defaults.
    Page = TImage::CreateTinted(*GreyPage, r, g, b);
    ReadGlyphFile(fileName + ".bmf");
    LetterSpace = 1;
    SpaceSpace = 10;
    this->FileName = fileName;
    // No FinishPageFont here: the key is not reset and the grey page is the file's own.
    LineHeight = Page->Height();
}

// ---------------------------------------------------------------- TQVRFont

TQVRFont::TQVRFont(const std::string& fileName) {
    this->FileName = fileName;
    std::unique_ptr<TStream> stream = OpenResource(fileName);
    Read(*stream);
}

TQVRFont::TQVRFont(TStream& stream) { Read(stream); }

void TQVRFont::Read(TStream& stream) {
    char magic[4] = {};
    uint8_t flags = 0, cellWidth = 0, glyphHeight = 0;
    // A short read anywhere in the seven-byte header, or a wrong magic, leaves the font without
    // pages or boxes.
    if (stream.Read(magic, 4) != 4 || std::string(magic, 4) != "QVAR" || !stream.ReadU8(flags) ||
        !stream.ReadU8(cellWidth) || !stream.ReadU8(glyphHeight)) {
        LogWarning("Not a QVR font file!", "QVFonts, TQVRFont.Create");
        return;
    }
    uint8_t mask[32];
    std::fill(std::begin(mask), std::end(mask), 0xFF);
    // With flag 2, a 32-byte presence mask follows, bit 7 of byte 0 being code 0; without it all
    // 256 codes are present. Bytes missing from a short mask read as absent.
    if (flags & 2) {
        std::fill(std::begin(mask), std::end(mask), 0);
        stream.Read(mask, 32);
    }
    // Flag 1 adds one row below every glyph, and g, q and y are shifted down into it.
    const bool descender = (flags & 1) != 0;
    LineHeight = glyphHeight + (descender ? 1 : 0);
    std::vector<int32_t> present;
    for (int32_t c = 0; c < 256; ++c)
        if (mask[c / 8] & (0x80 >> (c % 8))) present.push_back(c);
    const int32_t count = static_cast<int32_t>(present.size());
    // Present glyphs sit side by side on one row in presence order, glyph k at column k *
    // cellWidth.
    const int32_t pageWidth = count * cellWidth;
    const int32_t rowBytes = (cellWidth + 7) / 8;
    // Each glyph row is rowBytes bytes, with the cellWidth % 8 leftover bits at the low end of the
    // first byte; shift moves them to its top. For cellWidth 10 that is 2 bytes, shift 6 and
    // firstBits 2: pixels 0-1 come from byte 0 and pixels 2-9 from byte 1.
    const int32_t shift = cellWidth % 8 ? 8 - cellWidth % 8 : 0;
    const int32_t firstBits = cellWidth % 8 ? cellWidth % 8 : 8;

    std::vector<uint8_t> grey(static_cast<size_t>(pageWidth) * LineHeight, 0);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t c = present[k];
        BaseGlyphs[c] = {k * cellWidth, 0, cellWidth, LineHeight};
        Glyphs[c] = BaseGlyphs[c];
        const int32_t lower = descender && (c == 'g' || c == 'q' || c == 'y') ? 1 : 0;
        for (int32_t y = 0; y < glyphHeight; ++y) {
            // Bytes a short file does not hold read as empty rows.
            std::fill(row.begin(), row.end(), 0);
            // rowBytes is 0 only for cellWidth 0, when no bytes are read.
            if (rowBytes > 0) stream.Read(row.data(), rowBytes);
            if (rowBytes > 0) row[0] = static_cast<uint8_t>(row[0] << shift);
            // The meaningful bits, most significant first: the top bits of
            // the (shifted) first byte, then whole bytes.
            for (int32_t x = 0; x < cellWidth; ++x) {
                const int32_t byte = x < firstBits ? 0 : 1 + (x - firstBits) / 8;
                const int32_t bit = x < firstBits ? x : (x - firstBits) % 8;
                if (row[byte] & (0x80 >> bit))
                    grey[static_cast<size_t>(y + lower) * pageWidth + k * cellWidth + x] = 255;
            }
        }
    }
    // The width fits 16 bits: at most 256 cells of 255 pixels gives 65,280.
    GreyPage = NewGreyPage(static_cast<uint16_t>(pageWidth), static_cast<uint16_t>(LineHeight));
    if (!grey.empty()) GreyPage->WriteBuffer(grey.data(), static_cast<int64_t>(grey.size()));
    GreyPage->SetPosition(0);
    // Colours the page in the current colour, white for a new font.
    RebuildPage();
    LetterSpace = 0;
    // Fixed cells have no letter gap, and a space advances one cell.
    SpaceSpace = cellWidth;
}

// ---------------------------------------------------------------- loading

TFont* LoadFont(const TIniFile& ini, const std::string& section, int32_t defaultSlot) {
    const char* const tag = "QVFonts, LoadFont";
    LogStatus(section, tag);
    // "*" stands for a missing key, and a font cannot be loaded without a File.
    const std::string file = ini.ReadString(section, "File", "*");
    if (file == "*") {
        LogWarning("File name not specified!", tag);
        return nullptr;
    }
    const std::string type = ini.ReadString(section, "Type", "*");
    // The first three letters of Type choose the font kind.
    const std::string kind = Translate(type.substr(0, 3), "BMP,1,GSD,2,QVR,3,TGA,4,0");
    std::unique_ptr<TFont> font;
    int32_t r = 0, g = 0, b = 0;
    if (kind == "1") {
        font = std::make_unique<TBMPFont>(file);
        // BMP and TGA pages keep their own colours unless a non-black Color is given.
        ini.ReadRGB(section, "Color", 0, 0, 0, r, g, b);
        if (r || g || b) font->SetColor(r, g, b);
    } else if (kind == "2") {
        // GSD and QVR default to white: GSD tints in its constructor, while QVR recolours through
        // SetColor.
        ini.ReadRGB(section, "Color", 255, 255, 255, r, g, b);
        font = std::make_unique<TGSDFont>(file, r, g, b);
    } else if (kind == "3") {
        font = std::make_unique<TQVRFont>(file);
        ini.ReadRGB(section, "Color", 255, 255, 255, r, g, b);
        font->SetColor(r, g, b);
    } else if (kind == "4") {
        font = std::make_unique<TTGAFont>(file);
        ini.ReadRGB(section, "Color", 0, 0, 0, r, g, b);
        if (r || g || b) font->SetColor(r, g, b);
    } else {
        LogWarning("Unknown font type! (" + type + ")", tag);
        LogWarning("Valid types: BMP, GSD, QVR, TGA", tag);
        return nullptr;
    }
    // 1, 1, 1 means ColorKey was not given; any other value, black included, sets a key.
    ini.ReadRGB(section, "ColorKey", 1, 1, 1, r, g, b);
    if (r != 1 || g != 1 || b != 1) font->SetColorKey(r, g, b);
    // SetSize runs before the spacings are set, and the INI spacings override the ones the font
    // type chose.
    font->SetSize(ini.ReadInteger(section, "Size", 1));
    font->LetterSpace = ini.ReadInteger(section, "LetterSpace", 1);
    font->SpaceSpace = ini.ReadInteger(section, "SpaceSpace", 10);
    font->DisplayName = ini.ReadString(section, "Name", section);
    const int32_t slot = ini.ReadInteger(section, "Slot", defaultSlot);
    TFont* result = font.get();
    if (slot >= 0 && slot < FontSlotCount) {
        // A displaced font moves to RetainedFonts instead of being freed, so a pointer returned
        // for it stays valid until FreeAllFonts.
        if (Fonts[slot]) RetainedFonts.push_back(std::move(Fonts[slot]));
        Fonts[slot] = std::move(font);
    } else {
        // A slot outside 0..15 cannot be reached by number, yet the font is still kept and
        // returned.
        RetainedFonts.push_back(std::move(font));
    }
    LogStatus("Font successfully loaded.", tag);
    return result;
}

void LoadFonts(const TIniFile& ini, const std::string& section) {
    // Every font from earlier loads is freed first, so pointers returned before become invalid.
    FreeAllFonts();
    if (ini.SectionType(section) == TIniFile::stList) {
        const int32_t count = ini.ListItemCount(section);
        // List line i names the section of the font whose default slot is i.
        for (int32_t i = 0; i < count; ++i) LoadFont(ini, ini.ReadListItem(section, i), i);
    } else {
        // A missing section still goes through LoadFont, which warns that no File is given and
        // returns nullptr.
        for (int32_t i = 0; i < FontSlotCount; ++i) LoadFont(ini, section + "." + IntToStr(i), i);
    }
}

void LoadFontsFromFile(const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    LoadFonts(ini, section);
}

void FreeAllFonts() {
    for (auto& slot : Fonts) slot.reset();
    // Retained fonts are freed together with the slots, so no returned font outlives this call.
    RetainedFonts.clear();
}
