#!/usr/bin/env python3
"""Benchmark of both probes against a baseline program, printed as a table.

Usage: bench.py BUILD_DIR [--runs N] [--warmup N] [--rounds N]

BUILD_DIR holds bin/{hidthermal,keythermal,baseline_hidthermal,baseline_keythermal}
(`make bench` builds them in build-bench with -O2 -g). Measures, in one run:

- wall time (hyperfine, no shell, medians), probe against its baseline on
  the default simulated machine, a 512-service machine and a machine that
  answers all 46 keys; as ratios, so a slow or busy machine cancels out;
- instructions executed (callgrind): in total, in the probe's own code alone
  (its own source files in its own executable), per visited service or key;
- binary size and the shared libraries each executable needs.

On macOS there is no simulator: the probes read the real machine, the
profiles do not apply and only "default" is run, whatever status the probes
print there (the table shows it; many Macs, and every virtual one, give a
status other than "ok" for one probe or both). Nor is there valgrind: the
table then holds wall times, file sizes and the libraries otool -L lists,
and says what it left out. See bench/README.md.

The table goes to standard output; what it is doing meanwhile, to standard
error. The wall-time target is judged only when the single rounds agree
well enough to tell (JUDGE_SPREAD); on a busy machine the verdict says so.
"""
import argparse
import json
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
# The programs' own source: what "own code" counts.
OWN_SOURCE_DIRS = [os.path.join(REPO, d) + os.sep for d in ("common", "hidthermal", "keythermal")]
TARGET_RATIO = 1.05
# The widest spread of the middle half of the single rounds' ratios (their
# interquartile range) at which the target is judged: twice the margin the
# target allows. Wider, and the machine was too busy to tell.
JUDGE_SPREAD = 2 * (TARGET_RATIO - 1)
CXX_RUNTIMES = ("libstdc++", "libc++", "libsupc++")

PROGRAMS = ("hidthermal", "keythermal")
MACHINES = [
    # name, profile file (None: the built-in default), programs measured on it
    ("default", None, PROGRAMS),
    ("services-512", os.path.join(HERE, "profiles", "services-512.profile"), ("hidthermal",)),
    ("keys-46", os.path.join(HERE, "profiles", "keys-46.profile"), ("keythermal",)),
]


def fail(message):
    print("bench: " + message, file=sys.stderr)
    sys.exit(1)


def progress(message):
    """What the benchmark is doing, on standard error."""
    print("bench: " + message, file=sys.stderr, flush=True)


def machine_env(profile, trace=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("THERMAL_SIM_")}
    for k in ("LD_PRELOAD", "LD_DEBUG"):
        env.pop(k, None)
    if profile:
        env["THERMAL_SIM_PROFILE"] = profile
    if trace:
        env["THERMAL_SIM_TRACE"] = trace
    return env


def report_status(path, profile):
    """The status member of the one line the probe prints; stops the
    benchmark when the probe fails or prints anything else."""
    done = subprocess.run([path], env=machine_env(profile), capture_output=True, text=True)
    lines = done.stdout.splitlines()
    try:
        status = json.loads(lines[0])["status"] if done.returncode == 0 and len(lines) == 1 else None
    except (ValueError, KeyError, TypeError):
        status = None
    if not isinstance(status, str):
        fail("%s did not print one report line (exit %d): %r" % (path, done.returncode, done.stdout))
    return status


# ---- wall time -----------------------------------------------------------


def command_line(*words):
    """One command for hyperfine -N, which splits it into words as a shell
    would: each word quoted, so that a path with a space stays one word."""
    return " ".join(shlex.quote(word) for word in words)


def hyperfine(commands, profile, runs, warmup, workdir, tag):
    """Times each command (a command_line); returns {command: [seconds, ...]}."""
    out = os.path.join(workdir, "hyperfine-%s.json" % tag)
    argv = ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
            "--export-json", out] + list(commands)
    done = subprocess.run(argv, env=machine_env(profile), capture_output=True, text=True)
    if done.returncode != 0:
        fail("hyperfine failed: " + done.stderr.strip())
    with open(out) as f:
        results = json.load(f)["results"]
    return {r["command"]: r["times"] for r in results}


