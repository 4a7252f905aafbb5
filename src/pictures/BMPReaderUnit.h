#pragma once

class TRawPicture;
class TStream;

// Windows V3 BMP pictures of 1, 4, 8 (also run-length) and 24 bits, stored
// bottom-up or top-down. setPalette copies the colour table into
// CurrentPalette.
void ReadBMP(TRawPicture& picture, TStream& stream, bool setPalette = false);
