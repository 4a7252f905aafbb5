/*
 * Finds key sequences that win a level by running a beam search over snapshots of one live level
 * session. SolveLevel starts the session, plays the given start keys and keeps a beam of nodes.
 * Each round, TSearch::Expand restores a node's snapshot and plays candidate moves: walking a
 * shortest path and then dropping a bomb, pushing, digging or fetching a supply, or waiting. Judge
 * scores each result by running the session on without keys. The session is shared, so every
 * Restore, Tick and Judge changes it, and each candidate starts from a fresh Restore. Winning
 * children are cut at their winning tick and collected, and the cheapest distinct non-winning
 * children form the next beam.
 */
#include "levels/LevelSolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "game/KVLBombUnit.h"
#include "game/KVLCircsawUnit.h"
#include "game/KVLConenabUnit.h"
#include "game/KVLExplosionUnit.h"
#include "game/KVLLevelSessionUnit.h"
#include "game/KVLMapUnit.h"
#include "game/KVLPlayerUnit.h"
#include "game/KVLReplayUnit.h"
#include "game/KVLRockUnit.h"
#include "game/KVLScoreboardUnit.h"
#include "game/KVLTrigonUnit.h"
#include "maps/TileMapUnit.h"

namespace {

// Flat per-cell arrays are indexed as column * MapSize + row.
constexpr int32_t Cells = MapSize * MapSize;
const uint8_t StepKeys[4] = {rkUp, rkRight, rkDown, rkLeft};  // the keys of the four directions

// What the search reads of a snapshot's objects.
bool IsEnemy(const TKVLSprite& o) { return dynamic_cast<const TTrigon*>(&o) || dynamic_cast<const TCircsaw*>(&o); }

// An explosion, or a rock or bomb that is falling.
bool UnderWay(const TKVLSprite& o) {
    if (dynamic_cast<const TExplosion*>(&o)) return true;
    if (auto* rock = dynamic_cast<const TRock*>(&o)) return rock->Falling;
    if (auto* bomb = dynamic_cast<const TBomb*>(&o)) return bomb->Falling;
    return false;
}

// A search state: the level, the keys that led to it and its judgement.
struct TNode {
    TLevelSnapshot State;
    std::vector<uint8_t> Keys;
    int32_t BombsUsed = 0;
    double Cost = 0;
    uint64_t Signature = 0;
    int32_t WinTick = -1;  // the lookahead won the level at this tick (player alive)
};

class TSearch {
public:
    TSearch(TLevelSession& session, const TSolverOptions& options, int32_t timeLimit)
        : Session(session), Opt(options), Limit(timeLimit) {}

    TLevelSession& Session;
    const TSolverOptions& Opt;
    int32_t Limit;
    int64_t TicksRun = 0;

    // One tick on the live state.
    void Tick(uint8_t keys) {
        Session.Tick(keys);
        ++TicksRun;
    }

    static bool PlayerAt(int32_t c, int32_t r) { return dynamic_cast<TPlayer*>(Map->GetObject(c, r)) != nullptr; }
    static bool Cleared() { return Scoreboard->Trigons == 0 && Scoreboard->Circsaws == 0; }

