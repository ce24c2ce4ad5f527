#!/bin/sh
# TWAIN with our own data source (Debian's Wine has no bridge to a
# scanner): the kelpo program and the source, named gphoto2.ds as the
# source manager looks for, are copied into a folder of the test, so the
# manager loads ours (as native) instead of Wine's; nothing is installed
# into the prefix. The script's output must equal image_twain.out, and the
# pictures it saved must be red, then blue.
#   usage: image_twain.sh KELPO.exe SOURCE.ds RUNNER FOLDER
kelpo=$1
source=$2
runner=$3
work=$4
dir=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
cp "$kelpo" kelpo.exe
cp "$source" gphoto2.ds
cp "$dir/image_twain.kls" .
WINEDLLOVERRIDES="gphoto2.ds=n;sane.ds=d" timeout 120 "$runner" ./kelpo.exe run image_twain.kls \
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
for picture in twain1.bmp:red twain2.bmp:blue; do
    file=${picture%%:*}
    want=${picture#*:}
    colour=$(convert "$file" -format '%[pixel:p{0,0}]' info: 2>/dev/null)
    case $colour in "$want" | *"$want"*) ;; *) echo "$file is $colour, not $want"; failed=1 ;; esac
done
[ "$failed" -eq 0 ] && echo "TWAIN pictures from our own source arrived at onCopyImage"
exit $failed
