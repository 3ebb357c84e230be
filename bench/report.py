#!/usr/bin/env python3
"""Runs the benchmarks and prints their figures as one table, each beside its baseline.

    report.py run BUILD_DIR [REPETITIONS]   run every program in BUILD_DIR/bench/benchmarks.txt,
                                            keep the results in BUILD_DIR/bench-results, print
    report.py table RESULT.json...          print the table of results kept earlier

Benchmarks are named "ROW | SUBJECT" (the figure) and "ROW | vs SUBJECT" (its baseline). Each
figure is the median of the repetitions: bytes per second where the benchmark counts bytes, time
on the wall otherwise. The ratio is figure / baseline. The CPU ratio sets the CPU time of both
sides beside each other (a program's own and that of the programs it ran, counted in
child_cpu_time): on a busy machine it shows the cost of the code apart from the waiting.

A benchmark with the counter measured_memory (MiB) stands for that memory rather than a time: the
ratio of such a row compares memory (a program's peak beside another's, or beside the size of the
files it holds). A row without a target is informative.

Counters on the figure's benchmark set its targets: target_ratio_min and target_ratio_max for the
ratio, target_time_max (seconds) for the figure's own time, target_memory_max (MiB) for its
peak_memory counter, which the table shows beside the figure.
"""

import json
import os
import re
import subprocess
import sys
import time

SUFFIX = re.compile(r"/(real_time|manual_time|process_time|repeats:\d+|min_time:[\d.]+s?|"
                    r"iterations:\d+|threads:\d+)$")
TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def base_name(run_name):
    while True:
        stripped = SUFFIX.sub("", run_name)
        if stripped == run_name:
            return run_name
        run_name = stripped


def medians(results):
    """The median of every benchmark, by name; a run without repetitions stands for itself."""
    chosen = {}
    for entry in results["benchmarks"]:
        name = base_name(entry.get("run_name", entry["name"]))
        if entry.get("error_occurred"):
            chosen[name] = {"error": entry.get("error_message", "failed")}
            continue
        aggregate = entry.get("aggregate_name")
        if aggregate == "median" or (aggregate is None and name not in chosen):
            chosen[name] = entry
    return chosen


class Figure:
    def __init__(self, entry):
        self.error = entry.get("error")
        self.entry = entry
        if self.error:
            return
        unit = TO_SECONDS[entry.get("time_unit", "ns")]
        self.throughput = entry.get("bytes_per_second")
        self.memory = entry.get("measured_memory")
        self.seconds = entry["real_time"] * unit
        # CPU time of the benchmark itself and of the programs it ran.
        self.cpu_seconds = entry["cpu_time"] * unit + entry.get("child_cpu_time", 0.0)

    def value(self):
        if self.memory is not None:
            return self.memory
        return self.throughput if self.throughput is not None else self.seconds

    def text(self, subject):
        if self.error:
            return f"{subject}: {self.error}"
        if self.memory is not None:
            return f"{subject} {self.memory:.1f} MiB"
        text = (f"{subject} {self.throughput / 1e9:.2f} GB/s" if self.throughput is not None
                else f"{subject} {duration(self.seconds)}")
        if "peak_memory" in self.entry:
            text += f", peak {self.entry['peak_memory']:.0f} MiB"
        return text


def duration(seconds):
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.1f} µs"


def rows(named):
    """Pairs figures with their baselines, in the order the benchmarks ran."""
    table = {}
    for name, entry in named.items():
        row, _, subject = name.partition(" | ")
        slot = table.setdefault(row, {"figure": None, "baseline": None})
        if subject.startswith("vs "):
            slot["baseline"] = (subject[3:], Figure(entry))
        else:
            slot["figure"] = (subject, Figure(entry))
    return table


