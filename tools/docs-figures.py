"""The figures the docs copy, held against their sources: the budgets (tools/budgets.json), the sizes
the tree builds to (the windows and windows-clang build trees), the manifest the build makes and the
benchmark's last results (bench/results.json).

Each copy stands in a marked block of its page, between "<!-- figures: NAME -->" and
"<!-- /figures -->", which this script writes; docs/performance.md is written whole by the
benchmark's page (bench/page.py). Without --write it compares every block with what its sources
give now, names each one that differs and fails; with --write it writes them again.

    docs-figures.py [--write] [--windows BUILD] [--clang BUILD]

BUILD defaults to build/windows and build/windows-clang: ./test.sh builds both.
"""

import argparse
import difflib
import json
import os
import re
import struct
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(TOOLS)
sys.path[:0] = [os.path.join(SOURCE, "bench"), os.path.join(SOURCE, "tests", "e2e")]
import page  # noqa: E402

COMMAND = "/usr/bin/python3 tools/docs-figures.py --write"
STEP = 512
MARK = re.compile(r"<!-- figures: ([a-z-]+) -->\n(.*?)<!-- /figures -->\n", re.S)


def product_name(macro):
    """An installed file name as shared/product.h defines it, read as the build reads it."""
    with open(os.path.join(SOURCE, "shared", "product.h")) as f:
        for line in f:
            m = re.fullmatch(r'#define %s "([^"]+)"\n' % macro, line)
            if m:
                return m.group(1)
    raise SystemExit("shared/product.h defines no " + macro)


LAUNCHER = product_name("LAUNCHER_FILE_NAME")
UNINSTALLER = product_name("UNINSTALLER_FILE_NAME")
ICON = product_name("ICON_FILE_NAME")
ICON_FILE = os.path.join(SOURCE, "setup", "payload", ICON)


def n(x):
    return "{:,}".format(x)


