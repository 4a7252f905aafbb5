#pragma once

#include "pictures/RawPictureUnit.h"

// Whole-picture transformations of a TRawPicture. Each builds a new pixel
// block and installs it, except InvertPicture, which works in place. The
// info block is never changed.

// H: new (x, y) = old (W - 1 - x, y).
void MirrorPicture(TRawPicture& picture);
// V: new (x, y) = old (x, H - 1 - y).
void FlipPicture(TRawPicture& picture);
// R: 90 degrees clockwise; new row i, column j = old row H - 1 - j, column i.
void RotatePictureCW(TRawPicture& picture);
// r: 90 degrees counter-clockwise; new row i, column j = old row j, column W - 1 - i.
void RotatePictureCCW(TRawPicture& picture);
// I: every byte b becomes 255 - b.
void InvertPicture(TRawPicture& picture);
// D: twice the width and height, each pixel a 2 x 2 block. Returns false
// (picture unchanged) when the result would be too large.
bool DoublePicture(TRawPicture& picture);

// Applies one command (H, V, R, r, I). Any other character logs the warning
// "Unknown transformation command (c)" and returns false.
bool TransformRawImage(TRawPicture& picture, char command);
