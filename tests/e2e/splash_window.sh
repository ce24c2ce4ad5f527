#!/bin/sh
# The splash window in the real projector under Wine: one at a time, its own
# movie and FSCommands, the timeout that calls onTimeout once and closes it,
# and a screenshot of it while it plays.
#
#   splash_window.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER [SHOTS]
set -e
. "$(dirname "$0")/projector_case_lib.sh"
shots=${7:-}

new_case splash
movie --frames 300 -o movie.swf
mkdir -p extra
movie --frames 200 --width 320 --height 240 --background 2050C0 --circle 160,120,80:F0C020 \
    --fscommand 2:hello:world -o extra/splash.swf
cat > init.kls <<'KLS'
var commands = "", timeouts = 0, selfText = "", closed = false, reopened = false;
var first = new SplashWnd(320, 240, false);
var window = SplashWnd.window;
var second = new SplashWnd(100, 100, true);
var same = first == SplashWnd && second == SplashWnd && SplashWnd.window == window;
var windowType = typeof window;
var wrongLoad = SplashWnd.loadSWF(5);
var loaded = SplashWnd.loadSWF(getAdditionalFile("splash.swf"));
SplashWnd.onFSCommand = function(command, args) { commands = commands + command + ":" + args + ";"; };
SplashWnd.onTimeout = function() { timeouts = timeouts + 1; selfText = "" + this; };
SplashWnd.onTimeout = 5;
var handlerType = typeof SplashWnd.onTimeout;
SplashWnd.timeout = "100";
SplashWnd.timeout = 3000;
var text = "" + SplashWnd;
function save() {
    closed = SplashWnd.window === null;
    DataFile.save("splash.ini", "commands", "timeouts", "selfText", "closed", "same", "windowType",
                  "wrongLoad", "loaded", "handlerType", "text");
}
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }, "additionalFiles": "extra"'
shot=${shots:+$shots/splash.bmp}
(if [ -n "$shot" ]; then mkdir -p "$shots"; windows "$peer" shotclass 20 KelpoSplashWindow "$shot" > /dev/null; fi
 sleep 5; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value splash.ini same true
expect_value splash.ini windowType object
expect_value splash.ini wrongLoad false
expect_value splash.ini loaded true
expect_value splash.ini handlerType function
expect_value splash.ini text "[object SplashWindow]"
expect_value splash.ini commands "hello:world;"
expect_value splash.ini timeouts 1
expect_value splash.ini selfText "[object SplashWindow]"
expect_value splash.ini closed true
[ -z "$shot" ] || [ -s "$shot" ] || fail "no screenshot of the splash window"

report "splash window"
