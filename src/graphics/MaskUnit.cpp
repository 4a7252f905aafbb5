/*
 * Turns an image into a byte mask of its nonzero pixels and answers bounds-checked lookups into
 * it. Width and Height come from the image first, so an image without pixels (0 x 0) gives an
 * empty mask.
 */
#include "graphics/MaskUnit.h"

#include "core/Logger.h"
#include "graphics/ImageUnit.h"

const TUnitInfo MaskUnitInfo = {"MaskUnit", "1.00", nullptr, nullptr};

TMask::TMask(const TImage& image, uint8_t mark) { CreateFromImage(image, mark); }

void TMask::CreateFromImage(const TImage& image, uint8_t mark) {
    Width = image.Width();
    Height = image.Height();
    Data.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
    if (!image.HasPixels()) return;
    uint8_t* out = Data.data();
    for (int32_t y = 0; y < Height; ++y) {
        const uint32_t* pixels = image.Row(y);
        // The raw 32-bit value is tested, so on an alpha image a black pixel with nonzero alpha
        // still counts.
        for (int32_t x = 0; x < Width; ++x) *out++ = pixels[x] != 0 ? mark : 0;
    }
}

uint8_t TMask::At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    return Data[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}
