#!/usr/bin/env python3
"""A seeded monkey for Skelmir: drives the app through skelmir-driver with random input and checks,
after every step, that the app is still sound.

    monkey.py --driver build/skelmir-driver --events 100000 --seed 7 --workers 8

Each worker runs its own driver (its own documents folder, platform and window size) and sends it
random commands: taps biased towards what the dump shows can be touched, multi-finger touch sequences
(downs without ups, ups without downs, cancels, reused ids, five fingers), drags, keys of every name,
accelerometer and orientation reports, wheel turns, zero and long waits, and `set` with extreme values.
After every command it checks the invariants below; on the first failure it writes the commands sent
so far as a driver script and prints how to replay it.

Invariants: every command answers exactly one line; the dump parses and holds no NaN or infinity; every
heading lies in [0, 360); the aircraft and the stations lie inside their maps; the viewport's map covers
its window; at most one quick message shows; the settings file always parses and never loses a member
it had.
"""
import argparse
import json
import math
import multiprocessing
import os
import queue
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PLATFORMS = ["desktop", "android", "ios"]
WINDOWS = ["1500x960", "1440x1080", "2400x1080", "750x480", "2048x1536"]
KEYS = ["back", "menu", "escape", "s", "left", "right", "up", "down", "volumeUp", "volumeDown", "search",
        "home", "a", "z", "space", "enter", "return", "tab", "backspace", "delete", "f1", "f11",
        "buttonA", "buttonB", "1", "plus", "minus", "ctrl", "shift", "alt", "unknownKey"]
ORIENTATIONS = ["landscapeLeft", "landscapeRight", "portrait", "portraitUpsideDown", "faceUp", "faceDown"]
SCENES = ["scenes.MainMenuScene", "scenes.LateralNavScene", "scenes.ILSScene", "scenes.DMEScene",
          "scenes.settingsScene", "scenes.webViewScene", "scenes.ExerciseListScene", "scenes.ExerciseBriefScene",
          "scenes.ExerciseNavScene", "scenes.ExerciseILSScene", "scenes.ExerciseWhereScene",
          "scenes.ExerciseDebriefScene", "scenes.ProgressScene"]
EXTREMES = ["0", "-1", "1", "359.999", "360", "-360", "720", "1e308", "-1e308", "5e-324", "650", "-300",
            "100000", "true", "false", "null", '"x"', "[]", "{}", '{"direction": 1e308, "speed": -1e308}',
            '{"direction": "north"}', "[1, 2, 3]", "2147483648", "-0"]
# Numeric members that every dumped object carries.
NUMERIC = ["x", "y", "rotation", "xScale", "yScale", "alpha", "contentX", "contentY", "contentRotation",
           "effectiveAlpha", "width", "height"]
HEADING_KEYS = {"HDG", "heading", "ADFHdg"}
# Objects whose showing means the monkey reached a panel, popover, help view or test question.
LANDMARKS = ["HelpScreens", "WindControlPanel", "InfoPopover", "phantom1", "checkMark", "XMark",
             "NewTestButton", "quickMessage", "topMenuBar", "sidePanel", "webView", "ExerciseList",
             "ExerciseBrief", "exerciseStartBtn", "BriefOverlay", "ExerciseDebrief", "Progress",
             "ExerciseWhere", "whereNextBtn", "copyStatus"]
COMMAND_TIMEOUT = 120.0  # seconds for one answer, generous for the sanitizer build's long waits


class Failure(Exception):
    pass


class AppEnded(Exception):
    """The app asked to end (the Android back key on the main menu), as it may."""


