#!/bin/bash
# Builds the Windows plug-in qelmprims.p and the Windows test host ac3d.exe
# with clang and lld, for 32-bit Windows (win32: the modeller's 32-bit
# builds), 64-bit Windows (win64: its 64-bit builds, version 8 and later),
# or both.
#   windows/build.sh [win32|win64 [BUILD_DIR]]   one target (default folder: build-windows/TARGET)
#   windows/build.sh all [BUILD_ROOT]            both, in BUILD_ROOT/win32 and BUILD_ROOT/win64 (the default)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
target=${1:-all}
case $target in
    all)
        root=${2:-$(dirname "$here")/build-windows}
        "$0" win32 "$root/win32"
        "$0" win64 "$root/win64"
        exit
        ;;
    win32) toolchain=toolchain-i686-msvc.cmake ;;
    win64) toolchain=toolchain-x86_64-msvc.cmake ;;
    *)
        echo "usage: windows/build.sh [win32|win64 [BUILD_DIR]] | [all [BUILD_ROOT]]" >&2
        exit 2
        ;;
esac
build=${2:-$(dirname "$here")/build-windows/$target}
mkdir -p "$build"
if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/$toolchain" \
        > "$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi
cmake --build "$build" -j "${QELMPRIMS_BUILD_JOBS:-$(nproc)}"
echo "built $build/qelmprims.p and $build/ac3d.exe"
