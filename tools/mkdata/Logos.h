#pragma once

#include "Canvas.h"

class TTextRaster;

// The title logo (640 x 100, drawn at (0, 10) above the menu and the star
// map heading), the panel logo (160 x 108, drawn at (480, 0) above the panel
// labels) and the maker's small logo (320 x 48, drawn at (160, 420)).
TCanvas PaintLogoBig(TTextRaster& display);
TCanvas PaintLogoSmall(TTextRaster& display);
TCanvas PaintMakerLogo(TTextRaster& text);
