#!/usr/bin/env python3
"""Checks the run-time type records of the Windows plug-in's undo entry.

In the MSVC ABI a class with virtual functions has, in read-only data, a
complete-object locator in the slot just before its virtual table; the
locator names the class's type descriptor and its class hierarchy, which
lists one base-class record per class, the class itself first.  Type
descriptors are the one writable data the compiler makes (the runtime
caches a readable name in them), and each begins with the address of
type_info's virtual table.  On 32-bit x86 the records name each other by
address, with a locator of signature 0; on x64 by offsets from the image's
base, with a locator of signature 1 that also holds its own offset.  The
image's machine type says which.

Checks, one PASS or FAIL line each:
  data      the only writable section is .data, and it holds nothing but
            the type descriptors of UndoableSculptyExtrude,
            UndoableModifyGeometry and Undoable, all on one type_info
            virtual table that the DLL itself defines (not an import);
  locator   one locator names UndoableSculptyExtrude's descriptor, its
            hierarchy lists the class and then the host's two classes, and
            it stands just before the entry's virtual table: the plug-in's
            destructor and execute, then the import thunks of the host's
            undo, redo and repeat.

  check-type-records.py QELMPRIMS.P
"""
import struct
import sys

ENTRY = ".?AVUndoableSculptyExtrude@@"
HIERARCHY = [ENTRY, ".?AVUndoableModifyGeometry@@", ".?AVUndoable@@"]
# The host's members in the last three slots, under their MSVC names on
# each machine (32-bit x86: thiscall; x64: a 64-bit `this`).
HOST_SLOTS = {
    False: [
        "?undo@UndoableModifyGeometry@@UAEXXZ",
        "?redo@UndoableModifyGeometry@@UAEXXZ",
        "?repeat@Undoable@@UAEXXZ",
    ],
    True: [
        "?undo@UndoableModifyGeometry@@UEAAXXZ",
        "?redo@UndoableModifyGeometry@@UEAAXXZ",
        "?repeat@Undoable@@UEAAXXZ",
    ],
}
SCN_MEM_WRITE = 0x80000000


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe : pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        section_count = struct.unpack_from("<H", data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        # PE32+ (x64): an 8-byte image base, and the data directories 16
        # bytes further on.
        self.wide = struct.unpack_from("<H", data, optional)[0] == 0x20B
        if self.wide:
            self.base = struct.unpack_from("<Q", data, optional + 24)[0]
            directories = optional + 112
        else:
            self.base = struct.unpack_from("<I", data, optional + 28)[0]
            directories = optional + 96
        self.pointer_size = 8 if self.wide else 4
        self.import_rva = struct.unpack_from("<I", data, directories + 8)[0]
        self.sections = []
        at = optional + optional_size
        for _ in range(section_count):
            name = data[at : at + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
            flags = struct.unpack_from("<I", data, at + 36)[0]
            self.sections.append((name, rva, vsize, raw_size, raw_at, flags))
            at += 40

    def section_of(self, va):
        rva = va - self.base
        for s in self.sections:
            if s[1] <= rva < s[1] + s[2]:
                return s[0]
        return None

    def read(self, va, size):
        rva = va - self.base
        for name, srva, vsize, raw_size, raw_at, _ in self.sections:
            if srva <= rva and rva + size <= srva + vsize:
                offset = rva - srva
                if offset + size > raw_size:
                    return b"\0" * size
                return self.data[raw_at + offset : raw_at + offset + size]
        raise ValueError("address 0x%x outside the image" % va)

    def u32(self, va):
        return struct.unpack("<I", self.read(va, 4))[0]

    def pointer(self, va):
        return struct.unpack("<Q" if self.wide else "<I", self.read(va, self.pointer_size))[0]

    def ref(self, va):
        """The record a type record's field names: an address on 32-bit
        x86, an offset from the image's base on x64."""
        word = self.u32(va)
        return self.base + word if self.wide else word

    def peek(self, va):
        """The 32-bit word at `va`, or None outside the image."""
        try:
            return self.u32(va)
        except ValueError:
            return None

    def text(self, va):
        out = bytearray()
        while True:
            c = self.read(va + len(out), 1)
            if c == b"\0":
                return out.decode("ascii", "replace")
            out += c

    def section(self, wanted):
        for s in self.sections:
            if s[0] == wanted:
                return s
        return None

    def words(self, section_name, size=4):
        """(address, value) of every aligned word of `size` bytes of a section."""
        s = self.section(section_name)
        if not s:
            return []
        name, rva, vsize, raw_size, raw_at, _ = s
        end = min(vsize, raw_size) & ~(size - 1)
        form = "<Q" if size == 8 else "<I"
        return [
            (self.base + rva + i, struct.unpack_from(form, self.data, raw_at + i)[0])
            for i in range(0, end, size)
        ]

    def imports(self):
        """The import slots' addresses, to (library, name)."""
        slots = {}
        at = self.base + self.import_rva
        while self.import_rva:
            lookup, _, _, name_rva, first = struct.unpack("<IIIII", self.read(at, 20))
            if not name_rva:
                break
            library = self.text(self.base + name_rva).lower()
            table = lookup or first
            size = self.pointer_size
            by_ordinal = 1 << (8 * size - 1)
            i = 0
            while True:
                entry = self.pointer(self.base + table + size * i)
                if not entry:
                    break
                if not entry & by_ordinal:
                    slots[self.base + first + size * i] = (library, self.text(self.base + entry + 2))
                i += 1
            at += 20
        return slots


def descriptors(image, problems):
    """The type descriptors in .data by name, and the vftable they use."""
    s = image.section(".data")
    found, vftables = {}, set()
    if not s:
        problems.append("no .data section")
        return found, vftables
    name, rva, vsize, raw_size, raw_at, _ = s
    if vsize > raw_size:
        problems.append(".data has %d bytes of uninitialised storage" % (vsize - raw_size))
    # A descriptor: the virtual table's address, the name cache, the
    # decorated name; each aligned to a pointer.
    size = image.pointer_size
    va, end = image.base + rva, image.base + rva + min(vsize, raw_size)
    while va + size <= end:
        word = image.pointer(va)
        if word == 0:  # alignment between descriptors
            va += size
            continue
        if image.pointer(va + size) != 0:
            problems.append("0x%x: a descriptor's name cache is not empty" % va)
            break
        decorated = image.text(va + 2 * size)
        if not decorated.startswith(".?AV"):
            problems.append("0x%x: data that is no type descriptor" % va)
            break
        found[decorated] = va
        vftables.add(word)
        va = (va + 2 * size + len(decorated) + 1 + size - 1) & ~(size - 1)
    return found, vftables


def main():
    image = Image(open(sys.argv[1], "rb").read())
    imports = image.imports()
    failures = 0

    def report(ok, what, problems):
        nonlocal failures
        print(("PASS: " if ok else "FAIL: ") + what)
        for p in problems if not ok else []:
            print("    " + p)
        failures += not ok

    # --- data --------------------------------------------------------------
    problems = []
    for name, _, _, _, _, flags in image.sections:
        if flags & SCN_MEM_WRITE and name != ".data":
            problems.append(name + " is writable")
    found, vftables = descriptors(image, problems)
    if sorted(found) != sorted(HIERARCHY):
        problems.append("descriptors: " + ", ".join(sorted(found)))
    if len(vftables) != 1:
        problems.append("%d type_info virtual tables" % len(vftables))
    for vftable in vftables:
        if image.section_of(vftable) != ".rdata" or vftable in imports:
            problems.append("type_info's virtual table 0x%x is not the DLL's own" % vftable)
        elif image.section_of(image.pointer(vftable)) != ".text":
            problems.append("type_info's virtual table does not lead into the DLL's code")
    report(
        not problems,
        "writable data is only the type descriptors of the entry and its two host bases, "
        "on the DLL's own type_info virtual table",
        problems,
    )

    # --- locator -------------------------------------------------------------
    problems = []
    size = image.pointer_size
    rdata = image.words(".rdata")
    entry = found.get(ENTRY)
    # The signature (1 on x64, 0 on 32-bit x86), offset and constructor
    # offset 0, the entry's descriptor, then a hierarchy in read-only data
    # (a base-class record that names the descriptor after three zero words
    # has a count there instead); on x64, then the locator's own offset.
    signature = 1 if image.wide else 0
    locators = [
        va
        for va, word in rdata
        if entry
        and word == signature
        and image.peek(va + 4) == 0
        and image.peek(va + 8) == 0
        and image.peek(va + 12) is not None
        and image.ref(va + 12) == entry
        and image.peek(va + 16) is not None
        and image.section_of(image.ref(va + 16)) == ".rdata"
        and (not image.wide or image.peek(va + 20) == va - image.base)
    ]
    if len(locators) != 1:
        problems.append("%d complete-object locators name %s" % (len(locators), ENTRY))
    else:
        locator = locators[0]
        hierarchy = image.ref(locator + 16)
        hierarchy_signature, attributes, count = struct.unpack("<III", image.read(hierarchy, 12))
        bases = image.ref(hierarchy + 12)
        names = []
        for i in range(count):
            base = image.ref(bases + 4 * i)
            contained, member, vbtable = struct.unpack("<Iii", image.read(base + 4, 12))
            names.append(image.text(image.ref(base) + 2 * size))
            if member != 0 or vbtable != -1:
                problems.append("base %s at offset %d" % (names[-1], member))
        if hierarchy_signature or attributes or names != HIERARCHY:
            problems.append("hierarchy: " + " > ".join(names))
        # The virtual table follows a pointer-sized slot holding the
        # locator's address.
        tables = [va + size for va, word in image.words(".rdata", size) if word == locator]
        host_slots = HOST_SLOTS[image.wide]
        if len(tables) != 1:
            problems.append("%d virtual tables follow the locator" % len(tables))
        else:
            slots = [image.pointer(tables[0] + size * i) for i in range(5)]
            for i, slot in enumerate(slots):
                if image.section_of(slot) != ".text":
                    problems.append("slot %d leads outside the code" % i)
                    continue
                # An import thunk, FF 25: a jump through the import slot,
                # named by its address (32-bit x86) or by its distance
                # from the end of the instruction (x64).
                code = image.read(slot, 6)
                thunk = None
                if code[:2] == b"\xff\x25":
                    if image.wide:
                        thunk = imports.get(slot + 6 + struct.unpack_from("<i", code, 2)[0])
                    else:
                        thunk = imports.get(struct.unpack_from("<I", code, 2)[0])
                if i < 2 and thunk:
                    problems.append("slot %d is an import, %s" % (i, thunk[1]))
                if i >= 2 and thunk != ("ac3d.exe", host_slots[i - 2]):
                    problems.append("slot %d is not the host's %s" % (i, host_slots[i - 2]))
    report(
        not problems,
        "the complete-object locator of UndoableSculptyExtrude, its hierarchy to the host's two "
        "classes, stands just before the entry's virtual table",
        problems,
    )
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
