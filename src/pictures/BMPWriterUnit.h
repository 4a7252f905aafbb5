#pragma once

#include <string>

class TRawPicture;
class TStream;

// Writes a TRawPicture as a Windows V3 BMP of 24 bits that ReadBMP
// (BMPReaderUnit) reads back: rows bottom-up, each padded to 4 bytes, no
// colour table, no resolution; the image size is given in the header.
// Returns false, writing nothing, for a picture without pixels.
bool WriteBMP(TStream& stream, const TRawPicture& picture);
// The same into a new file; false when the file cannot be made.
bool WriteBMPFile(const std::string& fileName, const TRawPicture& picture);
