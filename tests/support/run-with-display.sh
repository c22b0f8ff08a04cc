#!/usr/bin/env bash
# Runs one test that needs a display (CTest label "display"): an X server of
# its own (Xvfb, 1600x1000 at 24 bits), the openbox window manager on it, and
# a D-Bus session bus of its own, on which the accessibility bus starts when
# the test asks for it. Each such test has a screen to itself, so parallel
# tests never take each other's focus. CTest runs it inside the test's own
# folders:  run-isolated.sh run-with-display.sh TEST [ARGS...]
set -u
for tool in Xvfb openbox wmctrl dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/test.sh installs what the display tests need" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/display.XXXXXX")
xvfb_pid=""
wm_pid=""
finish() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has announced itself on the root window.
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
done
if ! wmctrl -m >/dev/null 2>&1; then
    echo "openbox did not start:" >&2
    cat "$dir/openbox.log" >&2
    exit 1
fi

# libxkbcommon-x11 hands strndup buffers that end without a NUL, within the
# length given; strict string checks would call that an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

dbus-run-session -- "$@"
status=$?
exit "$status"
