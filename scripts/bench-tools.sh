#!/usr/bin/env bash
# Installs what the page benchmark compares against: wrk (the load generator)
# and nginx (the reference server). Neither is in deps.txt: installing nginx
# would start a web server on port 80. Here the package's service is kept
# from starting and, should it run anyway, stopped and disabled; the
# benchmark runs an nginx of its own on a loopback port with its own config.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

wanted=(wrk nginx)
missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
policy=/usr/sbin/policy-rc.d
added_policy=0
if [ ! -e "$policy" ]; then
    # Debian's way to keep a package's service from starting on install.
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    added_policy=1
fi
trap '[ "$added_policy" = 1 ] && $sudo rm -f "$policy"' EXIT

echo "Installing benchmark tools: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now nginx >/dev/null 2>&1 || true
elif [ -f /run/nginx.pid ]; then
    $sudo /usr/sbin/nginx -s stop >/dev/null 2>&1 || true
fi
