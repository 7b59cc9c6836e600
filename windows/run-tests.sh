#!/bin/bash
# The Windows plug-in in CI: installs what the cross-build and Wine need,
# builds qelmprims.p and ac3d.exe for 32-bit Windows and the Linux plug-in
# with the native test host, then
#   1. checks the DLL's exports and imports (check-binary.sh);
#   2. runs ac3d.exe under Wine: it loads qelmprims.p, exports (also over
#      existing and read-only files), extrudes, undoes, redoes and repeats,
#      and must print its closing line, having skipped no check;
#   3. runs the same test host natively with the Linux plug-in;
#   4. compares every file the two runs wrote, byte for byte;
#   5. runs models through both: every model of MODELS_DIR (by default
#      examples/, tests/fixtures/ and the other small .ac test models) and
#      a few hundred seeded random ones (make_random_models.py), each
#      exported and extruded by ac3d.exe --batch under Wine and by the
#      Linux qelmprims tool; every map, saved .ac, message and exit status
#      must be the same.
# Ends with "N passed, N failed"; exit status 1 if anything failed.
#
#   windows/run-tests.sh [BUILD_ROOT [MODELS_DIR]]   (default: build-windows)
# BUILD_ROOT/win32 and BUILD_ROOT/native are its build directories.
# QELMPRIMS_RANDOM_MODELS sets how many random models (default 300).
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build_root=${1:-$root/build-windows}
models_dir=${2:-}
random_models=${QELMPRIMS_RANDOM_MODELS:-300}
mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)
passed=0
failed=0

result() {  # status, description
    if [ "$1" -eq 0 ]; then
        echo "PASS: $2"
        passed=$((passed + 1))
    else
        echo "FAIL: $2"
        failed=$((failed + 1))
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# --- what the build and the run need -------------------------------------
missing=()
for tool in clang clang++ lld-link llvm-dlltool llvm-readobj llvm-objdump llvm-nm llvm-ar cmake ninja python3; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ] || ! dpkg -s wine32:i386 > /dev/null 2>&1 || ! command -v wine > /dev/null; then
    echo "installing: clang lld llvm cmake ninja-build python3 wine wine32:i386"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            clang lld llvm cmake ninja-build python3 wine wine32:i386 > "$build_root/apt.log" 2>&1
    result $? "the build and Wine packages are installed" || true
    [ "$failed" -eq 0 ] || { tail -n 20 "$build_root/apt.log"; finish; }
fi

# --- builds ----------------------------------------------------------------
win="$build_root/win32"
native="$build_root/native"
"$here/build.sh" "$win" > "$build_root/win32-build.log" 2>&1
result $? "the Windows plug-in and test host build (clang, lld-link, i686-pc-windows-msvc)"
# The Linux plug-in from the main project (only what it needs configured),
# the native test host from this folder's project without the toolchain.
{ cmake -S "$root" -B "$native" -G Ninja -DBUILD_TESTING=OFF -DQELMPRIMS_BENCH=OFF &&
    cmake --build "$native" --target qelmprims_plugin qelmprims &&
    cmake -S "$here" -B "$native/test-host" -G Ninja &&
    cmake --build "$native/test-host"; } > "$build_root/native-build.log" 2>&1
result $? "the Linux plug-in and the native test host build"
if [ "$failed" -ne 0 ]; then
    tail -n 40 "$build_root/win32-build.log" "$build_root/native-build.log"
    finish
fi

# --- 1. the binary interface ------------------------------------------------
while IFS= read -r line; do
    echo "$line"
    case $line in PASS:*) passed=$((passed + 1)) ;; FAIL:*) failed=$((failed + 1)) ;; esac
done < <("$here/check-binary.sh" "$win/qelmprims.p" 2>&1)

# Root writes to a read-only file unless it lacks the capability to
# override file permissions, under Wine as natively; the test host's runs
# go without it, so that its read-only case is the one a user meets.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --bounding-set=-dac_override,-dac_read_search --)

# --- 2. under Wine ------------------------------------------------------------
runs="$build_root/runs"
rm -rf "$runs"
mkdir -p "$runs/windows" "$runs/linux"
prefix=$(mktemp -d)
# Wine maps drive Z: to the root of the file system in a new prefix.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
(
    cd "$win" &&
        ${as_user[@]+"${as_user[@]}"} env -u DISPLAY WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all \
            timeout 180 wine ac3d.exe "$(windows_path "$win/qelmprims.p")" "$(windows_path "$runs/windows")"
) > "$runs/windows.log" 2> "$runs/windows.stderr"
wine_status=$?
WINEPREFIX="$prefix" wineserver -k > /dev/null 2>&1
rm -rf "$prefix"
tr -d '\r' < "$runs/windows.log" > "$runs/windows.txt"
grep '^FAIL\|^skip' "$runs/windows.txt"
# Wine may exit 0 without having run a 32-bit program at all: only the
# host's own closing line counts.
[ "$wine_status" -eq 0 ] && grep -qx 'ac3d test host: all checks passed ([0-9]*)' "$runs/windows.txt" &&
    ! grep -q '^skip' "$runs/windows.txt"
result $? "ac3d.exe under Wine runs qelmprims.p through every check ($(grep -c '^ok' "$runs/windows.txt") ok)"
[ -s "$runs/windows.stderr" ] && [ "$wine_status" -ne 0 ] && tail -n 20 "$runs/windows.stderr"

