#!/usr/bin/env python3
"""Screenshots of the exercise screens for a person to look at, through skelmir-driver at any window
size: the menu, the exercise list, a brief, the start card, the VOR radial flown (the strip over the
map), the brief over the flight, the debrief of the well-flown attempt, and the progress.

    exercises.py --driver build/skelmir-driver --window 1500x960 --out /tmp/walk-desktop
    exercises.py --driver build/skelmir-driver --window 2532x1170 --out /tmp/walk-phone

Controls are found by name in the driver's dump and tapped at their middle, so the same walk serves
every window shape. --seed (5 unless given) fixes the start, as it does for the driver.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


class Driver:
    def __init__(self, path, documents, seed, window):
        self.p = subprocess.Popen([path, "--documents", documents, "--seed", str(seed), "--window", window],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def command(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline().strip()
        if answer.startswith("error:"):
            raise SystemExit("exercises.py: `%s` answered %s" % (line, answer))
        return answer

    def dump(self, name):
        return json.loads(self.command("dump " + name))

    def tap(self, name, wait=900):
        """Taps the middle of the first text in the object (a button's label, a row's title)."""
        def text(o):
            if o.get("type") == "text":
                return o
            for c in o.get("children", []):
                t = text(c)
                if t:
                    return t
            return None
        o = self.dump(name)
        t = text(o) or o
        self.command("tap %s %s" % (t["contentX"], t["contentY"]))
        self.command("wait %d" % wait)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--driver", required=True)
    ap.add_argument("--window", default="1500x960")
    ap.add_argument("--seed", type=int, default=5)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as documents:
        d = Driver(a.driver, documents, a.seed, a.window)
        shot = lambda name: d.command("screenshot %s" % os.path.join(a.out, name + ".png"))
        d.command("wait 700")
        shot("1-menu")
        d.tap("exercisesBtn")
        shot("2-list")
        d.tap("exercise_vorRadial")
        shot("3-brief")
        d.tap("briefStartBtn", 1200)
        shot("4-start-card")
        d.tap("exerciseStartBtn", 100)
        # The start --seed 5 gives: a 45 degree intercept of the 190 radial, then the course.
        d.command("set HDG 235")
        d.command("wait 75000")
        shot("5-flying")
        d.tap("exerciseBriefBtn", 600)
        shot("6-brief-over-the-flight")
        d.command("key escape")
        d.command("wait 16000")
        d.command("set HDG 190")
        d.command("wait 100000")
        if json.loads(d.command("scene")) != "scenes.ExerciseDebriefScene":
            raise SystemExit("exercises.py: the attempt did not end (another seed than 5?)")
        shot("7-debrief")
        d.tap("progressBtn")
        shot("8-progress")
        d.command("quit")
    print("exercises.py: screenshots in %s" % a.out)


if __name__ == "__main__":
    sys.exit(main())
