#!/bin/sh
# Image in the real projector: the movie captured from the main window
# (the whole client area without a rectangle, a part with one), a frame of
# another movie file drawn by a hidden player of its own, and a picture
# loaded into a level of the movie through a temporary JPEG that is gone
# afterwards. The pictures are saved and their colours checked with
# ImageMagick.
#
#   image_projector.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

colour_at() { convert "$1" -format "%[pixel:p{$2}]" info: 2>/dev/null; }

new_case capture
# The main movie: green; the other movie: blue, 4 frames.
movie --width 200 --height 100 --frames 3 --background 00FF00 \
    --fscommand 2:Kelpo_Run:Capture --fscommand 3:quit -o movie.swf
movie --width 64 --height 48 --frames 4 --background 0000FF -o other.swf
cat > capture.kls <<'KLS'
function size(img) { return img == null ? "null" : img.width + "x" + img.height + "/" + img.bitCount; }
var folder = getAppDir();
var whole = Image.captureMovie();
wholeSize = size(whole);
whole.save(folder + "whole.bmp");
var part = Image.captureMovie(10, 10, 50, 30);
partSize = size(part);
part.save(folder + "part.bmp");
var frame = Image.captureFrame(folder + "other.swf", 2, 64, 48);
frameSize = size(frame);
if (frame != null) frame.save(folder + "frame.bmp");
missing = String(Image.captureFrame(folder + "none.swf", 1, 10, 10) === null) + "," +
          String(Image.captureFrame(folder + "other.swf", 1, 0, 10) === null);
loaded = String(part.loadImage(1));
DataFile.save(folder + "capture.ini", "wholeSize", "partSize", "frameSize", "missing", "loaded");
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Capture": "capture.kls" }'
spics_before=$(ls "$temp" 2>/dev/null | grep -c -i '^~sp[0-9a-f]*\.tmp' || true)
run
expect_value capture.ini partSize "40x20/24"
expect_value capture.ini frameSize "64x48/24"
expect_value capture.ini missing "true,true"
expect_value capture.ini loaded "true"
whole=$(tr -d '\r' < capture.ini | sed -n '/^\[wholeSize\]/,/^\[/p' | sed -n 's/^value=//p' | head -1)
case $whole in *x*/24) ;; *) fail "the whole client area was not captured: $whole" ;; esac
for picture in whole.bmp:5,5:0,255,0 part.bmp:5,5:0,255,0 frame.bmp:5,5:0,0,255; do
    file=${picture%%:*}
    rest=${picture#*:}
    at=${rest%:*}
    want=${rest#*:}
    got=$(colour_at "$file" "$at")
    case $got in *"($want)"*) ;; *) fail "$file at $at is $got, not rgb($want)" ;; esac
done
spics_after=$(ls "$temp" 2>/dev/null | grep -c -i '^~sp[0-9a-f]*\.tmp' || true)
[ "$spics_after" = "$spics_before" ] || fail "the temporary JPEG of loadImage was left behind"

report "image in the projector"
