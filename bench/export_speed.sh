#!/usr/bin/env bash
# The export's speed with the FM chip rendered on one thread a core (the
# default) against the chip on the machine's own thread (--jobs 1), side by
# side: the two run in turn (A B A B ...) as whole processes under
# /usr/bin/time, which gives each one's median wall and CPU time and peak
# memory, and the median of the pairs' ratios.
#   bench/export_speed.sh [BUILD_DIR] [BASELINE_EXPORT] [RUNS]
# 1. the demo show to MP4 on every core;
# 2. the same on two cores (taskset -c 0,1);
# 3. Freedoom's 35 songs (BUILD_DIR/freedoom/music) made into a show with
#    tambrix-make and the demo's pictures, to MP4 on every core.
# BASELINE_EXPORT, when given, is another build's tambrix-export (today's,
# say): 1 and 2 are then timed against it too, as it runs by default.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
baseline="${2:-}"
runs="${3:-5}"
export_bin="$dir/src/app/tambrix-export"
demo="$dir/demo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for need in "$export_bin" "$demo/DIR.TXT"; do
  [ -e "$need" ] || { echo "export_speed: $need is missing; build first" >&2; exit 1; }
done

# The show's length, from the export's own report.
length() { "$export_bin" --export "$work/length.mp4" "$@" 2>&1 | sed -n 's/.*: \([0-9:]*\) of video.*/\1/p'; }

# pair LABEL "B COMMAND" A COMMAND...: RUNS pairs, A then B.
pair() {
  local label="$1" other="$2" _
  shift 2
  echo "== $label"
  rm -f "$work/times"
  for _ in $(seq "$runs"); do
    /usr/bin/time -a -o "$work/times" -f "A %e %U %S %M" "$@" >/dev/null 2>&1
    # B is one string, split into words as a shell splits them.
    # shellcheck disable=SC2086
    /usr/bin/time -a -o "$work/times" -f "B %e %U %S %M" $other >/dev/null 2>&1
  done
  awk '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    $1 == "A" { na++; aw[na] = $2; ac[na] = $3 + $4; am[na] = $5 / 1024 }
    $1 == "B" { nb++; bw[nb] = $2; bc[nb] = $3 + $4; bm[nb] = $5 / 1024; r[nb] = aw[nb] / $2 }
    END {
      printf "A: wall %.2f s, CPU %.2f s, peak %.0f MiB (median of %d)\n", median(aw, na), median(ac, na), median(am, na), na
      printf "B: wall %.2f s, CPU %.2f s, peak %.0f MiB (median of %d)\n", median(bw, nb), median(bc, nb), median(bm, nb), nb
      printf "A/B wall, pair by pair: median %.3f\n", median(r, nb)
    }' "$work/times"
}

echo "demo show: $(length --keys 0:space "$demo") of video"
pair "demo to MP4, every core (A) against --jobs 1 (B)" \
  "$export_bin --export $work/b.mp4 --jobs 1 --quiet --keys 0:space $demo" \
  "$export_bin" --export "$work/a.mp4" --quiet --keys 0:space "$demo"
pair "demo to MP4, two cores (A) against --jobs 1 on the same two (B)" \
  "taskset -c 0,1 $export_bin --export $work/b.mp4 --jobs 1 --quiet --keys 0:space $demo" \
  taskset -c 0,1 "$export_bin" --export "$work/a.mp4" --quiet --keys 0:space "$demo"
if [ -n "$baseline" ]; then
  pair "demo to MP4, every core (A) against $baseline (B)" \
    "$baseline --export $work/b.mp4 --quiet --keys 0:space $demo" \
    "$export_bin" --export "$work/a.mp4" --quiet --keys 0:space "$demo"
  pair "demo to MP4, two cores (A) against $baseline on the same two (B)" \
    "taskset -c 0,1 $baseline --export $work/b.mp4 --quiet --keys 0:space $demo" \
    taskset -c 0,1 "$export_bin" --export "$work/a.mp4" --quiet --keys 0:space "$demo"
fi

music="$dir/freedoom/music"
if [ -d "$music" ]; then
  mkdir -p "$work/pictures"
  cp "$demo"/*.GIF "$work/pictures/"
  "$dir/tools/tambrix-make/tambrix-make" "$music" "$work/pictures" "$work/freedoom" | grep "play for"
  echo "Freedoom show: $(length "$work/freedoom") of video"
  pair "Freedoom to MP4, every core (A) against --jobs 1 (B)" \
    "$export_bin --export $work/b.mp4 --jobs 1 --quiet $work/freedoom" \
    "$export_bin" --export "$work/a.mp4" --quiet "$work/freedoom"
else
  echo "export_speed: no $music; Freedoom's show left out" >&2
fi
