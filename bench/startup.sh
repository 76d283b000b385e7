#!/usr/bin/env bash
# Start to first screen: Quarvel (process start until its page has run its scripts and drawn
# the sign-in logo) against a bare WebKitGTK window drawing a static page, alternating, in one
# run under one Xvfb. Prints each median and the ratio.   Usage: bench/startup.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
build=build/demo
cmake --build "$build" --target quarvel bench-tools -j2 >/dev/null

export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent GTK_A11Y=none NO_AT_BRIDGE=1
home=$(mktemp -d)
export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" HOME="$home"
display=":$((200 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb; rm -rf "$home"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Where each draws its green: Quarvel's logo sits in the sign-in screen's centred column of 640 px
# (from x = 320 in the 1280 px window), the bare page's square near the top-left corner.
q_at=(334 56) b_at=(30 56)
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
quarvel=() bare=()
# One warm-up each so both start from a warm file cache.
"$build/bench/first-screen" "${q_at[@]}" 1f5b47 "$build/quarvel" >/dev/null
"$build/bench/first-screen" "${b_at[@]}" 1f5b47 "$build/bench/bare-webview" >/dev/null
for i in $(seq "$runs"); do
  quarvel+=("$("$build/bench/first-screen" "${q_at[@]}" 1f5b47 "$build/quarvel")")
  bare+=("$("$build/bench/first-screen" "${b_at[@]}" 1f5b47 "$build/bench/bare-webview")")
done
q=$(printf '%s\n' "${quarvel[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
echo "first screen, median of $runs runs: quarvel ${q} ms, bare web view ${b} ms, ratio $(awk "BEGIN{printf \"%.2f\", $q/$b}")"
