"""Each shipped image's time stamp is the time of the commit it was built from
(SOURCE_DATE_EPOCH when the build was given one), never 0, so that crash
reports and symbol servers can match it to its build.

    python3 stamp_test.py SOURCE IMAGE...
"""

import os
import struct
import subprocess
import sys
import unittest

NO_HISTORY = 1767225600  # 2026-01-01 00:00 UTC, for a tree without git history
SOURCE, IMAGES = None, []


def stamp(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 8)[0]


def commit_time():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    r = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else NO_HISTORY


class Stamp(unittest.TestCase):
    def test_every_image_carries_the_commit_time(self):
        expected = commit_time()
        for image in IMAGES:
            with self.subTest(os.path.basename(image)):
                self.assertEqual(stamp(image), expected)


if __name__ == "__main__":
    SOURCE, IMAGES = sys.argv[1], sys.argv[2:]
    del sys.argv[1:]
    unittest.main()
