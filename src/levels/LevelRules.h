#pragma once

#include <string>
#include <vector>

#include "levels/StarTable.h"

// A level as rows of tile characters, row 0 at the top.
using TLevelGrid = std::vector<std::string>;

constexpr int LevelSize = 26;
constexpr int LevelCount = 30;
constexpr int GalaxyLevels = 17;  // levels 0-16 on the galaxy map, 17-29 on the solar map
constexpr int StarMapWidth = 1280;
constexpr int StarMapHeight = 320;
constexpr int MinStarDistance = 24;
// Steps (counted without walls) from the start within which every enemy
// comes into the 15 x 15 cell window.
constexpr int MaxStepsToSee = 8;
// Link entries of the two star maps.
constexpr int GalaxyLinkX = 50, GalaxyLinkY = 260;
constexpr int SolarLinkX = 1261, SolarLinkY = 267;

// Tile characters a level file may hold: empty, dot, bomb supply, extra
// life, energy, the two walls, rock, bomb, player, trigon, circsaw, conenab
// and an explosion about to start.
extern const std::string LevelAlphabet;

// Static rules of one level; every broken rule adds one message that starts
// with the label. Besides the tiles and the start, every trigon and circsaw
// must come into the player's window within MaxStepsToSee steps.
std::vector<std::string> CheckLevel(const TLevelGrid& grid, const std::string& label);

// Rules over the whole set: every character of the alphabet is used somewhere,
// the first levels are gentle and the enemy count rises through the game.
std::vector<std::string> CheckLevelSet(const std::vector<TLevelGrid>& levels);

// Star-map rules: 30 entries in level order, level 0 is PLEIADES at
// (1237, 39) with time 1800, names distinct and made of A-Z only, each map's
// stars from right to left (galaxy stars right of its link entry, solar
// stars left of its link entry), inside the picture and at least 24 pixels
// from each other and from the map's link entry.
std::vector<std::string> CheckStars(const std::vector<TStarEntry>& stars);
