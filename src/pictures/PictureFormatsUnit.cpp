/*
 * Keeps the table of picture readers by file extension and finds the reader for an extension.
 * Readers that take no palette flag are wrapped in captureless lambdas that drop the bool, so
 * every entry fits the one function-pointer type. FindPictureFormat walks the table in order and
 * returns the first entry whose extension matches.
 */
#include "pictures/PictureFormatsUnit.h"

#include <array>

#include "core/SysUtils.h"
#include "pictures/BMPReaderUnit.h"
#include "pictures/CELReaderUnit.h"
#include "pictures/GSDReaderUnit.h"
#include "pictures/K16ReaderUnit.h"
#include "pictures/KEPReaderUnit.h"
#include "pictures/MIReaderUnit.h"
#include "pictures/TGAReaderUnit.h"

namespace {

// Order is BMP, CEL, MI, TGA, KEP, K16, GSD; a captureless lambda converts to the plain function
// pointer that Read holds.
const std::array<TPictureFormat, 7> Formats = {{
    {".bmp", ReadBMP},
    {".cel", ReadCEL},
    {".mi", [](TRawPicture& picture, TStream& stream, bool) { ReadMI(picture, stream); }},
    {".tga", ReadTGA},
    {".kep", [](TRawPicture& picture, TStream& stream, bool) { ReadKEP(picture, stream); }},
    {".k16", [](TRawPicture& picture, TStream& stream, bool) { ReadK16(picture, stream); }},
    {".gsd", [](TRawPicture& picture, TStream& stream, bool) { ReadGSD(picture, stream); }},
}};

}  // namespace

const std::span<const TPictureFormat> PictureFormats = Formats;

const TPictureFormat* FindPictureFormat(const std::string& extension) {
    const std::string wanted = UpperCase(extension);
    for (const TPictureFormat& format : Formats)
        if (UpperCase(format.Extension + 1) == wanted) return &format;
    return nullptr;
}
