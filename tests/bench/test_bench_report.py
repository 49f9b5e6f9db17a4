#!/usr/bin/env python3
"""bench/bench.py's verdict and its table on a made-up Mac.

Usage: test_bench_report.py BENCH_DIR

The verdict on the wall-time target: met or NOT MET when the single rounds
agree, "not judged" when they spread as on a busy machine or are too few.
The Mac: bench.py run with the system reported as Darwin, stand-ins for the
probes, their baselines, hyperfine, otool, size, strip and sysctl on the
PATH, and a valgrind that must not be called; its table holds what it can
measure and names what it left out.
"""
import contextlib
import io
import os
import stat
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, sys.argv.pop(1))
import bench  # noqa: E402


class Verdict(unittest.TestCase):
    QUIET = [1.00, 1.01, 1.02, 1.02, 1.03, 1.03, 1.04, 1.02, 1.01, 1.03]
    # Single rounds as a loaded 2-core machine gave them.
    BUSY = [0.54, 0.70, 0.90, 1.00, 1.10, 1.30, 1.60, 2.00, 2.56, 0.80]

    def test_judged_only_when_the_rounds_agree(self):
        for case, ratio, rounds, want in (
                ("quiet, within the target", 1.02, self.QUIET, "met"),
                ("quiet, above the target", 1.20, [r + 0.18 for r in self.QUIET], "NOT MET"),
                ("busy, median within the target", 1.00, self.BUSY, "not judged"),
                ("busy, median above the target", 1.20, self.BUSY, "not judged"),
                ("too few rounds", 1.00, [1.00, 1.01, 1.00], "not judged")):
            with self.subTest(case):
                self.assertEqual(bench.judge(ratio, rounds), want)

    def test_the_overall_verdict_says_why_it_was_not_judged(self):
        load = "load average before/after: 9.24 / 6.35 on 2 cores"
        verdict, why = bench.overall_verdict(
            [("hidthermal", "met", self.QUIET), ("keythermal", "not judged", self.BUSY)], load)
        self.assertEqual(verdict, "not judged")
        self.assertIn("too busy to tell: single rounds keythermal 0.54-2.56", why)
        self.assertIn(load, why)
        self.assertEqual(bench.overall_verdict(
            [("hidthermal", "met", self.QUIET), ("keythermal", "NOT MET", self.QUIET)], load),
            ("NOT MET", ""))
        self.assertEqual(bench.overall_verdict([("hidthermal", "met", self.QUIET)], load),
                         ("met", ""))


# Stand-ins: name -> script. hyperfine writes its JSON export with each
# command's run count of times, the baseline 1.0 ms, the probe 1.1 ms and
# the textfile writer 2.5 ms, and CPU times of 0.8 ms user and 0.2 ms system.
STAND_INS = {
    "hyperfine": """#!/usr/bin/env python3
import json, shlex, shutil, sys
args = sys.argv[1:]
runs = int(args[args.index("--runs") + 1])
out = args[args.index("--export-json") + 1]
commands = args[args.index("--export-json") + 2:]
# hyperfine -N splits each command into words as a shell would, unquoting.
for c in commands:
    program = shlex.split(c)[0]
    if not shutil.which(program):
        sys.exit("Error: Failed to run command '%s': No such file or directory" % program)
def seconds(c):
    words = shlex.split(c)
    if words[0] == "sh" and words[1].endswith("/thermal-textfile-floor.sh"):
        return 0.0023
    if words[0] == "sh" and words[1].endswith("/thermal-textfile.sh"):
        return 0.0025
    return 0.0011 if words[0].endswith(("/hidthermal", "/keythermal")) else 0.0010
results = [{"command": c, "times": [seconds(c)] * runs, "user": 0.0008, "system": 0.0002}
           for c in commands]
json.dump({"results": results}, open(out, "w"))
""",
    "otool": """#!/bin/sh
echo "$2:"
printf '\\t/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation (compatibility version 150.0.0, current version 4201.0.0)\\n'
printf '\\t/usr/lib/libSystem.B.dylib (compatibility version 1.0.0, current version 1356.0.0)\\n'
""",
    "size": """#!/bin/sh
printf '__TEXT\\t__DATA\\t__OBJC\\tothers\\tdec\\thex\\n16384\\t16384\\t0\\t4295000064\\t4295032832\\t100010000\\n'
""",
    "strip": """#!/bin/sh
cp "$3" "$2"
""",
    "sysctl": """#!/bin/sh
echo "Apple M4"
""",
    "valgrind": """#!/bin/sh
echo "valgrind called" >&2
exit 1
""",
}
PROBES = {
    "hidthermal": '{"gpu_core_c":null,"gpu_hotspot_c":null,"soc_c":null,"gpu_sensors":0,'
                  '"soc_sensors":0,"status":"sensors_unavailable"}',
    "keythermal": '{"status":"gpu_smc_not_exposed","gpu_smc_c":null,"gpu_sensor_count":0}',
    "baseline_hidthermal": "baseline",
    "baseline_keythermal": "baseline",
}


