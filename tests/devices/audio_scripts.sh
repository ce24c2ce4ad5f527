#!/bin/sh
# Device scripts against real sound: with a PulseAudio daemon of the test's
# own (null sink, audio_daemon.sh) or with none at all. Each script runs
# from source and compiled in a fresh work folder holding tone.wav (sox:
# 1.5 s of 440 Hz, mono); its output must equal NAME.out. A recording the
# script saves as recorded.wav is measured with sox: about 1 s of the tone.
#   usage: audio_scripts.sh daemon|none KELPO.exe RUNNER NAME...
mode=$1
kelpo=$2
runner=$3
shift 3
dir=$(cd "$(dirname "$0")" && pwd)
. "$dir/audio_daemon.sh"
work=$(mktemp -d)
trap 'stop_audio_daemon; rm -rf "$work"' EXIT
# Sound needs no display: the programs run on the one there is, or none.

if [ "$mode" = daemon ]; then
    start_audio_daemon "$work" || exit 1
else
    without_audio "$work"
fi

# A number within [low, high] (sox prints decimals).
within() {
    awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'
}

check_recording() {
    sox "$1" -n stat > "$1.stat" 2>&1 || { echo "sox cannot read $1"; cat "$1.stat"; return 1; }
    length=$(awk -F: '/^Length/ { print $2 }' "$1.stat")
    frequency=$(awk -F: '/^Rough/ { print $2 }' "$1.stat")
    rms=$(awk -F: '/^RMS +amplitude/ { print $2 }' "$1.stat")
    if ! within "$length" 0.9 1.1 || ! within "$frequency" 420 460 || ! within "$rms" 0.1 1; then
        echo "the recording is not 1 s of the tone:"
        cat "$1.stat"
        return 1
    fi
}

failed=0
for name in "$@"; do
    for form in source compiled; do
        run="$work/$name.$form"
        mkdir -p "$run"
        cp "$dir/$name.kls" "$run/"
        sox -n -r 22050 -c 1 -b 16 "$run/tone.wav" synth 1.5 sine 440 || exit 2
        target="$name.kls"
        if [ "$form" = compiled ]; then
            (cd "$run" && "$runner" "$kelpo" compile "$name.kls" -o "$name.klc") \
                > "$run/compile.out" 2>&1 || { echo "compile failed"; cat "$run/compile.out"; exit 1; }
            target="$name.klc"
        fi
        (cd "$run" && timeout 120 "$runner" "$kelpo" run "$target") > "$run/raw.out" 2> "$run/err.out"
        status=$?
        tr -d '\r' < "$run/raw.out" > "$run/actual.out"
        if [ "$status" -ne 0 ] || [ -s "$run/err.out" ] || ! cmp -s "$run/actual.out" "$dir/$name.out"; then
            echo "--- $name ($form, $mode): exit status $status, output differs (expected, actual):"
            diff "$dir/$name.out" "$run/actual.out"
            cat "$run/err.out"
            failed=1
        fi
        if [ -f "$run/recorded.wav" ]; then
            check_recording "$run/recorded.wav" || failed=1
        elif [ "$mode" = daemon ] && grep -q recorded.wav "$dir/$name.kls"; then
            # A recording that reports success must be on disk.
            echo "--- $name ($form): no recording was saved"
            failed=1
        fi
    done
done
[ "$failed" -eq 0 ] && echo "device scripts ($mode): $* passed"
exit $failed
