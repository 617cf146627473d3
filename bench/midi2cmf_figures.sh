#!/usr/bin/env bash
# The MIDI converter's figures over Freedoom's music (the D_* lumps of
# freedoom2.wad, which the build takes out into BUILD_DIR/freedoom/music):
# each song converted, played alone in the show headless (sound recorded,
# chip register log kept with --opl-log), the MIDI file rendered by
# fluidsynth with a General MIDI sound font, and one table row a song; last,
# 12 minutes of dense game music (tambrix-dense-midi, some 30 notes a
# second), cut to fit.
#   bench/midi2cmf_figures.sh [BUILD_DIR] [--drums rhythm] [--no-chroma]
# fluidsynth and the sound font are measuring tools, used only here:
#   sudo apt-get install fluidsynth fluid-soundfont-gm
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  dir="$1"
  shift
fi
"$root/scripts/build" "$dir"
chroma=yes
for a in "$@"; do [ "$a" = "--no-chroma" ] && chroma=no; done
if [ "$chroma" = yes ] && { ! command -v fluidsynth >/dev/null || [ ! -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ]; }; then
  echo "the chroma comparison needs fluidsynth and fluid-soundfont-gm:" >&2
  echo "  sudo apt-get install fluidsynth fluid-soundfont-gm   (or pass --no-chroma)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$dir/bench/midi2cmf/tambrix-dense-midi" 12 "$work/DENSE12.mid"
"$dir/bench/midi2cmf/tambrix-midi2cmf-figures" --tambrix "$dir/src/app/tambrix" --title-picture "$dir/demo/PLAY.IMG" \
  --work "$work" --jobs "$(nproc)" "$@" "$dir"/freedoom/music/*.mid "$work/DENSE12.mid"
