#!/usr/bin/env bash
# install_test.sh BUILD_DIR: installs the build into a temporary prefix and
# runs every installed program from there, in a folder away from the build
# and source trees; then makes the Debian package of the same build and
# checks that it holds every installed file. Exit status 0 when all holds.
set -uo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# expect WHAT TEXT FILE: FILE holds the line TEXT.
expect() { grep -qxF -- "$2" "$3" || { fail "$1: no line \"$2\" in:"; cat "$3" >&2; }; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
for f in bin/tambrix bin/tambrix-export bin/tambrix-make bin/tambrix-midi2cmf bin/tambrix-lists bin/tambrix-cmf-info \
  share/tambrix/GENMIDI.op2 share/tambrix/demo/DIR.TXT share/tambrix/demo/GIF.TXT share/tambrix/demo/PLAY.IMG \
  share/applications/tambrix.desktop share/icons/hicolor/48x48/apps/tambrix.png \
  share/icons/hicolor/128x128/apps/tambrix.png share/doc/tambrix/copyright share/doc/tambrix/changelog.gz; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done

work="$tmp/work"
mkdir "$work"
cd "$work" || exit 1
unset DISPLAY WAYLAND_DISPLAY
bin="$prefix/bin"

# Every program answers --version with the one version.
version="$("$bin/tambrix" --version)"
for p in tambrix-export tambrix-make tambrix-midi2cmf tambrix-lists tambrix-cmf-info; do
  [ "$("$bin/$p" --version)" = "$p ${version#tambrix }" ] || fail "$p --version: $("$bin/$p" --version)"
done

# The show with no folder plays the installed demo to its end.
"$bin/tambrix" --headless --keys 0:space >show.out 2>show.err || fail "the demo show: status $?"
expect "the demo show" "Playing the demo show in $prefix/share/tambrix/demo (name a show folder to play your own)" \
  show.out
expect "the demo show" "End of the show: played 8 of 8 songs." show.out

# The show's binary hands --export to the export's binary beside it.
"$bin/tambrix" --export demo.mkv --until 5 --quiet "$prefix/share/tambrix/demo" >export.out 2>&1
status=$?
[ "$status" -eq 3 ] && [ -s demo.mkv ] || { fail "the export: status $status"; cat export.out >&2; }

# The converter on a MIDI file of one track: a C held for a beat.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\100\140\200\74\0\0\377\57\0' >tune.mid
"$bin/tambrix-midi2cmf" tune.mid TUNE.CMF >midi.out 2>&1 || { fail "tambrix-midi2cmf: status $?"; cat midi.out >&2; }
[ -s TUNE.CMF ] || fail "tambrix-midi2cmf wrote no TUNE.CMF"
"$bin/tambrix-cmf-info" TUNE.CMF >info.out 2>&1 || { fail "tambrix-cmf-info: status $?"; cat info.out >&2; }

# The maker on a small folder (a picture and the MIDI song), and the show
# made of it played to its end.
mkdir photos
cp "$prefix/share/tambrix/demo/SUNSET.GIF" photos/sunset.gif
cp tune.mid photos/
"$bin/tambrix-make" photos SHOW >make.out 2>&1 || { fail "tambrix-make: status $?"; cat make.out >&2; }
"$bin/tambrix" --headless --keys 0:space SHOW >made.out 2>&1 || fail "the made show: status $?"
expect "the made show" "End of the show: played 1 of 1 song." made.out
# With no folder named, the current folder plays when it holds a show.
(cd SHOW && "$bin/tambrix" --headless --keys 0:space) >here.out 2>&1 || fail "the show here: status $?"
expect "the show in the current folder" "End of the show: played 1 of 1 song." here.out

# The lists written anew for a copy of the demo.
cp -r "$prefix/share/tambrix/demo" lists
rm lists/DIR.TXT lists/GIF.TXT
"$bin/tambrix-lists" lists >lists.out 2>&1 || fail "tambrix-lists: status $?"
[ -s lists/DIR.TXT ] && [ -s lists/GIF.TXT ] || fail "tambrix-lists wrote no lists"

# The installed programs read the installed bank and no other: without it
# the converter fails and names it.
mv "$prefix/share/tambrix/GENMIDI.op2" "$tmp/bank"
if "$bin/tambrix-midi2cmf" tune.mid NOBANK.CMF >nobank.out 2>&1; then fail "tambrix-midi2cmf ran without its bank"; fi
grep -qF "$prefix/share/tambrix/GENMIDI.op2" nobank.out || { fail "no bank: not named"; cat nobank.out >&2; }
mv "$tmp/bank" "$prefix/share/tambrix/GENMIDI.op2"

# Each manual page renders without a warning, with the program's options.
for page in "$prefix"/share/man/man1/*.1.gz; do
  [ "$(basename "$page")" = tambrix-export.1.gz ] && continue
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null >page.txt
  grep -q -- "--version" page.txt || fail "$(basename "$page") names no --version"
  # The synopsis in a section of its own, not the usage line in DESCRIPTION.
  grep -q "^SYNOPSIS" page.txt && ! grep -qi "^ *usage:" page.txt || fail "$(basename "$page") has no SYNOPSIS of its own"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/tambrix.desktop" || fail "the desktop entry"
fi

# The package made of the same install rules holds every installed file.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" \
    -D CPACK_OUTPUT_FILE_PREFIX="$tmp/package" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$tmp/cpack.log" 2>&1) || { fail "cpack"; cat "$tmp/cpack.log" >&2; }
  deb="$(find "$tmp/package" -maxdepth 1 -name '*.deb' -print -quit)"
  if [ -n "$deb" ]; then
    (cd "$prefix" && find . -type f | sed 's|^\./|usr/|' | sort) >installed.list
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >package.list
    missing="$(comm -23 installed.list package.list)"
    [ -z "$missing" ] || fail "the package lacks: $missing"
    extra="$(comm -13 installed.list package.list)"
    [ -z "$extra" ] || fail "the package holds what is not installed: $extra"
  else
    fail "cpack made no package"
  fi
fi

[ "$failures" -eq 0 ] && echo "Installed into $prefix: every program ran from there"
exit $((failures > 0))
