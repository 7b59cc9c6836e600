#!/bin/bash
# The Windows plug-in in CI: installs what the cross-build and Wine need,
# builds qelmprims.p and ac3d.exe for 32-bit Windows (win32) and for 64-bit
# Windows (win64), and the Linux plug-in with the native test host, then
#   1. checks each DLL's machine type, exports, imports and type records
#      (check-binary.sh);
#   2. runs each ac3d.exe under Wine, the 32-bit one under Wine's 32-bit
#      loader and the 64-bit one under its 64-bit loader: it loads its
#      qelmprims.p, exports (also over existing and read-only files),
#      extrudes, undoes, redoes and repeats, asks the undo entries their
#      type (dynamic_cast, typeid), and must print its closing line, having
#      skipped no check;
#   3. runs the same test host natively with the Linux plug-in;
#   4. compares every file each Windows run wrote with the native run's,
#      byte for byte;
#   5. runs models through all three: every model of MODELS_DIR (by
#      default examples/, tests/fixtures/ and the other small .ac test
#      models) and a few hundred seeded random ones (make_random_models.py),
#      each exported and extruded by both ac3d.exe --batch under Wine and by
#      the Linux qelmprims tool; every map, saved .ac, message and exit
#      status must be the same.  Writes that fail (no such folder, a
#      read-only file) must fail alike, with the same reason, and leave the
#      file as it was; a planted difference must be reported as one, so
#      that a comparison that passes everything cannot go unnoticed.
# Ends with "N passed, N failed"; exit status 1 if anything failed.
#
#   windows/run-tests.sh [BUILD_ROOT [MODELS_DIR]]   (default: build-windows)
# BUILD_ROOT/win32, BUILD_ROOT/win64 and BUILD_ROOT/native are its build
# directories.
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
if [ ${#missing[@]} -gt 0 ] || ! dpkg -s wine32:i386 > /dev/null 2>&1 || ! dpkg -s wine64 > /dev/null 2>&1 ||
    ! command -v wine > /dev/null; then
    echo "installing: clang lld llvm cmake ninja-build python3 wine wine32:i386 wine64"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            clang lld llvm cmake ninja-build python3 wine wine32:i386 wine64 > "$build_root/apt.log" 2>&1
    result $? "the build and Wine packages are installed" || true
    [ "$failed" -eq 0 ] || { tail -n 20 "$build_root/apt.log"; finish; }
fi

# --- builds ----------------------------------------------------------------
# The two Windows targets, each with the Wine loader that runs it: Debian's
# wine starts the 32-bit loader, wine64 is the 64-bit one.
targets=(win32 win64)
declare -A clang_target=([win32]=i686-pc-windows-msvc [win64]=x86_64-pc-windows-msvc)
declare -A wine_loader=([win32]=wine [win64]=/usr/lib/wine/wine64)
native="$build_root/native"
for target in "${targets[@]}"; do
    "$here/build.sh" "$target" "$build_root/$target" > "$build_root/$target-build.log" 2>&1
    result $? "the $target plug-in and test host build (clang, lld-link, ${clang_target[$target]})"
done
# The Linux plug-in from the main project (only what it needs configured),
# the native test host from this folder's project without the toolchain.
{ cmake -S "$root" -B "$native" -G Ninja -DBUILD_TESTING=OFF -DQELMPRIMS_BENCH=OFF &&
    cmake --build "$native" -j "${QELMPRIMS_BUILD_JOBS:-$(nproc)}" --target qelmprims_plugin qelmprims &&
    cmake -S "$here" -B "$native/test-host" -G Ninja &&
    cmake --build "$native/test-host" -j "${QELMPRIMS_BUILD_JOBS:-$(nproc)}"; } > "$build_root/native-build.log" 2>&1
result $? "the Linux plug-in and the native test host build"
if [ "$failed" -ne 0 ]; then
    tail -n 40 "$build_root/win32-build.log" "$build_root/win64-build.log" "$build_root/native-build.log"
    finish
fi

# --- 1. the binary interface ------------------------------------------------
for target in "${targets[@]}"; do
    while IFS= read -r line; do
        case $line in
            PASS:*) echo "PASS: $target: ${line#PASS: }"; passed=$((passed + 1)) ;;
            FAIL:*) echo "FAIL: $target: ${line#FAIL: }"; failed=$((failed + 1)) ;;
            *) echo "$line" ;;
        esac
    done < <("$here/check-binary.sh" "$build_root/$target/qelmprims.p" "$target" 2>&1)
