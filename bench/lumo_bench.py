#!/usr/bin/env python3
"""lumo.exe under Wine against camsim on loopback, measured from outside.

  lumo_bench.py display   one camera: CPU of lumo.exe and wineserver per displayed picture
                          against our decode alone, pictures fetched against displayed, and how
                          far the shown picture lags behind the newest fetched; and the same CPU
                          of view_bare.exe, a minimal viewer of lumo.exe's design without the
                          framework, run in turn with lumo.exe on the same camera: the floor
  lumo_bench.py scale     100 and 998 cameras at 1 picture/s against one: seconds until every
                          window shows a picture, memory and CPU per camera, WM_NULL round trips;
                          and the seconds a bare Win32 MDI program (mdi_bare.exe) needs for as
                          many child windows, the system's own share of making them
  lumo_bench.py fast      96 cameras at 25 pictures/s of 640x480 into 160x120 windows: 2,400
                          pictures a second, more than one GUI thread can decode; pictures
                          fetched, decoded and shown a second, the GUI thread's share of a core
                          and WM_NULL round trips while they come
  lumo_bench.py stop      what lumo.exe still holds after Stop All of 200 and 998 cameras at
                          1 picture/s: kernel handles (by type), working set, resident
                          memory, threads, file descriptors and the sockets in
                          TIME_WAIT, 0 to 10 s after Stop All returned, and after it was
                          posted, in two start/stop rounds (--rounds)
  lumo_bench.py record    16 cameras at 25 pictures/s, recording and not, alternating: CPU of
                          lumo.exe and wineserver per fetched picture, and the ratio of the two
  lumo_bench.py requests  one 25/s camera at 1:1 and at 320x240, and at 1:1 with the toolbar
                          shown: wineserver requests per shown picture of lumo.exe's GUI thread
                          and its worker, by request, from a `wineserver -f -d1` trace in a Wine
                          prefix of its own

Runs inside scripts/test-rig.sh (X display, Wine prefix, one wineserver); `make bench` sets it
up with a prefix of its own under build/bench. lumo.exe publishes its camera views' frame
counters into a file (LUMO_FRAME_COUNTERS); CPU and memory come from /proc; fetched pictures
from camsim's event log. LUMO_EXE names another lumo.exe to measure, such as a copy built
from an earlier commit, for figures before and after a change; VIEW_BARE_BOTTOM_UP=1 has
view_bare.exe keep its rows bottom-up as lumo.exe does, to tell what the row order costs.
"""
import argparse
import os
import re
import signal
import struct
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("LUMO_BUILD", os.path.join(ROOT, "build"))
# LUMO_EXE: another lumo.exe to measure (an earlier build, for figures before and after).
LUMO = os.environ.get("LUMO_EXE", os.path.join(BUILD, "win64", "lumo.exe"))
CAMSIM = os.path.join(BUILD, "native", "tools", "camsim", "camsim")
GUI_PING = os.path.join(BUILD, "win64", "bench", "gui_ping.exe")
PROCESS_COUNTS = os.path.join(BUILD, "win64", "bench", "process_counts.exe")
MDI_BARE = os.path.join(BUILD, "win64", "bench", "mdi_bare.exe")
VIEW_BARE = os.path.join(BUILD, "win64", "bench", "view_bare.exe")
DECODE_NATIVE = os.path.join(BUILD, "native", "bench", "decode_bench")
DECODE_WIN = os.path.join(BUILD, "win64", "bench", "decode_bench.exe")
WORK = os.path.join(BUILD, "bench", "lumo")
COUNTERS_FILE = os.path.join(WORK, "counters.bin")
PICTURES = os.path.join(BUILD, "bench", "decode")
TITLE = "Lumo - orvanta"
DESKTOP = "lumo-bench"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
COUNTERS = ("arrived", "decoded", "shown", "lag_sum", "lag_max", "lag_over_two",
            "views_created", "views_showing")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(*args, check=True):
    result = subprocess.run(["wine", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    if check and result.returncode != 0:
        sys.exit(f"lumo_bench: wine {' '.join(args)} failed ({result.returncode})")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def wineserver_pid():
    """The wineserver of our prefix: it runs in the server folder named after the prefix."""
    st = os.stat(os.environ["WINEPREFIX"])
    folder = "server-%x-%x" % (st.st_dev, st.st_ino)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() not in ("wineserver", "wineserver64"):
                    continue
            if os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder:
                return int(pid)
        except OSError:
            continue
    sys.exit("lumo_bench: no wineserver for " + os.environ["WINEPREFIX"])


class Camsim:
    """camsim with N cameras on free consecutive ports, logging every event to a file."""

    def __init__(self, count, size, quality, fps_cap=None):
        self.log = os.path.join(WORK, "camsim.log")
        args = [CAMSIM, "--port", "0", "--count", str(count), "--name", "cam", "--size", size,
                "--quality", str(quality), "--log", self.log]
        if fps_cap:
            args += ["--fps-cap", str(fps_cap)]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if " on " not in line:
            sys.exit("lumo_bench: camsim did not start")
        self.first_port = int(line.rsplit(":", 1)[1])
        self.log_file = open(self.log, "rb")
        self.pictures_seen = 0

    def pictures(self):
        """Pictures sent so far (the log is read on from where the last call stopped)."""
        chunk = self.log_file.read()
        self.pictures_seen += chunk.count(b" picture")
        return self.pictures_seen

    def cpu(self):
        return cpu_seconds(self.process.pid)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        self.log_file.close()


def registry_file(globals_, cameras, desktop_size):
    """A REGEDIT4 file: our settings from scratch, and lumo.exe in a virtual desktop."""
    def value(name, v):
        if isinstance(v, int):
            return f'"{name}"=dword:{v & 0xFFFFFFFF:08x}'
        if isinstance(v, bytes):
            return f'"{name}"=hex:' + ",".join(f"{b:02x}" for b in v)
        return f'"{name}"="' + v.replace("\\", "\\\\").replace('"', '\\"') + '"'

    base = "HKEY_CURRENT_USER\\Software\\Orvanta\\Lumo\\Settings"
    # FindWindow sees only the windows of its own desktop, so the helper joins lumo.exe's; the
    # bare MDI program is timed on the same desktop as lumo.exe.
    lines = ["REGEDIT4", ""]
    for program in ("lumo.exe", "gui_ping.exe", "mdi_bare.exe", "view_bare.exe",
                    "process_counts.exe"):
        lines += [f"[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\{program}\\Explorer]",
                  value("Desktop", DESKTOP), ""]
    lines += ["[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]",
              value(DESKTOP, "%dx%d" % desktop_size), "", f"[{base}]"]
    lines += [value(k, v) for k, v in globals_.items()]
    index = b"".join(c["Name"].encode() + b"\0" for c in cameras)
    lines += ["", f"[{base}\\Cameras]", value("CameraIndex", index)]
    for c in cameras:
        lines += ["", f"[{base}\\Cameras\\{c['Name']}]"]
        lines += [value(k, v) for k, v in c.items() if k != "Name"]
    path = os.path.join(WORK, "settings.reg")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    return path


def camera(name, port, speed, x, y, cx, cy):
    return {"Name": name, "IpAddr": "127.0.0.1", "Port": port, "Username": "admin",
            "Password": "admin", "Active": 1, "Speed": speed, "X": x, "Y": y, "Cx": cx, "Cy": cy}


class Viewer:
    """A Windows program under Wine that keeps lumo.exe's frame counters in a file; its pid
    known."""

    def start(self, args, env, name):
        self.counters_path = COUNTERS_FILE
        if os.path.exists(self.counters_path):
            os.remove(self.counters_path)
        self.started = time.monotonic()
        # wine execs its loader, so the pid stays that of the program's process.
        self.process = subprocess.Popen(["wine", *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.wineserver = wineserver_pid()
        deadline = time.monotonic() + 30
        while not os.path.exists(self.counters_path) or os.path.getsize(self.counters_path) < 64:
            if time.monotonic() > deadline or self.process.poll() is not None:
                sys.exit(f"lumo_bench: {name} did not publish its frame counters")
            time.sleep(0.05)

    def counters(self):
        with open(self.counters_path, "rb") as f:
            return dict(zip(COUNTERS, struct.unpack("<8q", f.read(64))))

    def cpu(self):
        return cpu_seconds(self.pid) + cpu_seconds(self.wineserver)

    def wait_for(self, test, seconds, stalled=None):
        """Seconds since the start until test(counters) holds, or None: after the given seconds,
        or once stalled(counters) has given the same value for 60 s."""
        deadline = time.monotonic() + seconds
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            counters = self.counters()
            if test(counters):
                return time.monotonic() - self.started
            if stalled:
                if stalled(counters) != last:
                    last, since = stalled(counters), time.monotonic()
                elif time.monotonic() - since > 60:
                    return None
            if self.process.poll() is not None:
                sys.exit("lumo_bench: the viewer ended early")
            time.sleep(0.05)
        return None

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Lumo(Viewer):
    """lumo.exe with its settings written."""
    title = TITLE

    def __init__(self, globals_, cameras, desktop_size):
        wine("reg", "delete", "HKCU\\Software\\Orvanta", "/f", check=False)
        wine("reg", "import", windows_path(registry_file(globals_, cameras, desktop_size)))
        env = dict(os.environ, LUMO_FRAME_COUNTERS=windows_path(COUNTERS_FILE))
        self.start([LUMO], env, "lumo.exe")


class BareViewer(Viewer):
    """view_bare.exe on one camera in a window of cx x cy, in the desktop lumo.exe's settings
    named (a Lumo of the same run has written them)."""
    title = "view_bare"

    def __init__(self, port, cx, cy):
        extra = ["--bottom-up"] if os.environ.get("VIEW_BARE_BOTTOM_UP") else []
        self.start([VIEW_BARE, str(port), str(cx), str(cy),
                    windows_path(COUNTERS_FILE)] + extra, os.environ, "view_bare.exe")


class Sample:
    """CPU seconds, counters and camsim's pictures at one moment."""

    def __init__(self, lumo, cam):
        self.time = time.monotonic()
        self.lumo_cpu = cpu_seconds(lumo.pid)
        # Wine runs a program's first thread, its GUI thread here, on the process's own task.
        self.gui_cpu = cpu_seconds(f"{lumo.pid}/task/{lumo.pid}")
        self.server_cpu = cpu_seconds(lumo.wineserver)
        self.camsim_cpu = cam.cpu()
        self.counters = lumo.counters()
        self.fetched = cam.pictures()


def measure(lumo, cam, seconds):
    a = Sample(lumo, cam)
    time.sleep(seconds)
    b = Sample(lumo, cam)
    d = {k: b.counters[k] - a.counters[k] for k in COUNTERS}
    d["lag_max"] = b.counters["lag_max"]
    d["seconds"] = b.time - a.time
    d["fetched"] = b.fetched - a.fetched
    d["lumo_cpu"] = b.lumo_cpu - a.lumo_cpu
    d["gui_cpu"] = b.gui_cpu - a.gui_cpu
    d["server_cpu"] = b.server_cpu - a.server_cpu
    d["camsim_cpu"] = b.camsim_cpu - a.camsim_cpu
    return d


def ping_figures(out):
    fields = out.replace("\r", "").split()
    if len(fields) != 7 or fields[0] != "ping":
        return None
    return {"count": int(fields[1]), "median": float(fields[2]), "p90": float(fields[3]),
            "max": float(fields[4]), "timeouts": int(fields[5]), "ticks": float(fields[6])}


def gui_ping(count=40, interval_ms=100, title=TITLE):
    return ping_figures(subprocess.run(["wine", GUI_PING, title, str(count), str(interval_ms)],
                                       capture_output=True, text=True,
                                       stdin=subprocess.DEVNULL).stdout)


class StartPing:
    """WM_NULL round trips to lumo.exe from its main window's appearance until end()."""

    def __init__(self, interval_ms=100):
        self.stop_file = os.path.join(WORK, "ping.stop")
        if os.path.exists(self.stop_file):
            os.remove(self.stop_file)
        self.process = subprocess.Popen(
            ["wine", GUI_PING, TITLE, "1000000", str(interval_ms), "--wait", "60", "--until",
             windows_path(self.stop_file)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, text=True)

    def end(self):
        open(self.stop_file, "w").close()
        try:
            out, _ = self.process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        return ping_figures(out)


def picture_qualities():
    """Makes camsim's pictures in PICTURES: {name: JPEG quality}."""
    os.makedirs(PICTURES, exist_ok=True)
    made = subprocess.run([DECODE_NATIVE, "--make-pictures", PICTURES], capture_output=True,
                          text=True, check=True).stdout.split("\n")
    quality = {}
    for line in made:
        f = line.split()
        if len(f) == 6 and f[0] == "picture":
            quality[f[1]] = int(f[3])
    return quality


def decode_alone():
    """Our decoder under Wine on camsim pictures, timed now: {name: (quality, bytes, ms)}."""
    quality = picture_qualities()
    out = subprocess.run(["wine", DECODE_WIN, windows_path(PICTURES)], capture_output=True,
                         text=True, stdin=subprocess.DEVNULL).stdout.replace("\r", "")
    figures = {}
    for line in out.split("\n"):
        f = line.split()
        if len(f) == 4 and f[0] == "decode":
            figures[f[1]] = (quality[f[1]], int(f[2]), float(f[3]))
    return figures


# --- display --------------------------------------------------------------------------------

def tjbench_ms(path):
    """Debian's tjbench on the same picture, full size to RGB, timed now: the reference decode
    that does not change with our code."""
    out = subprocess.run(["tjbench", path, "-rgb", "-benchtime", "1", "-warmup", "0.3",
                          "-nowrite"], capture_output=True, text=True).stdout
    for line in out.split("\n"):
        if "Decompress" in line and "Frame rate:" in line:
            return 1000 / float(line.split()[-2])
    sys.exit("lumo_bench: tjbench gave no decompression rate (scripts/setup.sh bench)")


def display_round(viewer, cam, seconds):
    """Figures of one viewer on the camera, from the time its first picture showed."""
    try:
        # A view whose paint never comes still decodes: measure it all the same.
        if viewer.wait_for(lambda c: c["shown"] > 0, 10) is None:
            viewer.wait_for(lambda c: c["decoded"] > 0, 20)
        time.sleep(2)  # the connection settles
        d = measure(viewer, cam, seconds)
        d["ping"] = gui_ping(20, 100, viewer.title)
    finally:
        viewer.stop()
    d["cpu_ms"] = (d["lumo_cpu"] + d["server_cpu"]) * 1000 / max(d["shown"], 1)
    return d


def display_row(label, d, decode_ms, reference_ms):
    shown = max(d["shown"], 1)
    cpu_ms, ping = d["cpu_ms"], d["ping"]
    print(f"{label:<22} {d['fetched'] / d['seconds']:7.1f} {d['decoded'] / d['seconds']:7.1f} "
          f"{d['shown'] / d['seconds']:7.1f} {d['shown'] / max(d['fetched'], 1):6.2f} "
          f"{d['gui_cpu'] * 1000 / shown:6.2f} "
          f"{(d['lumo_cpu'] - d['gui_cpu']) * 1000 / shown:6.2f} "
          f"{d['server_cpu'] * 1000 / shown:6.2f} "
          f"{cpu_ms:6.2f} {cpu_ms / decode_ms:6.2f} {cpu_ms / reference_ms:6.2f} "
          f"{d['lag_sum'] / shown:5.2f} {d['lag_max']:4d} {d['lag_over_two'] / shown:6.1%} "
          f"{ping['median'] if ping else 0:5.2f} {ping['ticks'] if ping else 0:5.2f}", flush=True)


def display_case(label, quality, cx, cy, fps_cap, decode_ms, seconds, reference_ms, rounds):
    """lumo.exe and view_bare.exe in turn on the same camera, rounds times each: the rows of
    both, and lumo.exe's CPU per shown picture over all its rounds against view_bare.exe's."""
    cam = Camsim(1, "640x480", quality, fps_cap)
    settings = {"AutoStart": 1, "MainX": 0, "MainY": 0, "MainCx": 900, "MainCy": 700,
                "ShowToolBar": 0, "ShowStatusBar": 1,
                "StatusbarFormat": "%t %n: Rate: %f Received: %r"}
    runs = {"lumo": [], "bare": []}
    try:
        for _ in range(rounds):
            lumo = Lumo(settings, [camera("cam-1", cam.first_port, 0, 0, 0, cx, cy)], (1024, 768))
            runs["lumo"].append(display_round(lumo, cam, seconds))
            display_row(label, runs["lumo"][-1], decode_ms, reference_ms)
            runs["bare"].append(display_round(BareViewer(cam.first_port, cx, cy), cam, seconds))
            display_row("  view_bare", runs["bare"][-1], decode_ms, reference_ms)
    finally:
        cam.stop()
    per_picture = lambda ds: sum(d["lumo_cpu"] + d["server_cpu"] for d in ds) * 1000 / max(
        sum(d["shown"] for d in ds), 1)
    lumo_ms, bare_ms = per_picture(runs["lumo"]), per_picture(runs["bare"])
    each = [a["cpu_ms"] / b["cpu_ms"] for a, b in zip(runs["lumo"], runs["bare"]) if b["cpu_ms"]]
    return {"label": label, "lumo": lumo_ms, "bare": bare_ms,
            "shown": [sum(d["shown"] / d["seconds"] for d in runs[k]) / rounds
                      for k in ("lumo", "bare")],
            "range": (min(each), max(each)) if each else (0, 0)}


def run_display(seconds, rate_seconds, rounds, only):
    figures = decode_alone()
    quality, size, decode_ms = figures["picture_46k.jpg"]
    reference_ms = tjbench_ms(os.path.join(PICTURES, "picture_46k.jpg"))
    print(f"One camera, camsim 640 x 480 at quality {quality} (its still picture: {size} bytes), "
          f"lumo.exe Speed 0, {seconds:.0f} s each ({rate_seconds:.0f} s at 25/s); lumo.exe and view_bare.exe (a minimal viewer "
          f"of the same design, no framework) in turn on the same camera, {rounds} times each.")
    print(f"Our decode alone under Wine, same run: {decode_ms:.3f} ms per picture at full size "
          f"(the 'ratio' column divides by it); tjbench's, full size to RGB: {reference_ms:.3f} ms "
          f"('/tj').")
    print("fetched/decoded/shown: pictures per second; shw/f: shown per fetched; CPU in ms per "
          "shown picture: the viewer's GUI thread, its other threads (the worker), wineserver, "
          "and the sum (cpu); lag: pictures fetched after the shown one by its paint (mean, max, "
          "share over 2; lumo.exe only); ping: median WM_NULL round trip ms; ticks: status bar "
          "line changes per second (one per timer tick; lumo.exe only)")
    print(f"{'case':<22} {'fetched':>7} {'decoded':>7} {'shown':>7} {'shw/f':>6} {'gui':>6} "
          f"{'other':>6} "
          f"{'server':>6} {'cpu':>6} {'ratio':>6} {'/tj':>6} {'lag':>5} {'max':>4} {'>2':>6} "
          f"{'ping':>5} "
          f"{'ticks':>5}", flush=True)
    cases = []
    for label, cx, cy, cap in (("640x480 at 1:1", 640, 480, None),
                               ("640x480 at 320x240", 320, 240, None),
                               ("25/s camera, 1:1", 640, 480, 25),
                               ("25/s camera, 320x240", 320, 240, 25)):
        if only and only not in label:
            continue
        # /proc counts CPU in 10 ms ticks: at 25/s a case needs long enough to tell 5 % apart.
        cases.append(display_case(label, quality, cx, cy, cap, decode_ms,
                                  seconds if cap is None else rate_seconds, reference_ms, rounds))
    print("CPU ms per shown picture (lumo.exe + wineserver) over all rounds: lumo.exe, "
          "view_bare.exe, lumo / bare (and the range of the rounds' own ratios), each / tjbench; "
          "shown/s of each")
    print(f"{'case':<22} {'lumo':>6} {'bare':>6} {'l/bare':>6} {'range':>11} {'l/tj':>6} "
          f"{'bare/tj':>7} {'lumo/s':>7} {'bare/s':>7}")
    for c in cases:
        print(f"{c['label']:<22} {c['lumo']:6.3f} {c['bare']:6.3f} "
              f"{c['lumo'] / max(c['bare'], 1e-9):6.2f} "
              f"{c['range'][0]:5.2f}-{c['range'][1]:<5.2f} {c['lumo'] / reference_ms:6.2f} "
              f"{c['bare'] / reference_ms:7.2f} {c['shown'][0]:7.1f} {c['shown'][1]:7.1f}",
              flush=True)
    print("Aims: lumo / bare <= 1.05 at 25/s 1:1, 25/s 320x240 and without a limit at 1:1.")


# --- scale ----------------------------------------------------------------------------------

CELL = (120, 90)  # the smallest camera window; frameless, so the window is the picture area
COLUMNS = 32
DESKTOP_SIZE = (COLUMNS * CELL[0] + 40, 32 * CELL[1] + 120)


def bare_case(count):
    """mdi_bare.exe with as many MDI children, in lumo.exe's main window size and desktop:
    seconds from its start to its first child, to the last child made, and to the end of the
    styling pass."""
    # Wine's own notes go to stderr too: a file, so that no full pipe holds the program up.
    errors_path = os.path.join(WORK, "mdi_bare.err")
    with open(errors_path, "w") as errors:
        started = time.monotonic()
        process = subprocess.Popen(["wine", MDI_BARE, str(count), str(DESKTOP_SIZE[0]),
                                    str(DESKTOP_SIZE[1] - 30)], stdout=subprocess.PIPE,
                                   stderr=errors, stdin=subprocess.DEVNULL, text=True)
        line = process.stdout.readline()
        printed = time.monotonic() - started
        try:
            process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            sys.exit("lumo_bench: mdi_bare.exe did not end")
    fields = line.split()
    if process.returncode != 0 or len(fields) != 4 or fields[0] != "bare":
        with open(errors_path) as f:
            message = [e.strip() for e in f if e.startswith("mdi_bare")]
        sys.exit(f"lumo_bench: mdi_bare.exe {count} failed ({process.returncode}): "
                 f"{' '.join(message) or line.strip() or 'no output'}")
    created, styled = float(fields[2]), float(fields[3])
    return {"start": printed - styled, "created": created, "styled": styled}


def lumo_with_cameras(count, cam, auto_start, speed=1, cell=CELL, columns=COLUMNS):
    """lumo.exe with count cameras of camsim's at speed pictures/s in frameless windows of cell
    side by side."""
    cameras = [camera(f"cam-{i + 1}", cam.first_port + i, speed, (i % columns) * cell[0],
                      (i // columns) * cell[1], *cell) for i in range(count)]
    settings = {"AutoStart": auto_start, "MainX": 0, "MainY": 0, "MainCx": DESKTOP_SIZE[0],
                "MainCy": DESKTOP_SIZE[1] - 30, "ShowToolBar": 0, "ShowStatusBar": 1,
                "CameraFrameLess": 1, "StatusbarFormat": "%t %n: Rate: %f Received: %r"}
    return Lumo(settings, cameras, DESKTOP_SIZE)


def scale_case(count, size, quality, seconds):
    cam = Camsim(count, size, quality)
    lumo = lumo_with_cameras(count, cam, 1)
    start_ping = StartPing()
    try:
        created = lumo.wait_for(lambda c: c["views_created"] >= count, 300)
        showing = lumo.wait_for(lambda c: c["views_showing"] >= count, 300,
                                lambda c: c["views_showing"])
        d_start_ping = start_ping.end()
        if showing is None:
            c = lumo.counters()
            print(f"  {count} cameras: only {c['views_showing']} of {c['views_created']} windows "
                  f"showed a picture after {time.monotonic() - lumo.started:.0f} s; "
                  f"{c['decoded']} pictures decoded, {cam.pictures()} fetched", flush=True)
        time.sleep(5)
        d = measure(lumo, cam, seconds)
        d["rss"] = rss_mb(lumo.pid)
        d["server_rss"] = rss_mb(lumo.wineserver)
        d["ping"] = gui_ping()
        d["start_ping"] = d_start_ping
        d["created"] = created
        d["showing"] = showing
        if count > 1:
            subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % DESKTOP_SIZE,
                            "+repage", os.path.join(WORK, f"scale_{count}.png")])
    finally:
        start_ping.end()
        lumo.stop()
        cam.stop()
    # Made after lumo.exe has ended, so the two do not share the CPU.
    d["bare"] = bare_case(count) if count > 1 else None
    return d


def run_scale(counts, size, seconds):
    # The scale figures compare with one camera of the same run, not with the decoder alone.
    quality = picture_qualities()["picture_46k.jpg"]
    print(f"Cameras at Speed 1 (1 picture/s) from one camsim, {size} pictures at quality "
          f"{quality}, frameless {CELL[0]} x {CELL[1]} windows side by side; steady state over "
          f"{seconds:.0f} s. Reference: one camera the same way, same run.")
    print("ready: s from lumo.exe's start until every window was created / showed a picture; "
          "fetch/s, arriv/s, decod/s, shown/s: pictures a second camsim sent, the views got, "
          "decoded and painted; "
          "memory: resident MB of lumo.exe and wineserver; cpu: ms of lumo.exe + wineserver per "
          "shown picture, and x one against one camera; lumo%, gui%, srv%, sim%: CPU of "
          "lumo.exe, its GUI thread, wineserver, camsim; ping: WM_NULL round trip ms (median / "
          "90% / max); ticks: changes per second of the status bar line, which carries the time "
          "of its timer tick; bare: the same number of MDI children made by mdi_bare.exe, a "
          "bare Win32 program in the same desktop right after lumo.exe (no pictures, one "
          "FillRect a window): s from its start to its first child (start), from there until "
          "the last one was made (made) and until every child had lost its frame and moved onto "
          "its cell (styled); x bare: lumo.exe's created / bare made (lumo.exe's count from its "
          "own start); x styl: lumo.exe's ready / bare start + styled (both from the program's "
          "start); sping: median WM_NULL round trip ms while lumo.exe started (from its main "
          "window's appearance until every window showed a picture; gui_ping runs alongside)")
    print(f"{'cameras':>7} {'created':>7} {'ready':>7} {'fetch/s':>7} {'arriv/s':>7} "
          f"{'decod/s':>7} {'shown/s':>7} "
          f"{'lumoMB':>7} {'MB/cam':>6} {'srvMB':>6} {'cpu':>6} {'x one':>6} {'lumo%':>6} "
          f"{'gui%':>5} {'srv%':>5} {'sim%':>5} {'ping':>18} {'ticks':>5} {'start':>6} {'made':>6} "
          f"{'styled':>6} {'x bare':>6} {'x styl':>6} {'sping':>6}", flush=True)
    one = None
    for count in [1] + counts:
        d = scale_case(count, size, quality, seconds)
        shown = max(d["shown"], 1)
        cpu_ms = (d["lumo_cpu"] + d["server_cpu"]) * 1000 / shown
        if one is None:
            one = d
            one["cpu_ms"] = cpu_ms
        per_camera = (d["rss"] - one["rss"]) / (count - 1) if count > 1 else 0.0
        p = d["ping"]
        ping = f"{p['median']:.2f}/{p['p90']:.2f}/{p['max']:.1f}" if p else "none"
        if p and p["timeouts"]:
            ping += f" ({p['timeouts']} timeouts)"
        fmt = lambda v: f"{v:7.1f}" if v is not None else "   none"
        b = d["bare"]
        bare = ""
        if b:
            ratio = f"{d['created'] / b['created']:6.2f}" if d["created"] is not None else "  none"
            styled = b["start"] + b["styled"]
            ratio += (f" {d['showing'] / styled:6.2f}" if d["showing"] is not None and styled > 0
                      else "   none")
            bare = f" {b['start']:6.2f} {b['created']:6.2f} {b['styled']:6.2f} {ratio}"
        sp = d["start_ping"]
        bare += f" {sp['median']:6.2f}" if sp and sp["count"] else "   none"
        print(f"{count:>7} {fmt(d['created'])} {fmt(d['showing'])} "
              f"{d['fetched'] / d['seconds']:7.1f} {d['arrived'] / d['seconds']:7.1f} "
              f"{d['decoded'] / d['seconds']:7.1f} {d['shown'] / d['seconds']:7.1f} "
              f"{d['rss']:7.0f} {per_camera:6.2f} {d['server_rss']:6.0f} {cpu_ms:6.2f} "
              f"{cpu_ms / one['cpu_ms']:6.2f} {d['lumo_cpu'] * 100 / d['seconds']:6.0f} "
              f"{d['gui_cpu'] * 100 / d['seconds']:5.0f} "
              f"{d['server_cpu'] * 100 / d['seconds']:5.0f} "
              f"{d['camsim_cpu'] * 100 / d['seconds']:5.0f} {ping:>18} "
              f"{p['ticks'] if p else 0:5.2f}{bare}", flush=True)
    print("Aims at 998 cameras: x styl <= 1.1, WM_NULL median (sping and ping) under 50 ms, "
          "MB/cam <= 1.5.")


# --- fast -----------------------------------------------------------------------------------

FAST_CELL = (160, 120)
FAST_COLUMNS = 24  # all on the desktop, none covered


def run_fast(count, speed, seconds):
    quality = picture_qualities()["picture_46k.jpg"]
    print(f"{count} cameras at Speed {speed} from one camsim, 640x480 pictures at quality "
          f"{quality}, frameless {FAST_CELL[0]} x {FAST_CELL[1]} windows side by side; steady "
          f"state over {seconds:.0f} s, after every window showed a picture. Aim: "
          f"{count * speed} pictures a second shown, WM_NULL median under 50 ms.")
    print("fetch/s, decod/s, shown/s: pictures a second camsim sent, the views decoded and "
          "painted; lag: mean pictures fetched after the shown one by its paint; lumo%, gui%, "
          "srv%, sim%: CPU of lumo.exe, its GUI thread, wineserver, camsim; ping: WM_NULL ms "
          "(median / 90% / max); ticks: status bar line changes a second")
    print(f"{'cameras':>7} {'ready':>6} {'fetch/s':>7} {'decod/s':>7} {'shown/s':>7} {'lag':>5} "
          f"{'lumo%':>6} {'gui%':>5} {'srv%':>5} {'sim%':>5} {'ping':>18} {'ticks':>5}",
          flush=True)
    cam = Camsim(count, "640x480", quality)
    lumo = lumo_with_cameras(count, cam, 1, speed, FAST_CELL, FAST_COLUMNS)
    try:
        showing = lumo.wait_for(lambda c: c["views_showing"] >= count, 120,
                                lambda c: c["views_showing"])
        time.sleep(3)
        d = measure(lumo, cam, seconds)
        d["ping"] = gui_ping(60, 100)
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % DESKTOP_SIZE,
                        "+repage", os.path.join(WORK, f"fast_{count}.png")])
    finally:
        lumo.stop()
        cam.stop()
    p = d["ping"]
    ping = f"{p['median']:.2f}/{p['p90']:.2f}/{p['max']:.1f}" if p else "none"
    if p and p["timeouts"]:
        ping += f" ({p['timeouts']} timeouts)"
    s = d["seconds"]
    print(f"{count:>7} {showing if showing is not None else -1:6.1f} {d['fetched'] / s:7.1f} "
          f"{d['decoded'] / s:7.1f} {d['shown'] / s:7.1f} "
          f"{d['lag_sum'] / max(d['shown'], 1):5.2f} {d['lumo_cpu'] * 100 / s:6.0f} "
          f"{d['gui_cpu'] * 100 / s:5.0f} {d['server_cpu'] * 100 / s:5.0f} "
          f"{d['camsim_cpu'] * 100 / s:5.0f} {ping:>18} {p['ticks'] if p else 0:5.2f}",
          flush=True)


# --- stop -----------------------------------------------------------------------------------

START_ALL, STOP_ALL = 32774, 32773


def unix_view(pid, first_port, count):
    """Threads and file descriptors of the lumo.exe process, its resident MB, and the loopback
    connections to the cameras' ports that wait in TIME_WAIT."""
    with open(f"/proc/{pid}/status") as f:
        threads = next(int(line.split()[1]) for line in f if line.startswith("Threads:"))
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    out = subprocess.run(["ss", "-tanH", "state", "time-wait"], capture_output=True,
                         text=True).stdout
    ports = range(first_port, first_port + count)
    waiting = sum(1 for line in out.splitlines()
                  if any(int(a.rsplit(":", 1)[1]) in ports for a in line.split()[2:4]))
    return {"rss": rss_mb(pid), "threads": threads, "fds": fds, "time_wait": waiting}


def counts(command=None, samples=1, interval_ms=1000, lumo=None, cam=None, count=0):
    """process_counts' lines, each with the Unix view taken right after it."""
    args = ["wine", PROCESS_COUNTS, TITLE] + ([str(command)] if command else []) + \
        [str(samples), str(interval_ms)]
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, text=True)
    rows, sent = [], None
    for line in process.stdout:
        fields = line.split()
        if fields and fields[0] == "sent":
            sent = float(fields[2])
        elif fields and fields[0] == "counts":
            row = {"ms": float(fields[1]), "handles": int(fields[2]), "counted": int(fields[3]),
                   "working": float(fields[4]), "types": " ".join(fields[5:])}
            row.update(unix_view(lumo.pid, cam.first_port, count))
            rows.append(row)
    process.wait()
    return sent, rows


def stop_case(count, quality, rounds):
    cam = Camsim(count, "640x480", quality)
    lumo = lumo_with_cameras(count, cam, 0)
    show = lambda label, row, extra="": print(
        f"{count:>7} {label:<14} {row['ms'] / 1000:5.1f} {row['handles']:7} {row['counted']:7} "
        f"{row['working']:7.0f} {row['rss']:7.0f} "
        f"{row['threads']:6} {row['fds']:5} {row['time_wait']:5} {extra}{row['types']}",
        flush=True)
    try:
        time.sleep(3)
        _, rows = counts(lumo=lumo, cam=cam, count=count)
        show("before start", rows[0])
        for round_ in range(1, rounds + 1):
            shown_before = lumo.counters()["views_created"]
            counts(START_ALL, lumo=lumo, cam=cam, count=count)
            if lumo.wait_for(lambda c: c["views_created"] >= shown_before + count, 300) is None:
                print(f"  {count} cameras: not every window was made", flush=True)
            time.sleep(5)
            _, rows = counts(lumo=lumo, cam=cam, count=count)
            show(f"running ({round_})", rows[0])
            # Every other round counts from the moment Stop All was posted, while it is still
            # under way, and the rounds between from its end.
            posted = round_ % 2 == 0
            sent, rows = counts(f"+{STOP_ALL}" if posted else STOP_ALL, samples=11, lumo=lumo,
                                cam=cam, count=count)
            label = f"{'posted' if posted else 'stopped'} ({round_})"
            for row in rows:
                if row["ms"] < 1500 or row is rows[2] or row is rows[5] or row is rows[-1]:
                    show(label, row, f"stop {sent:.1f} s; " if row is rows[0] and not posted else "")
    finally:
        lumo.stop()
        cam.stop()


def run_stop(counts_, rounds):
    quality = picture_qualities()["picture_46k.jpg"]
    print("Cameras at Speed 1 (1 picture/s) from one camsim, started with Start All and stopped "
          f"with Stop All, {rounds} times; s: seconds since Stop All returned (stopped) or was "
          "posted (posted, every other round); handles: kernel "
          "handles in the system's handle list, and GetProcessHandleCount's answer (Wine's is 0 "
          "for another process); wsMB: working set (GetProcessMemoryInfo); rssMB, thr, fds: "
          "resident MB, threads and file descriptors of the Unix process; tw: loopback "
          "connections to the cameras in TIME_WAIT; then the handles by type")
    print(f"{'cameras':>7} {'state':<14} {'s':>5} {'handles':>7} {'counted':>7} "
          f"{'wsMB':>7} {'rssMB':>7} {'thr':>6} {'fds':>5} {'tw':>5}", flush=True)
    for count in counts_:
        stop_case(count, quality, rounds)


# --- requests -------------------------------------------------------------------------------

TRACE_PREFIX = os.path.join(BUILD, "bench", "trace-wine")
REQUEST = re.compile(rb"^([0-9a-f]{4,8}): (\w+)\(")
INIT_THREAD = re.compile(rb"^([0-9a-f]{4,8}): init_(?:first_)?thread\(.*?unix_tid=(\d+)")


def traced_server(trace_path):
    """A wineserver with its request trace, in a prefix of its own cloned from the rig's."""
    subprocess.run(["bash", "-c", '. "$1/scripts/wine-env.sh"; lumo_clone_prefix "$2" "$3"', "-",
                    ROOT, os.environ["WINEPREFIX"], TRACE_PREFIX], check=True)
    os.environ["WINEPREFIX"] = TRACE_PREFIX
    trace = open(trace_path, "wb")
    server = subprocess.Popen(["wineserver", "-f", "-d1"], stderr=trace, stdin=subprocess.DEVNULL)
    wine("cmd", "/c", "exit")
    return server, trace


def count_requests(trace_path, start, end, unix_tids):
    """Requests between two offsets of the trace, by Windows thread of lumo.exe and by name."""
    windows_tids = {}
    with open(trace_path, "rb") as f:
        data = f.read(end)
    for line in data.split(b"\n"):
        m = INIT_THREAD.match(line)
        if m and int(m.group(2)) in unix_tids:
            windows_tids[m.group(1)] = int(m.group(2))
    lines = data[start:].split(b"\n")
    counts = {}
    for line in lines[1:-1]:  # the first and last may be cut
        m = REQUEST.match(line)
        # A reply repeats the name with "() = "; a request carries its arguments.
        if not m or m.group(1) not in windows_tids or line.startswith(m.group(0) + b") ="):
            continue
        per_thread = counts.setdefault(windows_tids[m.group(1)], {})
        name = m.group(2).decode()
        per_thread[name] = per_thread.get(name, 0) + 1
    return counts


def requests_case(label, quality, cx, cy, pictures, toolbar=0):
    trace_path = os.path.join(WORK, "wineserver-trace.txt")
    rig_prefix = os.environ["WINEPREFIX"]
    server, trace = traced_server(trace_path)
    cam = Camsim(1, "640x480", quality, 25)
    settings = {"AutoStart": 1, "MainX": 0, "MainY": 0, "MainCx": 900, "MainCy": 700,
                "ShowToolBar": toolbar, "ShowStatusBar": 1,
                "StatusbarFormat": "%t %n: Rate: %f Received: %r"}
    try:
        lumo = Lumo(settings, [camera("cam-1", cam.first_port, 0, 0, 0, cx, cy)], (1024, 768))
        try:
            lumo.wait_for(lambda c: c["shown"] > 0, 20)
            time.sleep(2)  # the connection settles
            first = lumo.counters()["shown"]
            start = os.path.getsize(trace_path)
            lumo.wait_for(lambda c: c["shown"] >= first + pictures, 60)
            shown = lumo.counters()["shown"] - first
            end = os.path.getsize(trace_path)
            gui = lumo.pid  # Wine runs the first thread on the process's own task
            tids = {int(t) for t in os.listdir(f"/proc/{lumo.pid}/task")}
        finally:
            lumo.stop()
    finally:
        cam.stop()
        subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
        server.wait()
        trace.close()
        os.environ["WINEPREFIX"] = rig_prefix
    counts = count_requests(trace_path, start, end, tids)
    gui_counts = counts.get(gui, {})
    other = {}
    for tid, per in counts.items():
        if tid != gui:
            for name, n in per.items():
                other[name] = other.get(name, 0) + n
    total = lambda per: sum(per.values()) / max(shown, 1)
    top = lambda per: ", ".join(f"{name} {n / max(shown, 1):.1f}" for name, n in
                                sorted(per.items(), key=lambda kv: -kv[1])[:12])
    print(f"{label:<22} {shown:5d} {total(gui_counts) + total(other):6.1f} "
          f"{total(gui_counts):6.1f} {total(other):6.1f}", flush=True)
    print(f"  GUI thread: {top(gui_counts)}")
    print(f"  other threads: {top(other)}", flush=True)


def run_requests(pictures):
    quality = picture_qualities()["picture_46k.jpg"]
    print(f"wineserver requests of lumo.exe per shown picture, one camsim camera at 25/s, 640 x 480 "
          f"at quality {quality}, counted in a `wineserver -f -d1` trace over {pictures} pictures "
          f"(a prefix of its own); per thread and the most frequent requests")
    print(f"{'case':<22} {'shown':>5} {'all':>6} {'gui':>6} {'other':>6}", flush=True)
    requests_case("25/s camera, 1:1", quality, 640, 480, pictures)
    requests_case("25/s camera, 320x240", quality, 320, 240, pictures)
    # The idle pass after each tick asks the toolbar for every button's state.
    requests_case("25/s, 1:1, toolbar", quality, 640, 480, pictures, toolbar=1)


RECORD_CELL = (320, 240)


def record_case(count, record, folder, seconds):
    """count cameras at 25/s in 320x240 windows, recording into folder or not."""
    import shutil
    shutil.rmtree(folder, ignore_errors=True)
    cam = Camsim(count, "640x480", 75, fps_cap=25)
    columns = 4
    cameras = []
    for i in range(count):
        c = camera(f"cam-{i + 1}", cam.first_port + i, 25, (i % columns) * (RECORD_CELL[0] + 8),
                   (i // columns) * (RECORD_CELL[1] + 27), *RECORD_CELL)
        c["Record"] = record
        cameras.append(c)
    size = (columns * (RECORD_CELL[0] + 8) + 16,
            ((count + columns - 1) // columns) * (RECORD_CELL[1] + 27) + 120)
    settings = {"AutoStart": 1, "MainX": 0, "MainY": 0, "MainCx": size[0], "MainCy": size[1],
                "RecordingFolder": windows_path(folder)}
    lumo = Lumo(settings, cameras, size)
    try:
        if lumo.wait_for(lambda c: c["views_showing"] >= count, 120) is None:
            sys.exit("lumo_bench: not every camera showed a picture")
        time.sleep(5)
        d = measure(lumo, cam, seconds)
    finally:
        lumo.stop()
        cam.stop()
    written = 0
    for root, _, files in os.walk(folder):
        written += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    d["written"] = written
    return d


def run_record(count, seconds, rounds):
    folder = os.path.join(WORK, "recordings")
    print(f"{count} cameras at 25/s, 640x480 in 320x240 windows, {seconds:.0f} s a run:",
          flush=True)
    print(f"{'run':<16} {'fetched/s':>9} {'shown/s':>8} {'ms/picture':>10} {'MB written':>10}",
          flush=True)
    per = {0: [], 1: []}
    for _ in range(rounds):
        for record in (0, 1):
            d = record_case(count, record, folder, seconds)
            ms = 1000 * (d["lumo_cpu"] + d["server_cpu"]) / max(d["fetched"], 1)
            per[record].append(ms)
            label = "recording" if record else "not recording"
            print(f"{label:<16} {d['fetched'] / d['seconds']:>9.0f} "
                  f"{d['shown'] / d['seconds']:>8.0f} {ms:>10.3f} {d['written'] / 1e6:>10.1f}",
                  flush=True)
    off = sum(per[0]) / len(per[0])
    on = sum(per[1]) / len(per[1])
    print(f"CPU per picture, recording / not recording: {on / off:.3f} "
          f"({on:.3f} ms against {off:.3f} ms; aim at most 1.10)", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="bench", required=True)
    display = sub.add_parser("display")
    display.add_argument("--seconds", type=float, default=8)
    display.add_argument("--rate-seconds", type=float, default=30)
    display.add_argument("--rounds", type=int, default=2)
    display.add_argument("--case", default="", help="only the cases whose label holds this")
    scale = sub.add_parser("scale")
    scale.add_argument("--cameras", type=int, nargs="+", default=[100, 998])
    scale.add_argument("--size", default="640x480")
    scale.add_argument("--seconds", type=float, default=10)
    fast = sub.add_parser("fast")
    fast.add_argument("--cameras", type=int, default=96)
    fast.add_argument("--speed", type=int, default=25)
    fast.add_argument("--seconds", type=float, default=10)
    stop = sub.add_parser("stop")
    stop.add_argument("--cameras", type=int, nargs="+", default=[200, 998])
    stop.add_argument("--rounds", type=int, default=2)
    record = sub.add_parser("record")
    record.add_argument("--cameras", type=int, default=16)
    record.add_argument("--seconds", type=float, default=10)
    record.add_argument("--rounds", type=int, default=2)
    requests = sub.add_parser("requests")
    # 250 pictures take ten ticks of the status line's timer, whose requests come once a second.
    requests.add_argument("--pictures", type=int, default=250)
    args = parser.parse_args()
    for path in (LUMO, CAMSIM, GUI_PING, MDI_BARE, VIEW_BARE, DECODE_NATIVE, DECODE_WIN,
                 PROCESS_COUNTS):
        if not os.path.exists(path):
            sys.exit(f"lumo_bench: {path} is missing: make build")
    if "WINEPREFIX" not in os.environ or "DISPLAY" not in os.environ:
        sys.exit("lumo_bench: run it inside scripts/test-rig.sh (make bench)")
    os.makedirs(WORK, exist_ok=True)
    if args.bench == "display":
        run_display(args.seconds, args.rate_seconds, args.rounds, args.case)
    elif args.bench == "requests":
        run_requests(args.pictures)
    elif args.bench == "record":
        run_record(args.cameras, args.seconds, args.rounds)
    elif args.bench == "fast":
        run_fast(args.cameras, args.speed, args.seconds)
    elif args.bench == "stop":
        run_stop(args.cameras, args.rounds)
    else:
        run_scale(args.cameras, args.size, args.seconds)


if __name__ == "__main__":
    main()
