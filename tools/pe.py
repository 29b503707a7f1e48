#!/usr/bin/env python3
"""The last step of each program's link, and the image check.

    pe.py finish EXE STAMP       write the time stamp and the checksum, make .rsrc read-only
    pe.py check EXE MANIFEST     the one resource is MANIFEST, in .rsrc; the relocations in
                                 .reloc read as whole blocks, none onto a page that holds
                                 them; every import is by name, with a lookup table of its
                                 own; no section writable and executable, nor the imports,
                                 the resources or the relocations in an executable one

finish stays after the link for what the linkers do not do themselves:
- the time stamp is the commit's, which the build writes to STAMP (seconds
  since 1970) while it runs; lld 14 takes no SOURCE_DATE_EPOCH, and GNU ld
  takes it only from its environment, which the link rule would need a
  wrapper to set from STAMP;
- lld 14 writes no checksum, and one written before the stamp would be wrong;
- GNU ld marks .rsrc writable whatever its inputs ask (bfd's table of known
  sections), where Microsoft's linker and lld write it read-only.
"""

import struct
import sys

IMPORT = 1              # indexes of the data directories
RESOURCE = 2
SECURITY = 4
RELOCATIONS = 5
ADDRESS_TABLE = 12
RT_MANIFEST = 24
WRITE, EXECUTE = 0x80000000, 0x20000000


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an image")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = self.pe + 4
        self.stamp_at = coff + 4
        count, opt_size = struct.unpack_from("<H12xH", data, coff + 2)
        opt = coff + 20
        if struct.unpack_from("<H", data, opt)[0] != 0x20B:
            raise ValueError("not a 64-bit image")
        self.checksum_at = opt + 64
        self.opt = opt
        self.section_table = opt + opt_size
        self.headers_end = opt + opt_size + 40 * count
        self.dirs_at = opt + 112
        self.sections = []
        for i in range(count):
            at = opt + opt_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode()
            vsize, rva, rawsize, raw = struct.unpack_from("<4I", data, at + 8)
            flags = struct.unpack_from("<I", data, at + 36)[0]
            self.sections.append((name, rva, max(vsize, rawsize), raw, rawsize, flags))

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.dirs_at + 8 * index)

    def section_at(self, rva):
        for s in self.sections:
            if s[1] <= rva < s[1] + s[2]:
                return s
        raise ValueError("RVA %#x lies in no section" % rva)

    def offset(self, rva):
        _, start, _, raw, rawsize, _ = self.section_at(rva)
        if rva - start >= rawsize:
            raise ValueError("RVA %#x has no bytes in the file" % rva)
        return raw + rva - start

    def resources(self, root_rva):
        """Every resource under the tree at root_rva: [(type, name, language, bytes)]."""
        root = self.offset(root_rva)
        out = []

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, at + 16 + 8 * i)

        for rtype, to_names in entries(root):
            if not to_names & 0x80000000:
                raise ValueError("a type without a directory")
            for name, to_langs in entries(root + (to_names & 0x7FFFFFFF)):
                if not to_langs & 0x80000000:
                    raise ValueError("a name without a directory")
                for lang, to_data in entries(root + (to_langs & 0x7FFFFFFF)):
                    if to_data & 0x80000000:
                        raise ValueError("a language with a directory")
                    data_rva, size = struct.unpack_from("<II", self.data, root + to_data)
                    at = self.offset(data_rva)
                    out.append((rtype, name, lang, self.data[at:at + size]))
        return out


def checksum(data, at):
    """The image checksum as the linker and the signing tool compute it: the
    16-bit sum with carries folded back, the field itself taken as zero, plus
    the file's length."""
    words = bytearray(data)
    words[at:at + 4] = bytes(4)
    if len(words) % 2:
        words.append(0)
    total = 0
    for (word,) in struct.iter_unpack("<H", words):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total & 0xFFFF) + (total >> 16) + len(data)


def finish(exe, stamp):
    with open(exe, "rb") as f:
        data = bytearray(f.read())
    image = Image(data)
    for i, (name, _, _, _, _, flags) in enumerate(image.sections):
        if name == ".rsrc":
            struct.pack_into("<I", data, image.section_table + 40 * i + 36, flags & ~WRITE)
    struct.pack_into("<I", data, image.stamp_at, stamp)
    struct.pack_into("<I", data, image.checksum_at, checksum(data, image.checksum_at))
    with open(exe, "wb") as f:
        f.write(data)


