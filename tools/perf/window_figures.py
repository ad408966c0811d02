#!/usr/bin/env python3
"""What the real window costs, measured from outside the app under an Xvfb of its own.

    window_figures.py --app build/skelmir [--runs 10] [--cpu-runs 3] [--cpu-seconds 20]

Start-up (each of --runs runs, a fresh settings folder each time):
  start to first frame   from the moment the process is started to the first frame the app presented
                         (its SKELMIR_FRAME_COUNTER file), and to the moment the window's pixels first
                         showed something other than black (sampled through the X server);
  blank window           from the window being mapped (MapNotify on the root) to its pixels showing
                         that first frame; 0 when the window appears with its picture;
  peak resident          the app's VmHWM two seconds after start, on the main menu, and VmRSS then.
Flying (each of --cpu-runs runs): the VOR/NDB trainer opened from the menu, "Fly!" and the right turn
arrow twice (a standard-rate turn) with the contrail on, then the CPU the app takes over --cpu-seconds
(user + system time from /proc) and the frames it presented in that time; their quotient, the CPU
time a frame, depends less on how busy the machine is than the share of a core.
Still trainer (same runs): the trainer before "Fly!", CPU over --still-seconds.

Each figure is printed as min / median / max over its runs. The renderer is the app's default here
(software without a graphics device); SDL_RENDER_DRIVER=opengl in the environment measures OpenGL.
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETTINGS = ('{"soundOn":false,"panelIsCompactView":false,"panelOnRight":true,"applyWind":false,'
            '"showContrail":true,"HDG":0,"windDirection":0,"windSpeed":0,"VOR1SectorsVisibile":true,'
            '"VOR2SectorsVisibile":false,"nav1OBS":0,"nav2OBS":90,"airplaneX":968,"airplaneY":768,'
            '"nav1X":968,"nav1Y":616.0971125,"nav2X":1119.9028875,"nav2Y":768,"nav1DispType":"HSI",'
            '"nav2DispType":"RMI"}')

# --- a few calls of Xlib through ctypes (no Python binding needed) ---------------------------------
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
Z_PIXMAP = 2


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class X:
    def __init__(self, display):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.lib.XPending.argtypes = [ctypes.c_void_p]
        self.lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XGetImage.restype = ctypes.POINTER(XImage)
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.lib.XSetErrorHandler.restype = ctypes.c_void_p
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.lib.XSetErrorHandler(self.handler)
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.lib.XDefaultRootWindow(self.dpy)
        self.lib.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.lib.XFlush(self.dpy)

    def mapped_windows(self):
        """Top-level windows mapped since the last call."""
        out = []
        ev = XEvent()
        while self.lib.XPending(self.dpy):
            self.lib.XNextEvent(self.dpy, ctypes.byref(ev))
            if ev.type == MAP_NOTIFY:
                out.append(ctypes.cast(ctypes.byref(ev), ctypes.POINTER(XMapEvent)).contents.window)
        return out

    def size(self, window):
        root = ctypes.c_ulong()
        x, y, w, h, border, depth = (ctypes.c_int(), ctypes.c_int(), ctypes.c_uint(), ctypes.c_uint(),
                                     ctypes.c_uint(), ctypes.c_uint())
        if not self.lib.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        return w.value, h.value

    def shows_something(self, window, width, height):
        """Whether a few rows across the window hold any pixel that is not black."""
        for frac in (0.1, 0.3, 0.5, 0.7, 0.9):
            img = self.lib.XGetImage(self.dpy, window, 0, int(height * frac), width, 1, 0xffffffff, Z_PIXMAP)
            if not img:
                return False
            im = img.contents
            n = im.bytes_per_line
            data = ctypes.string_at(im.data, n)
            self.lib.XFree(ctypes.cast(im.data, ctypes.c_void_p))
            self.lib.XFree(ctypes.cast(img, ctypes.c_void_p))
            if any(b != 0 for i, b in enumerate(data) if i % 4 != 3):
                return True
        return False


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick


def presented(counter):
    try:
        with open(counter) as f:
            parts = f.read().split()
        return int(parts[1]), float(parts[3])
    except (OSError, IndexError, ValueError):
        return 0, 0.0


def start_xvfb(log):
    n = 170
    while os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
        n += 1
    proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1600x1100x24", "-nolisten", "tcp"],
                            stdout=log, stderr=log)
    display = ":%d" % n
    for _ in range(100):
        if subprocess.call(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0:
            return proc, display
        time.sleep(0.05)
    proc.kill()
    raise RuntimeError("Xvfb did not start")


class App:
    """The app started in a fresh home, watched from the X server from its first instant."""

    def __init__(self, app, display, x):
        self.home = tempfile.mkdtemp(prefix="skelmir-figures-")
        os.makedirs(os.path.join(self.home, "skelmir"))
        with open(os.path.join(self.home, "skelmir", "userSettings.json"), "w") as f:
            f.write(SETTINGS)
        self.counter = os.path.join(self.home, "frames")
        env = dict(os.environ, DISPLAY=display, HOME=self.home, XDG_DATA_HOME=self.home,
                   SDL_AUDIODRIVER="dummy", SKELMIR_FRAME_COUNTER=self.counter)
        self.display = display
        self.x = x
        x.mapped_windows()  # forget earlier runs' windows
        self.t0 = time.time()
        self.proc = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None
        self.mapped_at = None
        self.seen_at = None

    def watch_start(self, timeout=10):
        """Waits for the window to map and then to show its first picture."""
        end = time.time() + timeout
        while time.time() < end and self.seen_at is None:
            if self.window is None:
                for w in self.x.mapped_windows():
                    self.window, self.mapped_at = w, time.time()
                    break
                if self.window is None:
                    time.sleep(0.0005)
                    continue
            geometry = self.geometry()
            if geometry and self.x.shows_something(self.window, *geometry):
                self.seen_at = time.time()
            else:
                time.sleep(0.0005)
        return self.seen_at is not None

    def geometry(self):
        if not hasattr(self, "_geometry"):
            size = self.x.size(self.window)
            if not size:
                return None
            self._geometry = size
        return self._geometry

    def click(self, cx, cy):
        w, h = self.geometry()
        s = min(w / 750, h / 480)
        px, py = int((w - 750 * s) / 2 + cx * s), int((h - 480 * s) / 2 + cy * s)
        subprocess.run(["xdotool", "mousemove", "--window", str(self.window), str(px), str(py), "click", "1"],
                       env=dict(os.environ, DISPLAY=self.display), check=True)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def figure(name, values, unit, fmt="%.1f"):
    if not values:
        print("%-34s no runs" % name)
        return
    print(("%-34s min " + fmt + "  median " + fmt + "  max " + fmt + " %s  (%d runs)") %
          (name, min(values), statistics.median(values), max(values), unit, len(values)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--app", required=True)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--cpu-runs", type=int, default=3)
    ap.add_argument("--cpu-seconds", type=float, default=20)
    ap.add_argument("--still-seconds", type=float, default=20)
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("window_figures: %s is not installed" % tool)
    log = open(os.devnull, "w")
    xvfb, display = start_xvfb(log)
    try:
        x = X(display)
        first_presented, first_seen, blank, peak, steady = [], [], [], [], []
        for _ in range(args.runs):
            app = App(args.app, display, x)
            try:
                if not app.watch_start():
                    print("window_figures: no picture within 10 s", file=sys.stderr)
                    continue
                time.sleep(2)
                n, at = presented(app.counter)
                if n > 0:
                    first_presented.append((at - app.t0) * 1000)
                first_seen.append((app.seen_at - app.t0) * 1000)
                blank.append(max(0.0, (app.seen_at - app.mapped_at) * 1000))
                peak.append(status_kb(app.proc.pid, "VmHWM") / 1024)
                steady.append(status_kb(app.proc.pid, "VmRSS") / 1024)
            finally:
                app.stop()
        cpu_fly, fps_fly, cpu_still, rss_fly, ms_fly = [], [], [], [], []
        for _ in range(args.cpu_runs):
            app = App(args.app, display, x)
            try:
                if not app.watch_start():
                    continue
                time.sleep(1)
                app.click(375, 232)  # "VOR/NDB Trainer"
                time.sleep(2)
                c0, t0 = cpu_seconds(app.proc.pid), time.time()
                time.sleep(args.still_seconds)
                cpu_still.append(100 * (cpu_seconds(app.proc.pid) - c0) / (time.time() - t0))
                app.click(30, 40)  # the drop-down button opens the bar
                time.sleep(0.8)
                app.click(218.4, 30)  # "Fly!" (the squeezed bar's fourth place)
                time.sleep(1)
                app.click(468, 370)  # the right turn arrow twice: a standard-rate turn
                time.sleep(0.5)
                app.click(468, 370)
                app.click(200, 300)  # a tap on the map closes the bar
                time.sleep(2)
                c0, t0, (n0, _) = cpu_seconds(app.proc.pid), time.time(), presented(app.counter)
                time.sleep(args.cpu_seconds)
                c1, t1, (n1, _) = cpu_seconds(app.proc.pid), time.time(), presented(app.counter)
                cpu_fly.append(100 * (c1 - c0) / (t1 - t0))
                fps_fly.append((n1 - n0) / (t1 - t0))
                if n1 > n0:
                    ms_fly.append(1000 * (c1 - c0) / (n1 - n0))
                rss_fly.append(status_kb(app.proc.pid, "VmRSS") / 1024)
            finally:
                app.stop()
    finally:
        xvfb.terminate()
        xvfb.wait()
    renderer = os.environ.get("SDL_RENDER_DRIVER") or "default (software without a graphics device)"
    print("window_figures: %s, renderer %s, Xvfb 1600x1100, window 1500x960" % (args.app, renderer))
    figure("start to first frame presented", first_presented, "ms")
    figure("start to first picture seen", first_seen, "ms")
    figure("window mapped blank", blank, "ms")
    figure("peak resident (VmHWM) at start", peak, "MB")
    figure("resident on the menu after 2 s", steady, "MB")
    figure("still trainer CPU", cpu_still, "% of a core", "%.2f")
    figure("flying a turn with contrail CPU", cpu_fly, "% of a core")
    figure("flying frames presented", fps_fly, "per second")
    figure("flying CPU per frame presented", ms_fly, "ms", "%.2f")
    figure("resident while flying", rss_fly, "MB")


if __name__ == "__main__":
    main()
