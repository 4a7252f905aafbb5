#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

// The game's sprite art, drawn by code: a coherent retro look on a dark
// space theme, 32 x 32 cells, pure black only where a keyed picture is
// transparent. Each function returns the frames of one picture in order.

// Tiles in the order the image list uses them: bomb, bomb supply, extra
// life, energy, rock, dot, wall "X", breakable wall "x".
std::vector<TCanvas> PaintTiles();
// Frames down, left, up, right.
std::vector<TCanvas> PaintPlayer();
std::vector<TCanvas> PaintTrigon();
std::vector<TCanvas> PaintCircsaw();
// The conenab's pulsing animation (8 frames).
std::vector<TCanvas> PaintConenab();
// Explosion stages 0-3, 16 x 16 each (the image list doubles them).
std::vector<TCanvas> PaintExplosion();
// The star map's selection ring, 8 frames of a turning light.
std::vector<TCanvas> PaintCircle();
// Star icons, 16 x 16: other, next target, visited.
std::vector<TCanvas> PaintStars();
// The dot of the dotted path, 7 x 7.
TCanvas PaintPathDot();
