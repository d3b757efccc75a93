#!/usr/bin/env python3
"""Prints the benchmark figures as one table: each figure at 1,000 and 1,000,000 rows, its
growth between the two, its baseline from the same run and the ratio to it, and the goal.

Usage: report.py <results dir>  (bench_engine.json, bench_table.json, bench_grid.json,
idle.txt, as scripts/bench writes them)."""

import json
import os
import sys

SMALL, LARGE = 1000, 1000000
STEP_GOAL = 2.0     # a step against the bare SQLite step
GROWTH_GOAL = 1.5   # a figure at 1,000,000 rows against the same at 1,000
IDLE_GOAL = 0.01    # share of one CPU while nothing happens

# figure -> (baseline figure or None, what it is). Figures marked "counts" read every key of
# the table on purpose (the record count) and are exempt from the growth goal.
STEPS = {"next@1%", "next@90%", "prior@90%", "next-past@1%", "next-past@90%",
         "prior-past@90%", "fetch"}
COUNTS = {"count", "open+last"}
ORDER = ["step", "keyed-step", "fetch", "open", "open+last", "first", "last", "next@1%",
         "next@90%", "prior@90%", "step-inside", "next-past@1%", "next-past@90%",
         "prior-past@90%", "jump-middle", "count", "count-kept", "post", "paint", "scroll-line",
         "walk-peak-rss"]
GROUPS = ["bare.sqlite", "bare.libpq", "engine.native", "engine.pg", "table.native", "table.pg",
          "grid.native", "grid.pg"]


def load(path):
    """{(group, figure, rows): (value, unit, counters)} of one program's JSON output."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            parts = b["run_name"].split("/")
            out[(parts[0], parts[1], int(parts[2]))] = (None, b.get("error_message", "error"), {})
            continue
        parts = b.get("run_name", b["name"]).split("/")
        group, figure, rows = parts[0], parts[1], int(parts[2])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        counters = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
            "real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
            "threads", "family_index", "per_family_instance_index")}
        if figure == "walk-peak-rss":
            out[(group, figure, rows)] = (counters.get("peak_rss_kib", 0) * 1024, "B", counters)
        else:
            out[(group, figure, rows)] = (b["real_time"] * scale, "s", counters)
    return out


def fmt(value, unit):
    if value is None:
        return "failed"
    if unit == "B":
        return "%.1f MiB" % (value / 1048576)
    for limit, name, div in ((1e-6, "ns", 1e-9), (1e-3, "µs", 1e-6), (1.0, "ms", 1e-3)):
        if value < limit:
            return "%.1f %s" % (value / div, name)
    return "%.2f s" % value


def baseline_of(group, figure):
    """The baseline (group, figure) of a figure, or None."""
    layer, _, driver = group.partition(".")
    if layer == "bare":
        return ("bare.sqlite", "keyed-step") if figure == "step" else None
    bare = ("bare.sqlite", "keyed-step") if driver == "native" else ("bare.libpq", "fetch")
    if figure in STEPS or figure in ("first", "last") and layer == "engine":
        return bare
    if figure == "step-inside":
        return bare
    if figure == "scroll-line":
        return (group, "paint")
    return None


def main():
    results_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    programs = {}
    for name in ("bench_engine", "bench_table", "bench_grid"):
        programs[name] = load(os.path.join(results_dir, name + ".json"))

    rows_out = []
    misses = []
    for program, res in programs.items():
        figures = sorted({(g, f) for (g, f, _) in res},
                         key=lambda gf: (GROUPS.index(gf[0]) if gf[0] in GROUPS else 99,
                                         ORDER.index(gf[1]) if gf[1] in ORDER else 99))
        for group, figure in figures:
            small = res.get((group, figure, SMALL), (None, "", {}))
            large = res.get((group, figure, LARGE), (None, "", {}))
            unit = small[1] if small[0] is not None else large[1]
            growth = large[0] / small[0] if small[0] and large[0] else None
            base = baseline_of(group, figure)
            ratio_s = ratio_l = None
            base_text = ""
            if base:
                bs = res.get((base[0], base[1], SMALL), (None,))[0]
                bl = res.get((base[0], base[1], LARGE), (None,))[0]
                base_text = "%s/%s" % base
                if bs and small[0]:
                    ratio_s = small[0] / bs
                if bl and large[0]:
                    ratio_l = large[0] / bl
            goals = []
            met = True
            if group.startswith(("engine", "table")) and figure in STEPS:
                goals.append("step <= %gx bare" % STEP_GOAL)
                met &= all(r is not None and r <= STEP_GOAL for r in (ratio_s, ratio_l))
            if not group.startswith("bare"):
                if figure in COUNTS or (group.startswith("grid") and figure == "open"):
                    goals.append("(counts the rows)")
                else:
                    goals.append("growth <= %g" % GROWTH_GOAL)
                    met &= growth is not None and growth <= GROWTH_GOAL
            verdict = "" if not goals else ("ok" if met else "MISSED")
            if verdict == "MISSED":
                misses.append("%s/%s" % (group, figure))
            rows_out.append([
                "%s/%s" % (group, figure),
                fmt(small[0], unit) if small[0] is not None else (small[1] or "-"),
                fmt(large[0], unit) if large[0] is not None else (large[1] or "-"),
                "%.2fx" % growth if growth else "-",
                base_text,
                "%.2fx" % ratio_s if ratio_s else "-",
                "%.2fx" % ratio_l if ratio_l else "-",
                ", ".join(goals),
                verdict,
            ])

    idle_path = os.path.join(results_dir, "idle.txt")
    if os.path.exists(idle_path):
        with open(idle_path) as f:
            fields = dict(line.strip().split("=", 1) for line in f if "=" in line)
        if "cpu_seconds" in fields:
            cpu, seconds = float(fields["cpu_seconds"]), float(fields["seconds"])
            share = cpu / seconds
            ok = share <= IDLE_GOAL
            if not ok:
                misses.append("idle")
            rows_out.append(["program/idle CPU over %gs (%s rows)" % (seconds, fields.get("rows", "?")),
                             "%.3f s CPU" % cpu, "", "", "", "%.2f%% of a CPU" % (100 * share), "",
                             "idle <= %g%%" % (100 * IDLE_GOAL), "ok" if ok else "MISSED"])
        else:
            rows_out.append(["program/idle", fields.get("skipped", "skipped"), "", "", "", "", "",
                             "", ""])

    head = ["figure", "1,000 rows", "1,000,000 rows", "growth", "baseline", "x base (1k)",
            "x base (1M)", "goal", ""]
    widths = [max(len(str(r[i])) for r in rows_out + [head]) for i in range(len(head))]
    line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(head))
    print("  ".join("-" * w for w in widths))
    for r in rows_out:
        print(line(r))
    print()
    print("missed: " + (", ".join(misses) if misses else "none"))


if __name__ == "__main__":
    main()
