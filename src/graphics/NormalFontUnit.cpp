/*
 * Builds fonts from the built-in QVAR block and keeps one white instance in NormalFont. The unit's
 * start and shut-down hooks both clear it, so CreateNormalFont must run after start.
 */
#include "graphics/NormalFontUnit.h"

#include <vector>

#include "core/Logger.h"
#include "core/Streams.h"

std::unique_ptr<TFont> NormalFont;

namespace {

void InitUnit() { NormalFont.reset(); }
void DoneUnit() { NormalFont.reset(); }

}  // namespace

const TUnitInfo NormalFontUnitInfo = {"NormalFontUnit", "1.05", InitUnit, DoneUnit};

std::unique_ptr<TFont> LoadNormalFont(int32_t r, int32_t g, int32_t b) {
    TMemoryStream stream(std::vector<uint8_t>(NormalFontData, NormalFontData + NormalFontDataSize));
    std::unique_ptr<TFont> font = std::make_unique<TQVRFont>(stream);
    font->SetColorKey(0, 0, 0);
    // White equals TFont's default colour, so for 255, 255, 255 SetColor returns early and keeps
    // the page Read built.
    font->SetColor(r, g, b);
    LogDebug("Normalfont loaded.", "NormalFontUnit, LoadNormalFont");
    return font;
}

void CreateNormalFont() { NormalFont = LoadNormalFont(255, 255, 255); }
