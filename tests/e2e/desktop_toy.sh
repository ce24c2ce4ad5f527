#!/bin/sh
# DesktopToy in a running projector: the peer samples the main window's
# rectangle while the toy moves it, and the samples are checked against
# the rules of a flight, within a few frames: a dropped window bounces off
# the bottom of the work area, each bounce keeping sqrt(0.8) of its speed
# (so rising to 0.8 of the height it fell), and comes to rest on the edge;
# without the bounce flag it stops at the first contact; thrown sideways
# without loss it bounces between the side edges until followCursor takes
# over. onStop reports where the window came to rest.
#
#   desktop_toy.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

new_case toy
movie --width 200 --height 150 --frames 4000 --fscommand 2:Kelpo_Run:Toy -o movie.swf
cat > toy.kls <<'KLS'
Application.traceToFile("trace.txt");
var main = getMainWnd();
var w = main.width;
var h = main.height;
var right = SysInfo.workareaRight;
var bottom = SysInfo.workareaBottom;
var middle = (bottom - h) >> 1;  // an Integer, as Window.move takes
trace("size: ", w, " ", h, " ", right, " ", bottom, " ", middle);
function place(left, top) { main.move(left, top, left + w, top + h); }
var phase = "drop";
var sawRight = false;
var watch = 0;
// Once the window has been to the right edge and back, followCursor takes
// over (stopping the flight) and is stopped in turn.
function watchSideways() {
    if (main.left >= right - w - 20) {
        sawRight = true;
    } else if (sawRight && main.left <= 60) {
        Application.clearInterval(watch);
        DesktopToy.followCursor = true;
        trace("following: ", DesktopToy.followCursor);
        DesktopToy.stop();
    }
}
DesktopToy.onStop = function (left, top) {
    trace("stop ", phase, ": ", left == main.left && top == main.top, " ", this === DesktopToy,
          " ", phase == "sideways" ? top == middle : left + " " + top);
    if (phase == "drop") {
        phase = "drop without bounce";
        place(30, bottom - h - 100);
        DesktopToy.act(0, 0, 800, 90, 20);
    } else if (phase == "drop without bounce") {
        phase = "sideways";
        place(50, middle);
        DesktopToy.act(300, 0, 0, 0, 0, 1);
        watch = Application.setInterval(watchSideways, 20);
    } else if (phase == "sideways") {
        phase = "following";
    } else {
        trace("following ended: ", DesktopToy.followCursor);
        main.close();
    }
};
trace("act(100, 45, 0, 0, 0.5): ", typeof DesktopToy.act(100, 45, 0, 0, 0.5), " ", DesktopToy.followCursor);
place(10, bottom - h - 100);
DesktopToy.act(0, 0, 800, 90, 20, 1);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Toy": "toy.kls" }'
("$runner" "$peer" track 60 > track.raw 2>/dev/null) &
run
wait
tr -d '\r' < trace.txt > got.txt
tr -d '\r' < track.raw > track.txt
set -- $(sed -n 's/^size: //p' got.txt)
w=$1 h=$2 right=$3 bottom=$4 middle=$5
rest=$((bottom - h))
start=$((rest - 100))
cat > want.txt <<OUT
size: $w $h $right $bottom $middle
act(100, 45, 0, 0, 0.5): undefined false
stop drop: true true 10 $rest
stop drop without bounce: true true 30 $rest
stop sideways: true true true
following: true
stop following: true true 
following ended: false
OUT
# The left edge where "following" stopped depends on the moment: compare
# that line without it.
sed 's/^\(stop following: true true \).*/\1/' got.txt > got.cut
diff want.txt got.cut > trace.diff || { cat trace.diff; fail "the script's trace differs"; }

# The samples of one left edge, as "top" lines.
tops() { awk -v left="$1" '$1 == "rect:" && $2 == left { print $3 }' track.txt; }

# The drop: from the start it falls to the edge, never past it, rebounds to
# 0.8 of its height (within 12 pixels) and bounces again at least twice.
# (Where it rests onStop tells: its last step and the next placement may
# come between two samples.)
tops 10 | awk -v rest="$rest" -v start="$start" '
    { top[NR] = $1 }
    END {
        if (top[1] != start) { print "starts at " top[1] ", not " start; exit 1 }
        for (i = 1; i <= NR; i++) if (top[i] > rest) { print "below the edge: " top[i]; exit 1 }
        first = 0; for (i = 1; i <= NR; i++) if (top[i] == rest) { first = i; break }
        peak = rest; for (i = first; i <= NR; i++) if (top[i] < peak) peak = top[i]
        want = rest - 80
        if (peak < want - 12 || peak > want + 12) { print "rebounds to " peak ", not about " want; exit 1 }
        contacts = 0; up = 0
        for (i = first; i <= NR; i++) { if (top[i] < rest - 1) up = 1; else if (up && top[i] == rest) { contacts++; up = 0 } }
        if (contacts < 2) { print "bounced " contacts " more times"; exit 1 }
    }' > drop.out || fail "drop: $(cat drop.out)"

# Without the bounce flag: only down, never past the edge, and within a
# frame of it (about 4 pixels at the speed of contact) when last sampled;
# onStop tells that it rests on the edge.
tops 30 | awk -v rest="$rest" '
    { top[NR] = $1 }
    END {
        for (i = 2; i <= NR; i++) if (top[i] < top[i - 1]) { print "rose to " top[i]; exit 1 }
        if (top[NR] > rest || top[NR] < rest - 8) { print "last seen at " top[NR] ", not near " rest; exit 1 }
    }' > nobounce.out || fail "drop without bounce: $(cat nobounce.out)"

# Sideways at the middle height: to the right edge exactly, then back left.
awk -v middle="$middle" -v edge="$((right - w))" '
    $1 == "rect:" && $3 == middle && $2 >= 50 - 1 { left[++n] = $2 }
    END {
        at = 0; for (i = 1; i <= n; i++) { if (left[i] > edge) { print "past the edge: " left[i]; exit 1 } if (left[i] == edge && !at) at = i }
        if (!at) { print "never at the right edge " edge; exit 1 }
        back = 0; for (i = at; i <= n; i++) if (left[i] <= 60) back = 1
        if (!back) { print "did not come back from the right edge"; exit 1 }
    }' track.txt > sideways.out || fail "sideways: $(cat sideways.out)"

report "desktop toy"
