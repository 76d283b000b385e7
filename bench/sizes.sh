#!/usr/bin/env bash
# Executable size and the packed front end's compressed total, per entry and in all.
#   Usage: bench/sizes.sh [PRESET]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target quarvel -j2 >/dev/null
build="build/$preset"
stripped=$(mktemp)
strip -o "$stripped" "$build/quarvel"
echo "executable: $(stat -c %s "$build/quarvel") bytes, $(stat -c %s "$stripped") stripped"
rm -f "$stripped"
sed -nE 's|^// (/.*): ([0-9]+) bytes, ([0-9]+) compressed$|\1\t\2\t\3|p' "$build/src/generated/assets.cpp" |
  awk -F'\t' '{printf "  %-42s %9d -> %8d\n", $1, $2, $3; raw += $2; packed += $3}
       END {printf "assets: %d bytes, %d compressed (%.1f%%)\n", raw, packed, 100 * packed / raw}'