class DriverProcess:
    """One skelmir-driver child with a reader thread, so a missing answer is noticed, not waited for."""

    def __init__(self, argv, exit_allowed=False):
        self.argv = argv
        self.exit_allowed = exit_allowed
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    def _read(self, stream, q):
        for line in stream:
            q.put(line.rstrip("\n"))
        q.put(None)

    def _drain(self):
        for line in self.proc.stderr:
            self.stderr.append(line)
            if len(self.stderr) > 400:
                del self.stderr[:200]

    def send(self, command):
        try:
            self.proc.stdin.write(command + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise Failure("the driver ended before %r (exit %s)" % (command, self.proc.poll()))
        try:
            answer = self.lines.get(timeout=COMMAND_TIMEOUT)
        except queue.Empty:
            raise Failure("no answer to %r within %d s" % (command, COMMAND_TIMEOUT))
        if answer is None:
            self.proc.wait(timeout=10)
            if self.proc.returncode == 0 and self.exit_allowed:
                raise AppEnded()
            raise Failure("the driver ended on %r (exit %s)" % (command, self.proc.returncode))
        return answer

    def extra_lines(self):
        """Lines that arrived beyond the one answer per command."""
        out = []
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return out
            if line is None:
                return out
            out.append(line)

    def close(self):
        try:
            if self.proc.poll() is None:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired, ValueError):
            self.proc.kill()
            self.proc.wait()


def walk(obj, parent=None):
    yield obj, parent
    for child in obj.get("children", []):
        yield from walk(child, obj)


def non_finite(value, path):
    """Paths of values in a dump that are not finite numbers (the dump writes them as strings)."""
    if isinstance(value, float) and not math.isfinite(value):
        return [path]
    if isinstance(value, str) and value in ("NaN", "Infinity", "-Infinity"):
        return [path]
    if isinstance(value, dict):
        return [p for k, v in value.items() for p in non_finite(v, path + "." + k)]
    if isinstance(value, list):
        return [p for i, v in enumerate(value) for p in non_finite(v, "%s[%d]" % (path, i))]
    return []


def check_dump(tree):
    problems = []
    quick_messages = 0
    for obj, parent in walk(tree):
        name = obj.get("name", "")
        for key in NUMERIC:
            if key in obj and not isinstance(obj[key], (int, float)):
                problems.append("%s.%s is %r" % (name or obj.get("type"), key, obj[key]))
        problems += non_finite(obj, name or obj.get("type", "?"))
        state = obj.get("state") or {}
        if isinstance(state, dict):
            for key in HEADING_KEYS & state.keys():
                h = state[key]
                if isinstance(h, (int, float)) and not (0 <= h < 360):
                    problems.append("%s.state.%s = %r is outside [0, 360)" % (name, key, h))
        if name == "quickMessage" and obj.get("effectiveVisible") and obj.get("effectiveAlpha", 0) > 0:
            quick_messages += 1
        # Objects that move on a map stay on its bg (map coordinates are the bg's, from its top-left).
        if parent is not None and name in ("topDownSprite", "Nav1", "Nav2", "locStation", "sideSprite"):
            bg = next((c for c in parent.get("children", []) if c.get("name") == "bg"), None)
            if bg is not None and bg.get("type") in ("rect", "image"):
                w, h = bg["width"] * bg.get("xScale", 1), bg["height"] * bg.get("yScale", 1)
                x0, y0 = bg["x"], bg["y"]
                # A bg whose anchor is its top-left corner sits at (0, 0); tolerate one unit of rounding.
                if not (x0 - 1 <= obj["x"] <= x0 + w + 1 and y0 - 1 <= obj["y"] <= y0 + h + 1):
                    problems.append("%s at (%g, %g) is off its map (%g, %g, %g x %g)" %
                                    (name, obj["x"], obj["y"], x0, y0, w, h))
        # A pinch step zooms without the canvas clamp, so the window background may show until the
        # next repositioning; the viewport says when that is the case.
        if name == "mapWindow" and isinstance(state, dict) and "canvasX" in state and \
                not state.get("pinchedSinceClamp", False):
            canvas = None
            for o, _ in walk(obj):
                if o.get("name") in ("mapArea",) and isinstance(o.get("state"), dict):
                    canvas = o
                    break
            if canvas is not None:
                z = state["zoom"]
                half_w, half_h = state["width"] / (2 * z), state["height"] / (2 * z)
                cx, cy = -state["canvasX"], -state["canvasY"]
                mw, mh = canvas["state"]["width"], canvas["state"]["height"]
                eps = 0.5
                # After a keep-clear move the view may stand up to half a window beyond the edge.
                if state.get("scrolledSinceClamp", False):
                    eps = min(state["width"], state["height"]) / (2 * z) + 0.5
                if mw * z >= state["width"] and (cx - half_w < -eps or cx + half_w > mw + eps):
                    problems.append("the map does not cover its window across (%g..%g of %g)" %
                                    (cx - half_w, cx + half_w, mw))
                if mh * z >= state["height"] and (cy - half_h < -eps or cy + half_h > mh + eps):
                    problems.append("the map does not cover its window down (%g..%g of %g)" %
                                    (cy - half_h, cy + half_h, mh))
    if quick_messages > 1:
        problems.append("%d quick messages show at once" % quick_messages)
    return problems


