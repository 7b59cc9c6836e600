#!/bin/bash
# Checks the binary interface of the Windows plug-in, 32-bit or 64-bit,
# with llvm-readobj and llvm-objdump:
#   machine   a DLL for the target: PE32 for i386 (win32) or PE32+ for
#             AMD64 (win64);
#   exports   exactly AC3DPluginInit, AC3DPluginExit, AC3DPluginAbout,
#             AC3DPluginInfo, by name;
#   imports   only from ac3d.exe, only names its import library has
#             (def/ac3d.def and the target's members in def/x86/ or
#             def/x64/), and from msvcrt.dll, only names in
#             plugin-crt-imports.txt; no delay loads;
#   host list that import library names exactly the 49 functions of
#             host/ac_host.h and the 6 class members that the compiler's
#             MSVC ABI for the target makes of host/ac_undoable.h;
#   records   the host's records and undo classes as the target's
#             compiler lays them out: pointers at its width, the other
#             fields as the interface gives them;
#   data      no static initialiser (.CRT holds only the runtime's two
#             pointer-sized markers around the initialiser list) and no
#             writable data but the undo entry's type descriptors (the
#             plug-in keeps no global or static variable);
#   types     the complete-object locator just before the undo entry's
#             virtual table, its class hierarchy, and the DLL's own
#             type_info virtual table (check-type-records.py);
#   code      no x87 arithmetic (SSE2 only; x87 only moves the values the
#             32-bit calling convention returns in st(0)).
# Prints one PASS or FAIL line per check; exits 1 if any failed.
#   check-binary.sh QELMPRIMS.P [win32|win64]   (default win32)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
module=$1
target=${2:-win32}
case $target in
    win32) machine=x86 clang_target=i686-pc-windows-msvc machine_name=IMAGE_FILE_MACHINE_I386 magic=0x10B
        pointer_size=4 ;;
    win64) machine=x64 clang_target=x86_64-pc-windows-msvc machine_name=IMAGE_FILE_MACHINE_AMD64 magic=0x20B
        pointer_size=8 ;;
    *) echo "usage: check-binary.sh QELMPRIMS.P [win32|win64]" >&2; exit 2 ;;
