#!/usr/bin/env python3
"""The table of bench/dos.sh from PROFILE.COM's reports.

report.py KVL.ELF DRIVE_C RUNS ENTRIES HOST: reads DIR<n>.OUT and KVL<n>.OUT
(n = 1..RUNS) in DRIVE_C and prints, in milliseconds of emulated time, the
DIR alone, KVL's whole run, KVL's own code, the interpreter inside the run,
the ratios, then where KVL's own time went (by function, from KVL.ELF's
symbols) and its DOS calls.
"""
import bisect
import collections
import statistics
import subprocess
import sys


def read_report(path):
    report = {"calls": {}, "blocks": {}}
    with open(path, encoding="ascii") as f:
        for line in f:
            part = line.split()
            if not part:
                continue
            if part[0] == "call":
                report["calls"][(part[1], int(part[2], 16))] = (int(part[3]), int(part[4]))
            elif part[0] == "block":
                report["blocks"][int(part[1], 16)] = int(part[2])
            else:
                report[part[0]] = int(part[1])
    if report["exec_error"] != 0:
        sys.exit(f"{path}: the program could not be started (DOS error {report['exec_error']})")
    return report


def ms(report, key):
    return report[key] * report["sample_ns"] / 1e6


def functions(elf):
    symbols = []
    nm = subprocess.run(["nm", "-n", "-C", elf], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        part = line.split(" ", 2)
        if len(part) == 3 and part[1] in "tTwW":
            symbols.append((int(part[0], 16), part[2]))
    return symbols


def main():
    elf, drive_c, runs, entries, host = sys.argv[1:6]
    runs = int(runs)
    dirs = [read_report(f"{drive_c}/DIR{n}.OUT") for n in range(1, runs + 1)]
    kvls = [read_report(f"{drive_c}/KVL{n}.OUT") for n in range(1, runs + 1)]
    dir_ms = statistics.median(ms(r, "samples") for r in dirs)
    kvl_ms = statistics.median(ms(r, "samples") for r in kvls)
    own_ms = statistics.median(ms(r, "in_program") for r in kvls)
    child_ms = statistics.median(ms(r, "in_other") for r in kvls)
    bios_ms = statistics.median(ms(r, "in_bios") for r in kvls)
    spread = max(r["samples"] for r in kvls) - min(r["samples"] for r in kvls)
    print(f"Emulated ms, {entries} entries, median of {runs} rounds"
          f" (KVL's whole run spread over {spread} samples of 0.1 ms):")
    print()
    print("| host | entries | DIR alone | KVL run | KVL's own code | other code in the run"
          " | segment F000h | run/DIR | own/DIR |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    print(f"| {host} | {entries} | {dir_ms:.1f} | {kvl_ms:.1f} | {own_ms:.1f} | {child_ms:.1f}"
          f" | {bios_ms:.1f} | {kvl_ms / dir_ms:.2f} | {own_ms / dir_ms:.2f} |")
    print()

    last = kvls[-1]
    symbols = functions(elf)
    starts = [address for address, _ in symbols]
    by_function = collections.Counter()
    for block, count in last["blocks"].items():
        i = bisect.bisect_right(starts, block + 4) - 1  # the block's middle
        by_function[symbols[i][1] if i >= 0 else "?"] += count
    total = sum(by_function.values())
    print(f"KVL's own code by function (last round, {total} samples):")
    for name, count in by_function.most_common(15):
        print(f"  {count * last['sample_ns'] / 1e6:7.1f} ms {100 * count / total:5.1f} %  {name[:100]}")
    print()
    print("KVL's DOS calls (function: calls, bytes asked):")
    calls = sorted((f, v) for (who, f), v in last["calls"].items() if who == "program")
    print("  " + ", ".join(f"{f:02X}h: {n}" + (f" ({b} bytes)" if b else "") for f, (n, b) in calls))


if __name__ == "__main__":
    main()
