#!/bin/sh
# TWAIN with our own data source (Debian's Wine has no bridge to a
# scanner): Wine's source manager loads its sources from the prefix's
# twain folder by the names sane.ds and gphoto2.ds, so ours takes the place
# of gphoto2.ds there for the run (loaded as native, sane.ds disabled) and
# Wine's own file is put back afterwards, also on failure. The script's
# output must equal image_twain.out, and the pictures it saved must be
# red, then blue.
#   usage: image_twain.sh KELPO.exe SOURCE.ds RUNNER FOLDER
kelpo=$1
source=$2
runner=$3
work=$4
dir=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
cp "$dir/image_twain.kls" .
"$runner" "$kelpo" eval "1" >/dev/null 2>&1  # the prefix exists from here on
folder="$WINEPREFIX/drive_c/windows/twain_64"
installed="$folder/gphoto2.ds"
[ -d "$folder" ] || { echo "the prefix has no twain folder"; exit 1; }
saved=
if [ -f "$installed" ]; then
    saved="$work/gphoto2.ds.wine"
    cp -p "$installed" "$saved"
fi
restore() {
    if [ -n "$saved" ]; then cp -p "$saved" "$installed"; else rm -f "$installed"; fi
}
trap restore EXIT
cp "$source" "$installed"
WINEDLLOVERRIDES="gphoto2.ds=n;sane.ds=d" timeout 120 "$runner" "$kelpo" run image_twain.kls \
    > raw.out 2> err.out
status=$?
tr -d '\r' < raw.out > actual.out
failed=0
if [ "$status" -ne 0 ] || ! cmp -s actual.out "$dir/image_twain.out"; then
    echo "--- exit status $status, output differs (expected, actual):"
    diff "$dir/image_twain.out" actual.out
    cat err.out
    failed=1
fi
for picture in "twain1.bmp:(255,0,0)" "twain2.bmp:(0,0,255)"; do
    file=${picture%%:*}
    want=${picture#*:}
    colour=$(convert "$file" -format '%[pixel:p{0,0}]' info: 2>/dev/null)
    case $colour in *"$want"*) ;; *) echo "$file is $colour, not rgb$want"; failed=1 ;; esac
done
[ "$failed" -eq 0 ] && echo "TWAIN pictures from our own source arrived at onCopyImage"
exit $failed