def target_text(figure, ratio):
    counters = figure.entry
    checks = []
    if "target_ratio_min" in counters:
        checks.append(("≥", counters["target_ratio_min"],
                       None if ratio is None else ratio >= counters["target_ratio_min"]))
    if "target_ratio_max" in counters:
        checks.append(("≤", counters["target_ratio_max"],
                       None if ratio is None else ratio <= counters["target_ratio_max"]))
    if "target_time_max" in counters:
        bound = counters["target_time_max"]
        checks.append(("≤", duration(bound), figure.seconds <= bound))
    if "target_memory_max" in counters:
        bound = counters["target_memory_max"]
        checks.append(("≤", f"{bound:.0f} MiB", counters.get("peak_memory", bound + 1) <= bound))
    def verdict(ok):
        return "no baseline" if ok is None else "met" if ok else "MISSED"

    if not checks:
        return "informative"
    return ", ".join(f"{sign} {bound:.2f}: {verdict(ok)}" if isinstance(bound, float)
                     else f"{sign} {bound}: {verdict(ok)}" for sign, bound, ok in checks)


def print_table(named, out=sys.stdout):
    header = ("What", "Figure (median)", "Baseline (median, same run)", "Ratio", "CPU ratio",
              "Target")
    lines = []
    for row, slot in rows(named).items():
        if slot["figure"] is None:
            continue
        subject, figure = slot["figure"]
        baseline_text, ratio, cpu_ratio = "", None, None
        if slot["baseline"] is not None:
            base_subject, baseline = slot["baseline"]
            baseline_text = baseline.text(base_subject)
            if not figure.error and not baseline.error and baseline.value() > 0:
                ratio = figure.value() / baseline.value()
                if (figure.throughput is None and figure.memory is None
                        and baseline.memory is None and baseline.cpu_seconds > 0):
                    cpu_ratio = figure.cpu_seconds / baseline.cpu_seconds
        lines.append((row, figure.text(subject), baseline_text,
                      "" if ratio is None else f"{ratio:.2f}",
                      "" if cpu_ratio is None else f"{cpu_ratio:.2f}",
                      "" if figure.error else target_text(figure, ratio)))
    widths = [max(len(line[i]) for line in lines + [header]) for i in range(len(header))]

    def show(cells):
        print("| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |", file=out)

    show(header)
    show(["-" * w for w in widths])
    for line in lines:
        show(line)


def load_average():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def machine_note(context, load_before):
    return (f"{context.get('date', '')}, {context.get('num_cpus', '?')} CPUs at "
            f"{context.get('mhz_per_cpu', '?')} MHz; load average {load_before} before, "
            f"{load_average()} after")


def run(build_dir, repetitions):
    listing = os.path.join(build_dir, "bench", "benchmarks.txt")
    with open(listing) as programs:
        programs = [line.strip() for line in programs if line.strip()]
    out_dir = os.path.join(build_dir, "bench-results")
    os.makedirs(out_dir, exist_ok=True)
    named, context, load_before = {}, {}, load_average()
    for program in programs:
        stem = os.path.basename(program)
        result = os.path.join(out_dir, stem + ".json")
        log = os.path.join(out_dir, stem + ".log")
        print(f"Running {stem} ({repetitions} repetitions; the log is {log})", file=sys.stderr)
        started = time.monotonic()
        with open(log, "w") as log_file:
            subprocess.run([program, f"--benchmark_repetitions={repetitions}",
                            "--benchmark_report_aggregates_only=true",
                            f"--benchmark_out={result}", "--benchmark_out_format=json"],
                           stdout=log_file, stderr=subprocess.STDOUT, check=True)
        print(f"  done in {time.monotonic() - started:.0f} s", file=sys.stderr)
        with open(result) as data:
            results = json.load(data)
        context = results["context"]
        named.update(medians(results))
    print(f"\nBenchmarks of {machine_note(context, load_before)}\n")
    print_table(named)


def main(argv):
    if len(argv) >= 2 and argv[0] == "run":
        run(argv[1], int(argv[2]) if len(argv) > 2 else 5)
    elif len(argv) >= 2 and argv[0] == "table":
        named = {}
        for path in argv[1:]:
            with open(path) as data:
                named.update(medians(json.load(data)))
        print_table(named)
    else:
        print(__doc__, file=sys.stderr)
        return 64
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