done

# Root writes to a read-only file unless it lacks the capability to
# override file permissions, under Wine as natively; the test host's runs
# go without it, so that its read-only case is the one a user meets.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --bounding-set=-dac_override,-dac_read_search --)

# --- 2. under Wine ------------------------------------------------------------
runs="$build_root/runs"
rm -rf "$runs"
mkdir -p "$runs/linux"
# Wine maps drive Z: to the root of the file system in a new prefix.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
# wine_run TARGET DIRECTORY SECONDS PROGRAM ARGUMENTS...: runs a program of
# TARGET in DIRECTORY, in a prefix of its own for that target's loader.
wine_run() {
    local target=$1 directory=$2 seconds=$3
    shift 3
    local prefix status
    prefix=$(mktemp -d)
    (
        cd "$directory" &&
            ${as_user[@]+"${as_user[@]}"} env -u DISPLAY WINEPREFIX="$prefix" WINEARCH="$target" WINEDEBUG=-all \
                timeout "$seconds" "${wine_loader[$target]}" "$@"
    )
    status=$?
    WINEPREFIX="$prefix" wineserver -k > /dev/null 2>&1
    rm -rf "$prefix"
    return $status
}
for target in "${targets[@]}"; do
    win="$build_root/$target"
    mkdir -p "$runs/$target"
    wine_run "$target" "$win" 180 ac3d.exe "$(windows_path "$win/qelmprims.p")" "$(windows_path "$runs/$target")" \
        > "$runs/$target.log" 2> "$runs/$target.stderr"
    wine_status=$?
    tr -d '\r' < "$runs/$target.log" > "$runs/$target.txt"
    grep '^FAIL\|^skip' "$runs/$target.txt"
    # Wine may exit 0 without having run the program at all: only the
    # host's own closing line counts.
    [ "$wine_status" -eq 0 ] && grep -qx 'ac3d test host: all checks passed ([0-9]*)' "$runs/$target.txt" &&
        ! grep -q '^skip' "$runs/$target.txt"
    result $? "$target: ac3d.exe under Wine runs qelmprims.p through every check ($(grep -c '^ok' "$runs/$target.txt") ok)"
    [ -s "$runs/$target.stderr" ] && [ "$wine_status" -ne 0 ] && tail -n 20 "$runs/$target.stderr"
done

# --- 3. natively ----------------------------------------------------------------
${as_user[@]+"${as_user[@]}"} timeout 120 "$native/test-host/ac3d_test_host" "$native/qelmprims.p" "$runs/linux" > "$runs/linux.txt" 2>&1
linux_status=$?
grep '^FAIL\|^skip' "$runs/linux.txt"
[ "$linux_status" -eq 0 ] && grep -qx 'ac3d test host: all checks passed ([0-9]*)' "$runs/linux.txt" &&
    ! grep -q '^skip' "$runs/linux.txt"
result $? "the native test host runs the Linux plug-in through every check"

# --- 4. the same bytes ---------------------------------------------------------
for target in "${targets[@]}"; do
    maps=$(find "$runs/$target" -name '*.tga' | wc -l)
    diff -r "$runs/$target" "$runs/linux" > "$runs/$target-diff.txt" 2>&1
    diff_status=$?
    [ "$diff_status" -eq 0 ] && [ "$maps" -ge 20 ]
    result $? "$target: the DLL's $maps sculpt maps and scene texts equal the Linux build's, byte for byte"
    [ "$diff_status" -ne 0 ] && head -n 20 "$runs/$target-diff.txt"
done

