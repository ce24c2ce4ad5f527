#!/bin/sh
# Plays the packed demo in the current folder while a peer program takes a
# screenshot, clicks "Count" three times, takes another, counts once more
# from the menu bar and once from the tray icon's menu, opens the option
# sheet from the context menu (photographed, then cancelled), measures the
# main window and clicks "Quit"; the rectangle the demo's script reported
# for its main window must be the measured one, and five counts must have
# been made.
#   usage: play-demo.sh BIN_FOLDER   (run from the folder of KelpoDemo.exe)
set -e
bin=$1
tools=$(cd "$(dirname "$0")" && pwd)
"$tools/wine-run.sh" ./KelpoDemo.exe &
demo=$!
peer() { "$tools/wine-run.sh" "$bin/projector_peer.exe" "$@"; }
sleep 2
peer screenshot 30 start.bmp
for click in 1 2 3; do
    peer click 5 68 240
    sleep 1
done
peer screenshot 5 counted.bmp
# Demo > Count from the menu bar, then Count from the tray icon's menu.
peer menubar 10 dc > /dev/null
sleep 1
peer post 5 0x87D3 128 0x205
peer popupkey 10 c > /dev/null
sleep 1
# The context menu's "Config..." (the last item but one), photographed.
peer contextmenu 10 300 200 up,up,enter > /dev/null
peer shotclass 10 '#32770' options.bmp
peer button 5 Options 2 > /dev/null
sleep 1
peer measure 5 | tr -d '\r' > measured.txt
peer click 5 404 240
wait $demo
# The window the script reported is the one the peer measured.
measured="$(sed -n 's/^caption: //p' measured.txt): $(sed -n 's/^window: //p' measured.txt)"
reported=$(tr -d '\r' < demo.ini | sed -n '/^\[mainWindow\]/,/^\[/p' | sed -n 's/^value=//p' |
           python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read().strip()))')
echo "main window: $measured (measured), $reported (reported by the script)"
[ "$measured" = "$reported" ] || { echo "the script's main window differs from the measured one"; exit 1; }
clicks=$(tr -d '\r' < demo.ini | sed -n '/^\[clicks\]/,/^\[/p' | sed -n 's/^value=//p')
echo "counts: $clicks (three clicks, the menu bar, the tray menu)"
[ "$clicks" = 5 ] || { echo "expected 5 counts"; exit 1; }
