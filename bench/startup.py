#!/usr/bin/python3
"""Start-up time and memory of Tarnex beside the bare Qt programs, as a user
sees it: on Qt's offscreen platform, each program quitting once its first
window is painted, and on X11 (xcb, under an Xvfb started here), from launch
to the first damage the X server reports of a window of the program (its
first paint as the server sees it, bench/firstdamage), with the peak memory up
to then and the resident memory a second later. The programs run in turns
(one of each, again and again), so that a machine that slows down for a while
slows them all alike; each figure is a median.

    bench/startup.py BIN_DIR [RUNS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAMS = ["startup_bare", "startup_text", "startup_tarnex"]


def run(path):
    """Wall time in ms and peak resident memory in kB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{path} failed with exit status {child.returncode}")
    return elapsed, usage.ru_maxrss


def on_x11(folder, runs):
    """Launch to first damage on xcb, peak and settled memory, under Xvfb."""
    if not shutil.which("Xvfb"):
        print("xcb: no Xvfb here; not measured")
        return
    display = f":{70 + os.getpid() % 100}"
    with tempfile.TemporaryDirectory() as runtime:
        server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", STARTUP_STAY="1",
                       XDG_RUNTIME_DIR=runtime)
            figures = {name: [] for name in PROGRAMS}
            ratios = []
            measure = os.path.join(folder, "firstdamage")
            for turn in range(runs + 3):
                this = {}
                for name in PROGRAMS:
                    out = subprocess.run([measure, os.path.join(folder, name)], env=env, check=True,
                                         capture_output=True, text=True).stdout.split()
                    this[name] = tuple(float(x) for x in out)
                    if turn >= 3:  # the first turns warm the caches
                        figures[name].append(this[name])
                if turn >= 3:
                    ratios.append(this["startup_tarnex"][0] / this["startup_text"][0])
        finally:
            server.terminate()
            server.wait()
    print(f"xcb (Xvfb), launch to the first damage of a window: {runs} runs of each, in turns; medians")
    for name in PROGRAMS:
        ms, peak, settled = (statistics.median(f[i] for f in figures[name]) for i in range(3))
        print(f"{name:<16} {ms:6.1f} ms  peak {peak:7.0f} kB  settled {settled:7.0f} kB")
    peak = {n: statistics.median(f[1] for f in figures[n]) for n in PROGRAMS}
    settled = {n: statistics.median(f[2] for f in figures[n]) for n in PROGRAMS}
    print("Tarnex against the window with one line of text (goal: start-up within x1.10, "
          "memory within x1.05):")
    print(f"startup_text   start-up x{statistics.median(ratios):.2f} (median of the runs' ratios)   "
          f"peak memory x{peak['startup_tarnex'] / peak['startup_text']:.3f}   "
          f"settled memory x{settled['startup_tarnex'] / settled['startup_text']:.3f}")


def main():
    folder, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 100
    times = {name: [] for name in PROGRAMS}
    memory = {name: [] for name in PROGRAMS}
    ratios = {name: [] for name in PROGRAMS}
    for _ in range(5):  # warm the page cache
        for name in PROGRAMS:
            run(os.path.join(folder, name))
    for _ in range(runs):
        turn = {}
        for name in PROGRAMS:
            turn[name] = run(os.path.join(folder, name))
            times[name].append(turn[name][0])
            memory[name].append(turn[name][1])
        for name in PROGRAMS:
            ratios[name].append(turn["startup_tarnex"][0] / turn[name][0])
    print(f"offscreen: {runs} runs of each, in turns; medians")
    for name in PROGRAMS:
        print(f"{name:<16} {statistics.median(times[name]):6.1f} ms  "
              f"{statistics.median(memory[name]):7.0f} kB")
    print("Tarnex against the two baselines (goal: within x1.10 of the text window's")
    print("start-up and x1.05 of its memory):")
    tarnex_memory = statistics.median(memory["startup_tarnex"])
    for name in PROGRAMS[:2]:
        print(f"{name:<14} start-up x{statistics.median(ratios[name]):.2f} (median of the runs' "
              f"ratios)   memory x{tarnex_memory / statistics.median(memory[name]):.3f}")
    print()
    on_x11(folder, runs)


if __name__ == "__main__":
    main()