    // Judges the live state (which it changes): runs it on without keys.
    void Judge(TNode& node, int32_t playerC, int32_t playerR) {
        const int32_t bombs = Scoreboard->Bombs;
        // Enemies already gone count more than ones the lookahead only foresees.
        const int32_t present = Scoreboard->Trigons + Scoreboard->Circsaws;
        int32_t c = playerC, r = playerR;
        bool alive = PlayerAt(c, r);
        int32_t ticks = 0;
        node.WinTick = -1;
        if (alive && Cleared()) node.WinTick = static_cast<int32_t>(node.Keys.size());
        while (node.WinTick < 0 && ticks < Opt.Lookahead && alive) {
            Tick(0);
            ++ticks;
            alive = PlayerAt(c, r);
            if (alive && Cleared()) node.WinTick = static_cast<int32_t>(node.Keys.size()) + ticks;
        }
        // enemies is counted after the lookahead and present before it. An enemy already gone
        // therefore saves 1300, while one the lookahead only sees go saves 1000.
        const int32_t enemies = Scoreboard->Trigons + Scoreboard->Circsaws;
        int32_t shields = 0, nearest = 0;
        // The 'x' tiles are counted in the node's snapshot, which was taken before the lookahead
        // ran.
        for (const auto& column : node.State.Tiles)
            for (int32_t t : column) shields += t == 'x';
        // The way to the nearest enemy left: a plain guide toward the next target.
        if (node.State.PlayerColumn >= 0) {
            nearest = 99;
            for (const auto& o : node.State.Objects)
                if (IsEnemy(*o))
                    nearest = std::min(nearest, std::abs(o->Column - node.State.PlayerColumn) +
                                                    std::abs(o->Row - node.State.PlayerRow));
            // With no enemy objects left, the distance term is 0 rather than 99.
            if (nearest == 99) nearest = 0;
        }
        // Lower cost is better. For example: 2 enemies after the lookahead, 3 before it, player
        // alive, 40 keys, 6 bombs, one 'x' tile and the nearest enemy 5 away give 2000 + 900 + 0 +
        // 40 + 30 + 12 + 20 = 3002. A lost player adds 20000.
        node.Cost = enemies * 1000.0 + present * 300.0 + (alive ? 0 : 20000.0) + static_cast<double>(node.Keys.size()) +
                    (8 - std::min(bombs, 8)) * 15.0 + shields * 12.0 + nearest * 4.0;
    }

    // The layout of the level without the things that move by themselves.
    static uint64_t Signature(const TLevelSnapshot& s) {
        // Folds every tile, then the bomb count, then Trigons * 64 + Circsaws into a 64-bit
        // xor-then-multiply hash. Enemies, dots, vacated cells, '%' and '&' count as empty, so
        // states that differ only in those tiles share a signature.
        uint64_t h = 1469598103934665603ull;
        for (int32_t i = 0; i < Cells; ++i) {
            int32_t t = s.Tiles[i / MapSize][i % MapSize];
            if (t == '1' || t == '2' || t == '.' || t == TileVacated || t == '%' || t == '&') t = ' ';
            h = (h ^ static_cast<uint64_t>(t)) * 1099511628211ull;
        }
        h = (h ^ static_cast<uint64_t>(s.Bombs)) * 1099511628211ull;
        h = (h ^ static_cast<uint64_t>(s.Trigons * 64 + s.Circsaws)) * 1099511628211ull;
        return h;
    }

