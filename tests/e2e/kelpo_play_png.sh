#!/bin/sh
# kelpo-play --png on Windows: the last frame drawn by the control's painter
# at the movie's size and saved as PNG; its pixels are read back (python3,
# zlib) and checked: the background, and a red rectangle where it was drawn.
#   usage: kelpo_play_png.sh KELPO_PLAY MAKE_TEST_MOVIE RUNNER
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
play=$(absolute "$1")
make_movie=$(absolute "$2")
runner=$(absolute "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# WIDTHxHEIGHT and the colours (RRGGBB) at the given points of a PNG.
pixels() {
    python3 - "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
assert depth == 8 and colour in (2, 6), "colour type %d, depth %d" % (colour, depth)
bpp = 3 if colour == 2 else 4
raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
for y in range(height):
    start = y * (stride + 1)
    kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
    for i in range(stride):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 1: row[i] = (row[i] + a) & 255
        elif kind == 2: row[i] = (row[i] + b) & 255
        elif kind == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(row)
    prev = row
out = ["%dx%d" % (width, height)]
for point in sys.argv[2:]:
    x, y = map(int, point.split(","))
    out.append("%02X%02X%02X" % tuple(rows[y][x * bpp:x * bpp + 3]))
print(" ".join(out))
PY
}

$runner "$make_movie" --width 120 --height 80 --background 0000FF \
    --gradient 20,10,40,30:linear:FF0000:FF0000 -o box.swf > /dev/null || fail "box.swf not made"
$runner "$play" box.swf --frames 2 --png box.png > out.txt 2> err.txt || fail "--png: status $?"
[ -s err.txt ] && fail "--png said: $(cat err.txt)"
if [ -f box.png ]; then
    got=$(pixels box.png 40,25 100,60 5,5) || fail "box.png could not be read"
    [ "$got" = "120x80 FF0000 0000FF 0000FF" ] || fail "box.png: $got"
else
    fail "no box.png"
fi

[ "$failures" -eq 0 ] && echo "kelpo-play --png: all cases pass"
exit $((failures > 0))
