#!/usr/bin/env bash
# Installs what is missing, builds in build/run and starts the main program,
# the library manager; arguments, when given, go to it as they are. When no
# library is configured yet, a sample library made from a few generated
# comics is created first, so that the first start shows covers, folders and
# comics; with libraries configured nothing is changed.
#
# "scripts/run.sh server [ARGS]" starts the headless server instead: with
# ARGS it runs them as they are; without, it serves the first configured
# library, or the same sample library when none is configured.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
tessary_install_deps

build="$TESSARY_ROOT/build/run"
# The programs and what they need: no tests, no benchmarks.
cmake -S "$TESSARY_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_BUILD_TESTS=OFF \
    -DTESSARY_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(tessary_jobs)"

bin="$build/bin"
server="$bin/TessaryLibraryServer"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"

# A solid-colour 24-bit BMP page: width height blue green red.
write_bmp() {
    local width=$1 height=$2 b=$3 g=$4 r=$5 file=$6
    local row=$(( (width * 3 + 3) / 4 * 4 ))
    local image=$(( row * height )) size=$(( 54 + row * height ))
    le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
    {
        printf 'BM'; le32 "$size"; le32 0; le32 54
        le32 40; le32 "$width"; le32 "$height"; printf '\x01\x00\x18\x00'; le32 0; le32 "$image"
        le32 2835; le32 2835; le32 0; le32 0
        local pixel line="" x y
        pixel=$(printf "\\x$(printf %02x "$b")\\x$(printf %02x "$g")\\x$(printf %02x "$r")")
        for (( x = 0; x < width; x++ )); do line+="$pixel"; done
        for (( x = width * 3; x < row; x++ )); do line+=$'\x00'; done
        for (( y = 0; y < height; y++ )); do printf '%s' "$line"; done
    } > "$file"
}

make_sample_library() {
    local folder=$1 work series issue page
    work=$(mktemp -d)
    mkdir -p "$folder"
    for series in "Night Harbour" "Paper Moons"; do
        mkdir -p "$folder/$series"
        for issue in 1 2 3; do
            rm -rf "$work/pages" && mkdir -p "$work/pages"
            for page in 1 2 3 4; do
                write_bmp 120 180 $(( 40 * issue )) $(( 50 * page )) $(( ${#series} * 9 )) "$work/pages/page$page.bmp"
            done
            (cd "$work/pages" && zip -q -0 "$folder/$series/$series $issue.cbz" page*.bmp)
        done
    done
    rm -rf "$work"
}

# Makes the sample library when no library is configured.
ensure_a_library() {
    local libraries sample
    libraries=$("$server" list-libraries 2>/dev/null || true)
    [ -n "$libraries" ] && return 0
    sample="$data_home/Tessary/sample-library"
    echo "No library is configured: creating a sample library in $sample"
    [ -d "$sample" ] || make_sample_library "$sample"
    if ! "$server" create-library "Sample" "$sample"; then
        echo "Could not create the sample library; starting without a library."
    fi
}

if [ "${1:-}" != "server" ]; then
    [ $# -gt 0 ] || ensure_a_library
    exec "$bin/TessaryLibrary" "$@"
fi
shift
if [ $# -gt 0 ]; then
    exec "$server" "$@"
fi
ensure_a_library


"$server" start &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null' INT TERM

# The TCP port a process listens on, from its own sockets: the server moves
# to a free port when the configured one is taken and keeps the configured
# one in its settings, so the settings file cannot tell.
listening_port() {
    local pid=$1 inodes hex
    inodes=$(for fd in /proc/"$pid"/fd/*; do readlink "$fd" 2>/dev/null; done |
        sed -n 's/^socket:\[\([0-9]*\)\]$/\1/p' | tr '\n' ' ')
    [ -n "$inodes" ] || return 0
    # State 0A is LISTEN; the local address ends in the port in hexadecimal.
    hex=$(cat /proc/"$pid"/net/tcp /proc/"$pid"/net/tcp6 2>/dev/null | awk -v inodes=" $inodes" '
        $4 == "0A" && index(inodes, " " $10 " ") { n = split($2, address, ":"); print address[n]; exit }')
    [ -n "$hex" ] && echo $(( 16#$hex ))
    return 0
}

port=""
while kill -0 "$pid" 2>/dev/null; do
    port=$(listening_port "$pid")
    # Announced only once this server answers on it.
    if [ -n "$port" ] && curl -fs --max-time 2 "http://127.0.0.1:$port/v2/version" >/dev/null 2>&1; then
        echo "Serving on port $port: point a browser at http://localhost:$port/ (the API answers at http://localhost:$port/v2/version; other devices use the address in the banner above). Ctrl+C stops the server."
        break
    fi
    sleep 0.2
done
wait "$pid"
status=$?
# A signal ends the first wait; the server is still stopping.
if kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
fi
exit "$status"
