#pragma once

// A search for key sequences that win a level, run on a level session of
// the game (each tick run with its keys as data). States are kept as the
// session's snapshots and restored into the one live level; the rules
// themselves are never restated here.
//
// The search is a beam search over moves a player makes: walk to a cell and
// drop a bomb in the direction of the last step, walk to a rock or bomb and
// push it, dig out the dot that holds up a rock and step off, walk to a bomb
// supply, or wait. A drop or a push may be delayed
// by a few ticks to meet a moving enemy. Each candidate is judged by letting
// the level run on without keys for a while: enemies left, the player's
// survival, bombs left and the ticks spent.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TTileMap;

struct TSolverOptions {
    int32_t BeamWidth = 24;     // states kept per round
    int32_t MaxRounds = 40;     // moves in a solution at most
    int32_t Lookahead = 30;     // ticks run without keys to judge a state
    int32_t MaxDelay = 7;       // ticks a drop may wait (a push or a dig three times as long)
    int32_t TimeLimit = 0;      // ticks the solution may take (0: the level's "Time")
    uint32_t TieSeed = 0;       // orders states of equal cost (0: in the order they were made)
    // More winning lines: up to MaxSolutions, from the round of the first
    // win and the ExtraRounds rounds after it (winning states are not
    // searched on).
    int32_t MaxSolutions = 1;
    int32_t ExtraRounds = 0;
    bool Verbose = false;
    // Keys played from the level's start before the search begins: the
    // search goes on from the state they reach, and a solution starts
    // with them.
    std::vector<uint8_t> Start;
    // Called before every round with the round's number; false stops the
    // search there (the level editor's check shows it as progress and
    // stops it on a key, from another thread).
    std::function<bool(int32_t round)> OnRound;
    // Asked before each state of a round is expanded (and by SolveRobustly
    // before each line it measures); false stops the search there.
    std::function<bool()> KeepGoing;
};

struct TSolution {
    bool Found = false;
    std::vector<uint8_t> Keys;  // keys held at every tick (replay bits)
    int32_t Ticks = 0;          // tick in which the last enemy went
    int32_t BombsUsed = 0;
    int32_t Rounds = 0;         // moves made
    // The other winning lines found (MaxSolutions > 1), each ending in its
    // winning tick: the quickest of a round first, round by round.
    std::vector<std::vector<uint8_t>> Others;
    int64_t TicksSimulated = 0; // effort
    std::string Message;        // why nothing was found
    bool Stopped = false;       // OnRound or KeepGoing stopped the search
};

// Searches a winning key sequence for the level, the rules' random stream
// seeded with seed at level start: the quickest win of the first round
// that has one (and the other lines asked for in Others). The level state globals (Map,
// Scoreboard) are used and freed again.
TSolution SolveLevel(const TTileMap& tileMap, uint32_t seed, const TSolverOptions& options);
