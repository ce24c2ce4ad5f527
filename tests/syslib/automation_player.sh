#!/bin/sh
# Our player control driven as an automation object by the kelpo command:
# registration, members, the FSCommand event and property notifications.
# The control's registration goes again however the test ends.
#   usage: automation_player.sh KELPO.exe PLAYER.dll MAKE_TEST_MOVIE.exe RUNNER
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
kelpo=$(absolute "$1")
player=$(absolute "$2")
movie_tool=$(absolute "$3")
runner=$(absolute "$4")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap '"$runner" regsvr32 /s /u "$player" > /dev/null 2>&1; rm -rf "$work"' EXIT
cd "$work" || exit 2
"$runner" "$movie_tool" --width 50 --height 50 --frames 2 --fscommand "1:hello:from the movie" \
    -o movie.swf > /dev/null || exit 2
"$runner" "$kelpo" run "$here/automation_player.kls" "$(winepath -w "$player" 2>/dev/null)" \
    "$(winepath -w "$work/movie.swf" 2>/dev/null)" 2> run.err | tr -d '\r' > run.out
if ! cmp -s run.out "$here/automation_player.out"; then
    echo "--- output differs (expected, actual):"
    diff "$here/automation_player.out" run.out
    exit 1
fi
if [ -s run.err ]; then
    echo "--- standard error:"
    cat run.err
    exit 1
fi
echo "automation_player: all checks passed"
