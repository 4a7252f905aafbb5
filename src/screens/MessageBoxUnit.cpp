/*
 * Draws a framed message box on a picture. Its size follows from the fonts' text widths and line
 * heights. A semi-transparent shade picture, cached by the caller, dims the area under the box
 * before the frame, the title and the lines are drawn centred on it.
 */
#include "screens/MessageBoxUnit.h"

#include <algorithm>

#include "graphics/ImageUnit.h"
#include "graphics/QVFonts.h"

void DrawMessageBox(TImage& target, int32_t centreX, int32_t centreY, const std::string& title,
                    const std::vector<std::string>& lines, std::unique_ptr<TImage>& shade) {
    constexpr int32_t MinWidth = 400, Pad = 16, Gap = 10;
    // The title uses slot 1, else slot 0; the lines use slot 0, else the title's font; with no
    // font at all, the heights fall back to 20 and 24.
    TFont* titleFont = Fonts[1] ? Fonts[1].get() : Fonts[0].get();
    TFont* textFont = Fonts[0] ? Fonts[0].get() : titleFont;
    int32_t widest = titleFont ? titleFont->TextWidth(title) : 0;
    for (const std::string& text : lines) widest = std::max(widest, textFont ? textFont->TextWidth(text) : 0);
    const int32_t boxWidth = std::max(MinWidth, widest + 4 * Pad);
    const int32_t titleHeight = titleFont ? titleFont->LineHeight : 20;
    const int32_t lineHeight = textFont ? textFont->LineHeight + 4 : 24;
    // Example: a title 20 high and two lines of 24 give 16 + 20 + 10 + 48 + 16 = 110 pixels.
    const int32_t height =
        Pad + titleHeight + (lines.empty() ? 0 : Gap + lineHeight * static_cast<int32_t>(lines.size())) + Pad;
    const int32_t x = centreX - boxWidth / 2, y = centreY - height / 2;
    // The shade is rebuilt only when the box's size changes, so an unchanged box reuses the
    // caller's picture every frame.
    if (!shade || shade->Height() != height || shade->Width() != boxWidth) {
        shade = std::make_unique<TImage>(boxWidth, height);
        shade->FillRect(0, 0, boxWidth, height, 4, 8, 24);
        shade->SetAlpha(208);
    }
    target.Draw(x, y, *shade);
    target.FillRect(x, y, boxWidth, 1, 96, 128, 200);
    target.FillRect(x, y + height - 1, boxWidth, 1, 96, 128, 200);
    target.FillRect(x, y, 1, height, 96, 128, 200);
    target.FillRect(x + boxWidth - 1, y, 1, height, 96, 128, 200);
    int32_t line = y + Pad;
    if (titleFont) titleFont->DrawTextTo(target, title, centreX, line, 1);
    line += titleHeight + Gap;
    for (const std::string& text : lines) {
        if (textFont) textFont->DrawTextTo(target, text, centreX, line, 1);
        line += lineHeight;
    }
}
