#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TImage;

// A message over a screen: a dimmed box with a light frame (400 pixels wide,
// wider for a longer line), centred on
// (centreX, centreY), the title in the second font slot (the panel's blue)
// and the lines in the first (white) below it, drawn on target (the screen,
// or a picture of it). shade keeps the box's dimming picture from one frame
// to the next.
void DrawMessageBox(TImage& target, int32_t centreX, int32_t centreY, const std::string& title,
                    const std::vector<std::string>& lines, std::unique_ptr<TImage>& shade);
