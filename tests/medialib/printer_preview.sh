#!/bin/sh
# Print preview in a window of the framework: printer_preview.kls opens a
# preview of three pages; the peer photographs the window, turns to the
# second page with its button, photographs it again and closes the window;
# the pictures must show the first page's lime block and then the second
# page's red one on white paper. A second run presses Print in the
# preview instead: the same events then run on the test's CUPS printer and
# its PDF has the three pages. Last, print() with the print dialog, which
# the peer answers with OK (one page printed) and then with Cancel.
#   usage: printer_preview.sh KELPO.exe PEER.exe RUNNER FOLDER
kelpo=$1
peer=$2
runner=$3
work=$4
dir=$(cd "$(dirname "$0")" && pwd)
. "$dir/cups_daemon.sh"
rm -rf "$work"
mkdir -p "$work/cups"
cd "$work" || exit 2
title="KelpoPreview$$"
watch_pdfs "$title"
script_pid=
cleanup() {
    [ -n "$script_pid" ] && kill "$script_pid" 2>/dev/null
    stop_cups_daemon
    remove_pdfs
}
trap cleanup EXIT
start_cups_daemon "$work/cups" || exit 1
cp "$dir/printer_preview.kls" .
failed=0

# check_output RAW EXPECTED: the script's output as expected.
check_output() {
    tr -d '\r' < "$1" > "$1.txt"
    if ! cmp -s "$1.txt" "$2"; then
        echo "--- $1 differs (expected, actual):"
        diff "$2" "$1.txt"
        failed=1
    fi
}
# share COLOUR FILE: the part of the picture's pixels near that colour.
share() {
    convert "$2" -fuzz 10% -fill black +opaque "$1" -fill white -opaque "$1" \
        -colorspace Gray -format "%[fx:mean]" info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > b + 0) }'; }

timeout 120 "$runner" "$kelpo" run printer_preview.kls "$title" > preview.raw 2> preview.err &
script_pid=$!
"$runner" "$peer" shotclass 60 KelpoPrintPreview page1.bmp || { echo "no preview window"; failed=1; }
# A busy machine may take a while to draw a page: it is photographed again
# until it shows, for ten seconds at most.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -f page1.bmp ] || break
    above "$(share lime page1.bmp)" 0.02 && break
    sleep 1
    "$runner" "$peer" shotclass 10 KelpoPrintPreview page1.bmp || break
done
"$runner" "$peer" clickclass 10 KelpoPrintPreview 102 || failed=1
for _ in 1 2 3 4 5 6 7 8 9 10; do
    sleep 1
    "$runner" "$peer" shotclass 10 KelpoPrintPreview page2.bmp || { failed=1; break; }
    above "$(share red page2.bmp)" 0.02 && break
done
"$runner" "$peer" closeclass 10 KelpoPrintPreview || failed=1
wait "$script_pid"
status=$?
script_pid=
[ "$status" -eq 0 ] || { echo "the preview script ended with $status"; cat preview.err; failed=1; }
check_output preview.raw "$dir/printer_preview.out"
if [ -f page1.bmp ] && [ -f page2.bmp ]; then
    echo "page 1: $(convert page1.bmp -format '%w x %h' info:), lime $(share lime page1.bmp)," \
        "red $(share red page1.bmp), white $(share white page1.bmp)"
    echo "page 2: lime $(share lime page2.bmp), red $(share red page2.bmp)"
    above "$(share lime page1.bmp)" 0.02 || { echo "page 1 shows no lime block"; failed=1; }
    above "$(share white page1.bmp)" 0.05 || { echo "page 1 shows no paper"; failed=1; }
    above 0.001 "$(share red page1.bmp)" || { echo "page 1 shows red"; failed=1; }
    above "$(share red page2.bmp)" 0.02 || { echo "page 2 shows no red block"; failed=1; }
    above 0.001 "$(share lime page2.bmp)" || { echo "page 2 still shows lime"; failed=1; }
fi

# Print from the preview.
timeout 120 "$runner" "$kelpo" run printer_preview.kls "$title" > printed.raw 2> printed.err &
script_pid=$!
"$runner" "$peer" clickclass 60 KelpoPrintPreview 101 || { echo "no preview window"; failed=1; }
wait "$script_pid"
script_pid=
check_output printed.raw "$dir/printer_preview_printed.out"
pdf=$(wait_for_pdf)
if [ -n "$pdf" ]; then
    pages=$(pdfinfo "$pdf" | sed -n 's/^Pages:[[:space:]]*//p')
    [ "$pages" = 3 ] || { echo "the PDF printed from the preview has $pages pages"; failed=1; }
    # Each page has its own text, and only its own.
    for n in 1 2 3; do
        pdftotext -f "$n" -l "$n" "$pdf" "printed-$n.txt"
        for m in 1 2 3; do
            if [ "$m" = "$n" ]; then
                grep -q "Preview page $m" "printed-$n.txt" || { echo "page $n lacks its text"; failed=1; }
            elif grep -q "Preview page $m" "printed-$n.txt"; then
                echo "page $n shows the text of page $m"
                failed=1
            fi
        done
    done
else
    echo "printing from the preview gave no PDF"
    failed=1
fi

# The print dialog, answered and cancelled.
rm -f "$pdf_folder/$title"*.pdf
cp "$dir/printer_dialog.kls" .
timeout 120 "$runner" "$kelpo" run printer_dialog.kls "$title" > dialog.raw 2> dialog.err &
script_pid=$!
"$runner" "$peer" button 60 Print 1 > peer-ok.out || { echo "no print dialog"; failed=1; }
"$runner" "$peer" button 60 Print 2 > peer-cancel.out || { echo "no second print dialog"; failed=1; }
wait "$script_pid"
script_pid=
check_output dialog.raw "$dir/printer_dialog.out"
pdf=$(wait_for_pdf)
if [ -z "$pdf" ] || ! pdftotext "$pdf" - | grep -q "Printed after the dialog"; then
    echo "the job the dialog started gave no PDF"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "the preview showed the pages, turned, closed and printed; the dialog printed and cancelled"
exit $failed
