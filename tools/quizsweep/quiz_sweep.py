#!/usr/bin/env python3
"""A seeded sweep of the find-the-correct-aircraft test through skelmir-driver, in both trainers.

    quiz_sweep.py --driver build/skelmir-driver --seeds 300 [--first 1] [--questions 6] [--workers 4]

For every seed, and in each trainer, one driver runs the app with `--seed N` on a set-up drawn from the
seed (window shape, panel side, the faces and courses of the displays, the stations, the zoom of the
VOR/NDB map, the ILS display's face), opens the trainer, opens the top bar with its drop-down button,
starts the test with "Test" and answers a few questions with real taps:

1. every phantom is tapped at its centre, each must be crossed out itself ("fail");
2. the aircraft is tapped at its centre at once (a phantom that was just crossed out still lies over
   whatever it covers): it must be the right answer ("success"), with no phantom marked;
3. "New Test" is pressed and released: the release must answer nothing (no sound, no phantom marked,
   the new question open).

Besides the taps, each question is judged from the dump:
- picture: no phantom shows what the aircraft shows on the instruments, judged with a model of each
  face of its own: the heading (the card is marked every 5 degrees), for VOR and HSI the deviation as
  drawn (the needle pegs at 10 degrees; closer than half a dot, 5 units, looks the same) and the flag,
  for ADF the relative bearing, for RMI the bearing (closer than 5 degrees looks the same), and the
  DME labels' text. The model is checked against what the displays and labels show for the aircraft.
- reach: every candidate's box (65 units times the map's zoom) lies wholly inside the visible map
  window and clear of the drop-down button and of the top bar while it shows;
- covered centre: the aircraft's centre lies inside no phantom's (turned) box.

Prints the counts per trainer and exits 1 when any check failed (or a driver broke). The figures are
meant to be quoted: run it before and after a change with the same arguments.
"""
import argparse
import json
import math
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile

WINDOWS = ["1500x960", "1440x1080", "2400x1080", "1334x750", "2048x1536", "2532x1170"]
FACES = ["VOR", "HSI", "ADF", "RMI"]
HEADING_SAME = 5  # degrees
BEARING_SAME = 5  # degrees
DEFLECTION_SAME = 5  # display units (a dot is 10)
FEET_PER_NM = 6076.1155


class DriverBroke(Exception):
    pass


