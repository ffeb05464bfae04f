#!/usr/bin/python3
"""Whole-process timings of skyledger-cli on a generated 10,000-flight logbook, side by side with
what the disk allows: each command runs in turn with its yardstick (A B A B ...), and the medians
and the ratio A/B (pair by pair) are printed, with each process's peak memory.

Usage: bench/whole_process.py [--build build] [--runs 7] [--flights 10000] [--cli OTHER/skyledger-cli]
                              [--against OLD/skyledger-cli]

  dump     skyledger-cli dump --file F Лист1 A1      against  cp F
  resave   skyledger-cli resave F OUT                 against  a copy with fsync (dd conv=fsync)
  record   skyledger-cli record ... (one flight)      against  a copy with fsync
  totals   skyledger-cli totals --period current-year       against  dump of one cell (a load alone)
           (run again for the same period: the totals are in the file already)
  totals1  the same on the logbook as it was before any totals run, so that the totals are written
           (both sides copy the logbook back first)
  against  with --against: record of this build against the same record by another build's CLI
           (an older commit's, built in a folder of its own), run in turn

Goals (issue: fast in a fresh process): record within 5x of the fsync copy, dump within 4x of cp,
peak memory at most 3x the file size, totals within 1.5x of a load alone.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FLIGHT = ["txtDate=24.09.04", "cboTyp=Л-39", "txtTpolChas=1", "txtTpolMin=00", "txtHpol=5000",
          "txtBal=8", "txtHn=400", "txtHv=3000", "optDSMU=1", "optForward=1", "optPrivate=1",
          "txtPol=1", "txtUpr=5", "txtVidKm=4", "txtVidSm=5"]


def run_once(argv):
    """Wall seconds and peak resident memory (KiB) of one process."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read()
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} exited {proc.returncode}: {err.decode(errors='replace')}")
    return wall, usage.ru_maxrss


def side_by_side(name, a, b, runs):
    run_once(a)
    run_once(b)  # warm-up: the file in the page cache, the binaries loaded
    walls_a, walls_b, ratios, peaks = [], [], [], []
    for _ in range(runs):
        wa, pa = run_once(a)
        wb, _ = run_once(b)
        walls_a.append(wa)
        walls_b.append(wb)
        ratios.append(wa / wb)
        peaks.append(pa)
    med = statistics.median
    print(f"{name:8} {med(walls_a) * 1000:8.1f} ms  vs {med(walls_b) * 1000:7.1f} ms  "
          f"ratio {med(ratios):5.1f} (min {min(ratios):.1f}, max {max(ratios):.1f})  "
          f"peak {med(peaks) / 1024:6.1f} MB")
    return med(ratios), med(peaks)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--flights", type=int, default=10000)
    parser.add_argument("--cli", help="another skyledger-cli to measure (default: the build's)")
    parser.add_argument("--against", help="another build's skyledger-cli to time record against")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    cli = os.path.abspath(args.cli) if args.cli else os.path.join(build, "bin", "skyledger-cli")
    maker = os.path.join(build, "bench", "make_logbook")
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as tmp:
        program = os.path.join(tmp, "program")
        os.mkdir(program)
        shutil.copy(os.path.join(build, "bin", "FlightTables1.db"), program)
        logbook = os.path.join(program, "Skyledger.xls")
        subprocess.run([maker, logbook, str(args.flights)], check=True)
        size_mb = os.path.getsize(logbook) / (1024 * 1024)
        copy = os.path.join(tmp, "copy.xls")
        out = os.path.join(tmp, "out.xls")
        fsync_copy = ["dd", f"if={logbook}", f"of={copy}", "bs=1M", "conv=fsync", "status=none"]
        dump = [cli, "dump", "--file", logbook, "Лист1", "A1"]
        print(f"logbook of {args.flights} flights: {size_mb:.1f} MB; medians of {args.runs} runs")
        results = {
            "dump": side_by_side("dump", dump, ["cp", logbook, copy], args.runs),
            "resave": side_by_side("resave", [cli, "resave", logbook, out], fsync_copy, args.runs),
            "record": side_by_side("record", [cli, "--dir", program, "--today", "24.09.2004", "record"] +
                                   FLIGHT, fsync_copy, args.runs),
            "totals": side_by_side("totals", [cli, "--dir", program, "--today", "24.09.2004", "totals",
                                              "--period", "current-year"],
                                   dump, args.runs),
        }
        if args.against:
            against = os.path.abspath(args.against)
            side_by_side("against", [cli, "--dir", program, "--today", "24.09.2004", "record"] + FLIGHT,
                         [against, "--dir", program, "--today", "24.09.2004", "record"] + FLIGHT, args.runs)
        fresh = os.path.join(tmp, "fresh.xls")
        subprocess.run([maker, fresh, str(args.flights)], check=True)
        put_back = f"cp {fresh} {logbook} && exec "
        results["totals1"] = side_by_side(
            "totals1",
            ["sh", "-c", put_back + f"{cli} --dir {program} --today 24.09.2004 totals --period current-year"],
            ["sh", "-c", put_back + f"{cli} dump --file {logbook} Лист1 A1"], args.runs)
        peak = max(p for _, p in results.values()) / 1024
        print(f"peak memory {peak:.1f} MB = {peak / size_mb:.1f}x the file "
              f"(goals: record 5x, dump 4x, peak 3x, totals 1.5x)")
        # What the process takes before it reads anything (Qt, the C++ runtime, SQLite): no part of
        # it grows with the logbook, so the file's share is the peak above it. A child of this script
        # starts with the script's own memory counted, so the bare start is measured by time(1).
        if os.path.exists("/usr/bin/time"):
            out = subprocess.run(["/usr/bin/time", "-f", "%M", cli, "--version"], capture_output=True, text=True)
            bare = int(out.stderr.strip().splitlines()[-1]) / 1024
            print(f"a bare start takes {bare:.1f} MB; above it the peak is {peak - bare:.1f} MB = "
                  f"{(peak - bare) / size_mb:.1f}x the file")


if __name__ == "__main__":
    main()
