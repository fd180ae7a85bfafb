#!/usr/bin/python3
"""Start-up time and peak memory of Tarnex beside the bare Qt programs, each
quitting once its first window is painted. The programs run in turns (one of
each, again and again), so that a machine that slows down for a while slows
them all alike; each figure is a median.

    bench/startup.py BIN_DIR [RUNS]
"""

import os
import statistics
import subprocess
import sys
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
    print(f"{runs} runs of each, in turns; medians")
    for name in PROGRAMS:
        print(f"{name:<16} {statistics.median(times[name]):6.1f} ms  "
              f"{statistics.median(memory[name]):7.0f} kB")
    print("Tarnex against the two baselines (goal: within x1.10 of the text window's")
    print("start-up and x1.05 of its memory):")
    tarnex_memory = statistics.median(memory["startup_tarnex"])
    for name in PROGRAMS[:2]:
        print(f"{name:<14} start-up x{statistics.median(ratios[name]):.2f} (median of the runs' "
              f"ratios)   memory x{tarnex_memory / statistics.median(memory[name]):.3f}")


if __name__ == "__main__":
    main()
