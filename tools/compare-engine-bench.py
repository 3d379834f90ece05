#!/usr/bin/env python3
"""Compares the engine's real-time factor of two builds, run in alternation on one pinned core.

Usage: tools/compare-engine-bench.py OLD_BENCH NEW_BENCH [--core N] [--rounds R] [--filter REGEX]

Each round runs the old build's benchmarks, then the new one's (the order alternates from round
to round), so that whatever else the machine does falls on both alike. Prints the median
real-time factor of each benchmark for both builds and their ratio.
"""
import argparse
import json
import statistics
import subprocess


def run(bench, core, pattern, min_time):
    output = subprocess.run(["taskset", "-c", str(core), bench, "--benchmark_filter=" + pattern,
                             "--benchmark_min_time=" + str(min_time), "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    results = {}
    for entry in json.loads(output)["benchmarks"]:
        if "realtime_factor" in entry:
            results[entry["name"]] = entry["realtime_factor"]
        else:
            results[entry["name"]] = 1.0e6 / entry["cpu_time"] if entry["time_unit"] == "us" else float("nan")
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--core", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--filter", default="BM_Engine(Defaults|AllModules)/")
    parser.add_argument("--min-time", type=float, default=0.5)
    args = parser.parse_args()

    samples = {"old": {}, "new": {}}
    for round_index in range(args.rounds):
        order = ["old", "new"] if round_index % 2 == 0 else ["new", "old"]
        for which in order:
            bench = args.old if which == "old" else args.new
            for name, value in run(bench, args.core, args.filter, args.min_time).items():
                samples[which].setdefault(name, []).append(value)

    print(f"{'benchmark':32} {'old':>10} {'new':>10} {'new/old':>8}   ({args.rounds} rounds, core {args.core}, medians)")
    for name in samples["old"]:
        old = statistics.median(samples["old"][name])
        new = statistics.median(samples["new"].get(name, [float("nan")]))
        print(f"{name:32} {old:10.1f} {new:10.1f} {new / old:8.2f}")


if __name__ == "__main__":
    main()
