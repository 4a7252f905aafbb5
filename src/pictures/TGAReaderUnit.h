#pragma once

class TRawPicture;
class TStream;

// TGA pictures: uncompressed and run-length colour-mapped (types 1, 9),
// true colour of 16, 24 and 32 bits (types 2, 10) and greyscale (types 3,
// 11). The image ID becomes the info block (its length names the kind: 2 and
// 16 bytes animation data, 32 bytes a glyph mask whose records follow the
// pixels); a long animation block with the vertical-strip bit has its frames
// put side by side. Problems are reported as "RTGA: ..." lines on standard
// output. setPalette copies the colour map into CurrentPalette.
void ReadTGA(TRawPicture& picture, TStream& stream, bool setPalette = false);
