#pragma once

class TRawPicture;
class TStream;

// MI pictures (version 1.00): greyscale, 24-bit or 16-bit pixels.
void ReadMI(TRawPicture& picture, TStream& stream);