def measure_wall(bins, machines, runs, warmup, rounds, workdir):
    """Per machine and program: (machine, program, status, median probe s,
    median baseline s, ratio of each round).

    Each round times the baseline and the probe back to back, alternating
    which goes first, and the medians are taken over the samples of all
    rounds: drift in the machine's speed then falls on both sides alike."""
    table = []
    for name, profile, progs in machines:
        for prog in progs:
            progress("timing %s against its baseline on the %s machine (%d rounds of %d runs each)"
                     % (prog, name, rounds, runs))
            pair = [command_line(bins["baseline_" + prog]), command_line(bins[prog])]
            samples = {c: [] for c in pair}
            round_ratios = []
            for r in range(rounds):
                order = pair if r % 2 == 0 else pair[::-1]
                got = hyperfine(order, profile, runs, warmup, workdir, "%s-%s-%d" % (name, prog, r))
                for c in pair:
                    samples[c] += got[c]
                round_ratios.append(statistics.median(got[pair[1]]) / statistics.median(got[pair[0]]))
            table.append((name, prog, report_status(bins[prog], profile),
                          statistics.median(samples[pair[1]]),
                          statistics.median(samples[pair[0]]), round_ratios))
    return table


# ---- the textfile writer ---------------------------------------------------

WRITER = os.path.join(REPO, "fleet", "thermal-textfile.sh")
FILTER = os.path.join(REPO, "fleet", "prometheus.awk")
# What an operator asks of a job run every 15 s: its share of one core, and
# what the script costs beyond the least that any writer of its shape (the
# same script with its filter replaced by cat) must.
WRITER_INTERVAL_S = 15
WRITER_SHARE_TARGET = 0.5  # per cent of one core
WRITER_FLOOR_TARGET = 1.25


def writer_floor(workdir):
    """A copy of the writer whose filter is cat, beside a copy of the
    filter (which it checks it can read): the writer's shape at its least."""
    with open(WRITER) as f:
        text = f.read()
    filtered = 'awk -f "$filter"'
    if filtered not in text:
        fail("thermal-textfile.sh no longer runs its filter as %s: the floor cannot be made" % filtered)
    floor = os.path.join(workdir, "thermal-textfile-floor.sh")
    with open(floor, "w") as f:
        f.write(text.replace(filtered, "cat"))
    shutil.copy(FILTER, workdir)
    return floor


