#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs every
# target for SECONDS each (default 60), all at once when the machine has the
# cores, otherwise in batches. Fails when any target finds a crash, a leak, a
# timeout or runs out of memory; the input that did it is kept under
# build/fuzz/findings/<target>/ (add it to fuzz/corpus/<target>/ once fixed).
#
#   scripts/fuzz.sh [SECONDS]
#
# Each target starts from its committed corpus (fuzz/corpus/<target>/) plus,
# when ../shared/data is there, the real-world samples that fit it, copied into
# a working corpus under build/fuzz/work/ that grows from run to run.
# TESSARY_FUZZ_JOBS caps how many targets run at once; TESSARY_FUZZ_TARGETS
# (names separated by blanks, e.g. "record_stream archive") runs only those.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

tessary_install_deps
tessary_build_fuzzers
build="$TESSARY_ROOT/build/fuzz"

shared="${TESSARY_SHARED_DATA:-$TESSARY_ROOT/../shared/data}"
# The real-world samples each target starts from, as find patterns under the
# shared data folder.
shared_samples() {
    case "$1" in
        comicinfo_xml) echo "comicinfo/*.xml" ;;
        archive) echo "archives/*.zip archives/*.rar archives/*.7z archives/*.epub comics/*.cbz comics/*.cbr comics/*.cb7 comics/*.cbt" ;;
    esac
}

work="$build/work"
findings="$build/findings"
logs="$build/logs"
mkdir -p "$work" "$findings" "$logs"
mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
if [ -n "${TESSARY_FUZZ_TARGETS:-}" ]; then
    wanted=()
    for target in $TESSARY_FUZZ_TARGETS; do
        printf '%s\n' "${targets[@]}" | grep -qx "$target" || { echo "unknown fuzz target: $target" >&2; exit 2; }
        wanted+=("$target")
    done
    targets=("${wanted[@]}")
fi

run_target() {
    local target=$1 corpus="$work/$1/corpus" seeds="$work/$1/seeds" home="$work/$1/home"
    mkdir -p "$corpus" "$seeds" "$findings/$target" "$home/data" "$home/tmp"
    rm -f "$seeds"/*
    if [ -d "$shared" ]; then
        local pattern file
        for pattern in $(shared_samples "$target"); do
            for file in "$shared"/$pattern; do
                [ -f "$file" ] && cp "$file" "$seeds/shared-$(basename "$file" | tr -c 'A-Za-z0-9._\n-' '_')"
            done
        done
    fi
    # Own HOME, data and temporary folders: the theme target writes icons, the
    # archive target its input file.
    HOME="$home" XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" \
    LSAN_OPTIONS="suppressions=$TESSARY_ROOT/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target/" \
        "$corpus" "$TESSARY_ROOT/fuzz/corpus/$target" "$seeds" >"$logs/$target.log" 2>&1
}

jobs=${TESSARY_FUZZ_JOBS:-$(tessary_jobs)}
declare -A pids=()
failed=()
echo "Fuzzing ${#targets[@]} targets for ${seconds}s each (${jobs} at a time); logs in $logs"
index=0
while [ $index -lt ${#targets[@]} ] || [ ${#pids[@]} -gt 0 ]; do
    while [ $index -lt ${#targets[@]} ] && [ ${#pids[@]} -lt "$jobs" ]; do
        target=${targets[$index]}
        run_target "$target" &
        pids[$target]=$!
        index=$((index + 1))
    done
    wait -n || true
    for target in "${!pids[@]}"; do
        if ! kill -0 "${pids[$target]}" 2>/dev/null; then
            if wait "${pids[$target]}"; then
                echo "  $target: no finding ($(grep -m1 -o 'Done [0-9]* runs' "$logs/$target.log" || echo done))"
            else
                echo "  $target: FINDING, see $logs/$target.log and $findings/$target/"
                failed+=("$target")
            fi
            unset "pids[$target]"
        fi
    done
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]}" >&2
    exit 1
fi
echo "No findings."
