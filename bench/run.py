"""The benchmark under Wine: measures, keeps the results in bench/results.json and writes
docs/performance.md from them (bench/page.py).

bench.sh builds everything first, the NSIS installers into build/bench, and then runs this; the
floors are built here (bench/floors.py), once the Wine user's folders are known. It uses the e2e
harness (tests/e2e) on a Wine prefix of its own under build/bench/e2e, and stops the processes it
started when it ends.

Environment: BENCH_RUNS (counted runs of each program, default 11).
"""

import os
import shutil
import signal
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(SOURCE, "build", "bench")
WORK = os.environ.setdefault("VARNO_E2E_WORK", os.path.join(OUT, "e2e"))
# Wine links the prefix's user folders to $HOME and, when a shortcut is made,
# writes menu entries and icons there: a home of the bench's own keeps all of
# that inside the build tree.
HOME = os.path.join(WORK, "home")
os.makedirs(HOME, exist_ok=True)
os.environ["HOME"] = HOME

sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import machine  # noqa: E402
import measure  # noqa: E402
import page  # noqa: E402
import programs  # noqa: E402
import wine_session  # noqa: E402
from testcase import CASES  # noqa: E402


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    for old in (CASES, programs.SHOTS):
        shutil.rmtree(old, ignore_errors=True)
    wine_session.up()
    try:
        measured = measure.measure(OUT)
    finally:
        wine_session.down()
    page.save(page.RESULTS, measured, machine.machine())
    page.write()
    print("wrote %s and %s" % (os.path.relpath(page.RESULTS, SOURCE), os.path.relpath(page.DOC, SOURCE)))


if __name__ == "__main__":
    main()
