#!/bin/sh
# The devices inside a packaged projector under Wine, with the PulseAudio
# daemon of with_audio_daemon.sh: MCI video plays in a playback window that
# is a child of the main window, where the peer finds and measures it; the
# speakers are muted while a project that asks for it runs (after its
# "Initialize" script, before the movie), left alone by one that does not,
# and given back at once when "Mute" is unticked in the option sheet.
#
#   with_audio_daemon.sh projector_devices.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE
#                                             PEER RUNNER MAKE_TEST_AVI
set -e
. "$(dirname "$0")/../e2e/projector_case_lib.sh"
make_avi=$(absolute "$7")

# ---- avivideo (64 by 48, frames 0 to 9 black, 10 to 19 white) at (10, 20)
# of the main window's client area, held at frame 15 until the peer has
# measured it.
new_case mci-video
movie --frames 300 -o movie.swf
windows "$make_avi" video.avi > /dev/null || fail "make_test_avi"
cat > init.kls <<'KLS'
var m = new MCI();
m.deviceType = "avivideo";
m.fileName = "video.avi";
m.left = 10;
m.top = 20;
m.command = "open";
var opened = m.error + " " + (m.deviceID > 0);
var w = m.playerWindow;
var placed = w.className + " " + [w.left, w.top, w.width, w.height];
m.timeFormat = 3;
m.wait = true;
m.to = 15;
m.command = "seek";
var position = m.position;
DataFile.save("mci.ini", "opened", "placed", "position");
new FileStream("ready", "w").close();
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(for i in $(seq 200); do [ -f ready ] && break; sleep 0.1; done
 windows "$peer" playback 20 > peer.out || true
 windows "$peer" close 5 > /dev/null) &
run
wait
cat peer.out
expect_value mci.ini opened "false true"
expect_value mci.ini placed "Qantor_Playback_Window 10,20,64,48"
expect_value mci.ini position 15
for line in "parent: KelpoProjectorFrame" "in parent: 10 20" "centre: 0xFFFFFF"; do
    grep -q -x -F "$line" peer.out || fail "the playback window: no \"$line\""
done
grep -q '^playback: [-0-9]* [-0-9]* 64 48$' peer.out || fail "the playback window's size"

# ---- Muting: the "Initialize" script still hears the speakers, later
# scripts find them muted; without the setting they stay as they were.
for mode in mute keep; do
    new_case "speakers-$mode"
    movie --frames 300 -o movie.swf
    cat > init.kls <<'KLS'
var atStart = new Sound().playback.masterMute, later = "";
function look() { later = new Sound().playback.masterMute; DataFile.save("mute.ini", "atStart", "later"); }
Application.setInterval(look, 200);
KLS
    flags='"misc": { "flags": [] }'
    [ "$mode" = keep ] || flags='"misc": { "flags": ["muteSpeakers"] }'
    build "\"movies\": { \"files\": [\"movie.swf\"] }, \"scripts\": { \"Initialize\": \"init.kls\" }, $flags"
    (sleep 3; windows "$peer" close 20 > /dev/null) &
    run
    wait
    expect_value mute.ini atStart false
    if [ "$mode" = mute ]; then expect_value mute.ini later true; else expect_value mute.ini later false; fi
done

# ---- Unticking "Mute" in the option sheet gives the speakers back at once.
new_case speakers-sheet
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var wasMuted = false, now = "";
function look() {
    now = new Sound().playback.masterMute;
    wasMuted = wasMuted || now;
    DataFile.save("mute.ini", "wasMuted", "now");
}
Application.setInterval(look, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" },
  "misc": { "flags": ["muteSpeakers"] }, "behaviour": { "contextMenu": ["configure"] }'
# The window is closed once the script has heard the speakers (at most 20 s).
(sleep 3; windows "$peer" post 10 0x112 32777 0 > /dev/null || true
 windows "$peer" sheet 20 Options 4 Mute > sheet.out || true
 for i in $(seq 100); do
     tr -d '\r' < mute.ini 2>/dev/null | sed -n '/^\[now\]/,/^\[/p' | grep -q '^value=false' && break
     sleep 0.2
 done
 windows "$peer" close 5 > /dev/null) &
run
wait
grep -q '^box: clear$' sheet.out || fail "the Mute box: $(cat sheet.out)"
expect_value mute.ini wasMuted true
expect_value mute.ini now false

report "devices in the projector"
