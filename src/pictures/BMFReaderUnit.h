#pragma once

class TRawPicture;
class TStream;

// BMF glyph tables: records of a code and its box (X1, Y1, X2, Y2). Only
// the info block is replaced (a glyph table); the pixels stay as they are.
void ReadBMF(TRawPicture& picture, TStream& stream);
