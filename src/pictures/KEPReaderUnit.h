#pragma once

class TRawPicture;
class TStream;

// KEP pictures: one byte per pixel looked up in CurrentPalette.
void ReadKEP(TRawPicture& picture, TStream& stream);