def relocation_problems(image):
    """What is wrong with the relocation blocks: each a page, its size and
    whole fixups, the blocks filling the directory, every fixup of 64 bits
    (or padding) onto bytes that the file holds, and none in a page that
    holds blocks: the kernel reads the blocks while it relocates the pages."""
    rva, size = image.directory(RELOCATIONS)
    if not size:
        return []
    at, end = image.offset(rva), image.offset(rva) + size
    while at < end:
        page, length = struct.unpack_from("<II", image.data, at)
        if length < 8 or length % 4 or at + length > end:
            return ["a relocation block of %d bytes at %#x" % (length, at)]
        for (entry,) in struct.iter_unpack("<H", image.data[at + 8:at + length]):
            kind, where = entry >> 12, page + (entry & 0xFFF)
            if kind == 0:
                continue
            if kind != 10:
                return ["a relocation of type %d" % kind]
            try:
                image.offset(where + 7)
                image.offset(where)
            except ValueError:
                return ["a relocation at %#x, outside the image's bytes" % where]
            if (where >> 12 <= (rva + size - 1) >> 12) and ((where + 7) >> 12 >= rva >> 12):
                return ["a relocation at %#x, in a page that holds relocation blocks" % where]
        at += length
    return []


def import_problems(image):
    """What is wrong with the import descriptors: each names its DLL and
    every import by a name inside the image, and has a lookup table of its
    own that holds what the address table holds (the two are the same until
    the image is bound, which ours never are). Whatever reads the names after
    the loader has filled the address table reads them in the lookup table."""
    rva, _ = image.directory(IMPORT)
    problems = []
    at = image.offset(rva)
    while True:
        lookup, _, _, name, first = struct.unpack_from("<5I", image.data, at)
        if not name and not first:
            return problems
        if not lookup or lookup == first:
            problems.append("import %#x has no lookup table of its own" % rva)
        try:
            image.offset(name)
            thunks = image.offset(first)
            lookups = image.offset(lookup) if lookup else thunks
            for i in range(0, 1 << 16, 8):
                (entry,) = struct.unpack_from("<Q", image.data, thunks + i)
                if struct.unpack_from("<Q", image.data, lookups + i)[0] != entry:
                    problems.append("the lookup and the address table of import %#x differ" % rva)
                    break
                if not entry:
                    break
                if entry >> 63:
                    problems.append("an import by ordinal")
                    break
                image.offset(entry + 2)
        except (ValueError, struct.error) as e:
            problems.append("an import that does not read: %s" % e)
        at += 20
        rva += 20


def check(exe, manifest):
    with open(exe, "rb") as f:
        image = Image(f.read())
    problems = []
    if struct.unpack_from("<I", image.data, image.checksum_at)[0] != checksum(image.data, image.checksum_at) \
            and not image.directory(SECURITY)[0]:
        problems.append("the image checksum is wrong")
    for name, _, _, _, _, flags in image.sections:
        if flags & WRITE and flags & EXECUTE:
            problems.append("section %s is writable and executable" % name)
    for index, what, section in [(IMPORT, "the import table", None), (ADDRESS_TABLE, "the address table", None),
                                 (RELOCATIONS, "the relocations", ".reloc")]:
        rva, size = image.directory(index)
        if not size:
            problems.append("no %s" % what[4:])
            continue
        name, start, length, _, _, flags = image.section_at(rva)
        if rva + size > start + length:
            problems.append("%s runs past section %s" % (what, name))
        if flags & EXECUTE:
            problems.append("%s lies in section %s, which is executable" % (what, name))
        if section and name != section:
            problems.append("%s lie in section %s, not %s" % (what, name, section))
    problems += relocation_problems(image)
    if image.directory(IMPORT)[1]:
        problems += import_problems(image)
    root, size = image.directory(RESOURCE)
    if not root:
        problems.append("no resources")
    else:
        name, start, length, _, _, flags = image.section_at(root)
        if root + size > start + length:
            problems.append("the resource directory runs past section %s" % name)
        if flags & (WRITE | EXECUTE):
            problems.append("the resources lie in section %s, which is writable or executable" % name)
        if name != ".rsrc":
            problems.append("the resources lie in section %s, not .rsrc" % name)
        found = image.resources(root)
        if [(t, n) for t, n, _, _ in found] != [(RT_MANIFEST, 1)]:
            problems.append("resources %s, not the manifest alone" % [(t, n) for t, n, _, _ in found])
        elif found[0][3] != manifest:
            problems.append("the manifest is not the one the build made")
    for p in problems:
        print("%s: %s" % (exe, p), file=sys.stderr)
    return not problems


def main(argv):
    if len(argv) == 4 and argv[1] == "finish":
        with open(argv[3]) as f:
            stamp = int(f.read().strip())
        finish(argv[2], stamp)
        return 0
    if len(argv) == 4 and argv[1] == "check":
        with open(argv[3], "rb") as f:
            return 0 if check(argv[2], f.read()) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (ValueError, struct.error) as e:
        print("%s: %s" % (sys.argv[2] if len(sys.argv) > 2 else "pe.py", e), file=sys.stderr)
        sys.exit(1)
