#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/Units.h"

class TImage;

// A byte map of an image's opaque pixels, for pixel-exact tests against
// other objects: one byte per pixel, row by row from the top, 0 where the
// image's raw pixel value is 0 (black, the transparent colour of keyed
// images) and the mark value everywhere else.
class TMask : public TObject {
public:
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Data;  // Width * Height bytes

    // CreateFromImage(image, mark).
    TMask(const TImage& image, uint8_t mark);

    // Reads the image's surface into Data. An image without a surface gives
    // an empty 0 x 0 mask; a surface that cannot be locked gives the warning
    // "Can't lock surface" and a mask of the right size left all 0.
    void CreateFromImage(const TImage& image, uint8_t mark);

    // The byte at (x, y); 0 outside the mask.
    uint8_t At(int32_t x, int32_t y) const;
};

extern const TUnitInfo MaskUnitInfo;
