#pragma once

#include <string>
#include <vector>

#include "levels/StarTable.h"

// The two star-map picture programs, 1280 x 320 each, written with the
// engine's ISB writer. Both are generated from fixed seeds and the star
// table, so every build writes the same bytes.
//
// Galaxy: a 169-colour palette, a grid every 32 pixels from 16, the nebulae
// summed into one keyed pixel block, a soft brush and a star with alpha, constellation
// lines stamped along point lists, stars stamped on the points, the field
// stars, the warp gate under the link entry, then the end byte.
std::string MakeGalaxyProgram(const std::vector<TStarEntry>& stars);
// Solar system: the same grid and palette style, the sun on the left as a
// keyed block, orbits stamped with the soft brush through every planet of
// the table, planets and moons as alpha sub-images at their levels' places,
// and the warp gate under the link entry.
std::string MakeSolarProgram(const std::vector<TStarEntry>& stars);
