"""The speed page: runs the benchmark program and renders docs/performance.md.

    bench_report.py run BENCH JSON --cpu N --repetitions R
    bench_report.py render JSON PAGE PLOT

`run` pins the benchmark program to one core with taskset, keeps Google
Benchmark's JSON and adds the machine's facts (processor model, cores, the
date, load averages, compiler) under "report". `render` writes the page's
one table and the plot from that file alone, so the figures change only
when the program is run again. scripts/bench-report calls both.
"""
import datetime
import json
import os
import re
import subprocess
import sys

# The page covers the benchmark's main content, the one measured at every
# estimator, width, d2, diameter and level.
CONTENT = "photo-sigma5"
# The estimator rows: "<estimator>/<width>/d2=<0|1>/d=<d>/<level>/<content>".
ESTIMATOR_ROW = re.compile(
    r"^(mean|median|cwmedian|regression)/(8bit|10bit|16bit|float)/d2=([01])/d=(\d+)/([a-z0-9]+)/" + CONTENT + "$")
# The mean against OpenCV's bilateral filter: "opencv/8bit/d2=0/d=5/<level>/luma/<content>/...".
OPENCV_ROW = re.compile(r"^opencv/(8bit)/d2=([01])/d=(\d+)/([a-z0-9]+)/luma/" + CONTENT + "/")
# The tool file to file against the mean's plane routine on the same frame:
# "tool/agreement/mean/<width>/d2=0/d=<d>/<level>/<content>/...".
AGREEMENT_ROW = re.compile(r"^tool/agreement/mean/(8bit|10bit|16bit)/d2=0/d=(\d+)/([a-z0-9]+)/" + CONTENT + "/")
BENCH_FILTER = (r"^(mean|median|cwmedian|regression)/[^/]+/d2=[01]/d=[0-9]+/[a-z0-9]+/" + CONTENT + "$|^opencv/.*/" +
                CONTENT + "/|^tool/agreement/.*/" + CONTENT + "/")

ESTIMATORS = {"mean": "mean (0)", "median": "median (1)", "cwmedian": "centre-weighted median (2)",
              "regression": "plane fit (3)"}
WIDTHS = {"8bit": "8", "10bit": "10", "16bit": "16", "float": "float"}
LEVELS = {"scalar": "scalar", "avx2": "AVX2", "avx512": "AVX-512", "neon": "NEON"}


def processor_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith(("model name", "Model", "CPU part")):
                return line.split(":", 1)[1].strip()
    return "unknown"


def vector_features():
    """The processor's features that the vector levels need, as /proc/cpuinfo names them."""
    wanted = ["avx2", "fma", "avx512f", "avx512bw", "avx512dq", "avx512vl", "asimd"]
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith(("flags", "Features")):
                present = set(line.split(":", 1)[1].split())
                return [flag for flag in wanted if flag in present]
    return []


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def compiler(bench):
    cache = os.path.join(os.path.dirname(os.path.dirname(bench)), "CMakeCache.txt")
    try:
        with open(cache) as f:
            path = next(line.split("=", 1)[1].strip() for line in f if line.startswith("CMAKE_CXX_COMPILER:"))
        return subprocess.run([path, "--version"], capture_output=True, text=True, check=True).stdout.splitlines()[0]
    except (OSError, StopIteration, subprocess.CalledProcessError):
        return "unknown"


def run(bench, json_path, cpu, repetitions):
    facts = {
        "processor": processor_model(),
        "cores": os.cpu_count(),
        "features": vector_features(),
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d"),
        "pinned_cpu": cpu,
        "repetitions": repetitions,
        "compiler": compiler(bench),
        "load_before": load_average(),
    }
    command = ["taskset", "-c", str(cpu), bench, "--benchmark_filter=" + BENCH_FILTER,
               f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
               "--benchmark_format=json"]
    print("running:", " ".join(command), file=sys.stderr)
    result = subprocess.run(command, stdout=subprocess.PIPE, check=True)
    data = json.loads(result.stdout)
    facts["load_after"] = load_average()
    data["report"] = facts
    write_json(data, json_path)


def write_json(data, json_path):
    """The program's JSON with the rows the page shows (best_rows), a row a line."""
    rows = list(best_rows(data).values())
    with open(json_path, "w") as f:
        f.write("{\n")
        for key in sorted(k for k in data if k != "benchmarks"):
            f.write(f" {json.dumps(key)}: {json.dumps(data[key], sort_keys=True)},\n")
        f.write(' "benchmarks": [\n')
        f.write(",\n".join("  " + json.dumps(row, sort_keys=True) for row in rows))
        f.write("\n ]\n}\n")


def best_rows(data):
    """{run name: counters} of each row's best repetition ("min"; "median" where a row has no min; the
    row itself where it ran once)."""
    rows = {}
    for row in data["benchmarks"]:
        name = row.get("run_name", row["name"])
        kind = row.get("aggregate_name", "")
        if kind == "min" or (kind in ("median", "") and name not in rows):
            rows[name] = row
    return rows


