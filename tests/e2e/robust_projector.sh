#!/bin/sh
# A projector that survives broken movies and runaway scripts, and says what
# went wrong: files that are not movies refused when packing, damaged movies
# packed with a warning and shown as an empty window, endless scripts
# stopped through the "not responding" prompt (the peer presses Stop), every
# failed script run written to the trace file, and the instance folders of
# killed projectors cleared by the next start.
#
#   robust_projector.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

# expect_trace FILE TEXT: FILE has a line containing TEXT (exactly once
# with a third argument "once").
expect_trace() {
    if [ ! -f "$1" ]; then fail "$1 not written"; return; fi
    count=$(tr -d '\r' < "$1" | grep -c -F -- "$2" || true)
    if [ "$count" -eq 0 ]; then fail "$1 lacks \"$2\": $(tr -d '\r' < "$1" | tr '\n' '|')"; fi
    if [ "$3" = once ] && [ "$count" -ne 1 ]; then fail "$1 has \"$2\" $count times"; fi
}

# stop_runaway: once the script has had time to get stuck, asks the main
# window to close, waits for the prompt and presses its Stop button; the
# projector (started with `run` meanwhile) must then end.
stop_runaway() {
    sleep 3
    windows "$peer" close 30 > /dev/null || fail "no main window to close"
    windows "$peer" button 40 "$case" 3 > prompt.out || fail "no prompt"
    grep -q "A script is not responding" prompt.out || fail "the prompt says: $(tr '\n' '|' < prompt.out)"
}

# stop_unshown_runaway: nobody can ask a projector whose window never
# showed to close; the prompt must come by itself. After Stop the
# projector goes on, its window shown, and is then closed.
stop_unshown_runaway() {
    windows "$peer" button 60 "$case" 3 > prompt.out || fail "no prompt"
    grep -q "A script is not responding" prompt.out || fail "the prompt says: $(tr '\n' '|' < prompt.out)"
    windows "$peer" measure 20 > measure.out || true
    grep -q '^state: .* visible$' measure.out || fail "no window after Stop: $(tr '\n' '|' < measure.out)"
    windows "$peer" close 20 > /dev/null || fail "no main window to close"
}

# ---- Files that are not movies are refused with the file and the field;
# a movie cut short packs with a warning.
new_case refused
printf 'These are my notes.\n' > notes.swf
cp "$movie_tool" program.swf
! pack '"movies": { "files": ["notes.swf"] }' || fail "a text file was packed"
grep -q 'movies/files/0: notes.swf: not a movie' build.out || fail "text file: $(cat build.out)"
[ ! -f app.exe ] || fail "a projector was written around a text file"
! pack '"movies": { "files": ["program.swf"] }' || fail "a program was packed"
grep -q 'movies/files/0: program.swf: not a movie' build.out || fail "program: $(cat build.out)"

# ---- A truncated movie: packed with a warning, shown as an empty window
# that closes on Esc.
new_case truncated
movie --frames 5 --label 1:start --label 2:second-label-of-some-length -o full.swf
head -c 40 full.swf > movie.swf
build '"movies": { "files": ["movie.swf"] }'
grep -q 'warning: /movies/files/0: movie.swf: damaged movie' build.out || fail "no warning: $(cat build.out)"
(sleep 1; windows "$peer" measure 30 > measure.out; windows "$peer" key 20 27 > /dev/null) &
run
wait
grep -q '^state: .* visible$' measure.out || fail "window not shown: $(tr '\n' '|' < measure.out)"

# ---- A movie beside the executable replaced by garbage after packing.
new_case replaced
movie --frames 2 --fscommand 2:quit -o movie.swf
printf 'Application.traceToFile("trace.txt");\nApplication.onMovieError = function (path, problem) { trace("event: " + problem); };\n' > init.kls
build '"movies": { "embed": false, "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
head -c 3000 "$movie_tool" > movie.swf
(sleep 1; windows "$peer" measure 30 > measure.out; windows "$peer" close 20 > /dev/null) &
run
wait
grep -q '^state: .* visible$' measure.out || fail "window not shown: $(tr '\n' '|' < measure.out)"
expect_trace trace.txt "Movie error: " once
expect_trace trace.txt "not a movie"
expect_trace trace.txt "event: not a movie" once

