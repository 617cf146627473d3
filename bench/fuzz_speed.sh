#!/usr/bin/env bash
# Executions of one fuzz target in two fuzz builds, run at the same time
# from their own copies of the same seeds, round after round: the median of
# each and their ratio. Both builds are scripts/fuzz's (clang, ASan+UBSan).
#   bench/fuzz_speed.sh TARGET BUILD_FUZZ_DIR BASELINE_BUILD_FUZZ_DIR [SECONDS] [ROUNDS]
# e.g. bench/fuzz_speed.sh song_line build-fuzz ../old/build-fuzz 30 5
# Round N runs both builds with libFuzzer's -seed=N. FUZZ_ASAN_OPTIONS, when
# set, replaces the sanitizer options for both; BASELINE_ASAN_OPTIONS for the
# baseline alone (to run it as scripts/fuzz ran it then).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?target}"
new="${2:?fuzz build}/fuzz/fuzz_$target"
old="${3:?baseline fuzz build}/fuzz/fuzz_$target"
seconds="${4:-30}"
rounds="${5:-5}"
seeds="$root/fuzz/corpus/$target"
for need in "$new" "$old" "$seeds"; do
  [ -e "$need" ] || { echo "fuzz_speed: $need is missing" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# scripts/fuzz's options, for both builds.
export ASAN_OPTIONS="${FUZZ_ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
max_len=70000
[ "$target" = gif ] && max_len=400000

executions() { sed -n 's/^stat::number_of_executed_units: *//p' "$1"; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : int((v[NR/2]+v[NR/2+1])/2)}'; }

for r in $(seq "$rounds"); do
  for side in new old; do
    rm -rf "$work/$side" && mkdir -p "$work/$side" && cp "$seeds"/* "$work/$side/"
  done
  for side in new old; do
    bin="$new"
    options="$ASAN_OPTIONS"
    if [ "$side" = old ]; then
      bin="$old"
      options="${BASELINE_ASAN_OPTIONS:-$ASAN_OPTIONS}"
    fi
    ASAN_OPTIONS="$options" "$bin" -seed="$r" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -len_control=0 \
      -print_final_stats=1 "$work/$side" 2>"$work/$side.log" &
  done
  wait
  n=$(executions "$work/new.log")
  o=$(executions "$work/old.log")
  echo "round $r: $n against $o"
  echo "$n" >>"$work/new.all"
  echo "$o" >>"$work/old.all"
done
n=$(median <"$work/new.all")
o=$(median <"$work/old.all")
echo "fuzz_$target in ${seconds} s, median of $rounds rounds: $n against $o executions," \
  "$(awk -v n="$n" -v o="$o" 'BEGIN {printf "%.2f", n / o}') times"