def measure_writer(bins, runs, warmup, rounds, workdir):
    """thermal-textfile.sh against its floor and the two probes it runs, on
    the default machine: (median wall s of the writer, of the floor, of
    hidthermal plus keythermal; mean CPU s of the writer and of the probes;
    the writer-to-floor wall ratio of each round)."""
    progress("timing thermal-textfile.sh against its floor and the two probes it runs"
             " (%d rounds of %d runs each)" % (rounds, runs))
    env = machine_env(None)
    env["PATH"] = os.path.dirname(bins["hidthermal"]) + os.pathsep + env.get("PATH", "")
    writer = command_line("sh", WRITER, os.path.join(workdir, "thermal.prom"))
    floor = command_line("sh", writer_floor(workdir), os.path.join(workdir, "floor.prom"))
    commands = [writer, floor, command_line(bins["hidthermal"]), command_line(bins["keythermal"])]
    wall = {c: [] for c in commands}
    cpu = {c: [] for c in commands}
    round_ratios = []
    for r in range(rounds):
        order = commands if r % 2 == 0 else commands[::-1]
        json_out = os.path.join(workdir, "hyperfine-writer-%d.json" % r)
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
                "--export-json", json_out] + order
        done = subprocess.run(argv, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            fail("hyperfine failed on the writer: " + done.stderr.strip())
        with open(json_out) as f:
            results = {x["command"]: x for x in json.load(f)["results"]}
        for c in commands:
            wall[c] += results[c]["times"]
            cpu[c].append(results[c]["user"] + results[c]["system"])
        round_ratios.append(statistics.median(results[writer]["times"]) /
                            statistics.median(results[floor]["times"]))
    probes_wall = statistics.median(wall[commands[2]]) + statistics.median(wall[commands[3]])
    probes_cpu = statistics.mean(cpu[commands[2]]) + statistics.mean(cpu[commands[3]])
    return (statistics.median(wall[writer]), statistics.median(wall[floor]), probes_wall,
            statistics.mean(cpu[writer]), probes_cpu, round_ratios)


def print_writer(row):
    """The writer's table; its two verdicts: the share of one core, and the
    writer against its floor."""
    writer_wall, floor_wall, probes_wall, writer_cpu, probes_cpu, round_ratios = row
    share = 100 * writer_cpu / WRITER_INTERVAL_S
    share_verdict = "met" if share <= WRITER_SHARE_TARGET else "NOT MET"
    ratio = writer_wall / floor_wall
    floor_verdict = judge_against(ratio, round_ratios, WRITER_FLOOR_TARGET)
    print("The textfile writer (thermal-textfile.sh), default machine")
    print("  %-30s %10s  %s" % ("CPU, user+system (mean)", "%.3f ms" % (writer_cpu * 1e3),
                                "a run; the probes it runs: %.3f ms" % (probes_cpu * 1e3)))
    print("  %-30s %10s  <= %.2f %% %s" % ("share of one core, every %d s" % WRITER_INTERVAL_S,
                                          "%.3f %%" % share, WRITER_SHARE_TARGET, share_verdict))
    print("  %-30s %10s  rounds %.3f-%.3f  <= %.2f %s"
          % ("wall (median), writer/floor", "%.3f" % ratio, min(round_ratios), max(round_ratios),
             WRITER_FLOOR_TARGET, floor_verdict))
    print("  %-30s %10s  writer %.3f ms, floor %.3f ms, probes %.3f ms"
          % ("wall (median), writer/probes", "%.3f" % (writer_wall / probes_wall), writer_wall * 1e3,
             floor_wall * 1e3, probes_wall * 1e3))
    print("  (floor: the same script with its filter replaced by cat, which starts as many"
          " processes; probes: hidthermal's median plus keythermal's)")
    print()
    return share_verdict, floor_verdict


# ---- instructions ----------------------------------------------------------


def callgrind(path, profile, workdir, tag):
    out = os.path.join(workdir, "callgrind-%s.out" % tag)
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--compress-strings=no",
            "--compress-pos=no", path]
    done = subprocess.run(argv, env=machine_env(profile), capture_output=True, text=True)
    if done.returncode != 0:
        fail("callgrind failed on %s: %s" % (path, done.stderr.strip()[-500:]))
    return parse_callgrind(out, path)


def parse_callgrind(out, executable):
    """Total instructions, and those executed in the executable's own code:
    self cost of lines of the programs' source files in the executable."""
    executable = os.path.realpath(executable)
    total = None
    own = 0
    obj = file_ = function_file = None
    skip_next = False
    with open(out) as f:
        for line in f:
            line = line.rstrip("\n")
            if skip_next:  # the inclusive cost of a call, not self cost
                skip_next = False
                continue
            if not line:
                continue
            if line[0].isdigit() or line[0] in "+-*":
                if obj == executable and file_ and file_.startswith(tuple(OWN_SOURCE_DIRS)):
                    fields = line.split()
                    if len(fields) >= 2:
                        own += int(fields[1])
                continue
            key, _, value = line.partition("=")
            if key == "ob":
                obj = os.path.realpath(value) if value else value
            elif key == "fl":
                function_file = file_ = os.path.realpath(value)
            elif key in ("fi", "fe"):
                file_ = os.path.realpath(value)
            elif key == "fn":
                file_ = function_file
            elif key == "calls":
                skip_next = True
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
    if total is None:
        fail("no totals in " + out)
    return total, own


def visited(prog, path, profile, workdir):
    """From the run's trace: (services visited, event copies) for hidthermal,
    (keys asked, keys read) for keythermal."""
    trace = os.path.join(workdir, "trace-%s-%s.txt" % (prog, os.path.basename(profile or "default")))
    subprocess.run([path], env=machine_env(profile, trace), capture_output=True)
    with open(trace) as f:
        lines = f.read().splitlines()
    if prog == "hidthermal":
        return (sum(1 for l in lines if l.startswith("IOHIDServiceClientCopyProperty ")),
                sum(1 for l in lines if l.startswith("IOHIDServiceClientCopyEvent ")))
    asked, read = set(), set()
    for l in lines:
        if l.startswith("IOConnectCallStructMethod "):
            message = l.split()[3]
            asked.add(message[:8])
            if message[84:86] == "05":
                read.add(message[:8])
    return len(asked), len(read)


