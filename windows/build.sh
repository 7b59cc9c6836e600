#!/bin/bash
# Builds the 32-bit Windows plug-in qelmprims.p and the Windows test host
# ac3d.exe with clang and lld.
#   windows/build.sh [BUILD_DIR]      (default: build-windows/win32)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$here")/build-windows/win32}
mkdir -p "$build"
if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/toolchain-i686-msvc.cmake" \
        > "$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi
cmake --build "$build"
echo "built $build/qelmprims.p and $build/ac3d.exe"