    // Cells the player can walk to from the snapshot's start, with the
    // step that entered each (-1 for the start).
    struct TReach {
        std::array<int32_t, Cells> From;
        std::array<int32_t, Cells> Dist;
    };
    // TileVacated is not walkable here, so planned paths avoid it, although Walk accepts it on the
    // live map.
    static bool Walkable(int32_t t) { return t == ' ' || t == '.' || t == 'b' || t == '+' || t == '=' || t == 'S'; }
    // Breadth-first search from the player's cell, so Dist is the fewest steps and From is the
    // direction index of the step that entered the cell. -2 marks a cell not reached and -1 marks
    // the start. Only the snapshot's tiles are read.
    static TReach Reach(const TLevelSnapshot& s) {
        TReach reach;
        reach.From.fill(-2);
        reach.Dist.fill(-1);
        std::vector<int32_t> queue{s.PlayerColumn * MapSize + s.PlayerRow};
        reach.From[queue[0]] = -1;
        reach.Dist[queue[0]] = 0;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t c = queue[q] / MapSize, r = queue[q] % MapSize;
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t nc = c + DirectionSteps[d][0], nr = r + DirectionSteps[d][1];
                if (!TMap::Inside(nc, nr)) continue;
                const int32_t i = nc * MapSize + nr;
                if (reach.From[i] != -2 || !Walkable(s.Tile(nc, nr))) continue;
                // Never step next to the cell below a rock or bomb that would fall on the way.
                reach.From[i] = d;
                reach.Dist[i] = reach.Dist[queue[q]] + 1;
                queue.push_back(i);
            }
        }
        return reach;
    }
    static std::vector<int32_t> PathTo(const TReach& reach, int32_t c, int32_t r) {
        std::vector<int32_t> path;
        int32_t i = c * MapSize + r;
        // Follows From back until it reaches the start's -1, undoing each step's offset, then
        // reverses the list. A cell whose From is -2 gives an empty path.
        while (reach.From[i] >= 0) {
            const int32_t d = reach.From[i];
            path.push_back(d);
            i = (i / MapSize - DirectionSteps[d][0]) * MapSize + (i % MapSize - DirectionSteps[d][1]);
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

    // Walks the path on the live state; false when a step did not land
    // where planned or would have met an enemy or an explosion.
    bool Walk(const std::vector<int32_t>& path, int32_t& c, int32_t& r, std::vector<uint8_t>& keys) {
        // Plays one step key per direction on the live session, appending each key and moving c
        // and r along. A target tile that is neither walkable nor vacated fails before the tick. A
        // player not on the target after the tick fails with that step's key already appended.
        for (int32_t d : path) {
            const int32_t nc = c + DirectionSteps[d][0], nr = r + DirectionSteps[d][1];
            const int32_t t = Map->GetTile(nc, nr);
            if (!Walkable(t) && t != TileVacated) return false;
            Tick(StepKeys[d]);
            keys.push_back(StepKeys[d]);
            if (!PlayerAt(nc, nr)) return false;
            c = nc;
            r = nr;
        }
        return true;
    }

    std::vector<TNode> Expand(const TNode& node) {
        std::vector<TNode> children;
        const TLevelSnapshot& s = node.State;
        // Every child below is planned on this reach of the node's snapshot. Children are built
        // from Restore(s), so the live session after Expand holds whatever the last candidate
        // left.
        const TReach reach = Reach(s);

        // Looks for a '1' or '2' tile in a square of radius dist around (c, r); radius 4 covers 9
        // by 9 cells.
        auto enemyNear = [&](int32_t c, int32_t r, int32_t dist) {
            for (int32_t dc = -dist; dc <= dist; ++dc)
                for (int32_t dr = -dist; dr <= dist; ++dr) {
                    const int32_t t = s.Tile(c + dc, r + dr);
                    if (t == '1' || t == '2') return true;
                }
            return false;
        };
        // An enemy in the row a bomb lands in (or the rows beside it) that
        // will come past.
        auto enemyInLane = [&](int32_t c, int32_t r) {
            // Scans 21 columns by 3 rows around the landing cell.
            for (int32_t dc = -10; dc <= 10; ++dc)
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    const int32_t t = s.Tile(c + dc, r + dr);
                    if (t == '1' || t == '2') return true;
                }
            return false;
        };
        auto thingNear = [&](int32_t c, int32_t r, const char* kinds) {
            for (int32_t dc = -1; dc <= 1; ++dc)
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    const int32_t t = s.Tile(c + dc, r + dr);
                    for (const char* k = kinds; *k; ++k)
                        if (t == *k) return true;
                }
            return false;
        };
        auto circsawNear = [&](int32_t c, int32_t r, int32_t dist) {
            for (int32_t dc = -dist; dc <= dist; ++dc)
                for (int32_t dr = -dist; dr <= dist; ++dr)
                    if (s.Tile(c + dc, r + dr) == '2') return true;
            return false;
        };

        // Finishes a child: waits Delay ticks, presses Final once, judges.
        // Keeps the best delay only.
        auto tryAction = [&](const std::vector<int32_t>& path, uint8_t final, bool timed, bool dropsBomb) {
            Session.Restore(s);
            TNode base;
            base.Keys = node.Keys;
            base.BombsUsed = node.BombsUsed;
            int32_t c = s.PlayerColumn, r = s.PlayerRow;
            // A failed walk to the spot drops the whole action. So does reaching the time limit on
            // the way.
            if (!Walk(path, c, r, base.Keys)) return;
            if (static_cast<int32_t>(base.Keys.size()) >= Limit) return;
            const TLevelSnapshot arrived = Session.Snapshot();
            TNode best;
            bool have = false;
            // A rock set rolling must meet its enemy: such moves wait longer.
            const int32_t delays = !timed ? 0 : dropsBomb ? Opt.MaxDelay : 3 * Opt.MaxDelay;
            for (int32_t delay = 0; delay <= delays; ++delay) {
                if (delay > 0) Session.Restore(arrived);
                TNode child;
                child.Keys = base.Keys;
                child.BombsUsed = base.BombsUsed;
                bool ok = true;
                // The player idles on its cell. If it is gone after any idle tick, the delay loop
                // ends, since every longer delay replays the same ticks.
                for (int32_t w = 0; w < delay && ok; ++w) {
                    Tick(0);
                    child.Keys.push_back(0);
                    ok = PlayerAt(c, r);
                }
                if (!ok) break;
                if (final) {
                    const int32_t bombs = Scoreboard->Bombs;
                    Tick(final);
                    child.Keys.push_back(final);
                    // A drop that did not lower the bomb count is skipped. Otherwise the drop in
                    // the count is added to BombsUsed.
                    if (dropsBomb && Scoreboard->Bombs >= bombs) continue;
                    child.BombsUsed += bombs - Scoreboard->Bombs;
                }
                const TLevelSnapshot acted = Session.Snapshot();
                if (acted.PlayerColumn < 0) continue;
                // Then stay, or step back the way the player came.
                std::vector<int32_t> back;
                // back holds at most three steps: the reverse of the final key when that key was a
                // move, then the path's last steps reversed, newest first.
                if (final && !dropsBomb) back.push_back((FinalDirection(final) + 2) % 4);
                for (size_t k = path.size(); k-- > 0 && back.size() < 3;) back.push_back((path[k] + 2) % 4);
                // There are two variants: stay put, or walk the whole back list. An action with no
                // final key only stays.
                for (int32_t retreat : {0, static_cast<int32_t>(back.size())}) {
                    if (retreat > 0 && !final) break;
                    TNode variant;
                    variant.Keys = child.Keys;
                    variant.BombsUsed = child.BombsUsed;
                    Session.Restore(acted);
                    int32_t vc = acted.PlayerColumn, vr = acted.PlayerRow;
                    if (retreat > 0) {
                        std::vector<int32_t> way(back.begin(), back.begin() + retreat);
                        if (!Walk(way, vc, vr, variant.Keys)) continue;
                    }
                    variant.State = Session.Snapshot();
                    if (variant.State.PlayerColumn < 0) continue;
                    Judge(variant, variant.State.PlayerColumn, variant.State.PlayerRow);
                    // A variant replaces the best one when it costs less or wins earlier, and the
                    // first variant is always taken. Only the best variant over all delays becomes
                    // a child.
                    if (!have || variant.Cost < best.Cost ||
                        (variant.WinTick >= 0 && (best.WinTick < 0 || variant.WinTick < best.WinTick))) {
                        best = std::move(variant);
                        have = true;
                    }
                    // When back is empty, the retreat pass would repeat the stay, so it is
                    // skipped.
                    if (retreat == 0 && back.empty()) break;
                }
            }
            if (!have || best.State.PlayerColumn < 0) return;
            best.Signature = Signature(best.State);
            children.push_back(std::move(best));
        };

        for (int32_t c = 0; c < MapSize; ++c)
            for (int32_t r = 0; r < MapSize; ++r) {
                const int32_t i = c * MapSize + r;
                if (reach.From[i] == -2) continue;
                const std::vector<int32_t> path = PathTo(reach, c, r);
                // The facing on arrival is the direction of the last path step. For the player's
                // own cell it is the snapshot player's Facing, which is -1 when there is none.
                const int32_t facing = reach.From[i] >= 0 ? reach.From[i] : FacingOf(s);
                // Drop a bomb ahead, facing the direction of the last step.
                if (s.Bombs > 0)
                    for (int32_t d = 0; d < 4; ++d) {
                        const int32_t tc = c + DirectionSteps[d][0], tr = r + DirectionSteps[d][1];
                        const int32_t t = s.Tile(tc, tr);
                        // The bomb goes into the cell ahead, which must be empty or a dot.
                        if (t != ' ' && t != '.') continue;
                        std::vector<int32_t> route = path;
                        if (facing != d) {
                            // Arrive from the cell behind, so the last step faces d.
                            const int32_t bc = c - DirectionSteps[d][0], br = r - DirectionSteps[d][1];
                            // The rebuilt route ends with a step in direction d from the cell
                            // behind. It is skipped when that cell is outside the map or was not
                            // reached.
                            if (!TMap::Inside(bc, br) || reach.From[bc * MapSize + br] == -2) continue;
                            route = PathTo(reach, bc, br);
                            route.push_back(d);
                        }
                        // A bomb over an empty cell falls, and lr follows the empty cells below to
                        // find its landing row.
                        bool falls = s.Tile(tc, tr + 1) == ' ';
                        bool useful, timed = false;
                        if (falls) {
                            int32_t lr = tr;
                            while (s.Tile(tc, lr + 1) == ' ') ++lr;
                            // A falling bomb is worth trying when an enemy is within radius 4 of
                            // its landing cell, an enemy is in its lane, or an 'x', 'B' or '3'
                            // tile is beside it. It is timed only when an enemy is within radius
                            // 5.
                            useful = enemyNear(tc, lr, 4) || enemyInLane(tc, lr) || thingNear(tc, lr, "xB3");
                            timed = enemyNear(tc, lr, 5);
                        } else {
                            // A resting bomb needs a circsaw within radius 6, a 'B' beside it, or
                            // an enemy right next to it. Such drops are never timed.
                            useful = circsawNear(tc, tr, 6) || thingNear(tc, tr, "B") || enemyNear(tc, tr, 1);
                        }
                        if (!useful) continue;
                        tryAction(route, rkFire, timed, true);
                    }
                // Push a rock or a bomb sideways.
                for (int32_t d : {1, 3}) {
                    const int32_t oc = c + DirectionSteps[d][0], fc = c + 2 * DirectionSteps[d][0];
                    const int32_t o = s.Tile(oc, r);
                    // d is 1 or 3, the right and left keys. The push needs a rock or bomb beside
                    // the player, an empty cell past it, and a non-empty cell under it.
                    if ((o != '@' && o != 'B') || s.Tile(fc, r) != ' ' || s.Tile(oc, r + 1) == ' ') continue;
                    tryAction(path, StepKeys[d], true, false);
                }
                // Dig out the dot under a rock or bomb, or beside a rock that
                // rests on a rock or a wall, and step off it again.
                if (s.Tile(c, r) == '.') {
                    const int32_t above = s.Tile(c, r - 1);
                    bool frees = above == '@' || above == 'B';
                    for (int32_t side : {-1, 1}) {
                        const int32_t under = s.Tile(c + side, r + 1);
                        // A rock beside the dot that rests on a rock or wall counts only when the
                        // cell under the dot is empty.
                        if (s.Tile(c + side, r) == '@' && (under == '@' || under == 'X') && s.Tile(c, r + 1) == ' ')
                            frees = true;
                    }
                    if (frees)
                        for (int32_t d = 0; d < 4; ++d) {
                            const int32_t t = s.Tile(c + DirectionSteps[d][0], r + DirectionSteps[d][1]);
                            // Stepping off tries every walkable direction except up, d 0.
                            if (!Walkable(t) || d == 0) continue;
                            tryAction(path, StepKeys[d], true, false);
                        }
                }
                // Fetch a bomb supply.
                if (s.Tile(c, r) == 'b') tryAction(path, 0, false, false);
            }
        // Or wait: a tick, a few, or until the next enemy goes.
        // Short waits only while something is under way (an explosion, a
        // fall); a longer one, for enemies to come round, only when there is
        // nothing else to do.
        bool underway = false;
        for (const auto& o : s.Objects) underway = underway || UnderWay(*o);
        const bool nothingElse = children.empty();
        for (int32_t w : {1, 4, 8, 0}) {
            // Waits of 1 and 4 ticks are fixed short waits and 8 is the longer one. A wait of 0
            // means waiting up to Lookahead ticks, and that child is kept only if an enemy went
            // during it.
            if ((w == 1 || w == 4) && !underway) continue;
            if (w == 8 && !nothingElse) continue;
            Session.Restore(s);
            TNode child;
            child.Keys = node.Keys;
            child.BombsUsed = node.BombsUsed;
            const int32_t enemies = Scoreboard->Trigons + Scoreboard->Circsaws;
            const int32_t most = w > 0 ? w : Opt.Lookahead;
            bool ok = true, happened = false;
            for (int32_t k = 0; k < most && ok && !happened; ++k) {
                Tick(0);
                child.Keys.push_back(0);
                ok = PlayerAt(s.PlayerColumn, s.PlayerRow);
                // The wait ends when the player leaves its cell or, for w 0, as soon as the enemy
                // count drops.
                happened = w == 0 && Scoreboard->Trigons + Scoreboard->Circsaws < enemies;
            }
            if (!ok || (w == 0 && !happened)) continue;
            child.State = Session.Snapshot();
            Judge(child, s.PlayerColumn, s.PlayerRow);
            child.Signature = Signature(child.State);
            children.push_back(std::move(child));
        }
        return children;
    }

    // Gives the direction index of a single step key. Any other key gives 0.
    static int32_t FinalDirection(uint8_t keys) {
        for (int32_t d = 0; d < 4; ++d)
            if (keys == StepKeys[d]) return d;
        return 0;
    }

    // Returns -1 when the snapshot holds no player.
    static int32_t FacingOf(const TLevelSnapshot& s) {
        for (const auto& o : s.Objects)
            if (auto* player = dynamic_cast<const TPlayer*>(o.get())) return player->Facing;
        return -1;
    }
};

}  // namespace

