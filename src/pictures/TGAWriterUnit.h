#pragma once

#include <cstdint>
#include <string>

class TRawPicture;
class TStream;

// Writes a TRawPicture as a TGA file that ReadTGA (TGAReaderUnit) reads back:
//   type 1  colour-mapped (at most 256 distinct colours),
//   type 2  24-bit true colour,
//   type 3  8-bit greyscale,
//   type 9  run-length colour-mapped,
//   type 10 run-length 24-bit true colour,
//   type 11 run-length greyscale.
// Greyscale types store (R*30 + G*59 + B*11) div 100 of each pixel.
// The info block becomes the image ID; a glyph table (InfoKind 3) is written
// as its 32-byte mask in the ID and its records after the pixels. Run-length
// packets never cross a row end.
// Returns false, writing nothing, for another type, a picture larger than
// 65535 in either direction, an info block longer than 255 bytes (other than
// a glyph table), or more than 256 colours for types 1 and 9.
bool WriteTGA(TStream& stream, const TRawPicture& picture, uint8_t imageType, bool topDown = true);
bool WriteTGAFile(const std::string& fileName, const TRawPicture& picture, uint8_t imageType, bool topDown = true);
