#!/usr/bin/env python3
"""What naming stack frames costs a start of the `release` build, side by side with the same build
that names no frame at all.

A is build/release (what the run command builds); B is build/release-unnamed, the same sources
configured with STELO_UNNAMED_STACK_FRAMES=ON (frames written as bare addresses). Both are built
first when needed. Every start is offline (`unshare -n`: no network, not even loopback) on a demo
prefix and sysroot of their own, on one Xvfb display, in the order A B, B A, A B, ...:

- first frame: from starting the process to its "first-frame" line (STELO_EXIT_ON_FIRST_FRAME);
- resident memory (VmRSS) after --idle seconds, and in those starts the first failure: the time
  from the first "request " line of the main thread's log to the first "handleError" line after it
  (the failed call's line with its stack trace, named as the build names frames).

    bench/trace_start_ab.py [--pairs 18] [--idle-pairs 6] [--idle 20] [--no-build]
"""

import argparse
import datetime
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILDS = {"A": ROOT / "build/release", "B": ROOT / "build/release-unnamed"}
TARGETS = ["stelo", "video_output_plugin", "playwatch_plugin", "logbridge_plugin", "devbackend"]
LINE_TIME = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{3}) ")


def build():
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--preset", "release", "-B", str(BUILDS["B"]), "-DSTELO_UNNAMED_STACK_FRAMES=ON"],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    for folder in BUILDS.values():
        subprocess.run(["nice", "-n", "5", "cmake", "--build", str(folder), "-j3", "--target"] + TARGETS,
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def write_demo(folder):
    """The demo prefix and sysroot, as the local backend writes them at its start."""
    backend = subprocess.Popen([str(BUILDS["A"] / "bin/devbackend"), "--port", "0", "--demo-prefix",
                                str(folder / "prefix"), "--demo-sysroot", str(folder / "sysroot")],
                               stdout=subprocess.PIPE, text=True)
    for line in backend.stdout:
        if "listening on" in line:
            break
    backend.terminate()
    backend.wait()


def start_xvfb():
    for number in range(90, 120):
        if not Path(f"/tmp/.X11-unix/X{number}").exists():
            server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if Path(f"/tmp/.X11-unix/X{number}").exists():
                    return server, f":{number}"
                time.sleep(0.05)
            server.kill()
    sys.exit("no free display for Xvfb")


def environment(demo, display, exit_on_first_frame):
    env = dict(os.environ, WINEPREFIX=str(demo / "prefix"), STELO_SYSROOT=str(demo / "sysroot"),
               DISPLAY=display, QT_QPA_PLATFORM="xcb", WINEDLLOVERRIDES="mscoree,mshtml=")
    if exit_on_first_frame:
        env["STELO_EXIT_ON_FIRST_FRAME"] = "1"
    else:
        env.pop("STELO_EXIT_ON_FIRST_FRAME", None)
    return env


def start(variant, demo, display, exit_on_first_frame):
    # unshare executes the program in its own process: the process is the application's.
    return subprocess.Popen(["unshare", "-n", str(BUILDS[variant] / "bin/stelo")],
                            env=environment(demo, display, exit_on_first_frame),
                            stdout=subprocess.PIPE if exit_on_first_frame else subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, text=True)


def main_log(demo):
    today = datetime.date.today()
    name = f"{today.year}-{today.month}-{today.day}.main.log"
    found = list((demo / "prefix").rglob(name))
    return found[0] if found else None


def milliseconds_of(line):
    match = LINE_TIME.match(line)
    h, m, s, ms = (int(part) for part in match.groups())
    return ((h * 60 + m) * 60 + s) * 1000 + ms


def first_failure_ms(lines):
    """From the first request line to the first failure line after it, or None."""
    requested = None
    for line in lines:
        if not LINE_TIME.match(line):
            continue
        if requested is None and "]: request " in line:
            requested = milliseconds_of(line)
        elif requested is not None and "]: handleError " in line:
            return milliseconds_of(line) - requested
    return None


def log_offset(demo):
    log = main_log(demo)
    return log.stat().st_size if log else 0


def log_lines_since(demo, offset):
    log = main_log(demo)
    if not log:
        return []
    with open(log, encoding="utf-8", errors="replace") as file:
        file.seek(offset)
        return file.read().splitlines()


def first_frame(variant, demo, display):
    """Seconds from the start to the first frame."""
    began = time.monotonic()
    process = start(variant, demo, display, True)
    seconds = None
    for line in process.stdout:
        if line.strip() == "first-frame":
            seconds = time.monotonic() - began
            break
    try:
        process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
    return seconds


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return None


def idle_run(variant, demo, display, idle):
    """VmRSS after `idle` seconds, and the first failure's delay in this start's log lines."""
    offset = log_offset(demo)
    process = start(variant, demo, display, False)
    time.sleep(idle)
    resident = resident_mib(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return resident, first_failure_ms(log_lines_since(demo, offset))


def describe(name, values, unit, digits):
    values = [v for v in values if v is not None]
    if not values:
        return f"{name}: no figures"
    return (f"{name}: median {statistics.median(values):.{digits}f} {unit}, "
            f"{min(values):.{digits}f}-{max(values):.{digits}f} over {len(values)}")


def load():
    return "load " + " ".join(Path("/proc/loadavg").read_text().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=18)
    parser.add_argument("--idle-pairs", type=int, default=6)
    parser.add_argument("--idle", type=float, default=20)
    parser.add_argument("--no-build", action="store_true")
    arguments = parser.parse_args()
    if not arguments.no_build:
        build()

    work = Path(tempfile.mkdtemp(prefix="stelo-trace-ab-"))
    server, display = start_xvfb()
    try:
        demos = {variant: work / variant for variant in "AB"}
        for demo in demos.values():
            write_demo(demo)
        print(f"start: {load()}")
        # One unmeasured start each, so both run warm.
        for variant in "AB":
            first_frame(variant, demos[variant], display)
        frames = {"A": [], "B": []}
        later = 0
        for pair in range(arguments.pairs):
            order = "AB" if pair % 2 == 0 else "BA"
            for variant in order:
                frames[variant].append(first_frame(variant, demos[variant], display))
            if None not in (frames["A"][-1], frames["B"][-1]) and frames["A"][-1] > frames["B"][-1]:
                later += 1
            print(f"pair {pair + 1}: first frame A {frames['A'][-1]:.3f} s, B {frames['B'][-1]:.3f} s", flush=True)
        memory = {"A": [], "B": []}
        failures = {"A": [], "B": []}
        for pair in range(arguments.idle_pairs):
            for variant in "AB" if pair % 2 == 0 else "BA":
                resident, failure = idle_run(variant, demos[variant], display, arguments.idle)
                memory[variant].append(resident)
                failures[variant].append(failure)
            print(f"idle pair {pair + 1}: VmRSS after {arguments.idle:g} s A {memory['A'][-1]:.1f} MiB, "
                  f"B {memory['B'][-1]:.1f} MiB; first failure after its request A {failures['A'][-1]} ms, "
                  f"B {failures['B'][-1]} ms", flush=True)
        print(f"end: {load()}")
        for variant in "AB":
            print(describe(f"{variant} first frame", frames[variant], "s", 3))
            print(describe(f"{variant} VmRSS after {arguments.idle:g} s idle", memory[variant], "MiB", 1))
            print(describe(f"{variant} first failure after its request", failures[variant], "ms", 0))
        print(f"A later than B in {later} of {arguments.pairs} pairs")
        a, b = statistics.median(frames["A"]), statistics.median(frames["B"])
        print(f"first frame A/B {a / b:.3f}; VmRSS A-B "
              f"{statistics.median(memory['A']) - statistics.median(memory['B']):+.1f} MiB")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