esac
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report() {  # status, description, [details file]
    if [ "$1" -eq 0 ]; then
        echo "PASS: $2"
    else
        echo "FAIL: $2"
        [ $# -gt 2 ] && sed 's/^/    /' "$3"
        failures=$((failures + 1))
    fi
}
names() { grep -v '^#' "$1" | sed '/^[[:space:]]*$/d' | sort; }
# The names of .def files, without the LIBRARY and EXPORTS lines and comments.
def_names() {
    cat "$@" | sed 's/^[[:space:]]*//; /^;/d; /^$/d; /^LIBRARY /d; /^EXPORTS$/d' | sort
}

llvm-readobj --file-headers "$module" > "$work/headers" 2>&1
grep -q "^  Machine: $machine_name " "$work/headers" && grep -q "^  Magic: $magic\$" "$work/headers" &&
    grep -q '^    IMAGE_FILE_DLL ' "$work/headers"
status=$?
grep -E '^  (Machine|Magic):|IMAGE_FILE_DLL' "$work/headers" > "$work/d"
report $status "a $target DLL: $machine_name, optional header $magic" "$work/d"

llvm-readobj --coff-exports --coff-imports --coff-load-config "$module" > "$work/readobj" 2>&1 || true

# Exports: the Name lines inside Export blocks.
awk '/^Export \{/ {e = 1} /^\}/ {e = 0} e && /^  Name: ./ {print $2}' "$work/readobj" | sort > "$work/exports"
printf '%s\n' AC3DPluginAbout AC3DPluginExit AC3DPluginInfo AC3DPluginInit > "$work/expected-exports"
diff "$work/expected-exports" "$work/exports" > "$work/d" 2>&1
report $? "exports exactly the four entry points" "$work/d"

# Imports: "DLL<TAB>symbol" for every imported name.
awk '/^Import \{/ {i = 1} /^DelayImport \{/ {print "delay-load\t" $0} /^\}/ {i = 0}
     i && /^  Name: / {dll = tolower($2)}
     i && /^  Symbol: / {print dll "\t" $2}' "$work/readobj" > "$work/imports"
awk -F'\t' '$1 != "ac3d.exe" && $1 != "msvcrt.dll"' "$work/imports" > "$work/d"
[ -s "$work/imports" ] && [ ! -s "$work/d" ]
report $? "imports from ac3d.exe and msvcrt.dll only" "$work/d"

def_names "$here/def/ac3d.def" "$here/def/$machine/ac3d.def" > "$work/listed"
awk -F'\t' '$1 == "ac3d.exe" {print $2}' "$work/imports" | sort > "$work/host-imports"
comm -23 "$work/host-imports" "$work/listed" > "$work/d"
[ -s "$work/host-imports" ] && [ ! -s "$work/d" ]
report $? "every ac3d.exe import is a host name ($(wc -l < "$work/host-imports") of $(wc -l < "$work/listed") used)" "$work/d"

awk -F'\t' '$1 == "msvcrt.dll" {print $2}' "$work/imports" | sort > "$work/crt-imports"
comm -23 "$work/crt-imports" <(names "$here/plugin-crt-imports.txt") > "$work/d"
[ ! -s "$work/d" ]
report $? "every msvcrt.dll import is a C function the plug-in may use" "$work/d"

# The host list against the declarations: the 49 functions by name, and
# the 6 members as clang mangles them for the target when a subclass uses
# them.
{
    grep -o 'AC_HOST_API [^(]*(' "$root/host/ac_host.h" | sed -E 's/.*[ *]([A-Za-z_0-9]+)\($/\1/'
    cat > "$work/probe.cpp" <<'PROBE'
#include <new>
#include "host/ac_undoable.h"
struct probe_entry : UndoableModifyGeometry {
    void execute() override { record_selection(); }
};
Undoable *make_probe(void *place) { return new (place) probe_entry; }
PROBE
    # Not host names: the global operators new and delete, type_info's
    # virtual table, which the type descriptors name and the DLL defines,
    # and on x64 __ImageBase, the linker's name for the image's start,
    # from which the type records' offsets count.
    clang++ --target=$clang_target -std=c++17 -fno-exceptions -nostdlibinc \
        -isystem "$here/crt/include" -I"$root" -O2 -c "$work/probe.cpp" -o "$work/probe.obj" &&
        llvm-nm --undefined-only "$work/probe.obj" | awk '{print $2}' |
        grep -v -e '^??[23]@' -e '^??_7type_info@@6B@$' -e '^__ImageBase$'
} | sort > "$work/declared"
diff "$work/declared" "$work/listed" > "$work/d" 2>&1
[ "$(wc -l < "$work/declared")" -eq 55 ] && [ ! -s "$work/d" ]
report $? "def/ac3d.def and def/$machine/ac3d.def name the host's 49 functions and 6 class members" "$work/d"

# The records as the target's compiler lays them out: the host interface's
# pointers at the target's width, every other field at the size it
# gives (16-bit counts, 32-bit floats), in its order; the undo class as
# its virtual table pointer, Undoable's one member, the three lists and
# its own one member.
cat > "$work/layout.cpp" <<PROBE
#include <stddef.h>
#include "host/ac_records.h"
#include "host/ac_undoable.h"
constexpr size_t P = $pointer_size;
static_assert(sizeof(void *) == P, "pointer width");
static_assert(offsetof(ac_list, item) == 0 && offsetof(ac_list, next) == P, "list node");
static_assert(offsetof(ac_vertex, x) == 0 && offsetof(ac_vertex, y) == 4 && offsetof(ac_vertex, z) == 8, "vertex");
static_assert(offsetof(ac_svertex, vertex) == 0 && offsetof(ac_svertex, u) == P && offsetof(ac_svertex, v) == P + 4,
              "surface vertex");
static_assert(offsetof(ac_surface, vertices) == 0 && offsetof(ac_surface, num_vertices) == P
                  && offsetof(ac_surface, col) == P + 2 && offsetof(ac_surface, normal) == P + 4
                  && offsetof(ac_surface, normal.z) == P + 12, "surface");
static_assert(offsetof(ac_edge, v1) == 0 && offsetof(ac_edge, v2) == P, "edge");
struct lists : UndoableModifyGeometry {
    static void check()  // the class is complete in a member's body, and the lists are in reach
    {
        static_assert(offsetof(lists, added_vertices) == 2 * P && offsetof(lists, added_surfaces) == 3 * P
                          && offsetof(lists, removed_surfaces) == 4 * P, "the three lists");
    }
};
static_assert(sizeof(Undoable) == 2 * P && sizeof(UndoableModifyGeometry) == 6 * P, "the undo classes");
PROBE
clang++ --target=$clang_target -std=c++17 -fno-exceptions -nostdlibinc -isystem "$here/crt/include" -I"$root" \
    -Wno-invalid-offsetof -fsyntax-only "$work/layout.cpp" > "$work/d" 2>&1
report $? "the host's records and undo classes as compiled for the target: pointers of $pointer_size bytes, the other fields as the interface gives them" "$work/d"

llvm-readobj --sections "$module" > "$work/sections" 2>&1
awk '/^    Name: / {name = $2}
     /^    VirtualSize: / && name == ".CRT" && $2 != markers {print ".CRT holds " $2 " bytes"}' \
    markers=$(printf '0x%X' $((2 * pointer_size))) "$work/sections" > "$work/d"
grep -q '^    Name: .text' "$work/sections" && [ ! -s "$work/d" ]
report $? "no static initialisers" "$work/d"

# Writable data and the type records, from the image itself.
python3 "$here/check-type-records.py" "$module" > "$work/types" 2>&1
types_status=$?
cat "$work/types"
failures=$((failures + $(grep -c '^FAIL' "$work/types")))
[ "$types_status" -eq 0 ] || grep -q '^FAIL' "$work/types" || report 1 "the type records can be read" "$work/types"

llvm-objdump -d --no-show-raw-insn "$module" > "$work/code"
grep -E '^\s+[0-9a-f]+:\s+f(add|sub|subr|mul|div|divr|sqrt|prem|prem1|scale|rndint|sin|cos|ptan|patan|yl2x|2xm1)[a-z]*\s' \
    "$work/code" > "$work/d"
[ -s "$work/code" ] && [ ! -s "$work/d" ]
report $? "no x87 arithmetic in the plug-in's code" "$work/d"

exit $((failures > 0))
