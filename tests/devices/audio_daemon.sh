# Sourced by the device tests: a PulseAudio daemon of the test's own, in
# user mode with its own runtime folder and home under the test's work
# folder, a null sink as the default sink and its monitor as the default
# source. Wine programs started after start_audio_daemon share the
# daemon's XDG_RUNTIME_DIR and HOME and see its wave devices and mixer;
# the user's own sound setup is never touched. WINEPREFIX stays explicit,
# so the other HOME does not move Wine to another prefix.
#   start_audio_daemon WORK   (exports the environment; fails when the
#                              daemon does not answer within 10 s)
#   stop_audio_daemon         (by process id; safe to call twice)
#   without_audio WORK        (the environment of a machine without sound)

audio_pid=

# The client side never starts a daemon of its own (autospawn), and Wine's
# ALSA driver stays off: the daemon is the only sound the programs can find.
audio_client_environment() {
    mkdir -p "$1/audio-home" "$1/audio-run"
    chmod 700 "$1/audio-run"
    printf 'autospawn = no\n' > "$1/audio-client.conf"
    export HOME="$1/audio-home"
    export XDG_RUNTIME_DIR="$1/audio-run"
    export PULSE_CLIENTCONFIG="$1/audio-client.conf"
    unset PULSE_SERVER PULSE_SINK PULSE_SOURCE
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"
}

start_audio_daemon() {
    audio_client_environment "$1"
    cat > "$1/audio-daemon.pa" <<'CONF'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=kelpo_null
set-default-sink kelpo_null
set-default-source kelpo_null.monitor
CONF
    pulseaudio -n -F "$1/audio-daemon.pa" --daemonize=no --exit-idle-time=-1 \
        --log-target=file:"$1/audio-daemon.log" > /dev/null 2>&1 &
    audio_pid=$!
    waited=0
    while ! pactl info > /dev/null 2>&1; do
        waited=$((waited + 1))
        if [ "$waited" -gt 100 ] || ! kill -0 "$audio_pid" 2>/dev/null; then
            echo "the PulseAudio daemon did not start:"
            cat "$1/audio-daemon.log" 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
}

stop_audio_daemon() {
    if [ -n "$audio_pid" ]; then
        kill "$audio_pid" 2>/dev/null
        wait "$audio_pid" 2>/dev/null
        audio_pid=
    fi
}

without_audio() {
    audio_client_environment "$1"
}
