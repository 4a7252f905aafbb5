/*
 * Chooses the most timing-tolerant winning line for a level. SolveRobustly runs SolveLevel once
 * for each beam width and tie seed and adds the given lines. Measure replays every line
 * (TraceLevel, then ToleranceShifts) to turn it into a candidate, and PolishCandidate hill-climbs
 * the most tolerant candidates by shifting single actions. ChooseCandidate then picks the winner,
 * measuring destructions in view only for the candidates tied at the top. Candidates with
 * identical keys are kept once, and KeepGoing is asked before every measurement and every polish.
 */
#include "levels/RobustSolver.h"

#include <algorithm>

namespace {

// Quicker, then fewer bombs.
bool Cheaper(const TCandidate& a, const TCandidate& b) {
    // Fewer ticks decide first; bombs only break ties, so 300 ticks with 4 bombs beats 310 ticks
    // with 1.
    if (a.Ticks != b.Ticks) return a.Ticks < b.Ticks;
    return a.BombsUsed < b.BombsUsed;
}

// Two tolerances count as equal exactly when MoreTolerant prefers neither one.
bool SameTolerance(const TTolerance& a, const TTolerance& b) { return !MoreTolerant(a, b) && !MoreTolerant(b, a); }

// A line measured with its shifts, so that polishing knows which win.
struct TMeasured {
    TCandidate Line;
    std::vector<TActionShift> Shifts;
};

bool Measure(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys, TMeasured& measured) {
    const TLevelTrace run = TraceLevel(map, seed, keys);
    if (!run.Won || !run.PlayerAlive) return false;
    // The reset drops the old tolerance counts and sets InView back to -1 before the sums below
    // add to them.
    measured.Line = TCandidate{};
    // Only the keys up to the winning tick are kept, so lines that differ only after the win
    // become equal.
    measured.Line.Keys.assign(keys.begin(), keys.begin() + run.Ticks);
    measured.Line.Ticks = run.Ticks;
    measured.Line.BombsUsed = run.BombsUsed;
    measured.Shifts = ToleranceShifts(map, seed, measured.Line.Keys);
    for (const TActionShift& shift : measured.Shifts) {
        // Shifts counts every shift played, and Winning counts those that still win.
        ++measured.Line.Tolerance.Shifts;
        measured.Line.Tolerance.Winning += shift.Wins;
    }
    return true;
}

}  // namespace

bool MeasureCandidate(const TTileMap& map, uint32_t seed, const std::vector<uint8_t>& keys, TCandidate& candidate) {
    TMeasured measured;
    if (!Measure(map, seed, keys, measured)) return false;
    candidate = std::move(measured.Line);
    return true;
}

// Returns -1 on an empty list. The first pass finds the most tolerant candidate, with Cheaper
// breaking ties.
int32_t ChooseCandidate(const TTileMap& map, uint32_t seed, std::vector<TCandidate>& candidates) {
    if (candidates.empty()) return -1;
    int32_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        const TCandidate& c = candidates[i];
        const TCandidate& b = candidates[static_cast<size_t>(best)];
        if (MoreTolerant(c.Tolerance, b.Tolerance) || (SameTolerance(c.Tolerance, b.Tolerance) && Cheaper(c, b)))
            best = static_cast<int32_t>(i);
    }
    // Destroying actions in view, where that costs no tolerance.
    const TTolerance top = candidates[static_cast<size_t>(best)].Tolerance;
    for (size_t i = 0; i < candidates.size(); ++i) {
        TCandidate& c = candidates[i];
        if (!SameTolerance(c.Tolerance, top)) continue;
        // InView is measured lazily and cached in the candidate (-1 means not yet measured), which
        // is why the vector is not const.
        if (c.InView < 0) {
            c.InView = c.Destroyed = 0;
            for (const TDestruction& d : AttributeDestructions(map, seed, c.Keys)) {
                ++c.Destroyed;
                c.InView += d.InView;
            }
        }
        const TCandidate& b = candidates[static_cast<size_t>(best)];
        // A best that sits later in the list still holds -1 here, so the first measured tied
        // candidate takes over; the old best competes again when the loop reaches it.
        if (c.InView > b.InView || (c.InView == b.InView && Cheaper(c, b))) best = static_cast<int32_t>(i);
    }
    return best;
}