def touch_targets(tree):
    """Points of visible objects that take touches or taps, and of every visible object."""
    active, visible = [], []
    for obj, _ in walk(tree):
        if not obj.get("effectiveVisible") or obj.get("effectiveAlpha", 0) <= 0:
            continue
        point = (obj.get("contentX", 0), obj.get("contentY", 0), obj.get("name", ""))
        visible.append(point)
        if obj.get("touchable") or obj.get("tappable"):
            active.append(point)
    return active, visible


def driver_takes_seed(driver, _known={}):
    if driver not in _known:
        out = subprocess.run([driver, "--help"], capture_output=True, text=True)
        _known[driver] = "--seed" in out.stdout + out.stderr
    return _known[driver]


class Monkey:
    def __init__(self, driver, seed, events, documents, platform, window, extra_args=()):
        self.rng = random.Random(seed)
        self.events = events
        self.seed = seed
        self.documents = documents
        self.argv = [driver, "--documents", documents, "--platform", platform, "--window", window]
        if driver_takes_seed(driver):
            self.argv += ["--seed", str(seed)]
        self.argv += list(extra_args)
        self.sent = []
        self.platform = platform
        self.restarts = 0
        self.restart_settings = None
        self.settings_members = set()
        self.targets = ([], [])
        self.fields = set()
        self.scenes_seen = set()
        self.landmarks = set()

    def command(self, line):
        self.sent.append(line)
        try:
            answer = self.driver.send(line)
        except AppEnded:
            return self.restart(line)
        extra = self.driver.extra_lines()
        if extra:
            raise Failure("%r answered more than one line: %r" % (line, [answer] + extra))
        return answer

    @staticmethod
    def parse(answer, what):
        try:
            return json.loads(answer)
        except ValueError:
            raise Failure("%s answered what is not JSON: %s" % (what, answer[:300]))

    def observe(self):
        scene = self.parse(self.command("scene"), "scene")
        self.scenes_seen.add(scene)
        tree = self.parse(self.command("dump"), "dump")
        problems = check_dump(tree)
        if problems:
            raise Failure("; ".join(problems[:8]))
        self.targets = touch_targets(tree)
        for obj, _ in walk(tree):
            if obj.get("name") in LANDMARKS and obj.get("effectiveVisible"):
                self.landmarks.add(obj["name"])
        self.fields = set()
        for obj, _ in walk(tree):
            if isinstance(obj.get("state"), dict) and obj.get("name", "").endswith("Scene"):
                self.fields |= set(obj["state"].keys())
        answer = self.command("settings")
        if answer != "null":
            try:
                settings = json.loads(answer)
            except ValueError:
                raise Failure("the settings file does not parse: %s" % answer[:200])
            if not isinstance(settings, dict):
                raise Failure("the settings file is not an object: %s" % answer[:200])
            lost = self.settings_members - settings.keys()
            if lost:
                raise Failure("the settings file lost %s" % sorted(lost))
            self.settings_members |= settings.keys()

    def point(self):
        r = self.rng.random()
        active, visible = self.targets
        if active and r < 0.55:
            x, y, _ = self.rng.choice(active)
        elif visible and r < 0.8:
            x, y, _ = self.rng.choice(visible)
        else:
            return self.rng.uniform(-60, 810), self.rng.uniform(-60, 540)
        return x + self.rng.gauss(0, 4), y + self.rng.gauss(0, 4)

    def step(self):
        rng = self.rng
        kind = rng.choices(
            ["tap", "touches", "drag", "key", "accel", "orientation", "wheel", "wait", "set", "goto",
             "screenshot"],
            weights=[34, 12, 14, 6, 5, 2, 3, 14, 5, 1, 0.2])[0]
        if kind == "tap":
            x, y = self.point()
            self.command("tap %.2f %.2f" % (x, y))
            if rng.random() < 0.15:  # a quick second tap: numTaps 2
                self.command("tap %.2f %.2f" % (x, y))
        elif kind == "touches":
            fingers = rng.choice([1, 2, 2, 3, 5])
            ids = [rng.randint(0, 6) for _ in range(fingers)]
            for _ in range(rng.randint(1, 8)):
                fid = rng.choice(ids)
                phase = rng.choices(["down", "move", "up", "cancel"], weights=[3, 5, 3, 1])[0]
                x, y = self.point()
                self.command("touch %s %d %.2f %.2f" % (phase, fid, x, y))
                if rng.random() < 0.3:
                    self.command("wait %d" % rng.choice([0, 16, 50]))
        elif kind == "drag":
            x1, y1 = self.point()
            x2, y2 = x1 + rng.gauss(0, 120), y1 + rng.gauss(0, 120)
            self.command("drag %.2f %.2f %.2f %.2f %d" % (x1, y1, x2, y2, rng.choice([0, 16, 100, 300, 1000])))
        elif kind == "key":
            name = rng.choice(KEYS)
            phase = rng.choice(["", "", " down", " up"])
            self.command("key %s%s" % (name, phase))
        elif kind == "accel":
            if rng.random() < 0.1:
                x, y, z = (rng.choice([1e6, -1e6, 0, 50]) for _ in range(3))
            else:
                x, y, z = rng.uniform(-1.5, 1.5), rng.uniform(-1.5, 1.5), rng.uniform(-1.5, 1.5)
            self.command("accel %g %g %g" % (x, y, z))
        elif kind == "orientation":
            self.command("orientation %s" % rng.choice(ORIENTATIONS))
        elif kind == "wheel":
            x, y = self.point()
            self.command("wheel %.2f %.2f %g" % (x, y, rng.choice([-5, -1, 1, 3, 40, -40, 0.5])))
        elif kind == "wait":
            ms = rng.choices([0, 16, 100, 300, 600, 2000, 10000, 60000], weights=[3, 4, 5, 5, 4, 2, 0.5, 0.1])[0]
            self.command("wait %d" % ms)
        elif kind == "set":
            names = sorted(self.fields) or ["isFlying"]
            self.command("set %s %s" % (rng.choice(names), rng.choice(EXTREMES)))
        elif kind == "goto":
            self.command("goto %s" % rng.choice(SCENES))
            self.command("wait 20")
        elif kind == "screenshot":
            self.command("screenshot %s" % os.path.join(self.documents, "monkey.png"))
        if rng.random() < 0.05:
            self.parse(self.command("log"), "log")

    def restart(self, line):
        """The app ended by itself where it may: start it again on the same documents folder, as a
        user would, and go on. The replay script then starts from this point, with the settings file
        as it was left."""
        self.driver.close()
        self.restarts += 1
        settings = os.path.join(self.documents, "userSettings.json")
        self.restart_settings = open(settings).read() if os.path.exists(settings) else None
        self.sent = [line]
        self.driver = DriverProcess(self.argv, exit_allowed=self.platform == "android")
        return self.driver.send(line)

    def run(self):
        self.driver = DriverProcess(self.argv, exit_allowed=self.platform == "android")
        try:
            self.observe()
            for _ in range(self.events):
                self.step()
                self.observe()
        finally:
            self.driver.close()
        stderr = "".join(self.driver.stderr)
        for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"):
            if marker in stderr:
                raise Failure("the sanitizer reported: " + stderr[stderr.index(marker):][:2000])


