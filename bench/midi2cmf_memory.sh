#!/usr/bin/env bash
# The converter's peak memory on the largest MIDI files it takes: dense game
# music (tambrix-dense-midi) of 16 MiB (the cap) and of 8 MiB, each converted
# with --fit, its peak resident set from /usr/bin/time (the median of RUNS),
# and that peak as a multiple of the file.
#   bench/midi2cmf_memory.sh [BUILD_DIR] [RUNS] [BASELINE_MIDI2CMF]
# BASELINE_MIDI2CMF, when given, is another build's tambrix-midi2cmf (today's,
# say), measured on the same files beside it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
runs="${2:-3}"
baseline="${3:-}"
bank="$dir/share/tambrix/GENMIDI.op2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Minutes of dense music that make a file just under 16 MiB and 8 MiB.
"$dir/bench/midi2cmf/tambrix-dense-midi" 1165 "$work/16MiB.mid"
"$dir/bench/midi2cmf/tambrix-dense-midi" 582 "$work/8MiB.mid"
peak() {  # BINARY FILE: the median peak in KiB of RUNS conversions
  for _ in $(seq "$runs"); do
    /usr/bin/time -f %M "$1" --fit --bank "$bank" "$2" "$work/OUT.CMF" 2>&1 >/dev/null | tail -1
  done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
for f in 16MiB 8MiB; do
  bytes=$(stat -c %s "$work/$f.mid")
  for bin in "$dir/tools/midi2cmf/tambrix-midi2cmf" ${baseline:+"$baseline"}; do
    kib=$(peak "$bin" "$work/$f.mid")
    awk -v f="$f" -v b="$bytes" -v k="$kib" -v bin="$bin" \
      'BEGIN { printf "%s (%d bytes): %.0f MiB peak, %.1f times the file  [%s]\n", f, b, k / 1024, k * 1024 / b, bin }'
  done
done
