#!/bin/sh
# Movies of another writer in the player: a Java program draws each scene of
# its table with the same Java 2D calls into an SWF movie (the FreeHEP SWF
# writer) and into an antialiased PNG; a packaged projector draws frame 0 of
# every movie with Image.captureFrame through the player control and saves
# it; ImageMagick compares each with the PNG. The pictures, a difference
# picture per scene and a summary stay in OUTPUT (default: java_movies in
# the current folder). Scenes the table marks as known gaps are compared
# and reported, but do not fail the test.
#
#   java_movies.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER [OUTPUT]
#
# Exits with 77 (skipped) when java, javac or the FreeHEP jars are missing
# (tools/setup.sh installs them). KELPO_JAVA_DIR names the jar folder
# (default /usr/share/java).
set -e

# A pixel differs when one of its channels is off by more than CHANNEL_FUZZ
# percent of the full range. Both renderers compute edge coverage, but with
# different sampling, so the border pixels of shapes and glyphs disagree by
# some levels, and by a third or more where an edge lies on a half pixel or
# a thin outline is placed differently; 16% (41 levels of 255) lets the
# small disagreements through while a wrong colour, a missing fill or a
# shape moved by a pixel stands out.
# A scene passes when at most MAX_SHARE percent of its pixels differ: the
# edge pixels that still disagree are a small part of a 200 x 150 scene
# (0 to 2.3% in the scenes of the table, the most in those full of thin
# outlines: strokes and text), while a missing or misplaced shape, or a
# picture shifted by half a pixel, costs more.
CHANNEL_FUZZ=16
MAX_SHARE=3

java_dir=${KELPO_JAVA_DIR:-/usr/share/java}
jars="freehep-graphicsio-swf freehep-graphicsio freehep-graphics2d freehep-graphicsbase freehep-io freehep-util"
classpath=""
for jar in $jars; do
    if [ ! -f "$java_dir/$jar.jar" ]; then
        echo "java_movies: skipped: $java_dir/$jar.jar is missing (tools/setup.sh installs libfreehep-graphicsio-swf-java)"
        exit 77
    fi
    classpath="$classpath${classpath:+:}$java_dir/$jar.jar"
done
for tool in java javac; do
    if ! command -v $tool > /dev/null 2>&1; then
        echo "java_movies: skipped: $tool is not installed (tools/setup.sh installs default-jdk-headless)"
        exit 77
    fi
done
for tool in convert compare; do
    command -v $tool > /dev/null 2>&1 || { echo "java_movies: $tool (ImageMagick) is missing"; exit 1; }
done

source_dir=$(cd "$(dirname "$0")" && pwd)
output=${7:-java_movies}
mkdir -p "$output"
output=$(cd "$output" && pwd)
. "$source_dir/projector_case_lib.sh"

# ---- The scenes, written by the Java program.
new_case scenes
mkdir classes
javac -d classes -cp "$classpath" "$source_dir/java/SwfScenes.java" ||
    { echo "java_movies: the Java program did not compile"; exit 1; }
java -Djava.awt.headless=true -cp "classes:$classpath" SwfScenes "$PWD" ||
    { echo "java_movies: the Java program failed"; exit 1; }
[ -s scenes.txt ] || { echo "java_movies: the Java program wrote no scene list"; exit 1; }

# ---- Every movie drawn by the player, from a script the projector's
# movie runs at its second frame; the third quits.
movie --width 200 --height 150 --frames 3 --background 808080 \
    --fscommand 2:Kelpo_Run:Capture --fscommand 3:quit -o main.swf
{
    echo 'var folder = getAppDir();'
    echo 'var results = "";'
    echo 'var scenes = ['
    while read -r name expectation size tags; do
        echo "    [\"$name\", ${size%x*}, ${size#*x}],"
    done < scenes.txt
    echo '];'
    cat <<'KLS'
for (var i = 0; i < scenes.length; i++) {
    var scene = scenes[i];
    var picture = Image.captureFrame(folder + scene[0] + ".swf", 0, scene[1], scene[2]);
    if (picture == null) {
        results = results + scene[0] + ":null;";
    } else {
        picture.save(folder + scene[0] + ".bmp");
        results = results + scene[0] + ":" + picture.width + "x" + picture.height + ";";
    }
}
DataFile.save(folder + "capture.ini", "results");
KLS
} > capture.kls
build '"movies": { "files": ["main.swf"] }, "scripts": { "Capture": "capture.kls" }'
run
[ -f capture.ini ] || fail "the capture script did not run (capture.ini missing)"

# ---- Each capture against the Java picture.
summary="$output/summary.txt"
: > "$summary"
gaps=""
while read -r name expectation size tags; do
    java_png="$output/$name-java.png"
    player_png="$output/$name-player.png"
    diff_png="$output/$name-diff.png"
    cp "$name.png" "$java_png"
    cp "$name.swf" "$output/$name.swf"
    rm -f "$player_png" "$diff_png"
    if [ ! -f "$name.bmp" ]; then
        line="$name: no picture from the player ($expectation) [$tags]"
        share=100
    else
        convert "$name.bmp" -alpha off "$player_png"
        # The largest channel difference of each pixel, then the share of
        # pixels where it passes the fuzz, the mean and the largest.
        figures=$(convert "$java_png" "$player_png" -alpha off -compose difference -composite \
            -separate -evaluate-sequence max \
            \( +clone -threshold "$CHANNEL_FUZZ%" -write "$output/$name-mask.png" +delete \) \
            -format "%[fx:mean*100] %[fx:maxima*100]" info: 2>/dev/null) || figures="- -"
        mean=${figures% *}
        largest=${figures#* }
        share=$(convert "$output/$name-mask.png" -format "%[fx:mean*100]" info: 2>/dev/null || echo 100)
        rm -f "$output/$name-mask.png"
        compare -fuzz "$CHANNEL_FUZZ%" "$java_png" "$player_png" "$diff_png" 2>/dev/null || true
        line=$(printf '%s: %.2f%% of pixels differ by more than %s%% (mean difference %.2f%%, largest %.0f%%) [%s]' \
            "$name" "$share" "$CHANNEL_FUZZ" "$mean" "$largest" "$tags")
    fi
    within=$(awk -v s="$share" -v m="$MAX_SHARE" 'BEGIN { print (s <= m) ? "yes" : "no" }')
    if [ "$expectation" = gap ]; then
        if [ "$within" = yes ]; then
            line="$line: known gap, now within the limit"
        else
            line="$line: known gap"
        fi
        gaps="$gaps $name"
    elif [ "$within" = yes ]; then
        line="$line: pass"
    else
        line="$line: FAIL (limit $MAX_SHARE%)"
        fail "$name differs from the Java picture in $share% of its pixels"
    fi
    echo "$line" | tee -a "$summary"
done < scenes.txt
[ -z "$gaps" ] || echo "known gaps:$gaps (see $output)"
report "movies of the Java SWF writer"
