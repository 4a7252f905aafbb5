#pragma once

// The solver's choice among winning lines: it gathers several (the winning
// lines of a few searches with other beam widths and tie seeds, and lines
// given by the caller), polishes the most tolerant ones by moving single
// actions a tick, and keeps the line with the highest timing tolerance,
// measured by the fairness measures levelcheck prints (LevelFairness.h).
// Among lines equally tolerant it keeps the one with the most destroying
// actions taken in view, then the quickest, then the one with fewer bombs.
//
// The budget: one search per beam width and tie seed, each keeping at most
// MaxSolutions lines from its first winning round and the ExtraRounds after
// it; then at most PolishMeasures tolerance measurements (each plays every
// shift of the line once) for each of the Polished most tolerant lines.

#include <cstdint>
#include <string>
#include <vector>

#include "levels/LevelFairness.h"
#include "levels/LevelSolver.h"

class TTileMap;

struct TRobustOptions {
    TSolverOptions Search;  // the searches' options; BeamWidth and TieSeed come from the lists below
    std::vector<int32_t> BeamWidths = {24, 32};
    std::vector<uint32_t> TieSeeds = {0, 1};
    int32_t MaxSolutions = 8;
    int32_t ExtraRounds = 2;
    int32_t Polished = 3;
    int32_t PolishMeasures = 40;
    // Lines to choose among besides the searched ones (a committed solution).
    std::vector<std::vector<uint8_t>> Given;
};

// A winning line (its keys up to the winning tick) and its measures.
struct TCandidate {
    std::vector<uint8_t> Keys;
    int32_t Ticks = 0, BombsUsed = 0;
    TTolerance Tolerance;
    int32_t InView = -1, Destroyed = 0;  // destroying actions in view (-1: not measured)
};

// Plays keys from the level's start: a candidate when they clear the level
// in time with the player alive (cut at the winning tick, its tolerance
// measured), false otherwise.
bool MeasureCandidate(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys, TCandidate& candidate);

// The index of the most robust candidate (none: -1); measures InView of
// the candidates as tolerant as the best.
int32_t ChooseCandidate(const TTileMap& map, uint32_t seed, std::vector<TCandidate>& candidates);

// Moves single actions of the line a tick at a time (the shifts the
// tolerance plays that still win) while that raises its tolerance, within
// the given number of tolerance measurements.
TCandidate PolishCandidate(const TTileMap& map, uint32_t seed, TCandidate line, int32_t measures);

struct TRobustSolution {
    bool Found = false;
    TCandidate Best;
    int32_t Candidates = 0;      // distinct winning lines measured
    int64_t TicksSimulated = 0;  // by the searches
    std::string Message;         // why nothing was found
    bool Stopped = false;        // Search.OnRound or Search.KeepGoing stopped it: nothing after that ran
};
TRobustSolution SolveRobustly(const TTileMap& map, uint32_t seed, const TRobustOptions& options);