def figure(value):
    return f"{value:.3g}" if value < 1000 else f"{value:.0f}"


def render(json_path, page_path, plot_path):
    with open(json_path) as f:
        data = json.load(f)
    facts = data["report"]
    rows = best_rows(data)

    times = {}  # (estimator, width, d2, d) -> {level: ns per sample}
    levels = []
    opencv = {}  # (estimator, width, d2, d) -> {level: (mean ns, OpenCV ns, ratio)}
    agreement = {}  # (width, d, level) -> (tool ns, plane routine ns, ratio)
    for name, row in rows.items():
        if m := ESTIMATOR_ROW.match(name):
            estimator, width, d2, d, level = m.groups()
            times.setdefault((estimator, width, d2, int(d)), {})[level] = row["ns_per_sample"]
            if level not in levels:
                levels.append(level)
        elif m := OPENCV_ROW.match(name):
            width, d2, d, level = m.groups()
            opencv.setdefault(("mean", width, d2, int(d)), {})[level] = (
                row["mean_ns_per_sample"], row["opencv_ns_per_sample"], row["mean_x_opencv"])
        elif m := AGREEMENT_ROW.match(name):
            width, d, level = m.groups()
            agreement[(width, int(d), level)] = (row["tool_ns_per_sample"], row["mean_ns_per_sample"],
                                                 row["tool_x_mean"])
    levels.sort(key=list(LEVELS).index)
    order = lambda key: (list(ESTIMATORS).index(key[0]), list(WIDTHS).index(key[1]), key[2], key[3])

    lines = [
        "# Speed",
        "",
        "Generated by `scripts/bench-report` from one run of the benchmark program",
        "(`lisselmark_bench`); run it again to change any figure.",
        "",
        f"- Machine: {facts['processor']} ({', '.join(facts.get('features', [])) or 'no vector features'}), "
        f"{facts['cores']} cores (`nproc`); {facts['compiler']}, Release build.",
        f"- Date: {facts['date']}.",
        f"- The run: pinned to core {facts['pinned_cpu']} with `taskset`, each row {facts['repetitions']} times, "
        f"the best of them shown; load average {facts['load_before']} before the run and {facts['load_after']} "
        "after it (other work on the machine disturbs the figures).",
        "- What each row filters: one 1920 × 1080 4:2:0 frame (the benchmark's content `" + CONTENT + "`: the "
        "bundled sample's frames averaged and scaled up, with Gaussian noise of deviation 5 in 8-bit steps added at "
        "each bit depth), all three planes, on one thread, with the default weights (Gaussian kernels, `sdev` 1.4, "
        "`idev` 7, `cs` 1). The float frame is the 16-bit one with each sample v stored as v / 65535.",
        "- Figures: nanoseconds per output sample, at each vector level the machine runs.",
    ]
    if opencv:
        lines.append("- Against OpenCV: the mean and OpenCV's `bilateralFilter` on the same 8-bit luma plane, "
                     "one thread, timed back to back (best of five calls each): the mean's time divided by "
                     "OpenCV's, at the vector level of the mean named (OpenCV picks its own). OpenCV weighs the taps of a disc in single precision; the "
                     "mean weighs the whole square window in double precision with its rounding fixed.")
    lines += ["", f"![ns per sample at d = 5]({os.path.basename(plot_path)})", ""]

    header = ["estimator", "bits", "`d2`", "d"] + [LEVELS[level] for level in levels]
    if opencv:
        header.append("against OpenCV")
    lines.append("| " + " | ".join(header) + " |")
    lines.append("|" + "---|" * len(header))
    for key in sorted(times, key=order):
        estimator, width, d2, d = key
        cells = [ESTIMATORS[estimator], WIDTHS[width], "on" if d2 == "1" else "off", str(d)]
        cells += [figure(times[key][level]) if level in times[key] else "" for level in levels]
        if opencv:
            cells.append(", ".join(f"{LEVELS[level]} {ratio:.2f}× ({figure(ours)} against {figure(theirs)})"
                                   for level, (ours, theirs, ratio) in sorted(opencv.get(key, {}).items(),
                                                                              key=lambda item: levels.index(item[0]))
                                   if level in levels))
        lines.append("| " + " | ".join(cells) + " |")
    lines += depth_ratios(times, levels)
    lines += agreement_table(agreement, levels)
    with open(page_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    plot(times, levels, opencv, facts, plot_path)


def depth_ratios(times, levels):
    """The medians' time at each width against a narrower one's, from the table's rows."""
    pairs = [("10bit", "8bit"), ("16bit", "8bit"), ("float", "16bit")]
    keys = sorted({(e, d2, d) for (e, w, d2, d) in times if e in ("median", "cwmedian")},
                  key=lambda k: (list(ESTIMATORS).index(k[0]), k[1], k[2]))
    if not keys:
        return []
    header = ["estimator", "`d2`", "d", "level"] + [f"{WIDTHS[a]} bits against {WIDTHS[b]}".replace(
        "float bits", "float") for a, b in pairs]
    lines = ["", "## The medians at each bit depth", "",
             "Each figure is a median's time per sample at one width divided by its time at the other, "
             "from the rows above.", "",
             "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for estimator, d2, d in keys:
        for level in levels:
            cells = [ESTIMATORS[estimator], "on" if d2 == "1" else "off", str(d), LEVELS[level]]
            for wide, narrow in pairs:
                a = times.get((estimator, wide, d2, d), {}).get(level)
                b = times.get((estimator, narrow, d2, d), {}).get(level)
                cells.append(f"{a / b:.2f}×" if a and b else "")
            lines.append("| " + " | ".join(cells) + " |")
    return lines


def agreement_table(agreement, levels):
    """The tool's cost per frame against the plane routine's on the same frame."""
    if not agreement:
        return []
    lines = ["", "## The tool against the rows", "",
             "The lisselmark program filters a clip of the same frame file to file with the default mean "
             "(`--threads 1`, the level forced); its cost per frame is the difference between a long and a short "
             "run (best of five each, the long one filtering at least six frames and about a quarter of a second more), so its start does not "
             "count, divided by the samples of a frame. Beside it, the mean's plane routine on that frame in the "
             "benchmark program, timed in the same rounds.", "",
             "| bits | d | level | tool | plane routine | tool against routine |", "|---|---|---|---|---|---|"]
    for (width, d, level) in sorted(agreement, key=lambda k: (list(WIDTHS).index(k[0]), k[1],
                                                             levels.index(k[2]) if k[2] in levels else 99)):
        tool, routine, ratio = agreement[(width, d, level)]
        lines.append(f"| {WIDTHS[width]} | {d} | {LEVELS[level]} | {figure(tool)} | {figure(routine)} | "
                     f"{ratio:.2f}× |")
    return lines


def plot(times, levels, opencv, facts, plot_path):
    """ns per sample at d = 5, d2 off: a group per estimator, a bar per level and per peer."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.patches
    import matplotlib.pyplot as plt

    widths = [w for w in WIDTHS if any(key[1] == w for key in times)]
    fig, axes = plt.subplots(1, len(widths), figsize=(3.2 * len(widths) + 1, 4), sharey=True)
    if len(widths) == 1:
        axes = [axes]
    bars = levels + (["OpenCV"] if opencv else [])
    step = 0.8 / len(bars)
    shown = []
    for axis, width in zip(axes, widths):
        for b, bar in enumerate(bars):
            xs, ys = [], []
            for e, estimator in enumerate(ESTIMATORS):
                key = (estimator, width, "0", 5)
                if bar == "OpenCV":
                    # OpenCV's time on the best level's run, as it picks its own level.
                    runs = opencv.get(key, {})
                    known = [level for level in runs if level in levels]
                    value = runs[max(known, key=levels.index)][1] if known else None
                else:
                    value = times.get(key, {}).get(bar)
                if value is not None:
                    xs.append(e + (b - (len(bars) - 1) / 2) * step)
                    ys.append(value)
            axis.bar(xs, ys, step, color=f"C{b}", label=LEVELS.get(bar, bar))
            shown += ys
        axis.set_yscale("log")
        axis.set_title(f"{WIDTHS[width]} bits" if width != "float" else "float")
        axis.set_xticks(range(len(ESTIMATORS)), ["mean", "median", "cw median", "fit"])
        axis.grid(axis="y", which="both", alpha=0.3)
    # Log bars start at the axis' foot: put it below the shortest one.
    axes[0].set_ylim(min(shown) / 2, max(shown) * 1.5)
    axes[0].set_ylabel("ns per sample (log scale)")
    names = {**LEVELS, "OpenCV": "OpenCV (8-bit luma)"}
    handles = [matplotlib.patches.Patch(color=f"C{b}", label=names[bar]) for b, bar in enumerate(bars)]
    axes[-1].legend(handles=handles, fontsize="small")
    fig.suptitle(f"d = 5, d2 off, one thread; {facts['processor']}, {facts['date']}", fontsize="medium")
    fig.tight_layout()
    fig.savefig(plot_path, dpi=90, metadata={"Software": None})


def main(argv):
    if len(argv) >= 3 and argv[1] == "run":
        import argparse
        parser = argparse.ArgumentParser(prog="bench_report.py run")
        parser.add_argument("bench")
        parser.add_argument("json")
        parser.add_argument("--cpu", type=int, required=True)
        parser.add_argument("--repetitions", type=int, default=5)
        args = parser.parse_args(argv[2:])
        run(args.bench, args.json, args.cpu, args.repetitions)
    elif len(argv) == 5 and argv[1] == "render":
        render(argv[2], argv[3], argv[4])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
