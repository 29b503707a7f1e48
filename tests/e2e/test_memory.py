"""Memory the programs hold stays bounded whatever the environment holds: the program search over a
PATH and a PATHEXT of 32,767 characters each, the most a variable can hold, probes every
candidate in one buffer, so a run needs about what a run over the usual values needs."""

import oracle
import programs
from testcase import Case, WineTest
from wine_session import winpath

LONGEST = 32767  # characters in an environment variable's value
# More than any run of the programs needs beside the search: a search that held each of its
# hundred thousand candidates (hundreds of bytes each, in UTF-8 and UTF-16) would take hundreds.
BOUND = 16 << 20


def fill(first, item, sep=";"):
    """first, then numbered copies of item, each after sep, as many as fit in the longest value."""
    out, n = first, 0
    while True:
        nxt = "%s%s%05d" % (sep, item, n)
        if len(out) + len(nxt) > LONGEST:
            return out
        out, n = out + nxt, n + 1


class MemoryTest(WineTest):
    def chrome_missing(self, case, env):
        """The launcher with no Chrome anywhere, so that its search goes through every candidate; the
        peak memory of its process when it shows that it found none."""
        r = case.run(programs.LAUNCHER_EXE, answers=["ok"], env=env, timeout_ms=180000)
        self.assertEqual(r.exit_code, 0, r)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertBox(r.boxes[0], oracle.CHROME_MISSING, "warning")
        peak = r.boxes[0]["peakWorkingSet"]
        self.assertGreater(peak, 0, "the driver read the process's memory")
        return peak

    def test_search_over_the_longest_path_and_pathext(self):
        case = Case("memory-search")
        usual = self.chrome_missing(case, {})
        # Folders that do not exist, each about a hundred characters, after the case's own.
        path = fill(case.env["PATH"], winpath(case.file("nowhere")) + "\\" + "d" * 60)
        pathext = fill(".COM;.EXE", "." + "x" * 90)
        self.assertGreater(len(path), LONGEST - 200)
        self.assertGreater(len(pathext), LONGEST - 200)
        hostile = self.chrome_missing(case, {"PATH": path, "PATHEXT": pathext})
        self.assertLess(hostile - usual, BOUND, "peak %d bytes against %d with the usual values" % (hostile, usual))
