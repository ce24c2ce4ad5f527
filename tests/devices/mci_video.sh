#!/bin/sh
# MCI's avivideo device with a video the test writes through the system's
# AVIFile functions (make_test_avi): the script plays, steps and seeks it;
# while it waits, the peer program finds the playback window and measures
# its place and the colour the current frame shows. Runs on the display
# there is, or on a virtual one of its own.
#   usage: mci_video.sh KELPO.exe MAKE_TEST_AVI.exe PEER.exe RUNNER
# The script and the peer must share one display.
if [ -z "$DISPLAY" ]; then
    exec "$(dirname "$0")/../../tools/with-display.sh" "$0" "$@"
fi
kelpo=$1
make_avi=$2
peer=$3
runner=$4
dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
script_pid=
stop_script() {
    if [ -n "$script_pid" ]; then
        kill "$script_pid" 2>/dev/null
        wait "$script_pid" 2>/dev/null
    fi
}
trap 'stop_script; rm -rf "$work"' EXIT
cd "$work" || exit 2

"$runner" "$make_avi" video.avi || { echo "make_test_avi failed"; exit 1; }
cp "$dir/mci_video.kls" .
timeout 120 "$runner" "$kelpo" run mci_video.kls > raw.out 2> err.out &
script_pid=$!
waited=0
while [ ! -f ready ] && [ "$waited" -lt 600 ] && kill -0 "$script_pid" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
done
"$runner" "$peer" playback 10 > peer.raw 2>&1
touch measured
wait "$script_pid"
status=$?
script_pid=
tr -d '\r' < raw.out > actual.out
tr -d '\r' < peer.raw > peer.out

failed=0
if [ "$status" -ne 0 ] || [ -s err.out ] || ! cmp -s actual.out "$dir/mci_video.out"; then
    echo "--- exit status $status, output differs (expected, actual):"
    diff "$dir/mci_video.out" actual.out
    cat err.out
    failed=1
fi
# Frame 12 is white; the window stands where the script put it, in the
# source's size, on the desktop (no main window in the kelpo command).
printf 'playback: 40 30 64 48\nparent: none\ncentre: 0xFFFFFF\n' > expected-peer.out
if ! cmp -s peer.out expected-peer.out; then
    echo "--- the peer measured (expected, actual):"
    diff expected-peer.out peer.out
    failed=1
fi
[ "$failed" -eq 0 ] && echo "avivideo in the playback window passed"
exit $failed
