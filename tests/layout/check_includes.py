#!/usr/bin/env python3
"""Holds the base apart from the product and Windows at the edge.

  check_includes.py ROOT          checks the tree at ROOT
  check_includes.py --planted ROOT
      checks copies of ROOT with one bad include planted each time, and fails
      unless the check catches every one

The rules, for the product's sources (base/, shared/, setup/, launcher/,
uninstaller/):
- a file in base/ includes, in quotes, only headers of base/ itself: the base
  knows nothing of the product's shared pieces or of a program;
- only files named *_win.cpp see <windows.h>: they include it themselves or
  through base/win.h, the one header that includes it; nothing else includes
  either.
"""
import os
import re
import shutil
import sys
import tempfile

PRODUCT = ("base", "shared", "setup", "launcher", "uninstaller")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCE = (".h", ".cpp", ".inc")


def sources(root):
    for top in PRODUCT:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def problems(root):
    found = []
    base = set(os.listdir(os.path.join(root, "base")))
    for rel in sources(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            text = f.read()
        folder, name = rel.split(os.sep)[0], os.path.basename(rel)
        windows_side = name.endswith("_win.cpp")
        for kind, header in INCLUDE.findall(text):
            leaf = header.replace("\\", "/").split("/")[-1].lower()
            if kind == '"' and folder == "base" and (header not in base or "/" in header):
                found.append(f"{rel}: the base includes \"{header}\", which is not a base header")
            if leaf == "windows.h" and not windows_side and rel != os.path.join("base", "win.h"):
                found.append(f"{rel}: includes <{header}> but is not a *_win.cpp file")
            if kind == '"' and leaf == "win.h" and not windows_side:
                found.append(f"{rel}: includes \"win.h\" but is not a *_win.cpp file")
    return found


# One bad include of each kind the rules forbid: (file, line added).
PLANTS = (
    ("base/str.cpp", '#include "product.h"'),
    ("base/path.h", '#include "chrome.h"'),
    ("base/search.cpp", '#include "../shared/scripts.h"'),
    ("base/utf.cpp", '#include "win.h"'),
    ("shared/product.cpp", "#include <windows.h>"),
    ("setup/store.cpp", '#include "win.h"'),
    ("base/status.h", "#include <windows.h>"),
)


def planted(root):
    missed = []
    for rel, line in PLANTS:
        with tempfile.TemporaryDirectory() as tmp:
            for top in PRODUCT:
                shutil.copytree(os.path.join(root, top), os.path.join(tmp, top))
            path = os.path.join(tmp, rel)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(line + "\n" + text)
            caught = [p for p in problems(tmp) if p.startswith(rel + ":")]
            print(f"planted {line!r} in {rel}: " + ("; ".join(caught) if caught else "NOT CAUGHT"))
            if not caught:
                missed.append(rel)
    return 1 if missed else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--planted":
        if problems(argv[2]):
            print("the tree itself breaks the rules; run the plain check", file=sys.stderr)
            return 1
        return planted(argv[2])
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = problems(argv[1])
    for p in found:
        print(p, file=sys.stderr)
    if not found:
        print(f"includes: {sum(1 for _ in sources(argv[1]))} files; the base includes only its own headers, only *_win.cpp files see windows.h")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
