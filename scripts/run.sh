#!/usr/bin/env bash
# Installs what is missing, builds in build/run and starts the main program.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tessary_install_deps

build="$TESSARY_ROOT/build/run"
cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(tessary_jobs)"

bin="$build/bin"
if [ -x "$bin/TessaryLibrary" ]; then
    exec "$bin/TessaryLibrary" "$@"
fi
exec "$bin/TessaryLibraryServer" "${@:---system-info}"
