#!/bin/sh
# Printing without any printer first: with CUPS_SERVER naming a socket where
# no daemon listens the spooler has none, and printer_none.kls must see the
# jobs end after onPreparePrinting. Then printing to a real printer: a CUPS
# daemon of the test's own with the
# cups-pdf virtual printer (cups_daemon.sh), the script printer_print.kls
# printing two pages silently, and the PDF that results checked with
# poppler-utils: its page count, its text (pdftotext) and the colours of
# the picture and shapes on the first page (pdftoppm).
#   usage: printer_cups.sh KELPO.exe RUNNER FOLDER
kelpo=$1
runner=$2
work=$3
dir=$(cd "$(dirname "$0")" && pwd)
. "$dir/cups_daemon.sh"
rm -rf "$work"
mkdir -p "$work/cups"
cd "$work" || exit 2
title="KelpoPrint$$"
watch_pdfs "$title"
cleanup() {
    stop_cups_daemon
    remove_pdfs
}
trap cleanup EXIT
failed=0
cp "$dir/printer_none.kls" .
CUPS_SERVER="$work/no-daemon.sock" timeout 120 "$runner" "$kelpo" run printer_none.kls \
    > none.raw 2> none.err
tr -d '\r' < none.raw > none.out
if ! cmp -s none.out "$dir/printer_none.out" || [ -s none.err ]; then
    echo "--- without a printer (expected, actual):"
    diff "$dir/printer_none.out" none.out
    cat none.err
    failed=1
fi

start_cups_daemon "$work/cups" || exit 1

# A 60 x 40 picture: red with a blue middle.
convert -size 60x40 xc:red -fill blue -draw "rectangle 10,10 49,29" BMP3:picture.bmp || exit 1
cp "$dir/printer_print.kls" .
timeout 300 "$runner" "$kelpo" run printer_print.kls "$title" picture.bmp > raw.out 2> err.out
status=$?
tr -d '\r' < raw.out > actual.out
if [ "$status" -ne 0 ] || [ -s err.out ] || ! cmp -s actual.out "$dir/printer_print.out"; then
    echo "--- exit status $status, output differs (expected, actual):"
    diff "$dir/printer_print.out" actual.out
    cat err.out
    failed=1
fi

if ! pdf=$(wait_for_pdf); then
    echo "no PDF of the job in $pdf_folder"
    lpstat -W all -o
    cat cups/log/error_log
    exit 1
fi
cp "$pdf" printed.pdf
pages=$(pdfinfo printed.pdf | sed -n 's/^Pages:[[:space:]]*//p')
[ "$pages" = 2 ] || { echo "the PDF has $pages pages, not 2"; failed=1; }
# The second page turned to landscape in onNewPage: the printer lays it
# on its side on the A4 sheet, so its first word runs up the page, where
# the first page's runs across.
upright() {  # upright PAGE: the first word's box is taller than wide
    pdftotext -f "$1" -l "$1" -bbox printed.pdf - | grep -m 1 "<word" |
        sed 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)".*/\1 \2 \3 \4/' |
        awk '{ exit !($4 - $2 > $3 - $1) }'
}
if upright 1 || ! upright 2; then
    echo "page 1 should run across and page 2 (landscape) up the sheet"
    failed=1
fi
pdftotext -f 1 -l 1 printed.pdf page1.txt
pdftotext -f 2 -l 2 printed.pdf page2.txt
expect_text() {  # expect_text FILE TEXT: the page has the text
    grep -q "$2" "$1" || { echo "\"$2\" is not on $1:"; cat "$1"; failed=1; }
}
expect_text page1.txt "Kelpo printed page 1 of 2"
expect_text page2.txt "Kelpo printed page 2 of 2"
expect_text page1.txt "Shapes and pictures"
for page in page1.txt page2.txt; do
    expect_text "$page" "First line"
    expect_text "$page" "Second line"
    expect_text "$page" "Short text"
    expect_text "$page" "The quick brown fox"
    # printText2 left the third line out: the box held two.
    if grep -q "Third line" "$page"; then echo "\"Third line\" was printed on $page"; failed=1; fi
done
if grep -q "Shapes and pictures" page2.txt; then echo "page 2 has page 1's shapes"; failed=1; fi

# The first page at 30 pixels an inch (a tenth of the printer's 300): the
# pictures, shapes and fills at their places.
pdftoppm -f 1 -l 1 -r 30 -png printed.pdf shot
colour_at() { convert shot-1.png -format "%[pixel:p{$1}]" info: 2>/dev/null; }
# near COLOUR WANTED: each channel of "srgb(r,g,b)" (or a colour name) within
# 16 of WANTED's "r,g,b".
near() {
    case $1 in
        blue) set -- "srgb(0,0,255)" "$2" ;; red) set -- "srgb(255,0,0)" "$2" ;;
        lime) set -- "srgb(0,255,0)" "$2" ;;
    esac
    echo "$1 $2" | awk '{
        gsub(/[^0-9,]/, "", $1); split($1, got, ","); split($2, want, ",")
        for (i = 1; i <= 3; i++) if (got[i] == "" || got[i] - want[i] > 16 || want[i] - got[i] > 16) exit 1
    }'
}
for probe in "19,126:0,0,255:the picture" "50,123:255,0,0:the picture's edge" \
    "40,220:0,255,0:the rectangle" "110,220:0,255,0:the ellipse" \
    "180,220:0,255,0:the rounded rectangle" "40,270:255,0,0:fillRect"; do
    at=${probe%%:*}
    rest=${probe#*:}
    want=${rest%%:*}
    what=${rest#*:}
    got=$(colour_at "$at")
    near "$got" "$want" || { echo "$what at $at is $got, not $want"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "the job printed two pages of text, pictures and shapes"
exit $failed