def steps(x):
    """x rounded up to whole 512-byte steps of the file."""
    return -(-x // STEP) * STEP


class Image:
    """A built image's size, and each section's bytes as the section headers give them."""

    def __init__(self, path):
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            raise SystemExit("%s: %s; build it first (./test.sh builds both trees)" % (path, e.strerror))
        self.path, self.size = path, len(data)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        count, opt_size = struct.unpack_from("<H12xH", data, pe + 6)
        opt = pe + 24
        self.headers = struct.unpack_from("<I", data, opt + 60)[0]  # SizeOfHeaders, as the file holds them
        self.headers_used = opt + opt_size + 40 * count
        self.sections = {}
        for i in range(count):
            at = opt + opt_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode()
            self.sections[name] = struct.unpack_from("<I", data, at + 8)[0]

    def code(self):
        return self.sections[".text"]

    def constants(self):
        return self.sections[".rdata"]


class Build:
    """The three programs of one build tree."""

    def __init__(self, tree):
        bin_ = os.path.join(tree, "bin")
        self.launcher = Image(os.path.join(bin_, LAUNCHER))
        self.uninstaller = Image(os.path.join(bin_, UNINSTALLER))
        self.setup = Image(os.path.join(bin_, "setup.exe"))
        self.carried = self.launcher.size + self.uninstaller.size + os.path.getsize(ICON_FILE)
        self.setup_own = self.setup.size - self.carried


def budgets():
    with open(os.path.join(TOOLS, "budgets.json")) as f:
        return json.load(f)


def table(head, rows):
    """A Markdown table: the first column left, the others right."""
    def line(cells):
        return "|" + "|".join(" %s " % c if c != "" else " " for c in cells) + "|"

    return "\n".join([line(head), "|---|" + "---:|" * (len(head) - 1)] + [line(row) for row in rows]) + "\n"


def budgets_block(src):
    b = budgets()
    return table(["figure", "budget (bytes)"], [
        ["the launcher, `%s`" % LAUNCHER, n(b["launcher"])],
        ["the uninstaller, `%s`" % UNINSTALLER, n(b["uninstaller"])],
        ["the setup's own part: setup.exe less the three files it carries", n(b["setup_own"])],
        ["the icon, `setup/payload/%s`" % ICON, "%s (%s KiB)" % (n(b["icon"]), n(b["icon"] // 1024))
         if b["icon"] % 1024 == 0 else n(b["icon"])],
    ])


def sizes_block(src):
    gcc, clang = src.gcc(), src.clang()

    def pair(f):
        return [n(f(gcc)), n(f(clang))]

    return table(["", "GCC", "clang"], [
        ["the launcher"] + pair(lambda b: b.launcher.size),
        ["its code / its constants"] + ["%s / %s" % (n(b.launcher.code()), n(b.launcher.constants()))
                                        for b in (gcc, clang)],
        ["the uninstaller"] + pair(lambda b: b.uninstaller.size),
        ["its code / its constants"] + ["%s / %s" % (n(b.uninstaller.code()), n(b.uninstaller.constants()))
                                        for b in (gcc, clang)],
        ["the setup's own part"] + pair(lambda b: b.setup_own),
        ["its code"] + pair(lambda b: b.setup.code()),
    ])


def sections_block(src):
    gcc = src.gcc()

    def row(label, image):
        cells = ["%s / %s" % (n(image.headers_used), n(image.headers))]
        for name in (".text", ".rdata", ".rsrc", ".reloc"):
            cells.append("%s / %s" % (n(image.sections[name]), n(steps(image.sections[name]))))
        return [label] + cells + [n(image.size)]

    rows = [row("the launcher", gcc.launcher), row("the uninstaller", gcc.uninstaller), row("setup.exe", gcc.setup)]
    return (table(["image", "headers", "code", "constants", "resources", "relocations", "file"], rows) +
            "\nThe setup's own part is setup.exe less the %s bytes it carries: %s.\n" % (n(gcc.carried),
                                                                                     n(gcc.setup_own)))


def manifest_block(src):
    path = os.path.join(src.windows, "program.manifest")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise SystemExit("%s: %s; build it first" % (path, e.strerror))
    return ("Each of the three programs carries one resource, its manifest (type 24, id 1), built from\n"
            "`shared/program.manifest` without its comments and the blanks between tags (%s bytes):\n\n"
            "```\n%s\n```\n" % (n(len(text.encode("utf-8"))), text))


# What each block is made of, and the sources it is made from.
BLOCKS = {
    "budgets": (budgets_block, "tools/budgets.json"),
    "sizes": (sizes_block, "the windows and windows-clang build trees"),
    "sections": (sections_block, "the windows build tree"),
    "manifest": (manifest_block, "the windows build tree's program.manifest"),
}
# Which page holds which blocks; a page holds each of its blocks once.
PAGES = {
    "docs/building.md": ["budgets", "sizes"],
    "docs/image-layout.md": ["sections"],
    "docs/manifest.md": ["manifest"],
}
PERFORMANCE = "docs/performance.md"


class Sources:
    """The build trees, read once each, when a block first asks."""

    def __init__(self, windows, clang):
        self.windows, self.clang_tree = windows, clang
        self._gcc = self._clang = None

    def gcc(self):
        self._gcc = self._gcc or Build(self.windows)
        return self._gcc

    def clang(self):
        self._clang = self._clang or Build(self.clang_tree)
        return self._clang


def pages(src):
    """Each page's text as it stands and as its sources give it: {page: (now, wanted, [what differs])}."""
    out = {}
    for name, blocks in PAGES.items():
        with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
            now = f.read()
        found = [m.group(1) for m in MARK.finditer(now)]
        if sorted(found) != sorted(blocks):
            raise SystemExit("%s: the figure blocks are %s, where this script writes %s"
                             % (name, ", ".join(found) or "none", ", ".join(blocks)))
        differs = []

        def fill(m):
            make, source = BLOCKS[m.group(1)]
            block = make(src)
            if block != m.group(2):
                differs.append((m.group(1), source, m.group(2), block))
            return "<!-- figures: %s -->\n%s<!-- /figures -->\n" % (m.group(1), block)

        out[name] = (now, MARK.sub(fill, now), differs)
    with open(os.path.join(SOURCE, PERFORMANCE), encoding="utf-8") as f:
        now = f.read()
    wanted = page.render(*page.load())
    sources = "bench/results.json, bench/performance.md.in, tools/budgets.json and the oracle"
    out[PERFORMANCE] = (now, wanted, [("the whole page", sources, now, wanted)] if now != wanted else [])
    return out


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--write", action="store_true", help="write the blocks again from their sources")
    parser.add_argument("--windows", default=os.path.join(SOURCE, "build", "windows"))
    parser.add_argument("--clang", default=os.path.join(SOURCE, "build", "windows-clang"))
    args = parser.parse_args(argv)
    result = pages(Sources(args.windows, args.clang))
    stale = 0
    for name, (now, wanted, differs) in result.items():
        for block, source, old, new in differs:
            stale += 1
            if args.write:
                print("%s: wrote %s again from %s" % (name, block, source))
                continue
            print("%s: %s no longer matches %s" % (name, "block " + block if block in BLOCKS else block, source))
            diff = difflib.unified_diff(old.splitlines(), new.splitlines(), "in the page", "from the source",
                                        n=0, lineterm="")
            print("\n".join("    " + line for line in list(diff)[2:]))
        if args.write and now != wanted:
            with open(os.path.join(SOURCE, name), "w", encoding="utf-8") as f:
                f.write(wanted)
    if stale and not args.write:
        print(("1 figure block of the docs no longer matches its sources" if stale == 1 else
               "%d figure blocks of the docs no longer match their sources" % stale) +
              ": write them again with " + COMMAND)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
