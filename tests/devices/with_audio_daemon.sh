#!/bin/sh
# Runs a command while a PulseAudio daemon of the test's own is up
# (audio_daemon.sh), and stops the daemon afterwards, also on failure.
#   usage: with_audio_daemon.sh COMMAND [ARGS...]
dir=$(cd "$(dirname "$0")" && pwd)
. "$dir/audio_daemon.sh"
work=$(mktemp -d)
trap 'stop_audio_daemon; rm -rf "$work"' EXIT
start_audio_daemon "$work" || exit 1
"$@"
