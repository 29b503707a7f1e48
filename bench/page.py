"""docs/performance.md from what the benchmark measured, kept in bench/results.json: every figure
formatted into a named field of the template bench/performance.md.in. The product's facts on the
page (names, the pause, the uninstall entry) come from the tests' oracle and the budgets from
tools/budgets.json, as they stand when the page is written; run.py and tools/docs-figures.py put
tests/e2e on the path."""

import dataclasses
import json
import os
import re
import statistics
import typing
from string import Template

import machine as machine_
import oracle
import records

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
TEMPLATE = os.path.join(HERE, "performance.md.in")
BUDGETS = os.path.join(SOURCE, "tools", "budgets.json")
RESULTS = os.path.join(HERE, "results.json")
DOC = os.path.join(SOURCE, "docs", "performance.md")


def budgets():
    """The size budgets the build enforces, in bytes, by name: launcher, uninstaller, setup_own, icon."""
    with open(BUDGETS) as f:
        return json.load(f)


def num(x):
    """x without a fraction when it has none."""
    return int(x) if x == int(x) else x


def med(values):
    return num(statistics.median(values))


def beyond(ours, floor):
    """How ours stands against the floor, in ms, in words."""
    more = num(ours - floor)
    return "%s ms more" % more if more > 0 else "%s ms less" % -more if more < 0 else "as much"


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


def ratios(prefix, top, bottom):
    """<prefix>_<figure>_ratio: the median of top divided by that of bottom, for each figure."""
    out = {}
    for name in figures(top):
        if not isinstance(getattr(top[0], name), list):
            out["%s_%s_ratio" % (prefix, name)] = ratio(med([getattr(r, name) for r in top]),
                                                        med([getattr(r, name) for r in bottom]))
    return out


def install_verdict(f):
    """What the install floor says of ours against NSIS's, in plain words, from the medians."""
    ours, floor, nsis = f["install_whole_median"], f["floor_install_whole_median"], f["nsis_install_whole_median"]
    if floor > nsis:
        lead = ("What makes our install slower than NSIS's are its %s children: the floor, which runs the same "
                "children and does nothing else, needs %s ms for the whole install, against %s ms for NSIS, which "
                "does that work inside its own process." % (f["children"], floor, nsis))
    else:
        lead = ("On this run the %s children did not make the install slower than NSIS's: the floor, which runs "
                "the same children and does nothing else, needed %s ms for the whole install, against %s ms for "
                "NSIS." % (f["children"], floor, nsis))
    # The children, the box and the launcher are the same programs in both: what is ours is the
    # setup's own time beyond the floor's.
    own, floor_own = f["install_own_median"], f["floor_install_own_median"]
    said = (" Our setup spends %s ms in its own process, outside its children's time, against the floor's %s ms"
            % (own, floor_own))
    if own > floor_own:
        tail = (": those %s ms, %s%% of our whole install of %s ms, are ours, what our setup does beyond the least "
                "any program must do for the same job; the rest is the children, the box and the launcher, the "
                "same in the floor." % (num(own - floor_own), round(100 * (own - floor_own) / ours), ours))
    else:
        tail = (", %s: on this run no part of our whole install of %s ms is ours beyond the least any program must "
                "do for the same job." % (beyond(own, floor_own), ours))
    return lead + said + tail


def fields(measured, machine):
    rounds = measured.rounds
    column = {name: [getattr(r, name) for r in rounds] for name in
              ("launcher", "floor", "setup", "uninstall", "floor_setup", "floor_uninstall", "nsis_setup",
               "nsis_uninstall")}
    s, b = measured.sizes, budgets()
    values = oracle.uninstall_values("")
    shortcuts = len(oracle.Locations("", "", "").links)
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
        "size_nsis_own": s.nsis_own, "size_floor": s.floor, "size_floor_setup": s.floor_setup,
        "size_floor_uninstall": s.floor_uninstall,
        "shortcut_count": shortcuts, "children": shortcuts + len(values),
        "ratio_nsis_lzma": ratio(s.nsis_lzma, s.setup), "ratio_nsis_store": ratio(s.nsis_store, s.setup),
        "ratio_own": ratio(s.nsis_own, s.setup_own),
    })
    f.update({"budget_" + name: bytes_ for name, bytes_ in b.items()})
    for prefix, name in (("launcher", "launcher"), ("floor", "floor"), ("install", "setup"),
                         ("floor_install", "floor_setup"), ("nsis_install", "nsis_setup"), ("uninstall", "uninstall"),
                         ("floor_uninstall", "floor_uninstall"), ("nsis_uninstall", "nsis_uninstall")):
        f.update(series(prefix, column[name]))
    # NSIS ÷ ours, and ours ÷ its floor.
    f.update(ratios("install", column["nsis_setup"], column["setup"]))
    f.update(ratios("uninstall", column["nsis_uninstall"], column["uninstall"]))
    f.update(ratios("install_floor", column["setup"], column["floor_setup"]))
    f.update(ratios("uninstall_floor", column["uninstall"], column["floor_uninstall"]))
    launcher = [x.to_chrome for x in column["launcher"]]
    floor = [x.to_chrome for x in column["floor"]]
    f["launcher_floor_ratio"] = ratio(med(launcher), med(floor))
    f["overlap_note"] = ("The ranges of the two overlap: on this run the difference between the medians lies "
                         "within the spread of the runs." if max(min(launcher), min(floor)) <=
                         min(max(launcher), max(floor)) else "")
    f["uninstall_less_pause"] = f["uninstall_whole_median"] - oracle.REMOVAL_PAUSE_MS
    f["install_verdict"] = install_verdict(f)
    f["uninstall_beyond_floor"] = beyond(f["uninstall_own_median"], f["floor_uninstall_own_median"])
    return f


def typed(kind, data):
    """data, read back from JSON, as the record type kind: nested records and lists of them too."""
    hints = typing.get_type_hints(kind)
    out = {}
    for f in dataclasses.fields(kind):
        hint, value = hints[f.name], data[f.name]
        if dataclasses.is_dataclass(hint):
            value = typed(hint, value)
        elif typing.get_origin(hint) is list and dataclasses.is_dataclass(typing.get_args(hint)[0]):
            value = [typed(typing.get_args(hint)[0], v) for v in value]
        out[f.name] = value
    return kind(**out)


def save(path, measured, machine):
    """Keeps one run's results: what it measured and the machine and tree it measured."""
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"machine": dataclasses.asdict(machine), "measured": dataclasses.asdict(measured)}, f, indent=1,
                  ensure_ascii=False)
        f.write("\n")


def load(path=RESULTS):
    """The measured records and the machine of a results file that save wrote."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return typed(records.Measured, data["measured"]), typed(machine_.Machine, data["machine"])


def render(measured, machine):
    """The page's text."""
    with open(TEMPLATE, encoding="utf-8") as t:
        text = Template(t.read()).substitute(fields(measured, machine))
    # A field left empty leaves no empty paragraph behind.
    return re.sub(r"\n{3,}", "\n\n", text)


def write(path=DOC, results=RESULTS):
    """Writes the page at path from the results file."""
    text = render(*load(results))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
