#pragma once

#include <string>
#include <vector>

#include "levels/LevelFairness.h"
#include "levels/LevelSources.h"

class TTileMap;

// Ticks a level is left alone for the idle rule.
constexpr int IdleTicks = 200;

// Rules that play the level on a level session of the game (the rules'
// random stream seeded with 1), without keys:
// left alone for 200 ticks it loses no pickup ("b", "+", "="), bomb,
// breakable wall, rock, trigon or circsaw, nothing falls or rolls and the
// player stays. Every broken rule adds one message starting with the label.
std::vector<std::string> CheckLevelIdle(const TTileMap& map, const std::string& label);

// The solution replay of level n (0-based) in a data directory:
// "solutions/01.replay" for level 0.
std::string SolutionFileName(int level);

// The level's solution: the replay loads, was recorded on this map and
// level, and played on the level state wins within the level's time with
// the player alive. Ticks receives the tick it was won in (0 when not).
std::vector<std::string> CheckSolution(const TTileMap& map, int level, const std::string& replayFile,
                                       const std::string& label, int& ticks);

// Solution lengths rise broadly through the game: the mean length of each
// third of the levels is above the mean of the third before it.
std::vector<std::string> CheckSolutionLengths(const std::vector<int>& ticks);

// The lowest timing tolerance of a level, and of all levels together.
constexpr double MinLevelTolerance = 0.5;
constexpr double MinTotalTolerance = 0.8;
// How far a level's tolerance may fall below the mean of the later levels
// of its third of the game.
constexpr double MaxToleranceDrop = 0.25;
// The fairness rules over the levels' solutions, in level order: every
// level's timing tolerance at least MinLevelTolerance, all of them together
// at least MinTotalTolerance; no level of a third of the game more than
// MaxToleranceDrop less tolerant than the later levels of that third on
// average (difficulty rises within a third); every enemy destroyed by an
// action taken while the window showed it (a line for each one that is not).
std::vector<std::string> CheckSolutionFairness(const std::vector<TFairness>& levels);

// The idle and solution rules of every level of a data directory, then the
// rules over the solution lengths and the solutions' fairness.
std::vector<std::string> CheckDataDynamics(const std::string& dataDir);