# ---- Endless scripts: in Initialize (before the window shows), in a
# bridge command and in a timer. Each is stopped through the prompt, the
# window closes afterwards and the stop is in the trace file.
new_case endless_init
movie --frames 2 -o movie.swf
printf 'Application.traceToFile("trace.txt");\nvar n = 0;\nwhile (true) { n++; }\n' > init.kls
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
stop_unshown_runaway &
run
wait
expect_trace trace.txt "Script error in Initialize (line 2): Runtime error: script stopped" once

new_case endless_command
movie --frames 3 --fscommand 2:Kelpo_Run:Spin -o movie.swf
printf 'Application.traceToFile("trace.txt");\n' > init.kls
printf 'function spin() {\n  for (;;) {}\n}\nspin();\n' > spin.kls
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls", "Spin": "spin.kls" }'
stop_runaway &
run
wait
expect_trace trace.txt "Script error in Spin (function spin, line 1): Runtime error: script stopped" once

new_case endless_timer
movie --frames 2 -o movie.swf
printf 'Application.traceToFile("trace.txt");\nfunction spin() {\n  while (true) {}\n}\nApplication.setInterval(spin, 200);\n' > init.kls
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
stop_runaway &
run
wait
expect_trace trace.txt "(function spin, line 2): Runtime error: script stopped" once

# ---- Wait lets a long script finish; the prompt goes by itself when it
# has, and the close the person asked for follows.
new_case waited
movie --frames 2 -o movie.swf
cat > init.kls <<'KLS'
Application.traceToFile("trace.txt");
var start = new Date().getTime();
while (new Date().getTime() - start < 9000) {}
trace("finished");
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 3; windows "$peer" close 30 > /dev/null; windows "$peer" button 40 "$case" 2 > prompt.out) &
run
wait
grep -q "A script is not responding" prompt.out || fail "no prompt: $(tr '\n' '|' < prompt.out)"
expect_trace trace.txt "finished" once
if grep -q "Script error" trace.txt; then fail "the script was stopped: $(tr '\r\n' '||' < trace.txt)"; fi

# ---- Scripts that throw: one trace line each, with name, line and message.
new_case throwing
movie --frames 24 --fscommand 24:quit -o movie.swf
cat > init.kls <<'KLS'
Application.traceToFile("trace.txt");
var id = Application.setInterval(tick, 100);
function tick() {
    Application.clearInterval(id);
    throw "tick gave up";
}
var a = 1;
throw "broken at " + a;
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
run
expect_trace trace.txt "Script error in Initialize (line 7): broken at 1" once
expect_trace trace.txt "Script error in init.kls (function tick, line 4): tick gave up" once

# ---- A killed projector's folder goes at the next start; a running one's
# stays.
new_case killed
movie -o movie.swf
build '"movies": { "files": ["movie.swf"] }'
cp app.exe killme.exe
before=$(instance_folders)
timeout 120 $runner ./killme.exe > /dev/null 2>&1 &
waited=0
while [ "$(instance_folders | grep -v -x -F "$before" | grep -c . || true)" -lt 1 ] && [ $waited -lt 300 ]; do
    sleep 0.1; waited=$((waited + 1))
done
killed_folder=$(instance_folders | grep -v -x -F "$before" | head -1)
[ -n "$killed_folder" ] || fail "the first projector made no folder"
new_case running
movie -o movie.swf
build '"movies": { "files": ["movie.swf"] }'
cp app.exe keepme.exe
before=$(instance_folders)
timeout 120 $runner ./keepme.exe > /dev/null 2>&1 &
keep_pid=$!
waited=0
while [ "$(instance_folders | grep -v -x -F "$before" | grep -c . || true)" -lt 1 ] && [ $waited -lt 300 ]; do
    sleep 0.1; waited=$((waited + 1))
done
kept_folder=$(instance_folders | grep -v -x -F "$before" | head -1)
[ -n "$kept_folder" ] || fail "the second projector made no folder"
pkill -9 -f killme.exe || true
sleep 2
[ -d "$killed_folder" ] || fail "the killed projector's folder was gone before the next start"
new_case next
movie --frames 2 --fscommand 2:quit -o movie.swf
build '"movies": { "files": ["movie.swf"] }'
run
[ ! -d "$killed_folder" ] || fail "the killed projector's folder is still there"
[ -d "$kept_folder" ] || fail "the running projector's folder was removed"
windows "$peer" close 20 > /dev/null || fail "cannot close the second projector"
wait $keep_pid || true
[ ! -d "$kept_folder" ] || fail "the second projector left its folder"

report robust_projector
