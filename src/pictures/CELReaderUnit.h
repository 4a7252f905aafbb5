#pragma once

class TRawPicture;
class TStream;

// CEL pictures: one byte per pixel through the file's 6-bit palette.
// setPalette copies the palette (widened to 8 bits) into CurrentPalette.
void ReadCEL(TRawPicture& picture, TStream& stream, bool setPalette = false);
