#!/usr/bin/env bash
# Picture quality of the show maker on the screen the show draws, against
# pngquant at its best for that screen, on real photos and a gradient.
#   bench/picture_quality.sh [BUILD_DIR]
# Needs pngquant and ffmpeg (apt-get install pngquant ffmpeg), for the bench only.
# For each photo: the reference is the maker's own fitted picture in full
# colour (bench_fitted_picture); ours is the maker's GIF; pngquant's is
# `pngquant --speed 1 --posterize 2` of the reference. Both are shown
# through the 6-bit DAC (each byte shifted right by 2, then level * 255 / 63,
# as the show's recording has it) and compared with the reference over the
# picture's own area by ffmpeg's psnr and ssim filters, and by PSNR once
# more with all three blurred past the dither (a Gaussian of sigma 2),
# where banding and darkening show and dither noise does not. Then the same
# for two smooth gradients (a dusky sky, a grey ramp) made by ImageMagick.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
source "$root/bench/photos.sh"
maker_bench_start "$build"
fitted="$build/bench/picture/bench_fitted_picture"
for tool in pngquant ffmpeg convert; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install pngquant ffmpeg imagemagick)" >&2; exit 1; }
done
dac="lutrgb=r='trunc(trunc(val/4)*255/63)':g='trunc(trunc(val/4)*255/63)':b='trunc(trunc(val/4)*255/63)'"

# metrics A B CROP [BLUR]: "PSNR SSIM" of picture B against reference A.
metrics() {
  local pre="format=gbrp,$3${4:+,gblur=sigma=$4}"
  ffmpeg -hide_banner -nostats -i "$1" -i "$2" -lavfi "[0:v]$pre,split[a0][a1];[1:v]$pre,split[b0][b1];[a0][b0]psnr;[a1][b1]ssim" \
    -f null - 2>&1 | awk '/PSNR/ {for (i = 1; i <= NF; i++) if ($i ~ /^average:/) {sub("average:", "", $i); p = $i}}
      /SSIM/ {for (i = 1; i <= NF; i++) if ($i ~ /^All:/) {sub("All:", "", $i); s = $i}} END {print p, s}'
}

# one NAME FILE: both made from FILE and measured.
one() {
  local name="$1" file="$2"
  rm -rf "$work/in" "$work/show"
  mkdir -p "$work/in"
  cp "$file" "$work/in/"
  "$make" --jobs 1 "$work/in" "$work/show" >/dev/null
  local gif
  gif=$(ls "$work/show"/*.GIF | head -n 1)
  read -r w h < <("$fitted" "$file" "$work/ref.png")
  local crop="crop=$w:$h:$(((640 - w) / 2)):$(((480 - h) / 2))"
  convert -quiet "$gif" "$work/ours8.png"
  rm -f "$work/pq.png"
  pngquant --speed 1 --posterize 2 --output "$work/pq.png" 256 "$work/ref.png"
  ffmpeg -hide_banner -loglevel error -y -i "$work/ours8.png" -vf "$dac" "$work/ours.png"
  ffmpeg -hide_banner -loglevel error -y -i "$work/pq.png" -vf "format=rgb24,$dac" "$work/pq6.png"
  local op os pp ps ob pb x
  read -r op os < <(metrics "$work/ref.png" "$work/ours.png" "$crop")
  read -r pp ps < <(metrics "$work/ref.png" "$work/pq6.png" "$crop")
  read -r ob x < <(metrics "$work/ref.png" "$work/ours.png" "$crop" 2)
  read -r pb x < <(metrics "$work/ref.png" "$work/pq6.png" "$crop" 2)
  printf '%-18s %9s | %6.2f %6.2f | %6.4f %6.4f | %6.2f %6.2f\n' "$name" "${w}x$h" "$op" "$pp" "$os" "$ps" "$ob" "$pb"
  echo "$op $pp $os $ps $ob $pb" >>"$work/$3"
}

printf '%-18s %9s | %13s | %13s | %13s\n' "" "" "PSNR (dB)" "SSIM" "blurred PSNR"
printf '%-18s %9s | %6s %6s | %6s %6s | %6s %6s\n' photo size ours pngq ours pngq ours pngq
for photo in "$photos"/*.jpg; do one "$(basename "$photo" .jpg)" "$photo" all; done
awk '{n++; a+=$1; b+=$2; c+=$3; d+=$4; e+=$5; f+=$6; if ($1 < $2) wp++; if ($3 < $4) ws++; if ($5 < $6) wb++}
  END {printf "%-28s | %6.2f %6.2f | %6.4f %6.4f | %6.2f %6.2f\n", "mean of " n " photos", a/n, b/n, c/n, d/n, e/n, f/n;
       printf "photos where ours is below pngquant: %d by PSNR, %d by SSIM, %d by blurred PSNR\n", wp, ws, wb}' "$work/all"
convert -size 480x640 gradient:'#182850-#f0b070' -rotate 90 "$work/gradient.png"
convert -size 480x640 gradient:'#000000-#ffffff' -rotate 90 "$work/greyramp.png"
for g in gradient greyramp; do one "$g" "$work/$g.png" gradients; done
