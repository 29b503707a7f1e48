"""The link's last step (tools/pe.py finish: the time stamp, the checksum,
read-only resources) and the image check's readings of the relocations and
the imports (tools/pe.py check), on small images laid out as GNU ld lays
them out.

    python3 pe_test.py TOOLS
"""

import os
import struct
import sys
import tempfile
import unittest

pe = None
OPT_SIZE = 240
ALIGN = 0x200


def relocations(count):
    """A block of `count` 64-bit fixups in the page at 0x1000, padded to 32 bits."""
    entries = [0xA000 | 8 * i for i in range(count)] + [0] * (count % 2)
    return struct.pack("<II%dH" % len(entries), 0x1000, 8 + 2 * len(entries), *entries)


def image(sections, at=0x80, headers=0x400):
    """A PE32+ image in GNU ld's layout: the DOS part, the PE headers at `at`,
    `headers` bytes of headers, then each section's bytes, which are
    (name, length, fill byte), with the flags ld gives them; a length of 0 is
    a section without bytes, a section named .reloc holds relocations and the
    directory points at it."""
    data = bytearray(headers)
    data[:2] = b"MZ"
    data[2:at] = bytes(range(2, at)) if at <= 256 else bytes(at - 2)  # ld's DOS program and message
    struct.pack_into("<I", data, 0x3C, at)
    data[at:at + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", data, at + 4, 0x8664, len(sections), 0x12345678, 0, 0, OPT_SIZE, 0x22)
    opt = at + 24
    struct.pack_into("<H", data, opt, 0x20B)
    struct.pack_into("<II", data, opt + 32, 0x1000, ALIGN)
    struct.pack_into("<I", data, opt + 60, headers)
    struct.pack_into("<I", data, opt + 108, 16)
    rva = 0x1000
    for i, (name, length, fill) in enumerate(sections):
        raw = len(data) if length else 0
        size = -(-length // ALIGN) * ALIGN
        flags = {".text": 0x60000020, ".reloc": 0x42000040, ".rsrc": 0xC0000040, ".bss": 0xC0000080}.get(name, 0x40000040)
        struct.pack_into("<8sIIII12xI", data, opt + OPT_SIZE + 40 * i, name.encode(), length or 0x60, rva,
                         size, raw, flags)
        if name == ".reloc":
            data += relocations((length - 8) // 2)[:length]
            struct.pack_into("<II", data, opt + 112 + 8 * 5, rva, length)
        else:
            data += bytes([fill]) * length
        data += bytes(size - length)
        rva += -(-max(length, 0x60) // 0x1000) * 0x1000
    struct.pack_into("<I", data, opt + 56, rva)
    return data


FOUR = [(".text", 0x2340, 0xCC), (".rdata", 0x1078, 0x11), (".bss", 0, 0), (".reloc", 0x1C, 0x22)]
FIVE = FOUR[:3] + [(".rsrc", 0x40, 0x33)] + FOUR[3:]


class Finish(unittest.TestCase):
    def test_stamp_checksum_and_read_only_resources(self):
        data = image(FIVE)
        before = pe.Image(data)
        with tempfile.TemporaryDirectory() as folder:
            exe = os.path.join(folder, "a.exe")
            with open(exe, "wb") as f:
                f.write(data)
            pe.finish(exe, 1767225600)
            with open(exe, "rb") as f:
                out = f.read()
        img = pe.Image(out)
        self.assertEqual(struct.unpack_from("<I", out, img.stamp_at)[0], 1767225600)
        self.assertEqual(struct.unpack_from("<I", out, img.checksum_at)[0], pe.checksum(out, img.checksum_at))
        self.assertNotEqual(pe.checksum(out, img.checksum_at), 0)
        flags = {name: f for name, _, _, _, _, f in img.sections}
        self.assertEqual(flags[".rsrc"], 0x40000040)
        # Nothing else moves: the sections, their headers but .rsrc's flags.
        self.assertEqual(len(out), len(data))
        self.assertEqual([s[:5] for s in img.sections], [s[:5] for s in before.sections])
        self.assertEqual([f for n, *_, f in img.sections if n != ".rsrc"],
                         [f for n, *_, f in before.sections if n != ".rsrc"])
        self.assertEqual(out[before.headers_end:], data[before.headers_end:])


class Relocations(unittest.TestCase):
    def test_broken_blocks_are_found(self):
        for name, entries in [("a block longer than the directory", struct.pack("<II", 0x1000, 64)),
                              ("a 32-bit fixup", struct.pack("<IIHH", 0x1000, 12, 0x3000, 0)),
                              ("a fixup past the image", struct.pack("<IIHH", 0x9000, 12, 0xA000, 0)),
                              ("a fixup in the blocks' own page", struct.pack("<IIHH", 0x7000, 12, 0xA010, 0))]:
            with self.subTest(name):
                data = image(FOUR)
                img = pe.Image(data)
                rva, _ = img.directory(pe.RELOCATIONS)
                self.assertEqual(rva, 0x7000)
                self.assertEqual(pe.relocation_problems(img), [])
                at = img.offset(rva)
                data[at:at + len(entries)] = entries
                struct.pack_into("<I", data, img.dirs_at + 8 * pe.RELOCATIONS + 4, len(entries))
                self.assertNotEqual(pe.relocation_problems(pe.Image(data)), [])


def with_imports(lookup, thunks):
    """image(FOUR) with one import descriptor in its constants: lookup is
    None (a lookup table of its own, equal to the address table), "shared"
    (the address table itself) or the lookup table's entries; thunks are the
    address table's entries, where "name" reads the one hint and name."""
    data = image(FOUR)
    img = pe.Image(data)
    base = img.sections[1][1]
    name_rva, dll_rva, lookup_rva, first_rva = base + 0x80, base + 0x90, base + 0x40, base + 0x60
    entries = [name_rva if t == "name" else t for t in thunks] + [0]
    if lookup is None:
        lookup = entries
    elif lookup != "shared":
        lookup = [name_rva if t == "name" else t for t in lookup] + [0]
    at = img.offset(base)
    descriptor_lookup = first_rva if lookup == "shared" else lookup_rva
    struct.pack_into("<5I", data, at, descriptor_lookup, 0, 0, dll_rva, first_rva)
    data[at + 20:at + 40] = bytes(20)
    if lookup != "shared":
        struct.pack_into("<%dQ" % len(lookup), data, at + 0x40, *lookup)
    struct.pack_into("<%dQ" % len(entries), data, at + 0x60, *entries)
    data[at + 0x80:at + 0x90] = b"\0\0ExitProcess\0\0\0"
    data[at + 0x90:at + 0xA0] = b"KERNEL32.dll\0\0\0\0"
    struct.pack_into("<II", data, img.dirs_at + 8 * pe.IMPORT, base, 40)
    return pe.Image(data)


class Imports(unittest.TestCase):
    def test_tables_that_read(self):
        self.assertEqual(pe.import_problems(with_imports(None, ["name", "name"])), [])

    def test_broken_tables_are_found(self):
        for name, lookup, thunks, said in [("tables that differ", ["name", 0x10], ["name", "name"], "differ"),
                                           ("the address table as the lookup table", "shared", ["name"], "of its own"),
                                           ("an import by ordinal", [1 << 63 | 7], [1 << 63 | 7], "by ordinal"),
                                           ("a name past the image", [0x900000], [0x900000], "does not read")]:
            with self.subTest(name):
                problems = pe.import_problems(with_imports(lookup, thunks))
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(said, problems[0])


if __name__ == "__main__":
    sys.path.insert(0, sys.argv[1])
    del sys.argv[1:]
    import pe as loaded  # noqa: E402
    pe = loaded
    unittest.main()
