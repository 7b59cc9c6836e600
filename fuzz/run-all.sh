#!/bin/bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole project) and runs each for a
# bounded time from its seed corpus, all at once.  Exits non-zero if the
# build fails or any target finds a crash, a hang, a leak or a sanitizer
# report; the input that did it is kept in the build directory's fuzz/
# folder as crash-*, timeout-*, leak-* or oom-*.
#
#   fuzz/run-all.sh             builds in build-fuzz/ beside the sources
# QELMPRIMS_FUZZ_DIR chooses another build directory, QELMPRIMS_FUZZ_TIME
# the seconds each target runs (default 60).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QELMPRIMS_FUZZ_DIR:-$root/build-fuzz}
seconds=${QELMPRIMS_FUZZ_TIME:-60}

echo "=== fuzz: configure and build in $build"
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELMPRIMS_FUZZ=ON -DQELMPRIMS_SANITIZE=ON \
        -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
        -DBUILD_TESTING=OFF -DQELMPRIMS_BENCH=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    echo "fuzz: configuring failed"
    exit 1
fi
targets=(ac_read_fuzz ac_threads_fuzz obj_read_fuzz rasterizer_fuzz export_fuzz extrude_fuzz)
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"; then
    echo "fuzz: the build failed"
    exit 1
fi

# target, seed corpus folders (comma-separated), longest input, dictionary.
# The readers' inputs reach 256 KiB, room for an object of more than the
# 2,048 items from which its lines are parsed on the reader's threads (the
# seed grid48.ac is one).
runs=(
    "ac_read_fuzz ac 262144 ac.dict"
    "ac_threads_fuzz ac 262144 ac.dict"
    "obj_read_fuzz obj 262144 obj.dict"
    "rasterizer_fuzz rasterizer 128 -"
    "export_fuzz ac,obj 65536 ac.dict"
    "extrude_fuzz extrude 65536 ac.dict"
)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

pids=()
for run in "${runs[@]}"; do
    read -r target seeds max_len dict <<<"$run"
    seed_dirs=()
    for seed in ${seeds//,/ }; do
        seed_dirs+=("$root/fuzz/corpus/$seed")
    done
    words=()
    [ "$dict" != - ] && words=(-dict="$root/fuzz/$dict")
    # New finds go to a working corpus in the build directory; the seeds in
    # the repository stay as they are.
    work="$build/fuzz/corpus-$target"
    mkdir -p "$work"
    (
        cd "$build/fuzz" &&
        "./$target" "$work" "${seed_dirs[@]}" \
            -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len="$max_len" \
            -artifact_prefix="$build/fuzz/$target-" -print_final_stats=1 "${words[@]}" \
            >"$build/fuzz/$target.log" 2>&1
    ) &
    pids+=("$!")
done

status=0
i=0
echo
echo "=== fuzz: results"
for run in "${runs[@]}"; do
    read -r target _ <<<"$run"
    if wait "${pids[$i]}"; then
        echo "$target: no failure in ${seconds} s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$target.log" | grep -o '[0-9]*$') inputs)"
    else
        echo "$target: FAILED; the end of its log ($build/fuzz/$target.log):"
        tail -n 40 "$build/fuzz/$target.log"
        status=1
    fi
    i=$((i + 1))
done
exit "$status"
