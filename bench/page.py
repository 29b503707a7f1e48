"""docs/performance.md from what the benchmark measured: every figure formatted into a named field
of the template bench/performance.md.in. The product's facts on the page (names, the pause, the
uninstall entry) come from the tests' oracle; run.py puts tests/e2e on the path."""

import dataclasses
import json
import os
import re
import statistics
from string import Template

import oracle

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TEMPLATE = os.path.join(HERE, "performance.md.in")
BUDGETS = os.path.join(SOURCE, "tools", "budgets.json")


def budgets():
    """The size budgets the build enforces, in bytes, by name: launcher, uninstaller, setup_own, icon."""
    with open(BUDGETS) as f:
        return json.load(f)


def med(values):
    m = statistics.median(values)
    return int(m) if m == int(m) else m


def cell(values):
    return "%s (%s–%s)" % (med(values), min(values), max(values))


def ratio(a, b):
    return "%.2f" % (a / b) if b else "—"


def counted(lists):
    """How many of each name the runs had, e.g. "powershell.exe ×2, reg.exe ×7" ("×1–2" where runs differed)."""
    every = sorted({name for names in lists for name in names})
    parts = []
    for name in every:
        counts = [names.count(name) for names in lists]
        lo, hi = min(counts), max(counts)
        parts.append("%s ×%s" % (name, lo if lo == hi else "%d–%d" % (lo, hi)))
    return ", ".join(parts) or "none"


def figures(records):
    """The names of a record type's figures: its fields and its properties."""
    kind = type(records[0])
    return [f.name for f in dataclasses.fields(kind)] + [n for n, v in vars(kind).items() if isinstance(v, property)]


def series(prefix, records):
    """Fields for each figure of records, one record a run: <prefix>_<figure> the cell, and _median,
    _min and _max; for lists of names, the names counted."""
    out = {}
    for name in figures(records):
        values = [getattr(r, name) for r in records]
        key = "%s_%s" % (prefix, name)
        if isinstance(values[0], list):
            out[key] = counted(values)
        else:
            out.update({key: cell(values), key + "_median": med(values), key + "_min": min(values),
                        key + "_max": max(values)})
    return out


def ratios(prefix, ours, theirs):
    """<prefix>_<figure>_ratio: the median of theirs divided by that of ours, for each figure."""
    out = {}
    for name in figures(ours):
        if not isinstance(getattr(ours[0], name), list):
            out["%s_%s_ratio" % (prefix, name)] = ratio(med([getattr(r, name) for r in theirs]),
                                                        med([getattr(r, name) for r in ours]))
    return out


def fields(measured, machine):
    rounds = measured.rounds
    column = {name: [getattr(r, name) for r in rounds] for name in
              ("launcher", "floor", "setup", "uninstall", "nsis_setup", "nsis_uninstall")}
    s, b = measured.sizes, budgets()
    values = oracle.uninstall_values("")
    f = dict(dataclasses.asdict(machine))
    f.update({
        "load_before": measured.load_before, "load_after": measured.load_after, "runs": len(rounds),
        "dropped_summary": "no round was dropped" if not measured.dropped else "%d round%s dropped and run again "
        "(below)" % (len(measured.dropped), "" if len(measured.dropped) == 1 else "s"),
        "dropped_items": "".join("- A round was dropped whole and run again, since one of its runs went wrong: "
                                 "%s.\n" % reason for reason in measured.dropped),
        "launcher_name": oracle.LAUNCHER, "uninstaller_name": oracle.UNINSTALLER, "icon_name": oracle.ICON,
        "folder": oracle.FOLDER, "product": oracle.PRODUCT, "uninstall_key": oracle.UNINSTALL_KEY,
        "value_count": len(values),
        "value_names": ", ".join(name if kind == "REG_SZ" else "%s (%s %s)" % (name, kind[len("REG_"):], data)
                                 for name, (kind, data) in values.items()),
        "chrome_folder": "\\".join(("%PROGRAMFILES%",) + oracle.CHROME_FOLDER),
        "pause": oracle.REMOVAL_PAUSE_MS, "pause_statement": oracle.REMOVAL_SCRIPT.split(";")[0],
        "size_launcher": s.launcher, "size_uninstaller": s.uninstaller, "size_icon": s.icon, "size_setup": s.setup,
        "size_setup_own": s.setup_own, "size_nsis_lzma": s.nsis_lzma, "size_nsis_store": s.nsis_store,
        "size_nsis_own": s.nsis_own, "size_floor": s.floor,
        "ratio_nsis_lzma": ratio(s.nsis_lzma, s.setup), "ratio_nsis_store": ratio(s.nsis_store, s.setup),
        "ratio_own": ratio(s.nsis_own, s.setup_own),
    })
    f.update({"budget_" + name: bytes_ for name, bytes_ in b.items()})
    for prefix, name in (("launcher", "launcher"), ("floor", "floor"), ("install", "setup"),
                         ("nsis_install", "nsis_setup"), ("uninstall", "uninstall"),
                         ("nsis_uninstall", "nsis_uninstall")):
        f.update(series(prefix, column[name]))
    f.update(ratios("install", column["setup"], column["nsis_setup"]))
    f.update(ratios("uninstall", column["uninstall"], column["nsis_uninstall"]))
    launcher = [x.to_chrome for x in column["launcher"]]
    floor = [x.to_chrome for x in column["floor"]]
    f["launcher_floor_ratio"] = ratio(med(launcher), med(floor))
    f["overlap_note"] = ("The ranges of the two overlap: on this run the difference between the medians lies "
                         "within the spread of the runs." if max(min(launcher), min(floor)) <=
                         min(max(launcher), max(floor)) else "")
    f["uninstall_less_pause"] = f["uninstall_whole_median"] - oracle.REMOVAL_PAUSE_MS
    return f


def write(path, measured, machine):
    with open(TEMPLATE, encoding="utf-8") as t:
        text = Template(t.read()).substitute(fields(measured, machine))
    # A field left empty leaves no empty paragraph behind.
    text = re.sub(r"\n{3,}", "\n\n", text)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
