#!/usr/bin/env python3
"""The last step of each program's link, and the image check of its resources.

    pe.py finish EXE MANIFEST STAMP   move the sections up by the header step this frees, point
                                      the resource directory at the tree, write the time stamp
                                      and the checksum
    pe.py check EXE MANIFEST          the one resource is MANIFEST; no section holds it writable or
                                      executable, nor the imports or the relocations, which lie
                                      in .reloc and read as whole blocks; every import is by name,
                                      with a lookup table of its own

The linker names the resource directory after a section of its own, .rsrc,
which would cost the image a section header and up to 511 bytes of padding.
The programs instead carry their resource tree (shared/manifest.S.in) among
their constants, and finish points the directory at it. STAMP is a file
holding the seconds since 1970 to write as the image's time stamp.

With four sections the headers take a 512-byte step once the PE headers
move up to 0x40 over ld's 64-byte DOS message program, and finish does that:
Windows reads nothing of the DOS part but "MZ" and the offset of the PE
headers at 0x3C, and no 64-bit Windows runs DOS programs. What DOS would then
run is five bytes in the DOS header's reserved words that end the program.
"""

import struct
import sys

IMPORT = 1              # indexes of the data directories
RESOURCE = 2
SECURITY = 4
RELOCATIONS = 5
DEBUG = 6
ADDRESS_TABLE = 12
DOS_HEADER = 0x40       # the PE headers right after it
# The DOS header when the PE headers move up to it: the DOS load module is the
# 64-byte header itself (no paragraphs of header apart), with 256 bytes of
# stack past it, entered at 0x28 (reserved words): mov ax,4C01h; int 21h, exit 1.
DOS_PROGRAM_AT = 0x28
DOS_PROGRAM = bytes.fromhex("b8014ccd21")
RT_MANIFEST = 24
TREE = 0x58             # the tree before the manifest text: three levels and the data entry
WRITE, EXECUTE = 0x80000000, 0x20000000
CODE, DATA = 0x20, 0x40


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

    def rva(self, offset):
        for _, start, _, raw, rawsize, _ in self.sections:
            if raw <= offset < raw + rawsize:
                return start + offset - raw
        raise ValueError("file offset %#x lies in no section" % offset)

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


def dos_header(data):
    """data's DOS header, its PE offset DOS_HEADER, as a DOS program that ends at once."""
    header = bytearray(data[:DOS_HEADER])
    # e_cblp, e_cp, e_crlc, e_cparhdr, e_minalloc, e_maxalloc, e_ss, e_sp, e_csum, e_ip, e_cs
    struct.pack_into("<11H", header, 2, DOS_HEADER, 1, 0, 0, 0x10, 0xFFFF, 0, DOS_HEADER + 0x100, 0,
                     DOS_PROGRAM_AT, 0)
    header[DOS_PROGRAM_AT:DOS_PROGRAM_AT + len(DOS_PROGRAM)] = DOS_PROGRAM
    struct.pack_into("<I", header, 0x3C, DOS_HEADER)
    return header


def compact(data):
    """data with its headers one file-alignment step shorter, its sections
    moved up by that step, when they fit it: as they are, or else with the
    PE headers at DOS_HEADER; data itself when neither frees a step."""
    image = Image(data)
    file_align, = struct.unpack_from("<I", data, image.opt + 36)
    old_end, = struct.unpack_from("<I", data, image.opt + 60)
    length = image.headers_end - image.pe

    def step(end):
        return -(-end // file_align) * file_align

    if step(image.headers_end) < old_end:
        pe = image.pe  # ld's DOS program stays
    elif image.pe > DOS_HEADER and step(DOS_HEADER + length) < old_end:
        pe = DOS_HEADER
    else:
        return data
    new_end = step(pe + length)
    (symbols,) = struct.unpack_from("<I", data, image.pe + 12)
    if symbols or image.directory(SECURITY)[0] or image.directory(DEBUG)[0]:
        raise ValueError("the image holds file offsets other than its sections'")
    if any(data[image.headers_end:old_end]):
        raise ValueError("the headers' padding is not empty")
    if any(raw and raw < old_end for _, _, _, raw, _, _ in image.sections):
        raise ValueError("a section starts among the headers")
    dos = data[:image.pe] if pe == image.pe else dos_header(data)
    headers = dos + data[image.pe:image.headers_end]
    out = headers + bytes(new_end - len(headers)) + data[old_end:]
    shift = old_end - new_end
    moved = Image(out)
    struct.pack_into("<I", out, moved.opt + 60, new_end)
    for i in range(len(image.sections)):
        raw_at = moved.section_table + 40 * i + 20
        raw, = struct.unpack_from("<I", out, raw_at)
        if raw:
            struct.pack_into("<I", out, raw_at, raw - shift)
    return out


def finish(exe, manifest, stamp):
    with open(exe, "rb") as f:
        data = compact(bytearray(f.read()))
    image = Image(data)
    # The setup carries the other two images, each with a copy of the
    # manifest and of the tree; only the image's own tree leads to its text.
    roots = []
    at = data.find(manifest)
    while at >= 0:
        try:
            root = image.rva(at - TREE)
            if image.resources(root) == [(RT_MANIFEST, 1, 0x409, manifest)]:
                roots.append(root)
        except (ValueError, struct.error):
            pass
        at = data.find(manifest, at + 1)
    if len(roots) != 1:
        raise ValueError("%d resource trees lead to the manifest, not one" % len(roots))
    root = roots[0]
    struct.pack_into("<II", data, image.dirs_at + 8 * RESOURCE, root, TREE + len(manifest))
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
        found = image.resources(root)
        if [(t, n) for t, n, _, _ in found] != [(RT_MANIFEST, 1)]:
            problems.append("resources %s, not the manifest alone" % [(t, n) for t, n, _, _ in found])
        elif found[0][3] != manifest:
            problems.append("the manifest is not the one the build made")
    for p in problems:
        print("%s: %s" % (exe, p), file=sys.stderr)
    return not problems


def main(argv):
    if len(argv) == 5 and argv[1] == "finish":
        with open(argv[3], "rb") as f:
            manifest = f.read()
        with open(argv[4]) as f:
            stamp = int(f.read().strip())
        finish(argv[2], manifest, stamp)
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
