# Shared by run.sh and test.sh: installs the Debian packages of deps.txt that
# are missing, and knows where the build folders live.
set -euo pipefail

TESSARY_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PATH="/usr/lib/qt6/bin:$PATH"

tessary_install_deps() {
    local wanted missing=()
    wanted=$(grep -Ev '^\s*(#|$)' "$TESSARY_ROOT/scripts/deps.txt")
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# TESSARY_JOBS caps the build and test parallelism (several builds on one machine).
tessary_jobs() {
    if [ -n "${TESSARY_JOBS:-}" ]; then echo "$TESSARY_JOBS"; else nproc 2>/dev/null || echo 4; fi
}

# The tests run half as many at once as the build: many of them start an X
# server, a window manager and the sanitizers' shadow memory of their own, and
# a suite at one test per core left the timing-sensitive ones starved.
tessary_test_jobs() {
    local jobs
    jobs=$(tessary_jobs)
    [ "$jobs" -gt 3 ] && jobs=$((jobs / 2))
    echo "$jobs"
}

# Configures and builds the libFuzzer targets of fuzz/ with clang in
# build/fuzz (they are not run here: scripts/fuzz.sh runs them).
tessary_build_fuzzers() {
    local build="$TESSARY_ROOT/build/fuzz"
    CC=clang CXX=clang++ cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSARY_FUZZ=ON -DTESSARY_BUILD_TESTS=OFF -DTESSARY_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" --target tessary_fuzzers -j "$(tessary_jobs)"
}
