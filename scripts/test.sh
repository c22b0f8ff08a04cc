#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/test, builds the fuzz targets with clang
# in build/fuzz (so they cannot break unseen; scripts/fuzz.sh runs them), and
# runs every test.
#
#   scripts/test.sh [--plain] [ctest arguments...]
#
# --plain builds without sanitizers (Release, in build-plain/) and runs
# every test once: the build a newcomer makes, whose timing differs from the
# sanitizer build's. CI runs the default.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

plain=0
if [ "${1:-}" = "--plain" ]; then
    plain=1
    shift
fi
tessary_install_deps

if [ $plain -eq 1 ]; then
    build="$TESSARY_ROOT/build-plain"
    cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_SANITIZE=OFF >/dev/null
    cmake --build "$build" -j "$(tessary_jobs)"
else
    build="$TESSARY_ROOT/build/test"
    cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON >/dev/null
    cmake --build "$build" -j "$(tessary_jobs)"
    tessary_build_fuzzers
fi

# Tests run offscreen. Those labelled "display" (ctest -L display) each get an
# X server of their own (Xvfb with openbox, tests/support/run-with-display.sh);
# no test draws on the desktop this runs from.
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
# intercept_tls_get_addr=0: this libasan guesses where a library's dynamic TLS
# block lies from a header glibc no longer writes, and now and then hands the
# leak check a range that starts near address zero ("Tracer caught signal
# 11" at exit, seen in the Qt Quick tests, whose GL libraries are loaded late).
# The blocks are malloc'ed by glibc, so the leak check reaches them anyway.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$TESSARY_ROOT/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j "$(tessary_test_jobs)" "$@"
