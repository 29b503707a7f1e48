"""What the page says of the machine and the tree a run measured: the date, the processor, the
commit and the versions of Wine and NSIS."""

import datetime
import os
import subprocess
from dataclasses import dataclass

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@dataclass
class Machine:
    date: str
    processor: str
    cpus: int
    commit: str
    wine: str
    nsis: str


def git(*args):
    return subprocess.run(["git", "-C", SOURCE] + list(args), capture_output=True, text=True).stdout.strip()


def commit():
    head = git("rev-parse", "--short", "HEAD")
    # What the bench itself writes is no change to the tree it measures.
    written = ("docs/performance.md", "bench/results.json")
    dirty = [line for line in git("status", "--porcelain").splitlines() if not line.endswith(written)]
    return head + (" + uncommitted changes" if dirty else "")


def processor():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def tool_version(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.strip().splitlines()[0]
    except (OSError, IndexError):
        return "unknown"


def machine():
    return Machine(date=datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), processor=processor(),
                   cpus=os.cpu_count() or 0, commit=commit(), wine=tool_version(["wine", "--version"]),
                   nsis=tool_version(["makensis", "-VERSION"]))
