#!/bin/sh
# The option sheet and the about box in the real projector under Wine: the
# sheet opened by "Config..." in the context menu, a page changed by the peer and
# accepted, the options stored in the registry and the window changed at
# once; the about box opened by Application.about() with the project's
# texts and links, read by the peer; the about box playing the movie, and
# shown as the start-up splash; the help file opened by the Help command
# and by the sheet's Help button.
#
#   option_pages.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

# ---- Behaviour page: "Always on top" ticked and accepted.
new_case sheet
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var onTop = false;
function save() { onTop = _Behaviour_.bAlwaysOnTop; DataFile.save("sheet.ini", "onTop"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" },
  "behaviour": { "contextMenu": ["configure", "about"], "flags": ["autoPlay"] }'
# The sheet is opened from the context menu (Config... is the second item
# from the bottom) and closed when the script has seen the change (at most
# 20 s). The stored options are read before and after.
(sleep 2; windows reg query "HKCU\\Software\\$key\\Test\\Settings" /v Options > reg-before.out 2>&1 || true
 windows "$peer" contextmenu 10 100 100 up,up,enter > menu.out || true
 windows "$peer" sheet 20 Options 3 "Always on top" > sheet.out || true
 for i in $(seq 100); do grep -q '^value=true' sheet.ini 2>/dev/null && break; sleep 0.2; done
 windows "$peer" measure 10 > measure.out || true
 windows "$peer" close 5 > /dev/null) &
run
wait
grep -q '^page: Behaviour$' sheet.out || fail "the sheet: $(cat sheet.out)"
grep -q '^box: checked$' sheet.out || fail "the box: $(cat sheet.out)"
expect_value sheet.ini onTop true
exstyle=$(sed -n 's/^exstyle: //p' measure.out)
[ $(( ${exstyle:-0} & 8 )) -eq 8 ] || fail "the window is not on top: exstyle ${exstyle:-none}"
windows reg query "HKCU\\Software\\$key\\Test\\Settings" /v Options > reg.out 2>&1 || true
grep -q 'Options.*REG_BINARY' reg.out || fail "no options in the registry: $(cat reg.out)"
grep -q 'Options.*REG_BINARY' reg-before.out || fail "no options stored at start: $(cat reg-before.out)"
! cmp -s reg-before.out reg.out || fail "accepting the sheet stored nothing new: $(cat reg.out)"

# ---- The about box: product, version, copyright, both links, memory.
new_case about
movie --frames 300 -o movie.swf
printf 'Application.about();\n' > init.kls
cat > project.json <<JSON
{ "version": { "productName": "Harbour Tour", "version": "1.2", "copyright": "(c) Harbour Media" },
  "player": "$(echo "$player" | sed 's/\\/\\\\/g')", "registry": "$key/Test",
  "movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" },
  "about": { "link1Caption": "Our web site", "link1Target": "http://127.0.0.1/",
             "link2Caption": "Write to us", "link2Target": "MAILTO:tour@example.com" } }
JSON
windows "$builder" project.json --template "$projector" -o app.exe > build.out 2>&1 || { cat build.out; fail "build"; }
(windows "$peer" button 20 About 1 > about.out || true; sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
for line in "text: Harbour Tour" "text: Version 1.2" "text: (c) Harbour Media" "link: Our web site" \
    "link: Write to us"; do
    grep -q -x -F "$line" about.out || fail "the about box lacks \"$line\": $(cat about.out)"
done
grep -q '^text: Physical memory available to Windows:	[0-9]* KB$' about.out || fail "no memory line: $(cat about.out)"
grep -q '^text: Memory usage:.*% Free$' about.out || fail "no usage line"

# ---- The about box as the start-up splash (misc flag 16), playing the
# current movie (picture flag 16): shown beside the main window, it closes
# by itself and the projector runs on.
new_case about-splash
movie --frames 300 --background 00A000 -o movie.swf
cat > init.kls <<'KLS'
var ticks = 0;
function tick() { ticks = ticks + 1; DataFile.save("splash.ini", "ticks"); }
Application.setInterval(tick, 200);
KLS
cat > project.json <<JSON
{ "version": { "productName": "Splash Tour", "version": "Version 3" },
  "player": "$(echo "$player" | sed 's/\\/\\\\/g')", "registry": "$key/Test",
  "movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" },
  "misc": { "flags": ["aboutAsSplash"] }, "about": { "pictureFlags": ["showMovie"] } }
JSON
windows "$builder" project.json --template "$projector" -o app.exe > build.out 2>&1 || { cat build.out; fail "build"; }
(windows "$peer" watchdialog 20 About wait > splash.out || true
 sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
cat splash.out
for line in "text: Splash Tour" "text: Version 3" "player: 0x00A000" "frame: visible" "closed: by itself"; do
    grep -q -x -F "$line" splash.out || fail "the splash lacks \"$line\""
done
ticks=$(tr -d '\r' < splash.ini 2>/dev/null | sed -n 's/^value=//p')
[ "${ticks:-0}" -gt 5 ] || fail "the projector did not run on after the splash (ticks ${ticks:-none})"

# ---- Without the flag no about box shows at start-up; Application.about()
# in movie mode plays the movie in the box until OK is pressed.
new_case about-movie
movie --frames 300 --background 00A000 -o movie.swf
cat > init.kls <<'KLS'
function later() { Application.clearInterval(waiting); Application.about(); }
var waiting = Application.setInterval(later, 2500);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" },
  "about": { "pictureFlags": ["showMovie"] }'
(if windows "$peer" watchdialog 2 About ok > early.out; then echo shown > early.flag; fi
 windows "$peer" watchdialog 20 About ok > movie.out || true
 sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
[ ! -f early.flag ] || fail "an about box showed at start-up without the flag: $(cat early.out)"
grep -q '^player: 0x00A000$' movie.out || fail "the about box does not play the movie: $(cat movie.out)"

# ---- Help: with a help file the "Help" command and the sheet's Help
# button open it with WinHelp (Wine's viewer names the extracted file it
# cannot read); without one the sheet has no Help button.
new_case help
movie --frames 300 -o movie.swf
printf 'not a help file\n' > guide.hlp
build '"movies": { "files": ["movie.swf"] }, "misc": { "flags": ["useHelpFile"], "helpFile": "guide.hlp" },
  "behaviour": { "contextMenu": ["configure", "help"] }'
(sleep 2; windows "$peer" post 10 0x112 32778 0 > /dev/null || true
 windows "$peer" button 20 ERROR 1 > command.out || true
 windows "$peer" post 10 0x112 32777 0 > /dev/null || true
 windows "$peer" watchdialog 20 Options help > sheet.out || true
 windows "$peer" button 20 ERROR 1 > button.out || true
 windows "$peer" button 10 Options 2 > /dev/null || true
 sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
grep -q "^text: Error while reading the help file .*}.guide\.hlp'$" command.out ||
    fail "the Help command: $(cat command.out)"
grep -q '^help button: shown$' sheet.out || fail "the sheet: $(cat sheet.out)"
grep -q "^text: .*}.guide\.hlp'$" button.out || fail "the sheet's Help button: $(cat button.out)"

new_case no-help
movie --frames 300 -o movie.swf
build '"movies": { "files": ["movie.swf"] }, "behaviour": { "contextMenu": ["configure"] }'
(sleep 2; windows "$peer" post 10 0x112 32777 0 > /dev/null || true
 windows "$peer" watchdialog 20 Options help > sheet.out || true
 windows "$peer" button 10 Options 2 > /dev/null || true
 sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
grep -q '^help button: none$' sheet.out || fail "a sheet without help file: $(cat sheet.out)"

report "option pages"