TSolution SolveLevel(const TTileMap& tileMap, uint32_t seed, const TSolverOptions& options) {
    TSolution solution;
    std::string error;
    TLevelSession session;
    if (!session.Start(tileMap, seed, error)) {
        solution.Message = error;
        return solution;
    }
    int32_t limit = options.TimeLimit;
    // A non-positive TimeLimit means the level's own time is used, which LevelTime writes into
    // limit.
    if (limit <= 0) TLevelSession::LevelTime(tileMap, limit);
    TSearch search(session, options, limit);

    // The start keys are played on the session before the search, so every node's keys begin with
    // them.
    for (uint8_t keys : options.Start) session.Tick(keys);
    TNode root;
    root.Keys = options.Start;
    root.BombsUsed = session.BombsUsed;
    root.State = session.Snapshot();
    if (root.State.PlayerColumn < 0) {
        solution.Message = "the level has no player";
        return solution;
    }
    search.Judge(root, root.State.PlayerColumn, root.State.PlayerRow);
    std::vector<TNode> beam;
    beam.push_back(std::move(root));
    // The winning lines, each cut at its winning tick.
    std::vector<std::vector<uint8_t>> winners;
    int32_t lastRound = options.MaxRounds;
    std::vector<TNode> children;
    // Rounds continue until lastRound or until MaxSolutions distinct winners are collected.
    for (int32_t round = 1; round <= lastRound && static_cast<int32_t>(winners.size()) < options.MaxSolutions;
         ++round) {
        if (options.OnRound && !options.OnRound(round)) {
            solution.Stopped = true;
            break;
        }
        children.clear();
        for (const TNode& node : beam) {
            // KeepGoing is asked before each node. If it returns false, the round and the search
            // both stop, and no winners are taken from this round.
            if (options.KeepGoing && !options.KeepGoing()) {
                solution.Stopped = true;
                break;
            }
            std::vector<TNode> more = search.Expand(node);
            for (TNode& n : more) children.push_back(std::move(n));
        }
        if (solution.Stopped) break;
        if (children.empty()) break;
        std::vector<const TNode*> won;
        for (const TNode& n : children)
            if (n.WinTick >= 0 && n.WinTick <= limit) won.push_back(&n);
        std::stable_sort(won.begin(), won.end(),
                         [](const TNode* a, const TNode* b) { return a->WinTick < b->WinTick; });
        for (const TNode* n : won) {
            if (static_cast<int32_t>(winners.size()) >= options.MaxSolutions) break;
            std::vector<uint8_t> keys = n->Keys;
            // The keys are cut to the winning tick. resize pads with idle keys when the node holds
            // fewer, so a lookahead win at tick 50 on 46 keys adds four idle ticks.
            keys.resize(static_cast<size_t>(n->WinTick), 0);
            if (std::find(winners.begin(), winners.end(), keys) != winners.end()) continue;
            // The first winner sets Rounds and BombsUsed and allows at most ExtraRounds more
            // rounds to look for alternatives.
            if (winners.empty()) {
                solution.Rounds = round;
                solution.BombsUsed = n->BombsUsed;
                lastRound = std::min(lastRound, round + options.ExtraRounds);
            }
            winners.push_back(std::move(keys));
        }
        if (round == lastRound) break;
        // States of equal cost in an order of the tie seed's.
        auto order = [&](const TNode& n) {
            if (!options.TieSeed) return n.Cost;
            uint64_t h = (n.Signature ^ (options.TieSeed * 0x9e3779b97f4a7c15ull)) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
            // The top 53 bits of h divided by 2^53 give a fraction below 1. Costs are sums of
            // whole numbers, so this reorders only nodes of equal cost. For example, 3002.7 still
            // sorts before 3003.1.
            return n.Cost + static_cast<double>(h >> 11) / 9007199254740992.0;  // plus [0, 1)
        };
        std::sort(children.begin(), children.end(),
                  [&](const TNode& a, const TNode& b) { return order(a) < order(b); });
        std::unordered_map<uint64_t, bool> seen;
        std::vector<TNode> next;
        for (TNode& n : children) {
            if (static_cast<int32_t>(next.size()) >= options.BeamWidth) break;
            // Nodes at the time limit and nodes that already won are not carried on. Of nodes with
            // equal signatures, only the first after the sort, the cheapest, is kept.
            if (static_cast<int32_t>(n.Keys.size()) >= limit || (n.WinTick >= 0 && n.WinTick <= limit)) continue;
            if (seen.count(n.Signature)) continue;
            seen[n.Signature] = true;
            next.push_back(std::move(n));
        }
        if (options.Verbose && !next.empty())
            std::fprintf(stderr, "round %d: %zu states, best cost %.0f (%zu ticks, %d enemies)\n", round, next.size(),
                         next[0].Cost, next[0].Keys.size(), next[0].State.Trigons + next[0].State.Circsaws);
        if (options.Verbose && !next.empty()) {
            std::string keys;
            // Prints the best node's keys run-length coded: each run is its length followed by
            // ReplayKeysText of its keys.
            for (size_t k = 0; k < next[0].Keys.size();) {
                size_t j = k;
                while (j < next[0].Keys.size() && next[0].Keys[j] == next[0].Keys[k]) ++j;
                keys += std::to_string(j - k) + ReplayKeysText(next[0].Keys[k]) + " ";
                k = j;
            }
            std::fprintf(stderr, "  %s\n", keys.c_str());
        }
        beam = std::move(next);
        children.clear();
    }
    if (!winners.empty()) {
        solution.Found = true;
        solution.Keys = std::move(winners[0]);
        solution.Ticks = static_cast<int32_t>(solution.Keys.size());
        // Winners after the first go to Others in the order they were found.
        solution.Others.assign(std::make_move_iterator(winners.begin() + 1), std::make_move_iterator(winners.end()));
    } else if (solution.Stopped) {
        solution.Message = "the search was stopped";
    } else {
        solution.Message = "no solution found within " + std::to_string(options.MaxRounds) + " moves and " +
                           std::to_string(limit) + " ticks";
    }
    solution.TicksSimulated = search.TicksRun;
    return solution;
}
