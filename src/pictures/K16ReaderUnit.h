#pragma once

class TRawPicture;
class TStream;

// K16 pictures: 16-bit pixels (red 5 bits, green 6, blue 5).
void ReadK16(TRawPicture& picture, TStream& stream);