# --- 3. natively ----------------------------------------------------------------
${as_user[@]+"${as_user[@]}"} timeout 120 "$native/test-host/ac3d_test_host" "$native/qelmprims.p" "$runs/linux" > "$runs/linux.txt" 2>&1
linux_status=$?
grep '^FAIL\|^skip' "$runs/linux.txt"
[ "$linux_status" -eq 0 ] && grep -qx 'ac3d test host: all checks passed ([0-9]*)' "$runs/linux.txt" &&
    ! grep -q '^skip' "$runs/linux.txt"
result $? "the native test host runs the Linux plug-in through every check"

# --- 4. the same bytes ---------------------------------------------------------
maps=$(find "$runs/windows" -name '*.tga' | wc -l)
diff -r "$runs/windows" "$runs/linux" > "$runs/diff.txt" 2>&1
diff_status=$?
[ "$diff_status" -eq 0 ] && [ "$maps" -ge 20 ]
result $? "the DLL's $maps sculpt maps and scene texts equal the Linux build's, byte for byte"
[ "$diff_status" -ne 0 ] && head -n 20 "$runs/diff.txt"

# --- 5. models through both ---------------------------------------------------
# Both sides run in directories of their own with the same relative paths,
# so that the files, the messages and the names in them compare as they are.
work="$runs/models"
mkdir -p "$work/models" "$work/windows" "$work/linux"
jobs="$work/jobs.txt"
: > "$jobs"
add_model() {  # model file: its export and two extrudes
    local base
    base=$(basename "$1" .ac)
    cp "$1" "$work/models/$base.ac"
    local m="../models/$base.ac"
    printf '%s\t--export\t%s\t%s\n' "$base" "$m" "$base.tga" >> "$jobs"
    printf '%s\t--extrude\t%s\t--select\t#0:*\t-o\t%s\t--export\t%s\n' \
        "$base-all" "$m" "$base-all.ac" "$base-all.tga" >> "$jobs"
    printf '%s\t--extrude\t%s\t--select\t#0:0\t--times\t3\t--undo\t2\t--redo\t1\t-o\t%s\n' \
        "$base-first" "$m" "$base-first.ac" >> "$jobs"
}
if [ -n "$models_dir" ]; then
    for model in "$models_dir"/*.ac; do [ -e "$model" ] && add_model "$model"; done
else
    for model in "$root"/examples/*.ac "$root"/tests/fixtures/*.ac "$root"/tests/extrude/models/*.ac \
        "$root"/tests/check/*.ac; do
        [ -e "$model" ] && add_model "$model"
    done
    python3 "$here/make_random_models.py" "$work/models" --count "$random_models" --seed 16
    cat "$work/models/jobs.txt" >> "$jobs"
fi
runs_count=$(wc -l < "$jobs")

prefix=$(mktemp -d)
(
    cd "$work/windows" &&
        env -u DISPLAY WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all \
            timeout 300 wine "$win/ac3d.exe" "$(windows_path "$win/qelmprims.p")" --batch ../jobs.txt
) > "$work/windows.log" 2>&1
batch_status=$?
WINEPREFIX="$prefix" wineserver -k > /dev/null 2>&1
rm -rf "$prefix"
tr -d '\r' < "$work/windows.log" | grep -qx "ac3d batch: $runs_count runs, [0-9]* not successful" &&
    [ "$batch_status" -eq 0 ]
result $? "ac3d.exe --batch under Wine makes all $runs_count runs in one process"

# The same runs through the Linux tool: --export M OUT is "export M -o OUT".
(
    cd "$work/linux" &&
        while IFS=$'\t' read -r -a job; do
            name=${job[0]}
            if [ "${job[1]}" = --export ]; then
                args=(export "${job[2]}" -o "${job[3]}")
            else
                args=(extrude "${job[@]:2}")
            fi
            "$native/qelmprims" "${args[@]}" --plugin "$native/qelmprims.p" > "$name.out" 2> "$name.err"
            echo $? > "$name.status"
            # What the tool reports beyond the host's part, which the test
            # host does not repeat: the files it found written, its
            # warnings about maps, and the system's reason after a failed
            # export (in the words of the C library it runs on).
            grep -v '^wrote ' "$name.out" > "$name.out.host"
            awk '/^qelmprims: warning: / {next}
                 after_error && /^qelmprims: / {after_error = 0; next}
                 {after_error = ($0 == "Error exporting model."); print}' "$name.err" > "$name.err.host"
            mv "$name.out.host" "$name.out"
            mv "$name.err.host" "$name.err"
        done < ../jobs.txt
)
# One check per model: all the files of its runs.
same=0
different=()
for model in "$work"/models/*.ac; do
    base=$(basename "$model" .ac)
    ok=1
    for side in windows linux; do
        (cd "$work/$side" && find . -maxdepth 1 -type f \( -name "$base.*" -o -name "$base-*" -o -name "*_$base.tga" \
            -o -name "*_$base-*" \) | sort) > "$work/$side.$base.files"
    done
    cmp -s "$work/windows.$base.files" "$work/linux.$base.files" || ok=0
    while [ "$ok" -eq 1 ] && IFS= read -r file; do
        cmp -s "$work/windows/$file" "$work/linux/$file" || ok=0
    done < "$work/linux.$base.files"
    rm -f "$work/windows.$base.files" "$work/linux.$base.files"
    if [ "$ok" -eq 1 ]; then
        same=$((same + 1))
        passed=$((passed + 1))
    else
        different+=("$base")
        echo "FAIL: $base: the DLL's files differ from the Linux tool's (in $work)"
        failed=$((failed + 1))
    fi
done
maps=$(find "$work/linux" -name '*.tga' | wc -l)
saved=$(find "$work/linux" -name '*.ac' | wc -l)
echo "models: $same of $((same + ${#different[@]})) the same through both ($maps maps, $saved saved models, $runs_count runs)"

finish
