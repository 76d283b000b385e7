#!/usr/bin/env bash
# Demo world generation: wall time and peak memory of a full run of the generator, next to a bare
# `node` start that only loads its open-data inputs, and the size of every file it writes
# (map packages with their number of 8 MiB download pieces).
#   Usage: bench/world.sh [NODE]   (default: node on the PATH)
set -euo pipefail
cd "$(dirname "$0")/.."
node="${1:-node}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Wall seconds, peak KiB, CPU seconds (user + system): on a busy machine the CPU time says more.
measure() { /usr/bin/time -f '%e %M %U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1, $2, $3 + $4}'; }

read -r load_s load_kb load_cpu < <(measure "$node" --input-type=module -e "
  import('./tools/demo/world/sources.mjs').then((s) => { s.towns(); s.land(); s.borders(); });")
read -r gen_s gen_kb gen_cpu < <(measure "$node" tools/demo/world/generate.mjs --out "$out")
echo "inputs only:  ${load_s} s wall, ${load_cpu} s CPU, peak $((load_kb / 1024)) MiB"
echo "generation:   ${gen_s} s wall, ${gen_cpu} s CPU, peak $((gen_kb / 1024)) MiB ($(awk -v a="$gen_cpu" -v b="$load_cpu" 'BEGIN {printf "%.1f", a / b}')x the CPU of the inputs alone)"
echo "files:"
(cd "$out" && find . -type f | sort | while read -r f; do
  bytes=$(stat -c %s "$f")
  case "$f" in
    *.pmtiles) printf "  %-28s %10d bytes  %5.1f MiB  %d pieces of 8 MiB\n" "${f#./}" "$bytes" \
                 "$(awk -v b="$bytes" 'BEGIN {print b / 1048576}')" $(((bytes + 8388607) / 8388608)) ;;
    *) printf "  %-28s %10d bytes\n" "${f#./}" "$bytes" ;;
  esac
done)