TCandidate PolishCandidate(const TTileMap& map, uint32_t seed, TCandidate line, int32_t measures) {
    TMeasured current;
    // The line's first measurement spends one unit of the budget. With no budget left, or when the
    // line does not win, the line is returned as given.
    if (measures-- <= 0 || !Measure(map, seed, line.Keys, current)) return line;
    bool improved = true;
    // Each round tries the moves in order and accepts the first one that raises tolerance, then
    // starts again from the new line. The loop ends when no move helps or the budget is spent.
    while (improved && measures > 0) {
        improved = false;
        // The winning shifts of the line, first those of actions whose
        // other shift loses: moving such an action away from the losing
        // side centres it in its window.
        std::vector<const TActionShift*> moves;
        // Pass 0 collects the winning shifts whose opposite shift at the same tick loses, and pass
        // 1 collects the rest, so each winning shift is listed once. For example, an action that
        // wins when advanced but loses when delayed has its advancing shift tried first.
        for (int32_t pass = 0; pass < 2; ++pass)
            for (const TActionShift& shift : current.Shifts) {
                if (!shift.Wins) continue;
                bool otherLoses = false;
                for (const TActionShift& other : current.Shifts)
                    otherLoses = otherLoses || (other.Tick == shift.Tick && other.Advance != shift.Advance && !other.Wins);
                if (otherLoses == (pass == 0)) moves.push_back(&shift);
            }
        for (const TActionShift* move : moves) {
            // Every try costs one measurement, including a try whose shifted line no longer wins.
            if (measures-- <= 0) break;
            TMeasured next;
            if (!Measure(map, seed, ShiftedAction(current.Line.Keys, move->Tick, move->Advance), next)) continue;
            if (MoreTolerant(next.Line.Tolerance, current.Line.Tolerance)) {
                current = std::move(next);
                improved = true;
                // The moves point into current.Shifts, which the assignment just replaced, so the
                // loop must restart with the new shifts.
                break;
            }
        }
    }
    return current.Line;
}

TRobustSolution SolveRobustly(const TTileMap& map, uint32_t seed, const TRobustOptions& options) {
    TRobustSolution result;
    // The given lines come first, so a searched duplicate of one of them is dropped by add.
    std::vector<std::vector<uint8_t>> lines = options.Given;
    for (int32_t width : options.BeamWidths)
        for (uint32_t tieSeed : options.TieSeeds) {
            // Only BeamWidth, TieSeed, MaxSolutions and ExtraRounds are overridden; every other
            // option comes from options.Search.
            TSolverOptions search = options.Search;
            search.BeamWidth = width;
            search.TieSeed = tieSeed;
            search.MaxSolutions = options.MaxSolutions;
            search.ExtraRounds = options.ExtraRounds;
            TSolution found = SolveLevel(map, seed, search);
            result.TicksSimulated += found.TicksSimulated;
            // A stopped search ends everything at once, with no candidate, even when earlier
            // searches found lines.
            if (found.Stopped) {
                result.Stopped = true;
                result.Message = found.Message;
                return result;
            }
            if (!found.Found) {
                // The message of the first search that failed is the one kept.
                if (result.Message.empty()) result.Message = found.Message;
                continue;
            }
            lines.push_back(std::move(found.Keys));
            for (auto& other : found.Others) lines.push_back(std::move(other));
        }

    std::vector<TCandidate> candidates;
    // Duplicates are found by a linear scan over the keys; the first copy of a line wins.
    auto add = [&](TCandidate c) {
        for (const TCandidate& known : candidates)
            if (known.Keys == c.Keys) return;
        candidates.push_back(std::move(c));
    };
    auto stopped = [&] {
        // Without a KeepGoing callback the work never stops here.
        if (!options.Search.KeepGoing || options.Search.KeepGoing()) return false;
        result.Stopped = true;
        result.Message = "the search was stopped";
        return true;
    };
    for (const auto& keys : lines) {
        if (stopped()) return result;
        TCandidate c;
        if (MeasureCandidate(map, seed, keys, c)) add(std::move(c));
    }
    // Polish the most tolerant lines.
    std::vector<TCandidate> order = candidates;
    std::stable_sort(order.begin(), order.end(), [](const TCandidate& a, const TCandidate& b) {
        return MoreTolerant(a.Tolerance, b.Tolerance) || (SameTolerance(a.Tolerance, b.Tolerance) && Cheaper(a, b));
    });
    if (order.size() > static_cast<size_t>(std::max(options.Polished, 0))) order.resize(static_cast<size_t>(options.Polished));
    for (TCandidate& c : order) {
        if (stopped()) return result;
        add(PolishCandidate(map, seed, std::move(c), options.PolishMeasures));
    }
    if (stopped()) return result;

    // The count includes the distinct polished lines.
    result.Candidates = static_cast<int32_t>(candidates.size());
    const int32_t best = ChooseCandidate(map, seed, candidates);
    if (best < 0) {
        if (result.Message.empty()) result.Message = "no winning line found";
        return result;
    }
    result.Found = true;
    result.Best = std::move(candidates[static_cast<size_t>(best)]);
    return result;
}