def measure_instructions(bins, machines, workdir):
    rows = []
    for name, profile, progs in machines:
        for prog in progs:
            progress("counting the instructions of %s and its baseline on the %s machine (callgrind)"
                     % (prog, name))
            total, own = callgrind(bins[prog], profile, workdir, "%s-%s" % (name, prog))
            base, _ = callgrind(bins["baseline_" + prog], profile, workdir,
                                "%s-baseline-%s" % (name, prog))
            items, worked = visited(prog, bins[prog], profile, workdir)
            rows.append(dict(machine=name, prog=prog, total=total, own=own, base=base,
                             items=items, worked=worked))
    return rows


# ---- size and libraries ----------------------------------------------------


def sizes(path, workdir):
    """Size of the file stripped of symbols and debug information, and the
    text, data and bss sizes as `size` gives them (None where its output is
    not the Berkeley format: on macOS it gives whole Mach-O segments)."""
    stripped = os.path.join(workdir, os.path.basename(path) + ".stripped")
    done = subprocess.run(["strip", "-o", stripped, path], capture_output=True)
    file_size = os.path.getsize(stripped) if done.returncode == 0 else 0
    done = subprocess.run(["size", path], capture_output=True, text=True)
    text = data = bss = None
    lines = done.stdout.splitlines()
    if done.returncode == 0 and len(lines) > 1 and lines[0].split()[:3] == ["text", "data", "bss"]:
        fields = lines[1].split()
        text, data, bss = int(fields[0]), int(fields[1]), int(fields[2])
    return file_size, text, data, bss


def libraries(path):
    """Shared libraries the executable needs, directly or not, by file name."""
    if platform.system() == "Darwin":
        done = subprocess.run(["otool", "-L", path], capture_output=True, text=True)
        return [l.split()[0] for l in done.stdout.splitlines()[1:] if l.strip()]
    done = subprocess.run(["ldd", path], capture_output=True, text=True)
    names = []
    for l in done.stdout.splitlines():
        l = l.strip()
        if not l or l.startswith("linux-vdso"):
            continue
        names.append(os.path.basename(l.split()[0]))
    return names


def runtime_libraries(prog, path):
    """What the loader maps during a run, the library loaded at run time included."""
    if platform.system() == "Darwin":
        return []
    env = machine_env(None)
    env["LD_DEBUG"] = "files"
    done = subprocess.run([path], env=env, capture_output=True, text=True)
    found = []
    for l in done.stderr.splitlines():
        m = re.search(r"file=(\S+) \[", l)
        if m and os.path.basename(m.group(1)) not in found:
            found.append(os.path.basename(m.group(1)))
    return found


# ---- report ----------------------------------------------------------------


