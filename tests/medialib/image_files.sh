#!/bin/sh
# Image on pictures written by a third-party encoder: ImageMagick writes
# every variant the readers take into the build folder, a test program
# draws a WMF and an EMF through GDI, the script image_files.kls (from
# source and compiled) reads them and writes pictures, and ImageMagick's
# `compare` checks each picture Image wrote against ImageMagick's own
# result: exact for lossless formats and transforms, within the stated
# error for JPEG.
#   usage: image_files.sh KELPO.exe MAKE-METAFILES.exe RUNNER FOLDER
kelpo=$1
metafiles=$2
runner=$3
work=$4
dir=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2

# A 37 x 23 picture: red and blue halves, a lime square and a gradient row.
base="-size 18x23 xc:red -size 19x23 xc:blue +append -fill lime -draw 'rectangle 4,4 8,8'"
base="$base \\( -size 37x1 gradient:black-white \\) -geometry +0+20 -composite +repage"
make() {  # make NAME OPTIONS...: the base picture with OPTIONS, written as NAME
    name=$1
    shift
    eval "convert $base $* '$name'" || { echo "convert could not write $name"; exit 1; }
}
eval "convert $base -type TrueColor BMP3:in24.bmp" || exit 1
eval "convert $base -colors 200 -type Palette BMP3:in8.bmp" || exit 1
eval "convert $base -monochrome BMP3:in1.bmp" || exit 1
eval "convert $base -colors 200 -type Palette -compress RLE BMP3:rle8.bmp" || exit 1
eval "convert $base -alpha on -type TrueColorAlpha BMP:in32.bmp" || exit 1
eval "convert $base PNG24:in.png" || exit 1
eval "convert $base -interlace PNG PNG24:interlaced.png" || exit 1
eval "convert $base PNG8:palette.png" || exit 1
make grey.png -colorspace Gray
eval "convert $base -alpha set -channel A -evaluate set 50% +channel PNG32:alpha.png" || exit 1
make in.jpg -quality 95
make progressive.jpg -interlace JPEG -quality 95
make grey.jpg -colorspace Gray
make in.tif -compress None
make zip.tif -compress Zip
convert -size 8x6 xc:red xc:lime xc:blue -compress LZW pages.tif || exit 1
convert -size 8x6 xc:red xc:lime xc:blue -delay 10 anim.gif || exit 1
make interlaced.gif -interlace GIF
make in.tga -compress None
make rle.tga -compress RLE
make palette.tga -type Palette -compress RLE
make in.pcx
make palette.pcx -type Palette
# The icon's top left 6 x 6 corner is transparent.
eval "convert $base \\( +clone -alpha extract -fill black -draw 'rectangle 0,0 5,5' \\)" \
    "-alpha off -compose copy-opacity -composite -define icon:auto-resize=48,32,16 in.ico" || exit 1
"$runner" "$metafiles" in.wmf in.emf || { echo "the metafiles could not be drawn"; exit 1; }

cp "$dir/image_files.kls" .
"$runner" "$kelpo" compile image_files.kls -o image_files.klc > compile.out 2>&1 || {
    echo "compile failed"; cat compile.out; exit 1
}
failed=0
for target in image_files.kls image_files.klc; do
    timeout 300 "$runner" "$kelpo" run "$target" > raw.out 2> err.out
    status=$?
    tr -d '\r' < raw.out > actual.out
    if [ "$status" -ne 0 ] || [ -s err.out ] || ! cmp -s actual.out "$dir/image_files.out"; then
        echo "--- $target: exit status $status, output differs (expected, actual):"
        diff "$dir/image_files.out" actual.out
        cat err.out
        failed=1
    fi
done

# same WROTE REFERENCE [METRIC LIMIT]: compare's error of what Image wrote
# against ImageMagick's reference at most LIMIT (0: identical pixels).
same() {
    metric=${3:-AE}
    limit=${4:-0}
    # RMSE is given as "absolute (normalized)": the normalized one counts.
    error=$(compare -metric "$metric" "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/; s/ .*//')
    if ! awk -v e="$error" -v l="$limit" 'BEGIN { exit !(e + 0 <= l + 0 && e != "") }'; then
        echo "$1 differs from $2: $metric $error (at most $limit)"
        failed=1
    fi
}
same out.bmp in.png
same out.png in.png
same out9.png in.png
cmp -s out.jpg out.jpeg || { echo "out.jpeg (default quality) differs from out.jpg"; failed=1; }
# JPEG at quality 100 and 40: the root mean square error (0..1) at most a
# quarter above that of ImageMagick's own encoder at the same quality.
for quality in 100 40; do
    file=out$quality.jpg
    [ "$quality" = 100 ] && file=out.jpg
    convert in.png -quality "$quality" "ref$quality.jpg"
    theirs=$(compare -metric RMSE "ref$quality.jpg" in.png null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
    same "$file" in.png RMSE "$(awk -v t="$theirs" 'BEGIN { print t * 1.25 + 0.005 }')"
done
convert in.png -rotate 90 ref-rotate90.png && same rotate90.png ref-rotate90.png
convert in.png -rotate 270 ref-rotate270.png && same rotate270.png ref-rotate270.png
convert in.png -flop ref-mirror.png && same mirror.png ref-mirror.png
convert in.png -flip ref-flip.png && same flip.png ref-flip.png
convert in.png -negate ref-invert.png && same invert.png ref-invert.png
convert in.png -sample 200% ref-zoom2.png && same zoom2.png ref-zoom2.png
# crop counts top from the bottom row: 23 rows, top 2, height 5 is +16 from the top.
convert in.png -crop 10x5+3+16 +repage ref-crop.png && same crop.png ref-crop.png
convert palette.png -flop ref-palette-mirror.png && same palette-mirror.png ref-palette-mirror.png
convert in1.bmp -flop ref-in1-mirror.png && same in1-mirror.png ref-in1-mirror.png
convert alpha.png -background black -flatten ref-alpha.png && same alpha-on-black.png ref-alpha.png RMSE 0.01
for page in 0 1 2; do
    convert "pages.tif[$page]" "ref-page$page.png" && same "page$page.png" "ref-page$page.png"
    convert "anim.gif[$page]" "ref-frame$page.png" && same "frame$page.png" "ref-frame$page.png"
done
# The metafiles draw a black frame and a red square on white.
convert -size 100x80 xc:white -fill none -stroke black -draw 'rectangle 0,0 99,79' \
    -stroke none -fill red -draw 'rectangle 20,20 59,49' ref-metafile.png
same emf.png ref-metafile.png RMSE 0.02
same wmf.png ref-metafile.png RMSE 0.02
# The icon's transparent corner took the transparent colour (lime).
corner=$(convert icon.png -format '%[pixel:p{0,0}]' info:)
case $corner in *lime* | *"0,255,0"*) ;; *) echo "icon corner is $corner, not lime"; failed=1 ;; esac
[ "$failed" -eq 0 ] && echo "Image read and wrote every picture as ImageMagick did"
exit $failed
