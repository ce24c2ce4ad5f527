#!/bin/sh
# The player's drawing benchmark: a 30 fps movie of 100 shapes (curved
# discs, translucent discs and gradient squares), every one moving every
# frame, played in a packaged projector under Wine. Prints the frames the
# movie advanced per second of wall time and the share of one core the
# projector's process used while it played, both over the same 10 seconds
# after a warm-up.
#
#   bench/draw.sh [--shapes N] [--seconds S] [--bin FOLDER]
#
# FOLDER holds kelpo-build.exe, kelpo-projector.exe, kelpo-player.dll and
# make-test-movie.exe (default: the release build, else build/win64/bin).
# The player draws only frames where something changed, and a frame is
# advanced only after the previous one was drawn, so a rate below the
# movie's 30 means drawing could not keep up.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
shapes=100
seconds=10
bin=""
while [ $# -gt 0 ]; do
    case "$1" in
        --shapes) shapes=$2; shift ;;
        --seconds) seconds=$2; shift ;;
        --bin) bin=$2; shift ;;
        *) echo "usage: bench/draw.sh [--shapes N] [--seconds S] [--bin FOLDER]" >&2; exit 2 ;;
    esac
    shift
done
if [ -z "$bin" ]; then
    bin=$root/build/win64-release/bin
    [ -f "$bin/kelpo-projector.exe" ] || bin=$root/build/win64/bin
fi
for program in kelpo-build.exe kelpo-projector.exe kelpo-player.dll make-test-movie.exe; do
    [ -f "$bin/$program" ] || { echo "draw.sh: $bin/$program is missing (build the Windows programs first)" >&2; exit 1; }
done
bin=$(cd "$bin" && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/win64/wineprefix}
run="$root/tools/wine-run.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo-draw.XXXXXX")
trap '"$run" reg delete "HKCU\\Software\\KelpoDrawBench" /f >/dev/null 2>&1 || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
warmup=3
frames=$(( (warmup + seconds + 10) * 30 ))
"$run" "$bin/make-test-movie.exe" --width 550 --height 400 --rate 30 --frames "$frames" \
    --background 203040 --movers "$shapes" -o movie.swf
# The script notes the movie's frame and the time when the shell takes its
# CPU samples (at the same moments, give or take a timer tick), then quits.
cat > init.kls <<KLS
var ticks = 0, firstFrame = 0, firstTime = 0, lastFrame = 0, lastTime = 0;
function sample() {
    ticks++;
    if (ticks == $warmup * 10) { firstFrame = FlashPlayer.currentFrame(); firstTime = new Date().getTime(); }
    if (ticks == ($warmup + $seconds) * 10) {
        lastFrame = FlashPlayer.currentFrame(); lastTime = new Date().getTime();
        DataFile.save("draw.ini", "firstFrame", "firstTime", "lastFrame", "lastTime");
        getMainWnd().close();
    }
}
Application.setInterval(sample, 100);
KLS
cat > project.json <<JSON
{ "version": { "productName": "Drawing benchmark" }, "player": "$(echo "$bin/kelpo-player.dll" | sed 's/\\/\\\\/g')",
  "registry": "KelpoDrawBench", "movies": { "files": ["movie.swf"] },
  "scripts": { "Initialize": "init.kls" } }
JSON
"$run" "$bin/kelpo-build.exe" project.json --template "$bin/kelpo-projector.exe" -o draw.exe > build.out 2>&1 ||
    { cat build.out; exit 1; }

# utime + stime of the projector's process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
KELPO_NEEDS_DISPLAY=1 "$run" ./draw.exe > run.out 2>&1 &
pid=""
for _ in $(seq 100); do
    # The Windows process itself, named by its Windows path (not the
    # launcher that starts it).
    pid=$(ps -eo pid=,args= | awk '$2 ~ /^[A-Z]:\\/ && $2 ~ /draw\.exe$/ { print $1; exit }')
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "draw.sh: the projector did not start" >&2; exit 1; }
# The script's clock starts with Initialize, shortly after the process.
sleep "$warmup"
cpu0=$(cpu_ticks "$pid")
t0=$(date +%s.%N)
sleep "$seconds"
cpu1=$(cpu_ticks "$pid")
t1=$(date +%s.%N)
wait || true
[ -f draw.ini ] || { echo "draw.sh: the projector wrote no samples" >&2; cat run.out >&2; exit 1; }
# A value DataFile saved: the "value=" line of the variable's section.
value() { tr -d '\r' < draw.ini | awk -v name="[$1]" '$0 == name { found = 1; next }
    found && /^value=/ { sub(/^value=/, ""); print; exit }'; }
hz=$(getconf CLK_TCK)
awk -v f0="$(value firstFrame)" -v f1="$(value lastFrame)" -v m0="$(value firstTime)" \
    -v m1="$(value lastTime)" -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    -v shapes="$shapes" 'BEGIN {
        fps = (f1 - f0) / ((m1 - m0) / 1000)
        share = (c1 - c0) / hz / (t1 - t0)
        printf "drawing: %d moving shapes at 550x400, movie rate 30 fps\n", shapes
        printf "  frames per second: %.1f\n", fps
        printf "  CPU of the projector process: %.0f%% of one core\n", share * 100
    }'
