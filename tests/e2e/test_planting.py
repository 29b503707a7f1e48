"""A DLL planted beside a program is never loaded.

setup.exe runs from Downloads, where anyone can put a file beside it. The
libraries that user32.dll loads by name at the first box (uxtheme.dll among
them) must come from system32 all the same. Wine prefers its own builtin DLLs
and would never take a planted one; with uxtheme=n,b it searches for a native
uxtheme.dll first, the application's folder included, as Windows does. The
override is read from the Unix environment of the wine command alone.

A second planted file, PROGRAM.exe.manifest, could redirect uxtheme.dll to
the program's folder ahead of every search the program restricts; the
programs' own manifest makes the system ignore it. It must survive a resource
editor: one that adds an icon or a version record keeps what the image has
only if it finds it.
"""

import os
import shutil
import struct
import unittest

import oracle
import programs
from testcase import Case, WineTest
from wine_session import DLL_OVERRIDES, winpath

PLANT_NATIVE = {"WINEDLLOVERRIDES": DLL_OVERRIDES + ";uxtheme=n,b"}

RT_MANIFEST, RT_RCDATA = 24, 10
# What a resource editor adds beside the manifest: a record that fits in the room the resources
# already have in the file, and one of an icon's size, for which their section grows and every
# section after it moves.
ADDITIONS = [
    ("record", (RT_RCDATA, 101, 0x409, b"Added by a resource editor.\n")),
    ("icon-sized", (RT_RCDATA, 102, 0x409, bytes(range(256)) * 24)),
]


# What a web page could download beside setup.exe: a manifest that sends
# uxtheme.dll to the program's own folder.
PLANTED_MANIFEST = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Planted.Application" version="1.0.0.0" processorArchitecture="amd64"/>
  <file name="uxtheme.dll"/>
</assembly>
"""


def plant(case, program, name, folder="app", manifest=False):
    """A folder of its own holding a copy of program as name, the planted DLL as uxtheme.dll
    and, if asked, the planted manifest as name.manifest."""
    folder = case.file(folder)
    os.makedirs(folder)
    exe = os.path.join(folder, name)
    shutil.copyfile(program, exe)
    shutil.copyfile(programs.PLANTED_DLL, os.path.join(folder, "uxtheme.dll"))
    if manifest:
        with open(exe + ".manifest", "w", encoding="utf-8") as f:
            f.write(PLANTED_MANIFEST)
    return folder, exe


def drop_own_manifest(exe):
    """Empties the image's resource directory in place: the same program without a manifest of its own."""
    with open(exe, "r+b") as f:
        data = bytearray(f.read())
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        resources = pe + 24 + 112 + 8 * 2  # PE32+: the data directories follow 112 bytes of optional header
        assert struct.unpack_from("<II", data, resources) != (0, 0), "the image has no resources to drop"
        struct.pack_into("<II", data, resources, 0, 0)
        f.seek(0)
        f.write(data)