class Driver:
    def __init__(self, argv):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def cmd(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError as e:
            raise DriverBroke(f"{line}: driver gone") from e
        answer = self.proc.stdout.readline()
        if not answer:
            raise DriverBroke(f"{line}: no answer")
        return answer.rstrip("\n")

    def ok(self, line):
        a = self.cmd(line)
        if a.startswith("error"):
            raise DriverBroke(f"{line}: {a}")
        return a

    def dump(self, name):
        a = self.cmd("dump " + name)
        if a.startswith("error"):
            return None
        return json.loads(a)

    def log(self):
        return json.loads(self.ok("log"))

    def close(self):
        try:
            self.cmd("quit")
        except DriverBroke:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


# --- the instruments, modelled on their own -------------------------------------------------------


def fix360(a):
    r = math.fmod(a, 360.0)
    if r < 0:
        r += 360.0
    return 0.0 if r >= 360.0 else r


def within_range(angle, lo, hi):
    angle, lo, hi = fix360(angle), fix360(lo), fix360(hi)
    if lo < hi:
        return lo < angle < hi
    if hi < lo:
        return angle > lo or angle < hi
    return False


def angle_apart(a, b):
    d = math.fmod(abs(a - b), 360.0)
    return 360 - d if d > 180 else d


def round1(v):
    r = math.floor(v * 10 + 0.5) / 10
    return 0.0 if r == 0 else r


def face_reading(face, obs, plane, heading, station):
    """What one display shows for an aircraft at map point `plane` with `heading`."""
    brg_to = math.floor(math.degrees(math.atan2(plane[1] - station[1], plane[0] - station[0]))) + 270
    brg_from = fix360(brg_to + 180)
    if face in ("VOR", "HSI"):
        d = obs - brg_to + 180
        if d > 180:
            d -= 360
        elif d < -180:
            d += 360
        if d > 90:
            d = 180 - d
        elif d < -90:
            d = -d - 180
        deflection = 50 if d > 10 else (-50 if d < -10 else 5 * d)
        lo, hi = fix360(obs - 90) + 5, fix360(obs + 90) - 5
        if within_range(brg_from, lo, hi):
            flag = "FROM"
        elif within_range(brg_from - 180, lo, hi):
            flag = "TO"
        else:
            flag = "NAV"
        return {"face": face, "deflection": deflection, "flag": flag, "brgTo": brg_to}
    if face == "ADF":
        return {"face": face, "relative": fix360(brg_to - heading), "brgTo": brg_to}
    return {"face": face, "bearing": fix360(brg_to), "brgTo": brg_to}


def picture(setup, plane, heading):
    readings = []
    for d in setup["displays"]:
        r = face_reading(d["face"], d["OBS"], plane, heading, d["station"])
        dist = math.hypot(plane[0] - d["station"][0], plane[1] - d["station"][1])
        r["DME"] = "%g NM" % round1(dist * setup["feetPerUnit"] / FEET_PER_NM)
        readings.append(r)
    return {"heading": heading, "readings": readings}


def same_picture(a, b):
    if angle_apart(a["heading"], b["heading"]) >= HEADING_SAME:
        return False
    for ra, rb in zip(a["readings"], b["readings"]):
        if ra["DME"] != rb["DME"]:
            return False
        face = ra["face"]
        if face in ("VOR", "HSI"):
            if ra["flag"] != rb["flag"] or abs(ra["deflection"] - rb["deflection"]) >= DEFLECTION_SAME:
                return False
        elif face == "ADF":
            if angle_apart(ra["relative"], rb["relative"]) >= BEARING_SAME:
                return False
        elif angle_apart(ra["bearing"], rb["bearing"]) >= BEARING_SAME:
            return False
    return True


# --- geometry ---------------------------------------------------------------------------------------


def box_of_image(j):
    """Content box of an unturned image or rect dumped with its centre anchor."""
    cx, cy, w, h = j["contentX"], j["contentY"], j["width"], j["height"]
    return (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)


def inside(box, outer):
    return box[0] >= outer[0] - 1e-6 and box[1] >= outer[1] - 1e-6 and box[2] <= outer[2] + 1e-6 and \
        box[3] <= outer[3] + 1e-6


def intersects(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def in_turned_box(point, centre, size, rotation):
    dx, dy = point[0] - centre[0], point[1] - centre[1]
    r = math.radians(-rotation)
    lx = dx * math.cos(r) - dy * math.sin(r)
    ly = dx * math.sin(r) + dy * math.cos(r)
    return abs(lx) <= size / 2 and abs(ly) <= size / 2


def free_spot(window_box, below, avoid):
    """A point of the window under the bar's bottom edge, as far from everything in `avoid` as can be."""
    best, best_gap = None, 0
    for i in range(1, 12):
        for k in range(1, 8):
            x = window_box[0] + (window_box[2] - window_box[0]) * i / 12
            y = below + 20 + (window_box[3] - below - 60) * k / 8
            gap = min(math.hypot(x - c[0], y - c[1]) - r for c, r in avoid)
            if gap > best_gap:
                best, best_gap = (x, y), gap
    return best


# --- one seed in one trainer -----------------------------------------------------------------------


def new_counts():
    return {k: 0 for k in ["seeds", "questions", "candidates", "aircraftTaps", "aircraftTapWrong",
                           "phantomTaps", "phantomTapWrong", "newTestPresses", "newTestAnswered",
                           "samePicture", "outOfReach", "questionsOutOfReach", "centreCovered",
                           "modelMismatch", "driverErrors"]}


def run_seed(args, trainer, seed):
    counts = new_counts()
    examples = []
    rng = random.Random(seed * 7919 + (1 if trainer == "ils" else 0))
    window = WINDOWS[rng.randrange(len(WINDOWS))]
    if args.window:
        window = args.window
    settings = {"soundOn": True, "panelOnRight": rng.random() < 0.5, "applyWind": False,
                "showContrail": rng.random() < 0.5}
    if trainer == "vor":
        settings.update({"nav1DispType": rng.choice(FACES), "nav2DispType": rng.choice(FACES),
                         "nav1OBS": rng.randrange(360), "nav2OBS": rng.randrange(360),
                         "HDG": rng.randrange(360)})
    if args.settings:
        settings = json.loads(args.settings)
    docs = tempfile.mkdtemp(prefix="quizsweep-")
    with open(os.path.join(docs, "userSettings.json"), "w") as f:
        json.dump(settings, f)
    drv = Driver([args.driver, "--documents", docs, "--window", window, "--seed", str(seed)])
    scene = "LateralNavScene" if trainer == "vor" else "ILSScene"

    def note(kind, q, text):
        if sum(1 for k, _ in examples if k == kind) < 2:
            examples.append((kind, f"{trainer} seed {seed} window {window} question {q}: {kind}: {text}"))

    try:
        drv.ok("goto scenes." + scene)
        drv.ok("wait 700")
        backdrop = drv.dump("backdrop")
        screen = (backdrop["contentX"], backdrop["contentY"], backdrop["contentX"] + backdrop["width"],
                  backdrop["contentY"] + backdrop["height"])
        panel = drv.dump("InstrumentPanel")
        panel_left = panel["contentX"]
        if abs(panel_left - screen[0]) < 1:
            window_box = [panel_left + panel["width"], screen[1], screen[2], screen[3]]
        else:
            window_box = [screen[0], screen[1], panel_left, screen[3]]
        if trainer == "ils":
            window_box[3] = screen[1] + (screen[3] - screen[1]) / 2
        window_box = tuple(window_box)
        centre = ((window_box[0] + window_box[2]) / 2, (window_box[1] + window_box[3]) / 2)
        if trainer == "vor":
            steps = rng.randrange(-10, 1) if args.zoom is None else args.zoom
            if steps:
                drv.ok(f"wheel {centre[0]} {centre[1]} {steps}")
                drv.ok("wait 200")
        elif rng.random() < 0.5 and not args.settings:
            sw = drv.dump("faceSwitch")
            drv.ok(f"tap {sw['contentX']} {sw['contentY']}")
            drv.ok("wait 100")
        drop = drv.dump("dropDownMenuBtn")
        drv.ok(f"tap {drop['contentX']} {drop['contentY']}")
        drv.ok("wait 400")
        test_btn = drv.dump("testBtn")
        drv.ok(f"tap {test_btn['contentX'] + 40} {test_btn['contentY'] + 22}")
        drv.ok("wait 400")
        drv.log()
        counts["seeds"] += 1

        for q in range(args.questions):
            plane = drv.dump("topDownSprite")
            if plane is None or not plane.get("state", {}).get("disableDrag"):
                raise DriverBroke("no question open")
            phantoms = []
            for i in range(1, 5):
                p = drv.dump(f"phantom{i}")
                if p is None:
                    break
                phantoms.append(p)
            counts["questions"] += 1
            counts["candidates"] += 1 + len(phantoms)

            # The set-up the instruments read now.
            setup = {"feetPerUnit": 40 if trainer == "vor" else 10, "displays": []}
            names = [("NavDisplay1", "Nav1"), ("NavDisplay2", "Nav2")] if trainer == "vor" else \
                [("NavDisplay1", "locStation")]
            for disp_name, station_name in names:
                disp = drv.dump(disp_name)
                st = drv.dump(station_name)
                setup["displays"].append({"face": disp["state"]["type"], "OBS": disp["state"]["OBS"],
                                          "station": (st["x"], st["y"]), "state": disp["state"]})
            labels = [drv.dump("nav1Value")["text"]] + ([drv.dump("nav2Value")["text"]] if trainer == "vor"
                                                        else [])
            truth = picture(setup, (plane["x"], plane["y"]), plane["rotation"])
            for d, r, text in zip(setup["displays"], truth["readings"], labels):
                shown = d["state"]
                # Dumped positions have six decimals: on an exact whole bearing the last degree may differ.
                ok = r["DME"] == text and abs(r["brgTo"] - shown["brgTo"]) <= 1
                if r["face"] in ("VOR", "HSI") and r["brgTo"] == shown["brgTo"]:
                    ok = ok and r["flag"] == shown["flag"] and abs(r["deflection"] - shown["cdiDeflection"]) < 1e-6
                if not ok:
                    counts["modelMismatch"] += 1
                    note("model", q, f"model {r} shown {shown} label {text}")

            # Zoom from the map's scale: the aircraft's content size is 65 map units times it.
            zoom = 1.0
            if phantoms:
                p = phantoms[0]
                dm = math.hypot(p["x"] - plane["x"], p["y"] - plane["y"])
                dc = math.hypot(p["contentX"] - plane["contentX"], p["contentY"] - plane["contentY"])
                if dm > 1e-6:
                    zoom = dc / dm
            size = 65 * zoom

            for i, p in enumerate(phantoms, 1):
                if same_picture(truth, picture(setup, (p["x"], p["y"]), p["rotation"])):
                    counts["samePicture"] += 1
                    note("same picture", q, f"phantom{i} at {p['x']},{p['y']} heading {p['rotation']}")
                if in_turned_box((plane["contentX"], plane["contentY"]), (p["contentX"], p["contentY"]), size,
                                 p["contentRotation"]):
                    counts["centreCovered"] += 1
                    note("centre covered", q, f"by phantom{i}")

            # Reach: wholly in the window, clear of the drop-down button and of the bar while it shows.
            covered = []
            drop = drv.dump("dropDownMenuBtn")
            if drop["effectiveVisible"] and drop["effectiveAlpha"] > 0:
                covered.append(box_of_image(drop))
            bar = drv.dump("TopMenuBar")
            bar_showing = bar["state"]["isShowing"]
            if bar_showing:
                covered.append((screen[0], bar["contentY"], screen[2], bar["contentY"] + bar["height"]))
            bad_here = 0
            for name, c in [("aircraft", plane)] + [(f"phantom{i}", p) for i, p in enumerate(phantoms, 1)]:
                b = (c["contentX"] - size / 2, c["contentY"] - size / 2, c["contentX"] + size / 2,
                     c["contentY"] + size / 2)
                if not inside(b, window_box) or any(intersects(b, k) for k in covered):
                    bad_here += 1
                    note("out of reach", q, f"{name} at {c['contentX']},{c['contentY']} size {size:.1f} "
                         f"window {window_box} covered {covered}")
            counts["outOfReach"] += bad_here
            counts["questionsOutOfReach"] += 1 if bad_here else 0

            # 1. every phantom at its centre
            for i, p in enumerate(phantoms, 1):
                before = {k: (drv.dump(f"phantom{k}") or {}).get("state", {}).get("tapped") for k in
                          range(1, len(phantoms) + 1)}
                drv.ok(f"tap {p['contentX']} {p['contentY']}")
                after = {k: (drv.dump(f"phantom{k}") or {}).get("state", {}).get("tapped") for k in
                         range(1, len(phantoms) + 1)}
                sounds = [e["text"] for e in drv.log() if e["kind"] == "sound"]
                flipped = [k for k in after if after[k] and not before[k]]
                counts["phantomTaps"] += 1
                if flipped != [i] or sounds != ["sounds/fail.wav"]:
                    counts["phantomTapWrong"] += 1
                    note("phantom tap", q, f"phantom{i}: marked {flipped}, sounds {sounds}")
            # 2. the aircraft at its centre
            before = {k: (drv.dump(f"phantom{k}") or {}).get("state", {}).get("tapped") for k in
                      range(1, len(phantoms) + 1)}
            drv.ok(f"tap {plane['contentX']} {plane['contentY']}")
            sounds = [e["text"] for e in drv.log() if e["kind"] == "sound"]
            answered = drv.dump("NewTestButton") is not None
            counts["aircraftTaps"] += 1
            if not answered or sounds != ["sounds/success.wav"]:
                counts["aircraftTapWrong"] += 1
                note("aircraft tap", q, f"answered {answered}, sounds {sounds}")
                # Once the crossed-out phantoms have faded, they let the tap through.
                if not answered:
                    drv.ok("wait 600")
                    drv.ok(f"tap {plane['contentX']} {plane['contentY']}")
                    if drv.dump("NewTestButton") is None:
                        raise DriverBroke("the aircraft could not be found")
            drv.ok("wait 400")
            drv.log()
            btn = drv.dump("NewTestButton")
            bx, by = btn["contentX"], btn["contentY"]
            # Now and then the bar is closed first, with a tap on the map where nothing else lies, so
            # that questions come both with the bar open and with only the drop-down button showing.
            bar = drv.dump("TopMenuBar")
            if bar["state"]["isShowing"] and rng.random() < 0.5:
                plane = drv.dump("topDownSprite")
                avoid = [((plane["contentX"], plane["contentY"]), 60), ((bx, by), 70)]
                for st_name in ("Nav1", "Nav2"):
                    st = drv.dump(st_name)
                    if st:
                        avoid.append(((st["contentX"], st["contentY"]), 50))
                spot = free_spot(window_box, bar["contentY"] + bar["height"], avoid)
                if spot:
                    drv.ok(f"tap {spot[0]} {spot[1]}")
                    drv.ok("wait 400")
                    drv.log()
            # 3. "New Test", pressed and released on its centre
            drv.ok(f"touch down 1 {bx} {by}")
            drv.ok("wait 50")
            drv.ok(f"touch up 1 {bx} {by}")
            drv.ok("wait 50")
            sounds = [e["text"] for e in drv.log() if e["kind"] == "sound"]
            marked = [k for k in range(1, 5)
                      if (drv.dump(f"phantom{k}") or {}).get("state", {}).get("tapped")]
            still_answered = drv.dump("NewTestButton") is not None
            counts["newTestPresses"] += 1
            if sounds or marked or still_answered:
                counts["newTestAnswered"] += 1
                note("New Test release", q, f"sounds {sounds}, marked {marked}, answered {still_answered}")
                if still_answered:
                    break
            drv.ok("wait 400")
    except (DriverBroke, KeyError, TypeError, json.JSONDecodeError) as e:
        counts["driverErrors"] += 1
        note("driver", -1, repr(e))
    finally:
        drv.close()
        shutil.rmtree(docs, ignore_errors=True)
    return trainer, counts, examples


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seeds", type=int, default=300)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--questions", type=int, default=6)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--trainers", default="vor,ils")
    # One set-up for every seed instead of one drawn from it (to look again at a reported question).
    ap.add_argument("--window", help="window size, e.g. 1500x960")
    ap.add_argument("--settings", help="the settings file's JSON (the ILS display keeps its HSI face)")
    ap.add_argument("--zoom", type=int, help="wheel steps on the VOR/NDB map before the test (<= 0)")
    ap.add_argument("--examples", type=int, default=2, help="examples printed of each kind of failure")
    args = ap.parse_args()

    jobs = [(args, t, s) for t in args.trainers.split(",") for s in range(args.first, args.first + args.seeds)]
    totals = {t: new_counts() for t in args.trainers.split(",")}
    examples = {t: [] for t in totals}
    with multiprocessing.Pool(args.workers) as pool:
        for trainer, counts, ex in pool.starmap(run_seed, jobs):
            for k, v in counts.items():
                totals[trainer][k] += v
            examples[trainer].extend(ex)

    failed = False
    for t, c in totals.items():
        print(f"{'VOR/NDB' if t == 'vor' else 'ILS'} trainer, seeds {args.first}..{args.first + args.seeds - 1}:")
        print(f"  questions {c['questions']} (candidates {c['candidates']}) over {c['seeds']} seeds")
        print(f"  tap on the aircraft's centre not the right answer: {c['aircraftTapWrong']} of {c['aircraftTaps']}")
        print(f"  release of \"New Test\" answered something:        {c['newTestAnswered']} of {c['newTestPresses']}")
        print(f"  phantom showing the aircraft's instrument picture: {c['samePicture']} "
              f"(questions {c['questions']})")
        print(f"  tap on a phantom's centre not that phantom:       {c['phantomTapWrong']} of {c['phantomTaps']}")
        print(f"  candidates out of reach (window, drop-down, bar): {c['outOfReach']} of {c['candidates']} "
              f"in {c['questionsOutOfReach']} questions")
        print(f"  aircraft's centre inside a phantom:               {c['centreCovered']}")
        print(f"  model disagreeing with the instruments:           {c['modelMismatch']}")
        print(f"  driver runs that broke off:                       {c['driverErrors']}")
        shown = {}
        for kind, e in examples[t]:
            shown[kind] = shown.get(kind, 0) + 1
            if shown[kind] <= args.examples:
                print("    e.g. " + e)
        failed = failed or any(c[k] for k in ["aircraftTapWrong", "newTestAnswered", "samePicture",
                                              "phantomTapWrong", "outOfReach", "centreCovered",
                                              "modelMismatch", "driverErrors"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
