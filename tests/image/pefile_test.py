"""The shipped images as a reader that this project did not write, Debian's
python3-pefile, reads them: no warning and a valid checksum; the manifest the
one resource; a lookup table of its own that names what the address table
names; the relocations in .reloc, none onto a page that holds them; the
resources in .rsrc; no directory in an executable section; ASLR with high
entropy, NX and Terminal Server awareness. Each check is also shown refusing
a copy of the first image with the fault made in it.

    /usr/bin/python3 pefile_test.py MANIFEST IMAGE...
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

import pefile

MANIFEST, IMAGES = None, []
RT_MANIFEST = 24
FLAGS = [(0x0020, "high-entropy ASLR"), (0x0040, "ASLR"), (0x0100, "NX"),
         (0x8000, "Terminal Server awareness")]
EXECUTE = 0x20000000


def section(image, rva, size):
    """The section that holds [rva, rva + size), or None."""
    for s in image.sections:
        if s.VirtualAddress <= rva and rva + size <= s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData):
            return s
    return None


def name_of(s):
    return s.Name.rstrip(b"\0").decode("ascii", "replace") if s else "no section"


def resource_problems(image, manifest):
    if not hasattr(image, "DIRECTORY_ENTRY_RESOURCE"):
        return ["no resource directory"]
    found = []
    for rtype in image.DIRECTORY_ENTRY_RESOURCE.entries:
        names = rtype.directory.entries if hasattr(rtype, "directory") else [None]
        for name in names:
            langs = name.directory.entries if name and hasattr(name, "directory") else [None]
            for lang in langs:
                data = image.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size) \
                    if lang and hasattr(lang, "data") else None
                found.append((rtype.id, name and name.id, data))
    if [(t, n) for t, n, _ in found] != [(RT_MANIFEST, 1)]:
        return ["resources %s, not the manifest alone" % [(t, n) for t, n, _ in found]]
    if found[0][2] != manifest:
        return ["the manifest resource is not the build's manifest"]
    return []


def import_problems(image):
    if not hasattr(image, "DIRECTORY_ENTRY_IMPORT"):
        return ["no imports"]
    problems = []
    iat_rva = image.OPTIONAL_HEADER.DATA_DIRECTORY[12].VirtualAddress
    iat_end = iat_rva + image.OPTIONAL_HEADER.DATA_DIRECTORY[12].Size
    for entry in image.DIRECTORY_ENTRY_IMPORT:
        dll = entry.dll.decode()
        lookup, first = entry.struct.OriginalFirstThunk, entry.struct.FirstThunk
        if dll.lower() != "kernel32.dll":
            problems.append("imports from %s" % dll)
        if not lookup or lookup == first:
            problems.append("%s: no lookup table of its own" % dll)
            continue
        names = []
        for table in (lookup, first):
            thunks = image.get_import_table(table) or []
            names.append([image.get_string_at_rva(t.AddressOfData + 2) for t in thunks])
        if not names[0] or names[0] != names[1]:
            problems.append("%s: the lookup table names %s, the address table %s" % (dll, names[0], names[1]))
        if not iat_rva <= first < first + 8 * (len(names[1]) + 1) <= iat_end:
            problems.append("%s: the address table lies outside its directory" % dll)
    return problems


def relocation_problems(image):
    directory = image.OPTIONAL_HEADER.DATA_DIRECTORY[5]
    if not directory.Size or not hasattr(image, "DIRECTORY_ENTRY_BASERELOC"):
        return ["no relocations"]
    pages = range(directory.VirtualAddress >> 12, ((directory.VirtualAddress + directory.Size - 1) >> 12) + 1)
    for block in image.DIRECTORY_ENTRY_BASERELOC:
        for fixup in block.entries:
            if fixup.type and (fixup.rva >> 12 in pages or (fixup.rva + 7) >> 12 in pages):
                return ["a fixup at %#x, in a page that holds relocation blocks" % fixup.rva]
    return []


def problems(data, manifest):
    """What the image in data does wrong, as pefile reads it."""
    image = pefile.PE(data=data)
    out = ["pefile: %s" % w for w in image.get_warnings()]
    if not image.verify_checksum():
        out.append("the checksum is not the image's")
    out += resource_problems(image, manifest)
    out += import_problems(image)
    out += relocation_problems(image)
    for index, what, where in [(1, "the import directory", None), (12, "the address table", None),
                               (2, "the resource directory", ".rsrc"), (5, "the relocation directory", ".reloc")]:
        d = image.OPTIONAL_HEADER.DATA_DIRECTORY[index]
        s = section(image, d.VirtualAddress, d.Size)
        if not s:
            out.append("%s lies in no one section" % what)
        elif where and name_of(s) != where:
            out.append("%s lies in %s, not %s" % (what, name_of(s), where))
        elif s.Characteristics & EXECUTE:
            out.append("%s lies in %s, which is executable" % (what, name_of(s)))
    for flag, what in FLAGS:
        if not image.OPTIONAL_HEADER.DllCharacteristics & flag:
            out.append("no %s" % what)
    return out


class Shipped(unittest.TestCase):
    def test_every_image(self):
        for path in IMAGES:
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as f:
                    self.assertEqual(problems(f.read(), MANIFEST), [])


def reseal(data):
    """data with the checksum recomputed, so that the fault made is the only one."""
    image = pefile.PE(data=bytes(data))
    at = image.OPTIONAL_HEADER.get_file_offset() + 64
    struct.pack_into("<I", data, at, image.generate_checksum())
    return data


class Faults(unittest.TestCase):
    """Each fault made in a copy of a good image, which the checks refuse."""

    def setUp(self):
        with open(IMAGES[0], "rb") as f:
            self.good = bytearray(f.read())
        self.image = pefile.PE(data=bytes(self.good))

    def offset(self, rva):
        return self.image.get_offset_from_rva(rva)

    def header(self, name):
        """The file offset of the header of section `name`."""
        return next(s.get_file_offset() for s in self.image.sections if name_of(s) == name)

    def directory(self, index):
        d = self.image.OPTIONAL_HEADER.DATA_DIRECTORY[index]
        return d.VirtualAddress, d.Size

    def fault(self, name):
        data = bytearray(self.good)
        descriptor = self.offset(self.directory(1)[0])
        lookup, first = struct.unpack_from("<I12xI", data, descriptor)
        rsrc, _ = self.directory(2)
        reloc, _ = self.directory(5)
        if name == "checksum":
            data[self.image.OPTIONAL_HEADER.get_file_offset() + 64] ^= 1
            return data
        if name == "warning":
            # A section whose bytes would run past the end of the file.
            struct.pack_into("<I", data, self.header(".reloc") + 16, 0x10000)
        elif name == "no manifest":
            struct.pack_into("<I", data, self.offset(rsrc) + 16, 16)  # the one type becomes RT_VERSION
        elif name == "another resource":
            struct.pack_into("<H", data, self.offset(rsrc) + 14, 2)  # a second type after the first
        elif name == "another manifest":
            text = data.find(MANIFEST)
            data[text + 10] ^= 0x20
        elif name == "the address table as the lookup table":
            struct.pack_into("<I", data, descriptor, first)
        elif name == "lookup names that differ":
            entries = struct.unpack_from("<2Q", data, self.offset(lookup))
            struct.pack_into("<2Q", data, self.offset(lookup), entries[1], entries[0])
        elif name == "relocations outside .reloc":
            data[self.header(".reloc"):self.header(".reloc") + 8] = b".rdata2\0"
        elif name == "resources outside .rsrc":
            data[self.header(".rsrc"):self.header(".rsrc") + 8] = b".rdata2\0"
        elif name == "a fixup in the page of the blocks":
            struct.pack_into("<I", data, self.offset(reloc), reloc)
        elif name == "not Terminal Server aware":
            at = self.image.OPTIONAL_HEADER.get_file_offset() + 70
            struct.pack_into("<H", data, at, struct.unpack_from("<H", data, at)[0] & ~0x8000)
        else:
            raise AssertionError(name)
        return reseal(data)

    def test_each_fault_is_refused(self):
        self.assertEqual(problems(bytes(self.good), MANIFEST), [])
        for name, said in [("checksum", "checksum"), ("warning", "pefile:"),
                           ("no manifest", "not the manifest alone"),
                           ("another resource", "not the manifest alone"),
                           ("another manifest", "not the build's manifest"),
                           ("the address table as the lookup table", "no lookup table of its own"),
                           ("lookup names that differ", "the lookup table names"),
                           ("relocations outside .reloc", "not .reloc"),
                           ("resources outside .rsrc", "not .rsrc"),
                           ("a fixup in the page of the blocks", "in a page that holds relocation blocks"),
                           ("not Terminal Server aware", "no Terminal Server awareness")]:
            with self.subTest(name):
                found = problems(bytes(self.fault(name)), MANIFEST)
                self.assertTrue(any(said in p for p in found), found)

    def test_the_project_check_refuses_the_layout_faults(self):
        """tools/pe.py check, which the build runs, refuses the same faults of the layout."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "pe.py")
        with tempfile.TemporaryDirectory() as folder:
            manifest = os.path.join(folder, "program.manifest")
            with open(manifest, "wb") as f:
                f.write(MANIFEST)
            for name in [None, "checksum", "no manifest", "another resource", "another manifest",
                         "the address table as the lookup table", "lookup names that differ",
                         "relocations outside .reloc", "resources outside .rsrc",
                         "a fixup in the page of the blocks"]:
                with self.subTest(name or "the good copy"):
                    exe = os.path.join(folder, "a.exe")
                    with open(exe, "wb") as f:
                        f.write(self.fault(name) if name else self.good)
                    run = subprocess.run([sys.executable, script, "check", exe, manifest],
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode == 0, name is None, run.stderr)

    def test_objdump_lists_no_other_resource(self):
        """objdump_test.sh, beside this file, passes the good copy and refuses the faulty ones."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "objdump_test.sh")
        with tempfile.TemporaryDirectory() as folder:
            manifest = os.path.join(folder, "program.manifest")
            with open(manifest, "wb") as f:
                f.write(MANIFEST)
            for name, data, passes in [("the good copy", self.good, True),
                                       ("no manifest", self.fault("no manifest"), False),
                                       ("another resource", self.fault("another resource"), False)]:
                with self.subTest(name):
                    exe = os.path.join(folder, "a.exe")
                    with open(exe, "wb") as f:
                        f.write(data)
                    run = subprocess.run([script, manifest, exe], capture_output=True, text=True)
                    self.assertEqual(run.returncode == 0, passes, run.stderr)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        MANIFEST = f.read()
    IMAGES = sys.argv[2:]
    del sys.argv[1:]
    unittest.main()
