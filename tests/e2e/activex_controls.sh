#!/bin/sh
# ActiveX controls on the movie window of a running projector: our player
# control (registered through ActiveXObject.register) and the shell's web
# browser placed with createControl, found by the peer program on the player
# window, the player control's FSCommand and property notifications reaching
# script handlers through its automation object, ids that name no control,
# and destroy().
#
#   activex_controls.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

# No HTML engine is installed: the browser must not offer to download one.
export WINEDLLOVERRIDES="mscoree,mshtml=d;winemenubuilder.exe=d"
player_path=$(winepath -w "$player" 2>/dev/null | tr -d '\r' | sed 's/\\/\\\\/g')
# The control's registration goes again however the test ends.
trap '"$runner" regsvr32 /s /u "$player" > /dev/null 2>&1 || true
      for k in $keys; do $runner reg delete "HKCU\\Software\\$k" /f > /dev/null 2>&1 || true; done
      rm -rf "$work"' EXIT

new_case controls
movie --width 300 --height 200 --frames 2000 --fscommand 2:Kelpo_Run:Place -o movie.swf
movie --width 50 --height 50 --frames 2 --fscommand "1:hello:from the inner movie" -o inner.swf
cat > place.kls <<KLS
Application.traceToFile("trace.txt");
registered = ActiveXObject.register("$player_path");
var player = createControl("ShockwaveFlash.ShockwaveFlash");
var browser = createControl("{8856F961-340A-11D0-A96B-00C04FD705A2}", 60, 10, 260, 110);
placed = player + "," + browser + "," + player.activex + "," + browser.activex;
windows = String(player.window.handle == player.window.handle) + "," +
          (player.window.parent.handle == FlashPlayer.window.handle) + "," +
          player.window.width + "x" + player.window.height;
// The same class by its identifier, placed and destroyed at once.
var again = createControl("{D27CDB6E-AE6D-11CF-96B8-444553540000}", 0, 150, 30, 180);
byId = String(again) + "," + again.window.width + "x" + again.window.height;
again.destroy();
missing = (createControl("No.Such.Control") === null) + "," +
          (createControl("{00000000-0000-0000-0000-00000000ABCD}") === null) + "," +
          (createControl(5) === null) + "," + (createControl() === null);
// The player control's events reach the script through its automation object.
player.activex.fscommand = function (command, args) {
    fscommand = command + ":" + args + ":" + (this == player.activex);
    DataFile.save("fscommand.ini", "fscommand");
};
// Its property notifications: the ready state changes as the movie loads.
player.activex.OnPropertyChanged = function (name) { ignored = name; };
player.activex.EnablePropertyNotify = true;
player.activex.OnPropertyChanged = function (name) {
    changed = name + ":" + (this == player.activex);
    DataFile.save("changed.ini", "changed");
};
player.activex.Movie = getAppDir() + "inner.swf";
notify = String(browser.activex.EnablePropertyNotify);
browser.activex.EnablePropertyNotify = true;
notify = notify + "," + browser.activex.EnablePropertyNotify;
browser.activex.EnablePropertyNotify = false;
notify = notify + "," + browser.activex.EnablePropertyNotify;
DataFile.save("placed.ini", "registered", "placed", "windows", "byId", "missing", "notify");

function finish() {
    var window = player.window;
    player.destroy();
    browser.destroy();
    // A Window whose handle is no longer a window answers undefined.
    destroyed = String(player.window === window) + "," + typeof window.visible + "," +
                typeof window.handle + "," + typeof browser.window.visible;
    unregistered = ActiveXObject.unregister("$player_path");
    early = typeof ignored;
    DataFile.save("finished.ini", "destroyed", "unregistered", "early");
    return "finished";
}
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Place": "place.kls" }'
(windows "$peer" controls 30 2 > controls.out || true
 windows "$peer" call 10 finish > finish.out || true
 windows "$peer" close 5 > /dev/null || true) &
run
wait
expect_value placed.ini registered true
expect_value placed.ini placed \
    "[object ActiveXControl],[object ActiveXControl],[object ActiveXObject],[object ActiveXObject]"
expect_value placed.ini windows "true,true,50x50"
expect_value placed.ini byId "[object ActiveXControl],30x30"
expect_value placed.ini missing "true,true,true,true"
expect_value placed.ini notify "false,true,false"
expect_value fscommand.ini fscommand "hello:from the inner movie:true"
expect_value changed.ini changed "ReadyState:true"
grep -q '^control: KelpoPlayerControlWindow 0 0 50 50$' controls.out ||
    { cat controls.out; fail "the player control is not at 0 0 50 50 on the player window"; }
grep -q '^control: Shell Embedding 60 10 260 110$' controls.out ||
    { cat controls.out; fail "the browser is not at 60 10 260 110 on the player window"; }
grep -q '^reply: finished$' finish.out || { cat finish.out; fail "finish"; }
expect_value finished.ini destroyed "true,undefined,undefined,undefined"
expect_value finished.ini unregistered true
expect_value finished.ini early undefined

report activex_controls