# --- 5. models through both ---------------------------------------------------
# Both sides run in directories of their own with the same relative paths,
# so that the files, the messages and the names in them compare as they are.
work="$runs/models"
sides=("${targets[@]}" linux)
mkdir -p "$work/models"
for side in "${sides[@]}"; do mkdir -p "$work/$side"; done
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
    for model in "$root"/examples/*.ac "$root"/tests/fixtures/*.ac "$root"/tests/tool/check/*.ac; do
        [ -e "$model" ] && add_model "$model"
    done
    python3 "$here/make_random_models.py" "$work/models" --count "$random_models" --seed 16
    cat "$work/models/jobs.txt" >> "$jobs"
fi
# Writes that must fail alike: into a folder that is not there, and over
# read-only files (a whole-model map, a per-object map, a saved model).
# The runs go without the right to override file permissions, as above.
cp "$root/tests/fixtures/one_mesh.ac" "$work/models/failed_writes.ac"
cp "$root/tests/fixtures/two_meshes.ac" "$work/models/failed_maps.ac"
read_only_files=(failed_writes-read-only.tga failed_writes-read-only.ac head_failed_maps-read-only.tga)
for side in "${sides[@]}"; do
    for file in "${read_only_files[@]}"; do
        echo "kept as it was" > "$work/$side/$file"
        chmod 0444 "$work/$side/$file"
    done
done
{
    printf '%s\t--export\t%s\t%s\n' failed_writes-no-folder ../models/failed_writes.ac missing/failed_writes.tga
    printf '%s\t--extrude\t%s\t--select\t#0:*\t-o\t%s\n' \
        failed_writes-no-folder-ac ../models/failed_writes.ac missing/failed_writes.ac
    printf '%s\t--export\t%s\t%s\n' failed_writes-read-only-map ../models/failed_writes.ac failed_writes-read-only.tga
    printf '%s\t--extrude\t%s\t--select\t#0:*\t-o\t%s\n' \
        failed_writes-read-only-ac ../models/failed_writes.ac failed_writes-read-only.ac
    printf '%s\t--export\t%s\t%s\n' failed_maps-read-only ../models/failed_maps.ac failed_maps-read-only.tga
} >> "$jobs"
runs_count=$(wc -l < "$jobs")

for target in "${targets[@]}"; do
    win="$build_root/$target"
    wine_run "$target" "$work/$target" 300 "$win/ac3d.exe" "$(windows_path "$win/qelmprims.p")" --batch ../jobs.txt \
        > "$work/$target.log" 2>&1
    batch_status=$?
    tr -d '\r' < "$work/$target.log" | grep -qx "ac3d batch: $runs_count runs, [0-9]* not successful" &&
        [ "$batch_status" -eq 0 ]
    result $? "$target: ac3d.exe --batch under Wine makes all $runs_count runs in one process"
done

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
            ${as_user[@]+"${as_user[@]}"} "$native/qelmprims" "${args[@]}" --plugin "$native/qelmprims.p" \
                > "$name.out" 2> "$name.err"
            echo $? > "$name.status"
            # What the tool reports beyond the host's part, which the test
            # host does not repeat: the files it found written, its warnings
            # about maps, and the advice it adds in parentheses after the
            # system's reason for a failed write (it looks at the folder and
            # the file, which the test host leaves to the user), and its
            # account of a selection whose surfaces have no area or no
            # normal (it reads the normals the stand-in keeps).
            grep -v '^wrote ' "$name.out" > "$name.out.host"
            grep -v -E '^qelmprims: warning: |^qelmprims extrude: [0-9]+ of the [0-9]+ selected surfaces (is|are) degenerate ' "$name.err" \
                | sed -E '/^qelmprims.*(cannot (write|create)|: cannot)/s/ \([^()]*\)$//' > "$name.err.host"
            mv "$name.out.host" "$name.out"
            mv "$name.err.host" "$name.err"
        done < ../jobs.txt
)
# The files of the runs of model $2 in directory $1, "./NAME" a line.
run_files() {
    (cd "$1" && find . -maxdepth 1 -type f \( -name "$2.*" -o -name "$2-*" -o -name "*_$2.tga" \
        -o -name "*_$2-*" \) | LC_ALL=C sort)
}
# same_files MODEL WINDOWS_DIR LINUX_DIR [SED]: whether the two directories
# hold the same files of MODEL's runs, byte for byte.  SED turns a name the
# DLL is to write into the name the Linux tool writes for the same map.
same_files() {
    local pairs windows_name linux_name
    pairs=$(paste <(run_files "$2" "$1" | sed "${4:-}") <(run_files "$2" "$1") | LC_ALL=C sort)
    [ -n "$pairs" ] || return 1
    cmp -s <(cut -f1 <<< "$pairs") <(run_files "$3" "$1") || return 1
    while IFS=$'\t' read -r linux_name windows_name; do
        cmp -s "$2/$windows_name" "$3/$linux_name" || return 1
    done <<< "$pairs"
}

# Windows ignores the case of file names, so there the maps of "Ball" and
# "ball" collide and the second takes the next free name; on Linux the two
# names are two files.  Same maps, only that one name differs.
declare -A windows_names=([case_names]='s|^\./ball-2_case_names|./ball_case_names|')

# The comparison itself, on planted pairs made from one of the Linux
# tool's maps: each difference must be reported, and only those.
planted="$work/planted"
planted_ok=1
planted_cases=0
plant() {  # case name, expected status (0 the same, 1 different), sed for the names
    planted_cases=$((planted_cases + 1))
    same_files planted "$planted/windows" "$planted/linux" "${3:-}"
    local status=$?
    if [ "$status" -ne "$2" ]; then
        echo "the comparison got \"$1\" wrong: status $status, not $2"
        planted_ok=0
    fi
    rm -rf "$planted"
}
plant_pair() {  # the same files on both sides
    mkdir -p "$planted/windows" "$planted/linux"
    for side in windows linux; do
        cp "$planted_map" "$planted/$side/head_planted.tga"
        printf 'Done.\n' > "$planted/$side/planted.out"
        printf '0\n' > "$planted/$side/planted.status"
    done
}
planted_map=$(find "$work/linux" -maxdepth 1 -name '*.tga' -size +1k | LC_ALL=C sort | head -n 1)
if [ -n "$planted_map" ]; then
    plant_pair
    plant "the same files" 0
    plant_pair
    # One byte of the first pixel row, past the 18-byte header, turned
    # into its complement.
    byte=$(od -An -tu1 -j100 -N1 "$planted_map" | tr -d ' ')
    printf "\\$(printf %o $((255 - byte)))" |
        dd of="$planted/windows/head_planted.tga" bs=1 seek=100 conv=notrunc status=none
    plant "one byte of a map changed" 1
    plant_pair
    rm "$planted/linux/planted.out"
    plant "a file on one side only" 1
    plant_pair
    printf '1\n' > "$planted/linux/planted.status"
    plant "another exit status" 1
    plant_pair
    mv "$planted/windows/head_planted.tga" "$planted/windows/head-2_planted.tga"
    plant "a map under another name" 1
    plant_pair
    mv "$planted/windows/head_planted.tga" "$planted/windows/head-2_planted.tga"
    plant "a map under the name the Windows side is to give it" 0 's|^\./head-2_|./head_|'
else
    planted_ok=0
    echo "no map of the Linux tool to plant differences in"
fi
[ "$planted_ok" -eq 1 ] && [ "$planted_cases" -eq 6 ]
result $? "the comparison reports each of $planted_cases planted differences and passes the same files"

unchanged=0
missing_folders=0
for side in "${sides[@]}"; do
    for file in "${read_only_files[@]}"; do
        [ "$(cat "$work/$side/$file")" = "kept as it was" ] && unchanged=$((unchanged + 1))
    done
    [ -e "$work/$side/missing" ] && missing_folders=$((missing_folders + 1))
done
[ "$unchanged" -eq $((${#sides[@]} * ${#read_only_files[@]})) ] && [ "$missing_folders" -eq 0 ]
result $? "the read-only files are kept as they were, on every side ($unchanged of $((${#sides[@]} * ${#read_only_files[@]})))"
# Every writer replaces a file through a temporary ".NAME.XXXXXXXXXX.tmp"
# beside it, removed on failure as on success.
leftovers=$(find "$runs" -name '.*.tmp' -o -name '*.part' -o -name '*.old' | head -n 5)
[ -z "$leftovers" ]
result $? "no temporary file is left beside any file written or refused, on any side"
[ -n "$leftovers" ] && echo "$leftovers"

# One check per model: all the files of its runs, through both DLLs.
same=0
different=()
for model in "$work"/models/*.ac; do
    base=$(basename "$model" .ac)
    differing=()
    for target in "${targets[@]}"; do
        same_files "$base" "$work/$target" "$work/linux" "${windows_names[$base]:-}" || differing+=("$target")
    done
    if [ ${#differing[@]} -eq 0 ]; then
        same=$((same + 1))
        passed=$((passed + 1))
    else
        different+=("$base")
        echo "FAIL: $base: the files of the ${differing[*]} DLL differ from the Linux tool's (in $work)"
        failed=$((failed + 1))
    fi
done
maps=$(find "$work/linux" -name '*.tga' | wc -l)
saved=$(find "$work/linux" -name '*.ac' | wc -l)
echo "models: $same of $((same + ${#different[@]})) the same through all three ($maps maps, $saved saved models, $runs_count runs each)"

finish
