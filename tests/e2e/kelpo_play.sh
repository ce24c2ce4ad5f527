#!/bin/sh
# kelpo-play: frames run and traced in order, FSCommand "quit" ends the run,
# scripted input arrives after its frame, a script past its time limit is
# stopped with one line on standard error (and long loops that end in time
# are not), and bad command lines and files are refused with one line on
# standard error.
#   usage: kelpo_play.sh KELPO_PLAY MAKE_TEST_MOVIE
set -u
play=$(realpath "$1")
make_movie=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$make_movie" --frames 4 --actions "1:push 'frame one'; trace" \
    --actions "2:push 'frame two'; trace" --actions "3:push 'three'; trace" --fscommand 3:quit \
    --actions "4:push 'never'; trace" -o "$work/quits.swf" || fail "quits.swf not made"
out=$("$play" "$work/quits.swf" --frames 10) || fail "quits.swf: status $?"
[ "$out" = "$(printf 'frame one\nframe two\nthree')" ] || fail "quit at frame 3 gave: $out"
out=$("$play" "$work/quits.swf" --frames 2)
[ "$out" = "$(printf 'frame one\nframe two')" ] || fail "two frames gave: $out"
out=$("$play" "$work/quits.swf" --frames 0)
[ -z "$out" ] || fail "no frames gave: $out"

# A click on the button after the second frame quits: the third frame never traces.
"$make_movie" --frames 4 --button 0,0,100,100:quit --actions "1:push 'one'; trace" \
    --actions "2:push 'two'; trace" --actions "3:push 'three'; trace" -o "$work/button.swf"
cat > "$work/input.json" <<'JSON'
[{"type": "Wait"},
 {"type": "MouseMove", "pos": [50, 50]},
 {"type": "MouseDown", "pos": [50, 50], "btn": "Left"},
 {"type": "MouseUp", "pos": [50, 50], "btn": "Left"}]
JSON
out=$("$play" "$work/button.swf" --frames 4 --input "$work/input.json")
[ "$out" = "$(printf 'one\ntwo')" ] || fail "a click after frame two gave: $out"

# An endless loop stops at the time limit, said once; the movie's actions
# then run no more, and the frames go on to the end.
"$make_movie" --frames 3 --actions "1:push 'before'; trace; top: jump top" \
    --actions "2:push 'frame two'; trace" -o "$work/endless.swf"
out=$("$play" "$work/endless.swf" --frames 3 --script-timeout 0.2 2> "$work/err.txt") ||
    fail "endless.swf: status $?"
[ "$out" = "before" ] || fail "endless.swf gave: $out"
[ "$(cat "$work/err.txt")" = "kelpo-play: a script ran longer than 0.2 seconds and was stopped" ] ||
    fail "endless.swf said: $(cat "$work/err.txt")"
# The movie's ScriptLimits tag (depth 256, 1 second) sets the limit.
"$make_movie" --tag 65:00010100 --actions "1:top: jump top" -o "$work/limited.swf"
"$play" "$work/limited.swf" --frames 1 2> "$work/err.txt" || fail "limited.swf: status $?"
grep -q "longer than 1 second and" "$work/err.txt" || fail "limited.swf said: $(cat "$work/err.txt")"
# A loop of 100000 rounds, more steps than any fixed budget, ends in time.
"$make_movie" --actions "1:push 'i', 0; setVariable; top: push 'i'; getVariable; push 100000; \
less2; not; if done; push 'i', 'i'; getVariable; increment; setVariable; jump top; \
done: push 'i'; getVariable; trace" -o "$work/long.swf"
out=$("$play" "$work/long.swf" --frames 1 2> "$work/err.txt")
[ "$out" = "100000" ] && [ ! -s "$work/err.txt" ] || fail "long.swf gave: $out $(cat "$work/err.txt")"

# A script calling a function more often than the player holds objects at
# once: each call's activation and arguments are reused when nothing kept them.
"$make_movie" --actions "1:defineFunction 'f', fend, 'a'; push 'a'; getVariable; push 1; add2; return
fend:
push 's', 0; setVariable; push 'i', 0; setVariable
loop:
push 'i'; getVariable; push 120000; less2; not; if done
push 's', 's'; getVariable; push 'i'; getVariable; push 1, 'f'; callFunction; add2; push 1000003; modulo; setVariable
push 'i', 'i'; getVariable; increment; setVariable
jump loop
done:
push 's'; getVariable; trace" -o "$work/calls.swf"
out=$("$play" "$work/calls.swf" --frames 1)
[ "$out" = 38400 ] || fail "120000 calls gave: $out"

"$play" --help | grep -q '^usage: kelpo-play MOVIE --frames N' || fail "--help"
printf 'not a movie' > "$work/text.swf"
printf '{"type": "Wait"}' > "$work/object.json"
# arguments|what the one line on standard error says
while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    if (cd "$work" && "$play" $args > out.txt 2> err.txt); then
        fail "$args was accepted"
    elif ! grep -q -- "$message" "$work/err.txt"; then
        fail "$args: expected \"$message\", got \"$(cat "$work/err.txt")\""
    elif [ -s "$work/out.txt" ]; then
        fail "$args printed on standard output"
    fi
done <<'CASES'
quits.swf|usage: kelpo-play
quits.swf --frames|--frames needs a value
quits.swf --frames -1|--frames needs a whole number
quits.swf --frames ten|--frames needs a whole number
quits.swf --frames 1 --speed 2|unknown option --speed
quits.swf button.swf --frames 1|one movie at a time
missing.swf --frames 1|missing.swf: No such file
text.swf --frames 1|text.swf: not a Flash movie
quits.swf --frames 1 --input missing.json|missing.json: No such file
quits.swf --frames 1 --input object.json|not a JSON list of input events
quits.swf --frames 1 --script-timeout 0|--script-timeout needs a number of seconds
quits.swf --frames 1 --script-timeout soon|--script-timeout needs a number of seconds
CASES

[ "$failures" -eq 0 ] && echo "kelpo-play: all cases pass"
exit $((failures > 0))