def run_seed(seed, index):
    """The seed of the index-th run: distinct runs for one --seed, and always within the driver's
    --seed range (0 to 2**32 - 1), whatever --seed is given. Seeds below 42950 give what they always
    gave, so replays of earlier failures still hold."""
    return (seed * 100003 + index) % 2**32


def worker(args):
    driver, seed, events, outdir, index, extra = args
    platform = PLATFORMS[index % len(PLATFORMS)]
    window = WINDOWS[index % len(WINDOWS)]
    documents = tempfile.mkdtemp(prefix="skelmir-monkey-")
    m = Monkey(driver, seed, events, documents, platform, window, extra)
    started = time.time()
    try:
        m.run()
        return {"seed": seed, "ok": True, "events": events, "commands": len(m.sent), "restarts": m.restarts, "landmarks": sorted(m.landmarks),
                "scenes": sorted(m.scenes_seen), "seconds": time.time() - started}
    except Failure as f:
        os.makedirs(outdir, exist_ok=True)
        script = os.path.join(outdir, "monkey-failure-seed%d.drv" % seed)
        with open(script, "w") as out:
            out.write("# monkey failure: %s\n" % f)
            if m.restart_settings is not None:
                # The app had ended by itself and was started again on this settings file.
                out.write("#file userSettings.json %s\n" % m.restart_settings.replace("\n", " "))
            out.write("# replay: %s --script %s (with a new, empty documents folder)\n" %
                      (" ".join(m.argv), script))
            out.write("\n".join(m.sent) + "\n")
        return {"seed": seed, "ok": False, "why": str(f), "script": script, "argv": m.argv,
                "commands": len(m.sent), "stderr": "".join(m.driver.stderr)[-3000:] if hasattr(m, "driver") else ""}
    finally:
        shutil.rmtree(documents, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--events", type=int, default=2000, help="events in all, shared by the workers")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--workers", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--chunk", type=int, default=5000, help="events per driver run before a fresh start")
    ap.add_argument("--out", default="monkey-out")
    ns = ap.parse_args()
    # Long runs are cut into chunks, each a fresh driver with its own seed, so that a failure's replay
    # stays short; every chunk's seed is printed with its result.
    jobs = []
    left, i = ns.events, 0
    while left > 0:
        n = min(ns.chunk, left)
        jobs.append((ns.driver, run_seed(ns.seed, i), n, ns.out, i, ()))
        left -= n
        i += 1
    started = time.time()
    failures, done, scenes, landmarks = [], 0, set(), set()
    with multiprocessing.Pool(ns.workers) as pool:
        for result in pool.imap_unordered(worker, jobs):
            if result["ok"]:
                done += result["events"]
                scenes |= set(result["scenes"])
                landmarks |= set(result["landmarks"])
            else:
                failures.append(result)
                print("FAIL seed %d after %d commands: %s\n  reproduce: %s --script %s" %
                      (result["seed"], result["commands"], result["why"],
                       " ".join(result["argv"]), result["script"]), flush=True)
                if result.get("stderr"):
                    print("  driver stderr (end):\n" + result["stderr"], flush=True)
    seconds = time.time() - started
    print("monkey: %d events in %d runs on %d workers, %.0f s; screens reached: %s" %
          (done, len(jobs), ns.workers, seconds, ", ".join(sorted(scenes))))
    print("monkey: reached %s; not reached: %s" % (", ".join(sorted(landmarks)) or "none",
          ", ".join(sorted(set(LANDMARKS) - landmarks)) or "none"))
    print("%d passed, %d failed" % (len(jobs) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
