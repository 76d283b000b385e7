#!/usr/bin/env bash
# Fuzzes every parser target (tests/fuzz) under libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer for SECONDS each (default 600), one after another, and prints the
# executions per target. Builds preset "fuzz" first; installs clang and its fuzzer runtime when
# missing (root or sudo). Inputs that break a property land in build/fuzz/findings/TARGET/.
#
#   bench/fuzz.sh [SECONDS] [TARGET...]      TARGET: url semver rfc3339 manifest minisign zip
#                                            asset_path byte_range multipart (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(url semver rfc3339 manifest minisign zip asset_path byte_range multipart)

# libFuzzer comes with clang's runtime libraries (Debian: libclang-rt-<version>-dev).
fuzzer_runtime_works() {
  command -v clang++ >/dev/null || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null
  local status=$?
  rm -rf "$probe"
  return $status
}
if ! fuzzer_runtime_works; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y clang
  version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p')
  $sudo apt-get install -y "libclang-rt-$version-dev"
  fuzzer_runtime_works || { echo "clang cannot link libFuzzer" >&2; exit 1; }
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

build=build/fuzz
failed=()
printf '%-12s %12s %10s  %s\n' target executions "exec/s" result
for t in "${targets[@]}"; do
  work=$build/corpus/$t findings=$build/findings/$t log=$build/logs/$t.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  # New inputs go to the build folder's corpus; the committed seeds are only read.
  status=0
  "$build/fuzz-$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$t" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  result=clean
  if [[ $status -ne 0 ]]; then
    result="FOUND: $(ls -t "$findings" | head -1) (log $log)"
    failed+=("$t")
  fi
  printf '%-12s %12s %10s  %s\n' "$t" "${runs:-?}" "${speed:-?}" "$result"
done
[[ ${#failed[@]} -eq 0 ]] || { echo "findings in: ${failed[*]}"; exit 1; }
