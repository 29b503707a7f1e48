"""Runs one e2e test (MODULE.CLASS.METHOD) or class (MODULE.CLASS) for CTest: exit status 0 when
every test passed, 1 when one failed, and SKIPPED (CTest's SKIP_RETURN_CODE) when all that ran passed but some were skipped, so that a fault
this machine cannot make is reported as not run instead of passed. It runs in the Wine lane that
CTest gave it (its "wine" resource), lane 0 when CTest gave none, and fails when it left the lane
otherwise than it found it (wine_session.lane_problems): the next test there would run in that."""

import os
import re
import sys
import unittest

SKIPPED = 77


def main():
    if len(sys.argv) != 2:
        print("usage: run.py MODULE.CLASS[.METHOD]", file=sys.stderr)
        return 2
    lane = re.fullmatch(r"id:(\d+),slots:\d+", os.environ.get("CTEST_RESOURCE_GROUP_0_WINE", ""))
    if lane:
        os.environ["VARNO_WINE_LANE"] = lane.group(1)
    import wine_session  # after the lane is set
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    problems = wine_session.lane_problems() if os.path.exists(wine_session.STATE) else ["the lane was never started"]
    if problems:
        print("The lane after the test:\n  " + "\n  ".join(problems), file=sys.stderr)
    if problems or not result.wasSuccessful() or result.testsRun == 0:
        return 1
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main())
