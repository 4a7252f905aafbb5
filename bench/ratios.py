#!/usr/bin/env python3
"""Pairs the project's benchmarks with their anchors and prints the ratios.

Usage: bench/ratios.py RESULT.json [RESULT.json ...]

Each file is the --benchmark_out of a run with --benchmark_repetitions. A
pair is "BM_<Case>_<anchor>" and "BM_<Case>_<project code>"; the project
side carries the counter "goal" (0: context, no goal). The table holds the
median CPU time of each and the ratio of the medians.
"""
import json
import sys


def unit_ns(row):
    return {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[row.get("time_unit", "ns")]


def main(paths):
    medians, goals, order = {}, {}, []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for row in data["benchmarks"]:
            name = row.get("run_name", row["name"])
            if row.get("run_type") == "aggregate" and row.get("aggregate_name") == "median":
                if "goal" in row:
                    goals[name] = row["goal"]
                medians[name] = row["cpu_time"] * unit_ns(row)
                if name not in order:
                    order.append(name)
    cases = {}
    for name in order:
        if "_" not in name:
            continue
        case, _ = name.rsplit("_", 1)
        cases.setdefault(case, []).append(name)
    print("| Case | Anchor | median | Project | median | Ratio | Goal | Met |")
    print("|---|---|---|---|---|---|---|---|")
    failed = 0
    for case, names in cases.items():
        anchors = [n for n in names if n not in goals]
        projects = [n for n in names if n in goals]
        if len(anchors) != 1 or not projects:
            continue
        a = anchors[0]
        for p in projects:
            ratio = medians[p] / medians[a]
            goal = goals[p]
            met = "context" if goal == 0 else ("yes" if ratio <= goal else "NO")
            failed += met == "NO"
            print(f"| {case[3:] if case.startswith('BM_') else case} | {a.rsplit('_', 1)[1]} | {fmt(medians[a])} "
                  f"| {p.rsplit('_', 1)[1]} | {fmt(medians[p])} | {ratio:.2f} x | "
                  f"{'-' if goal == 0 else f'<= {goal:g} x'} | {met} |")
    return 1 if failed else 0


def fmt(ns):
    for unit, scale in (("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