def write_program(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, stat.S_IRWXU)


class MadeUpMac(unittest.TestCase):
    def test_the_table_holds_what_a_mac_measures_and_names_what_it_left_out(self):
        # A path with a space, as a clone in "my code" has.
        with tempfile.TemporaryDirectory(prefix="bench report ") as scratch:
            tools = os.path.join(scratch, "tools")
            build_bin = os.path.join(scratch, "build", "bin")
            os.makedirs(tools)
            os.makedirs(build_bin)
            for name, text in STAND_INS.items():
                write_program(os.path.join(tools, name), text)
            for name, line in PROBES.items():
                write_program(os.path.join(build_bin, name), "#!/bin/sh\necho '%s'\n" % line)
            path = os.environ["PATH"]
            system = bench.platform.system
            argv = sys.argv
            os.environ["PATH"] = tools + os.pathsep + path
            bench.platform.system = lambda: "Darwin"
            sys.argv = ["bench.py", os.path.join(scratch, "build"), "--runs", "3", "--rounds", "4",
                        "--warmup", "0"]
            table, said = io.StringIO(), io.StringIO()
            try:
                with contextlib.redirect_stdout(table), contextlib.redirect_stderr(said):
                    bench.main()
            finally:
                os.environ["PATH"] = path
                bench.platform.system = system
                sys.argv = argv
        table = table.getvalue()
        said = said.getvalue()

        self.assertIn("Machine: Apple M4, ", table)
        self.assertNotIn("valgrind called", said)
        self.assertNotIn("Instructions executed", table)
        # Wall time: the default machine only, each probe's status and ratio.
        self.assertRegex(table, r"hidthermal +default +sensors_unavailable +1\.100 ms +1\.000 ms +1\.100")
        self.assertRegex(table, r"keythermal +default +gpu_smc_not_exposed +1\.100 ms +1\.000 ms +1\.100")
        self.assertNotIn("services-512", table.split("Left out")[0])
        self.assertIn("Targets: wall ratio on the default machine NOT MET; writer's share of one"
                      " core met; writer against its floor met;", table)
        # The writer: 1 ms of CPU a run, 1/15000 of a core; 2.5 ms against
        # its floor's 2.3 and the probes' 1.1 + 1.1.
        self.assertRegex(table, r"CPU, user\+system \(mean\) +1\.000 ms +a run; the probes it runs: 2\.000 ms")
        self.assertRegex(table, r"share of one core, every 15 s +0\.007 % +<= 0\.50 % met")
        self.assertRegex(table, r"wall \(median\), writer/floor +1\.087 +rounds 1\.087-1\.087 +<= 1\.25 met")
        self.assertRegex(table, r"wall \(median\), writer/probes +1\.136 +writer 2\.500 ms, floor 2\.300 ms")
        # Sizes: the file, no segment sizes passed off as text/data/bss; the
        # libraries otool -L lists.
        self.assertRegex(table, r"hidthermal +\d+ +- +- +-  /System/Library/Frameworks/CoreFoundation"
                                r"\.framework/Versions/A/CoreFoundation /usr/lib/libSystem\.B\.dylib")
        self.assertIn("libraries named (otool -L)", table)
        left_out = table.split("Left out on macOS", 1)[-1]
        for what in ("instructions executed", "services-512 and keys-46", "text, data and bss",
                     "libraries loaded during a run"):
            self.assertIn(what, left_out)
        # What it was doing, on standard error.
        self.assertIn("bench: timing hidthermal against its baseline on the default machine", said)


if __name__ == "__main__":
    unittest.main()
