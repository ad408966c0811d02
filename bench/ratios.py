#!/usr/bin/env python3
"""Frame costs against the contrail's length, from the Google Benchmark programs, over several runs.

    ratios.py --bench-dir build/bench [--runs 5]

Runs bench_lateralnav and bench_ils --runs times each (the cases interleaved at random, so that a
machine that gets busier or quieter during the run weighs on all alike) and prints, per case, the
min / median / max time of a frame, then for each pair the ratio of an hour's trail (216,000 points)
to none, from the medians:
  - busiest VOR/NDB frame (bar open, message fading), full raster on SDL's software renderer, and
    as the software window draws it (only where it differs from the frame before);
  - VOR/NDB flying frame, tick + draw list, and full raster;
  - ILS flying frame, tick + draw list, and full raster.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

PAIRS = [
    ("busiest VOR/NDB frame, full raster", "bench_lateralnav",
     "BM_LateralNavBusiestFrameRasterised/contrail:0/tight:0",
     "BM_LateralNavBusiestFrameRasterised/contrail:216000/tight:0"),
    ("busiest VOR/NDB frame, drawn as the software window does", "bench_lateralnav",
     "BM_LateralNavBusiestFrameWindow/contrail:0/tight:0", "BM_LateralNavBusiestFrameWindow/contrail:216000/tight:0"),
    ("busiest VOR/NDB frame, tick + draw list", "bench_lateralnav",
     "BM_LateralNavBusiestFrame/contrail:0/tight:0", "BM_LateralNavBusiestFrame/contrail:216000/tight:0"),
    ("VOR/NDB frame, tick + draw list", "bench_lateralnav",
     "BM_LateralNavFlyingFrame/contrail:0/tight:0", "BM_LateralNavFlyingFrame/contrail:216000/tight:0"),
    ("VOR/NDB frame, full raster", "bench_lateralnav",
     "BM_LateralNavFlyingFrameRasterised/contrail:0/tight:0",
     "BM_LateralNavFlyingFrameRasterised/contrail:216000/tight:0"),
    ("ILS frame, tick + draw list", "bench_ils", "BM_ILSFlyingFrame/contrail:0", "BM_ILSFlyingFrame/contrail:216000"),
    ("ILS frame, full raster", "bench_ils", "BM_ILSFlyingFrameRasterised/contrail:0",
     "BM_ILSFlyingFrameRasterised/contrail:216000"),
]


def run(program, names, runs):
    pattern = "^(" + "|".join(n.replace("/", "/") for n in names) + ")$"
    out = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % runs,
                          "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    times = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    return times


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench-dir", default="build/bench")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    times = {}
    for program in sorted({p[1] for p in PAIRS}):
        names = [n for p in PAIRS if p[1] == program for n in p[2:]]
        path = os.path.join(args.bench_dir, program)
        if not os.path.exists(path):
            sys.exit("ratios: no %s (build the benchmarks first)" % path)
        times.update(run(path, names, args.runs))

    def fmt(us):
        return "%.2f ms" % (us / 1000) if us >= 1000 else "%.1f us" % us

    for title, _, none, hour in PAIRS:
        a, b = times.get(none, []), times.get(hour, [])
        if not a or not b:
            print("%-42s not measured" % title)
            continue
        print("%s" % title)
        for label, t in (("no trail", a), ("1-h trail", b)):
            print("    %-10s min %s  median %s  max %s" % (label, fmt(min(t)), fmt(statistics.median(t)), fmt(max(t))))
        print("    ratio 1-h / none (medians) %.2f" % (statistics.median(b) / statistics.median(a)))


if __name__ == "__main__":
    main()
