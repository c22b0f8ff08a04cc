#!/usr/bin/env bash
# Runs one test binary with a home, data and temporary folder of its own.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/tessary-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" TMPDIR="$dir/tmp"
# The local socket lives in the runtime folder: each test gets its own, so
# parallel tests never meet on one socket.
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
"$@"
