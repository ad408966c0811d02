#!/usr/bin/env python3
"""Soak: hours of simulated flight in turns with the contrail on, in each trainer, through the driver.

    soak.py --driver build/skelmir-driver [--hours 10]

After every simulated hour it measures the driver's resident memory, the contrail's point count and the
latency of a few probe commands (a dump, a frame, a rendered screenshot). It fails when memory grows by
more than the trail's model can explain (bytes per added point) or when a probe gets markedly slower
as the trail grows.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

# What each trainer needs to fly a standard-rate turn forever with its contrail on.
TRAINERS = {
    "scenes.LateralNavScene": ["set showContrail true", "set turnRate 1", "set isFlying true"],
    "scenes.ILSScene": ["set showContrail true", "set verticalSpeed 0", "set turnRate 1", "set isFlying true"],
}
PROBES = ["dump", "wait 17", "screenshot {shot}"]
# Probes whose latency must stay flat. A screenshot rasterises every loop of the trail that is on the
# map (a rate-one turn flown for hours is hundreds of circles over one another), so it is reported,
# not judged.
FLAT_PROBES = {"dump", "wait 17"}
BYTES_PER_POINT_LIMIT = 96   # the model keeps two doubles a point; vectors grow by doubling
LATENCY_GROWTH_LIMIT = 1.5   # last hour against the first, per probe (plus 2 ms of noise)


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def contrail_points(tree):
    total = 0
    stack = [tree]
    while stack:
        o = stack.pop()
        if o.get("name") == "contrail" and isinstance(o.get("state"), dict):
            total += int(o["state"].get("points", 0))
        stack.extend(o.get("children", []))
    return total


def soak(driver, scene, setup, hours, workdir):
    proc = subprocess.Popen([driver, "--documents", workdir], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True, bufsize=1)

    def cmd(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        answer = proc.stdout.readline().rstrip("\n")
        if not answer or answer.startswith("error"):
            raise SystemExit("soak: %s: %r answered %r" % (scene, line, answer))
        return answer

    cmd("goto " + scene)
    cmd("wait 600")
    for line in setup:
        cmd(line)
    shot = os.path.join(workdir, "soak.png")
    rows = []
    for hour in range(hours + 1):
        if hour:
            t = time.perf_counter()
            cmd("wait 3600000")
            hour_s = time.perf_counter() - t
        else:
            hour_s = 0.0
        lat = []
        for probe in PROBES:
            best = None
            for _ in range(3):
                t = time.perf_counter()
                answer = cmd(probe.format(shot=shot))
                dt = (time.perf_counter() - t) * 1000
                best = dt if best is None else min(best, dt)
            lat.append(best)
            if probe == "dump":
                points = contrail_points(json.loads(answer))
        rows.append((hour, points, rss_kb(proc.pid), hour_s, lat))
    cmd("quit")
    proc.wait(timeout=60)
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--hours", type=int, default=10)
    ns = ap.parse_args()
    ok = True
    for scene, setup in TRAINERS.items():
        with tempfile.TemporaryDirectory(prefix="skelmir-soak-") as d:
            rows = soak(ns.driver, scene, setup, ns.hours, d)
        print("%s, %d simulated hours in turns with the contrail on" % (scene, ns.hours))
        print("  hour   points   RSS MB   hour s   " + "   ".join("%s ms" % p.split()[0] for p in PROBES))
        for hour, points, rss, hour_s, lat in rows:
            print("  %4d %8d %8.1f %8.2f   %s" % (hour, points, rss / 1024, hour_s,
                                                  "   ".join("%7.2f" % v for v in lat)))
        first, last = rows[1] if len(rows) > 1 else rows[0], rows[-1]
        added = last[1] - first[1]
        grown = (last[2] - first[2]) * 1024
        per_point = grown / added if added > 0 else 0
        print("  memory after the first hour: %+.1f MB for %d points, %.1f bytes a point" %
              (grown / 2**20, added, per_point))
        if added > 0 and per_point > BYTES_PER_POINT_LIMIT:
            print("  FAIL: memory grows faster than the trail's model (%d bytes a point at most)" %
                  BYTES_PER_POINT_LIMIT)
            ok = False
        for i, probe in enumerate(PROBES):
            if probe not in FLAT_PROBES:
                continue
            a, b = first[4][i], last[4][i]
            if b > a * LATENCY_GROWTH_LIMIT + 2:
                print("  FAIL: %r went from %.2f ms to %.2f ms" % (probe, a, b))
                ok = False
    print("soak: %s" % ("ok" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
