"""One driver run as the benchmark reads it: each process of the job with when it started and
ended, and the spans measured from them."""

from dataclasses import dataclass

# Wine's shell32 starts winemenubuilder.exe for every shortcut saved. The bench
# disables it; it is then still started, ends at once with this status
# (STATUS_DLL_NOT_FOUND), and is gone before the driver can read its image.
# Now and then it is gone even before the driver can read its status.
MENU_STUB = "winemenubuilder.exe (disabled)"
NOT_FOUND = 0xC0000135


class Unexpected(RuntimeError):
    """A run that did not do what it should: its times would mean nothing."""


def check(cond, what, result=None):
    if not cond:
        boxes = "; boxes: %s" % " | ".join(b["text"].replace("\n", " ") for b in result.boxes) if result else ""
        raise Unexpected(what + boxes)


@dataclass
class Process:
    pid: int
    image: str  # its file name in lower case, or what stands for it when it could not be read
    main: bool
    start: int
    end: int


def image(p, code):
    name = (p.get("image") or "").replace("/", "\\").split("\\")[-1].lower()
    if not name:
        return MENU_STUB if code in (NOT_FOUND, None) else "(image not read, status %s)" % code
    return name


def lifetimes(procs):
    return sum(p.end - p.start for p in procs)


def covered(procs):
    """How long at least one of procs was running: their lifetimes added up, except that a
    process started by one of them while it ran is not counted twice."""
    total, reach = 0, None
    for p in sorted(procs, key=lambda p: p.start):
        if reach is None or p.start > reach:
            total += p.end - p.start
            reach = p.end
        elif p.end > reach:
            total += p.end - reach
            reach = p.end
    return total


class Timeline:
    """The processes of one driver run, all in ms on the driver's clock."""

    def __init__(self, result, what):
        if result.timed_out or result.exit_code != 0:
            raise Unexpected("%s did not end normally: %r" % (what, result))
        self.result = result
        exits = {e["pid"]: e for e in result.events if e["kind"] == "exit"}
        self.procs = []
        for p in result.processes:
            if p["pid"] not in exits:
                raise Unexpected("%s: a process was never seen to end: %r" % (what, result))
            end = exits[p["pid"]]
            self.procs.append(Process(p["pid"], image(p, end.get("code")), bool(p.get("main")), p["t"], end["t"]))
        self.main = [p for p in self.procs if p.main][0]
        self.others = [p for p in self.procs if not p.main]

    def start(self):
        return self.main.start

    def whole(self):
        """From the start of the main process until the last process of the job ended."""
        return max(p.end for p in self.procs) - self.start()

    def life(self):
        return self.main.end - self.main.start

    def waited(self, besides=()):
        """Children that started and ended while the main process lived, except those named."""
        return [p for p in self.others if p.end <= self.main.end and p.image not in besides]

    def of(self, name):
        return [p for p in self.others if p.image == name]

    def first_child_start(self):
        return min(p.start for p in self.others) - self.start()

    def boxes_open(self):
        return sum(b["closedT"] - b["shownT"] for b in self.result.boxes)