def cpu_model():
    if platform.system() == "Darwin":
        done = subprocess.run(["sysctl", "-n", "machdep.cpu.brand_string"], capture_output=True,
                              text=True)
        if done.returncode == 0 and done.stdout.strip():
            return done.stdout.strip()
    try:
        with open("/proc/cpuinfo") as f:
            for l in f:
                if l.startswith("model name"):
                    return l.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=100, help="timed runs per command and round")
    ap.add_argument("--warmup", type=int, default=10)
    ap.add_argument("--rounds", type=int, default=10, help="alternating rounds per pair")
    args = ap.parse_args()

    # On macOS the probes read the real machine: no profiles, no simulator
    # trace, and no valgrind for instruction counts (see bench/README.md).
    on_mac = platform.system() == "Darwin"
    machines = MACHINES[:1] if on_mac else MACHINES
    counts_instructions = not on_mac
    for tool in ("hyperfine", "size") + (() if on_mac else ("valgrind",)):
        if shutil.which(tool) is None:
            fail("%s is missing; tools/install-deps bench installs it (%s)"
                 % (tool, "with Homebrew, from tools/deps/bench.Brewfile" if on_mac
                    else "with apt-get, from tools/deps/bench.apt"))
    bins = {}
    for prog in PROGRAMS:
        for name in (prog, "baseline_" + prog):
            path = os.path.join(os.path.abspath(args.build), "bin", name)
            if not os.access(path, os.X_OK):
                fail("no " + path + "; build with -DTHERMAL_BENCH=ON")
            bins[name] = path

    # A probe that does not reach the simulated platform would be timed
    # doing nothing. A Mac is measured as it is: its status is in the table.
    for prog in PROGRAMS:
        status = report_status(bins[prog], None)
        if status != "ok" and not on_mac:
            fail("%s does not read the default simulated machine (status %s): nothing to measure"
                 % (prog, status))

    workdir = os.path.join(os.path.abspath(args.build), "bench-results")
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    load_before = os.getloadavg()
    started = time.time()
    wall = measure_wall(bins, machines, args.runs, args.warmup, args.rounds, workdir)
    writer = measure_writer(bins, max(args.runs // 4, 10), max(args.warmup // 4, 2), args.rounds,
                            workdir)
    instructions = measure_instructions(bins, machines, workdir) if counts_instructions else []
    load_after = os.getloadavg()

    print("Machine: %s, %d cores, %s %s" % (cpu_model(), os.cpu_count() or 0, platform.system(),
                                            platform.release()))
    load = "load average before/after: %.2f / %.2f on %d cores" % (load_before[0], load_after[0],
                                                                   os.cpu_count() or 0)
    print("Date: %s   %s   (%.0f s)" % (time.strftime("%Y-%m-%d %H:%M"), load, time.time() - started))
    print()
    print("Wall time, median of %d runs each (%d rounds x %d, %d warmup), probe against its baseline"
          % (args.rounds * args.runs, args.rounds, args.runs, args.warmup))
    print("  %-11s %-13s %-29s %10s %10s %7s  %-13s %s" % ("program", "machine", "status", "probe",
                                                           "baseline", "ratio", "rounds", "target"))
    verdicts = []
    for name, prog, status, probe, base, round_ratios in wall:
        ratio = probe / base
        target = ""
        if name == "default":
            verdict = judge(ratio, round_ratios)
            target = "<= %.2f %s" % (TARGET_RATIO, verdict)
            verdicts.append((prog, verdict, round_ratios))
        spread = "%.3f-%.3f" % (min(round_ratios), max(round_ratios))
        print("  %-11s %-13s %-29s %7.3f ms %7.3f ms %7.3f  %-13s %s"
              % (prog, name, status, probe * 1e3, base * 1e3, ratio, spread, target))
    print("  (ratio: median probe / median baseline over all rounds; rounds: lowest and highest"
          " ratio of a single round; status: what the probe printed on that machine)")
    if any(row[2] != "ok" for row in wall):
        print("  (a probe whose status is not ok stopped early: its time is that of the run it made,"
              " not of a full reading)")
    print()
    share_verdict, floor_verdict = print_writer(writer)
    if counts_instructions:
        print_instructions(instructions)
    cxx_free = print_sizes(bins, workdir, on_mac)
    print()
    if on_mac:
        print("Left out on macOS (see bench/README.md):")
        print("  instructions executed: valgrind does not run here; /usr/bin/time -l gives the whole")
        print("    process's instructions retired, without the probe's own share")
        print("  the simulated machines services-512 and keys-46: the probes read this Mac")
        print("  text, data and bss: size gives whole Mach-O segments here")
        print("  libraries loaded during a run: only those the executable names (otool -L), not")
        print("    IOKit as hidthermal opens it at run time")
        print()
    verdict, why = overall_verdict(verdicts, load)
    print("Targets: wall ratio on the default machine %s; writer's share of one core %s;"
          " writer against its floor %s; C++ runtime among the libraries: %s"
          % (verdict, share_verdict, floor_verdict, "none" if cxx_free else "PRESENT"))
    if why:
        print("  (" + why + ")")
    print("(raw hyperfine%s files: %s)" % ("" if on_mac else " and callgrind", workdir))


def judge(ratio, round_ratios):
    """met, NOT MET, or "not judged" when the single rounds disagree too
    much (or are too few) to tell a difference of the target's size."""
    return judge_against(ratio, round_ratios, TARGET_RATIO)


def judge_against(ratio, round_ratios, target):
    """judge, for a target of its own: the spread allowed is twice the
    target's margin, as for the probes."""
    if len(round_ratios) < 4:
        return "not judged"
    q1, _, q3 = statistics.quantiles(round_ratios, n=4)
    if q3 - q1 > 2 * (target - 1):
        return "not judged"
    return "met" if ratio <= target else "NOT MET"


def overall_verdict(verdicts, load):
    """The verdict over every program (met, NOT MET or not judged), and why
    where it was not judged."""
    unjudged = [(prog, rounds) for prog, verdict, rounds in verdicts if verdict == "not judged"]
    if any(verdict == "NOT MET" for _, verdict, _ in verdicts):
        return "NOT MET", ""
    if not unjudged:
        return "met", ""
    if any(len(rounds) < 4 for _, rounds in unjudged):
        return "not judged", "too few rounds to tell noise from a difference: give --rounds 4 or more"
    spreads = ", ".join("%s %.2f-%.2f" % (prog, min(rounds), max(rounds)) for prog, rounds in unjudged)
    return "not judged", ("the machine was too busy to tell: single rounds %s, their middle half"
                          " wider than %.2f; %s; run again when it is quiet"
                          % (spreads, JUDGE_SPREAD, load))


def print_instructions(instructions):
    print("Instructions executed (callgrind)")
    print("  %-11s %-13s %10s %10s %10s %9s %8s %9s" % ("program", "machine", "total", "baseline",
                                                       "above", "own code", "visited", "own/item"))
    for r in instructions:
        print("  %-11s %-13s %10d %10d %10d %9d %4d %-3s %9.1f"
              % (r["prog"], r["machine"], r["total"], r["base"], r["total"] - r["base"], r["own"],
                 r["items"], "svc" if r["prog"] == "hidthermal" else "key",
                 r["own"] / r["items"] if r["items"] else 0.0))
    # What one more unit of work costs: the larger machine against the default.
    for prog, unit in (("hidthermal", "visited service"), ("keythermal", "answered key")):
        rows = [r for r in instructions if r["prog"] == prog]
        small = next(r for r in rows if r["machine"] == "default")
        large = next(r for r in rows if r["machine"] != "default")
        key = "items" if prog == "hidthermal" else "worked"
        extra = large[key] - small[key]
        if extra > 0:
            above = ((large["total"] - large["base"]) - (small["total"] - small["base"])) / extra
            own = (large["own"] - small["own"]) / extra
            print("  per extra %s (%s against default, %d more): %.0f in all, %.1f in own code"
                  % (unit, large["machine"], extra, above, own))
    print("  (above: the probe's instructions beyond its baseline's, platform calls included;"
          " own code: lines of the probe's own sources)")
    print()


def print_sizes(bins, workdir, on_mac):
    """Prints sizes and libraries; returns whether no probe brings a C++ runtime."""
    print("Size and shared libraries")
    print("  %-20s %8s %7s %6s %5s  %s" % ("executable", "stripped", "text", "data", "bss",
                                           "libraries named (otool -L)" if on_mac
                                           else "libraries needed (ldd) / mapped in a run"))
    cxx_free = True
    for name in ("hidthermal", "baseline_hidthermal", "keythermal", "baseline_keythermal"):
        path = bins[name]
        size, text, data, bss = sizes(path, workdir)
        needed = libraries(path)
        mapped = runtime_libraries(name, path)
        if name in PROGRAMS and [l for l in needed + mapped if os.path.basename(l).startswith(CXX_RUNTIMES)]:
            cxx_free = False
        extra = [l for l in mapped if l not in needed and not l.startswith("ld-linux")]
        print("  %-20s %8d %7s %6s %5s  %s%s" % (name, size, shown(text), shown(data), shown(bss),
                                                 " ".join(needed),
                                                 (" + run time: " + " ".join(extra)) if extra else ""))
    return cxx_free


def shown(number):
    return "-" if number is None else str(number)


if __name__ == "__main__":
    main()
