#pragma once

#include <span>
#include <string>

class TRawPicture;
class TStream;

// The picture formats read by file name (TRawPicture.ReadFile, and so every
// picture the image collection loads): one entry per format, its extension
// and its reader. The readers of BMF and TXF glyph tables are only read from
// streams and have no entry. Every reader logs under the tag the picture
// unit always used ("RawPictureUnit, TRawPicture.ReadBMP"), so log lines
// stay as they were.
struct TPictureFormat {
    // ".bmp": matched (ASCII case ignored, without the dot) against a file
    // name's extension, and added to a name without extension.
    const char* Extension;
    // setPalette: copy the file's palette into CurrentPalette (BMP, CEL and
    // TGA; the other readers have no palette of their own and ignore it).
    void (*Read)(TRawPicture& picture, TStream& stream, bool setPalette);
};

// BMP, CEL, MI, TGA, KEP, K16, GSD.
extern const std::span<const TPictureFormat> PictureFormats;

// The format of an extension given without the dot, ASCII case ignored;
// nullptr for one no reader knows.
const TPictureFormat* FindPictureFormat(const std::string& extension);
