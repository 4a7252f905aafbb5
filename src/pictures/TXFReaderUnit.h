#pragma once

class TRawPicture;
class TStream;

// TXF texture fonts (format 0, either byte order): the texture becomes the
// pixels (grey, rows bottom-up in the file), the glyph records a glyph-table
// info block. Problems are reported as "RTXF: ..." lines on standard output.
void ReadTXF(TRawPicture& picture, TStream& stream);