def image_parts(exe):
    """The image's sections but the resources', {name: the bytes the file holds for it}, and where each
    data directory but the resources' and the certificates' (a file offset) lies: {index: (section,
    offset in it, size)}."""
    with open(exe, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    sections, headers = {}, []
    for i in range(count):
        name, virtual, rva, raw, at = struct.unpack_from("<8sIIII", data, pe + 24 + optional + 40 * i)
        name = name.rstrip(b"\0").decode()
        headers.append((name, rva, max(virtual, raw)))
        if name != ".rsrc":
            sections[name] = data[at:at + min(virtual, raw)]
    directories = {}
    for i in range(struct.unpack_from("<I", data, pe + 24 + 108)[0]):  # PE32+
        rva, size = struct.unpack_from("<II", data, pe + 24 + 112 + 8 * i)
        if rva and i not in (2, 4):
            name, start = next(((n, r) for n, r, span in headers if r <= rva < r + span), (None, 0))
            directories[i] = (name, rva - start, size)
    return sections, directories


def changed_parts(original, edited):
    """What an edit of the resources did to the rest of the image, wherever in the file and the
    address space it moved each section: {part: how it changed}, empty when it left all as they were."""
    (sections_before, directories_before), (sections_after, directories_after) = image_parts(original), \
        image_parts(edited)
    out = {}
    for name in sorted(set(sections_before) | set(sections_after)):
        a, b = sections_before.get(name), sections_after.get(name)
        if a is None or b is None:
            out["section " + name] = "added" if a is None else "gone"
        elif a != b:
            diff = [i for i in range(min(len(a), len(b))) if a[i] != b[i]]
            out["section " + name] = "%d of %d bytes changed from offset %#x%s" % (
                len(diff), len(a), diff[0] if diff else min(len(a), len(b)),
                "" if len(a) == len(b) else ", %d bytes long now" % len(b))
    for i in sorted(set(directories_before) | set(directories_after)):
        if directories_before.get(i) != directories_after.get(i):
            out["directory %d" % i] = "%s, now %s" % (directories_before.get(i), directories_after.get(i))
    return out


def markers(folder):
    """What the planted DLL left: {marker file: path of the program that loaded it}."""
    out = {}
    for name in os.listdir(folder):
        if name.startswith("planted-"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                out[name] = f.read()
    return out


class PlantingTest(WineTest):
    def test_the_control_loads_it(self):
        # The override works on this Wine: a program that loads user32.dll the plain way and
        # shows a box gets the planted uxtheme.dll.
        case = Case("planting-control")
        folder, exe = plant(case, programs.NAIVE_EXE, "naive.exe")
        r = case.run(exe, answers=["ok"], unix_env=PLANT_NATIVE)
        self.assertEqual(len(r.boxes), 1, r)
        self.assertEqual(r.boxes[0]["text"], "naive")
        self.assertEqual(list(markers(folder).values()), [winpath(exe)])

    PROGRAMS = [
        # label, program, its name, answers, first box's text
        ("setup", programs.SETUP_EXE, "setup.exe", ["ok"], oracle.COMPLETED),
        ("launcher", programs.LAUNCHER_EXE, oracle.LAUNCHER, ["ok"], oracle.CHROME_MISSING),
        ("uninstaller", programs.UNINSTALLER_EXE, oracle.UNINSTALLER, ["no"], oracle.CONFIRM),
    ]

    def run_planted(self, case, label, exe, answers, text):
        if label == "setup":
            case.put_chrome()
        r = case.run(exe, answers=answers, unix_env=PLANT_NATIVE)
        self.assertEqual(r.exit_code, 0, r)
        # The box was shown, so user32.dll loaded what it loads by name.
        self.assertGreaterEqual(len(r.boxes), 1, r)
        self.assertEqual(r.boxes[0]["text"], text)

    def test_the_programs_never_load_it(self):
        for label, program, name, answers, text in self.PROGRAMS:
            for manifest in (False, True):
                with self.subTest(label, manifest=manifest):
                    case = Case("planting-%s-%s" % (label, "manifest" if manifest else "dll"))
                    folder, exe = plant(case, program, name, manifest=manifest)
                    self.run_planted(case, label, exe, answers, text)
                    self.assertEqual(markers(folder), {})

    def test_a_planted_manifest_redirects_the_same_program_without_its_own(self):
        # The same image with its resource directory emptied takes the planted
        # manifest, and with it the planted DLL: the case above can see the fault.
        for label, program, name, answers, text in self.PROGRAMS:
            with self.subTest(label):
                case = Case("planting-%s-bare" % label)
                folder, exe = plant(case, program, name, manifest=True)
                drop_own_manifest(exe)
                self.run_planted(case, label, exe, answers, text)
                self.assertEqual(list(markers(folder).values()), [winpath(exe)])

    def test_a_resource_editor_keeps_the_manifest(self):
        # A copy given one more resource through the resource-update API keeps every resource it had,
        # the manifest among them, and its code and data, and still ignores a planted manifest.
        for label, program, name, answers, text in self.PROGRAMS:
            for size, added in ADDITIONS:
                with self.subTest(label, added=size):
                    case = Case("planting-%s-edited-%s" % (label, size))
                    edited = case.file(name)
                    shutil.copyfile(program, edited)
                    before = programs.image_resources(case, program)
                    self.assertEqual([r[:2] for r in before if r[0] == RT_MANIFEST], [(RT_MANIFEST, 1)], before)
                    self.assertEqual(programs.add_resource(case, edited, *added[1:]), {"failed": None})
                    with self.subTest(label, added=size, check="resources"):
                        self.assertCountEqual(programs.image_resources(case, edited), before + [added])
                    with self.subTest(label, added=size, check="the rest of the image"):
                        self.assertEqual(changed_parts(program, edited), {})
                    with self.subTest(label, added=size, check="planted manifest"):
                        folder, exe = plant(case, edited, name, manifest=True)
                        self.run_planted(case, label, exe, answers, text)
                        self.assertEqual(markers(folder), {})


if __name__ == "__main__":
    unittest.main()
