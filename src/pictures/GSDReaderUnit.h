#pragma once

class TRawPicture;
class TStream;

// GSD pictures: one grey byte per pixel.
void ReadGSD(TRawPicture& picture, TStream& stream);
