#!/bin/sh
# The projector's option objects in the real projector under Wine: every
# property read, written with a right and a wrong kind and read back; the
# window placed by SizeAndPos as the peer measures it; tray handlers called
# from tray notifications the peer sends; clipboard text passed both ways;
# files and pictures dropped on the player by OLE drags of the peer; text
# and a picture dragged out of the movie; and a screenshot of a three-pane
# status bar with progress 50.
#
#   option_objects.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER [SHOTS]
set -e
. "$(dirname "$0")/projector_case_lib.sh"
shots=${7:-}

# ---- Every member with right and wrong kinds; the report script runs at
# frame 2, when the window is placed and shown.
new_case properties
movie --frames 3 --fscommand 2:Kelpo_Run:Props --fscommand 3:quit -o movie.swf
cat > props.kls <<'KLS'
var r = "";
function note(name, value) { r = r + name + "=" + value + ";"; }
function handler() {}
var A = Application.Appearance, S = Application.SizeAndPos, I = Application.Interaction;
var B = Application.Behaviour, T = Application.SysTray, D = Application.dragdrop;
var C = Application.clipboard, SB = Application.StatusBar;
note("names", "" + A + S + I + B + T + D + C + SB);
note("self", A == _Appearance_ && _Appearance_() == A && new _Tray_() == T && SB == _StatusBar_);
note("constants", [$WSTRANSPARENT, $BSRESIZABLE, $BSHIDETASKBUTTON, $BIHELP, $SMSTRETCHFIT,
                   $SSPERCENT, $ASBOTTOMRIGHT, $RBCONTEXTMENU, $KPDISABLEWINDOWKEYS, $EKHOTKEY,
                   $CMHELP].join(","));
A.caption = "Kelpo caption"; A.caption = 5; note("caption", A.caption);
A.scaleMode = $SMNOBORDER; A.scaleMode = "16"; note("scaleMode", A.scaleMode);
A.borderStyle = $BSSINGLE; A.borderStyle = "1"; note("borderStyle", A.borderStyle);
A.borderIcons = $BISYSTEMMENU + $BIMINIMIZE; A.borderIcons = true; note("borderIcons", A.borderIcons);
A.windowShape = "heart"; note("mask", A.windowShape);
A.windowShape = 0; A.windowShape = null; note("windowShape", A.windowShape);
A.icon = "missing.ico"; note("icon", A.icon);
S.windowSize = $SSDEFAULT; S.windowSize = "3"; note("windowSize", S.windowSize);
S.pos = $ASSCREENCENTER; S.pos = 2.5; note("pos", S.pos);
S.bKeepRatio = 1; note("keep", S.bKeepRatio); S.bKeepRatio = ""; note("keep0", S.bKeepRatio);
S.setCustomSize("800", 600); note("size(s,n)", S.windowSize);
S.setCustomSize(320, 200); note("size", S.windowSize);
S.setCustomPos(30); note("pos(n)", S.pos);
S.setCustomPos(30, 40); note("custompos", S.pos);
I.lBtnClk = $LBIGNORE; I.lBtnClk = "0"; note("lBtnClk", I.lBtnClk);
I.rBtnClk = $RBIGNORE; I.rBtnClk = null; note("rBtnClk", I.rBtnClk);
I.keyPress = $KPSEND; I.keyPress = 1.5; note("keyPress", I.keyPress);
I.exitKeys = $EKESC + $EKHOTKEY; I.exitKeys = "1"; note("exitKeys", I.exitKeys);
I.hotKey = "Ctrl+Shift+F5"; I.hotKey = 7; note("hotKey", I.hotKey);
I.hotKey = "Bogus+Q"; note("hotKeyBad", I.hotKey);
I.hotKey = "None"; note("hotKeyNone", I.hotKey);
I.bDisableCursor = true; note("cursorLock", I.bDisableCursor);
I.bDisableCursor = 0; note("cursorFree", I.bDisableCursor);
I.bDisableScr = "yes"; note("scr", I.bDisableScr); I.bDisableScr = false;
I.bDisableAltTab = 1; note("altTab", I.bDisableAltTab); I.bDisableAltTab = null;
note("altTabOff", I.bDisableAltTab);
B.extendContextMenu = $CMABOUT; B.extendContextMenu = "16";
note("contextMenu", B.extendContextMenu);
B.bAllowExtendContextMenu = false; note("allow0", B.bAllowExtendContextMenu);
B.bAllowExtendContextMenu = "x"; note("allow1", B.bAllowExtendContextMenu);
B.bAutoPlay = 0; note("autoPlay0", B.bAutoPlay); B.bAutoPlay = true; note("autoPlay", B.bAutoPlay);
B.bAlwaysOnTop = true; note("onTop", B.bAlwaysOnTop); B.bAlwaysOnTop = false;
B.bStartMinimized = false; note("minimized", B.bStartMinimized);
note("add(no icon)", T.add());
B.bShowInSystemTray = true; note("tray", B.bShowInSystemTray); note("add(added)", T.add());
T.tip = "Tray tip"; T.tip = 3; note("tip", T.tip);
T.balloonTip = "Balloon"; T.balloonTip = 1; note("balloonTip", T.balloonTip);
T.balloonTitle = "Title"; T.balloonTitle = false; note("balloonTitle", T.balloonTitle);
T.balloonTimeout = 1500.7; T.balloonTimeout = "9"; note("balloonTimeout", T.balloonTimeout);
T.balloonIcon = "WARNING"; note("balloonIcon", T.balloonIcon);
note("balloon", T.showBalloonTip());
T.useDefaultHandler = false; note("default", T.useDefaultHandler);
T.onLClicked = handler; T.onLClicked = 5; note("onLClicked", typeof T.onLClicked);
note("onRClicked", typeof T.onRClicked);
note("remove", T.remove()); note("remove(again)", T.remove()); note("add", T.add());
B.bShowInSystemTray = false; note("trayOff", B.bShowInSystemTray); note("remove(off)", T.remove());
D.enable = 1; note("enable", D.enable); D.enable = true; note("enable(again)", D.enable);
D.onDropFiles = handler; note("onDropFiles", typeof D.onDropFiles);
D.onDropFiles = 3; note("onDropFiles(n)", typeof D.onDropFiles);
D.enable = false; note("disable", D.enable);
note("copyText(n)", C.copyText(5)); note("copyText", C.copyText("clip text"));
note("paste", C.paste()); note("pasteBitmap", C.pasteBitmap() === null);
note("screen", C.copyBitmap_Screen()); note("afterBitmap", C.paste() === null);
note("movie", C.copyBitmap_Movie(0, 0, 10, 10));
var pasted = C.pasteBitmap();
note("pasted", pasted.width + "x" + pasted.height);
note("movieAll", C.copyBitmap_Movie());
note("init", SB.init(["CAPS", "Items"]));
note("setPaneText", SB.setPaneText(2, "two")); note("setPaneText(9)", SB.setPaneText(9, "x"));
note("setPaneText(s)", SB.setPaneText("2", "x"));
note("setPaneWidth(0)", SB.setPaneWidth(0, 50)); note("setPaneWidth", SB.setPaneWidth(2, 80));
note("disablePane(9)", SB.disablePane(9, true)); note("setPaneBorder", SB.setPaneBorder(1, false));
note("setPaneIcon(missing)", SB.setPaneIcon(1, "missing.ico")); note("setPaneIcon()", SB.setPaneIcon(1));
SB.progress = 50; SB.progress = "70"; note("progress", SB.progress);
SB.textColor = 0xFF; SB.textColor = "0"; note("textColor", SB.textColor);
note("show", SB.show()); note("hide", SB.hide());
DataFile.save("props.ini", "r");
KLS
# The project's context menu holds only "Config...": setting "About..." adds it.
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Props": "props.kls" },
  "behaviour": { "contextMenu": ["configure"] }'
run
expected="names=[object Appearance][object SizeAndPos][object Interaction][object Behaviour][object SysTray][object DragDrop][object Clipboard][object StatusBar];"
expected="${expected}self=true;constants=1,256,65536,4096,256,4,8,1,256,16,4096;"
expected="${expected}caption=Kelpo caption;scaleMode=2;borderStyle=16;borderIcons=272;mask=heart;windowShape=0;icon=undefined;"
expected="${expected}windowSize=0;pos=4;keep=true;keep0=false;size(s,n)=0;size=3;pos(n)=4;custompos=9;"
expected="${expected}lBtnClk=2;rBtnClk=2;keyPress=1;exitKeys=17;hotKey=Ctrl+Shift+F5;hotKeyBad=Ctrl+Shift+F5;hotKeyNone=None;"
expected="${expected}cursorLock=true;cursorFree=false;scr=true;altTab=true;altTabOff=false;"
expected="${expected}contextMenu=257;allow0=false;allow1=true;autoPlay0=false;autoPlay=true;onTop=true;minimized=false;"
expected="${expected}add(no icon)=false;tray=true;add(added)=false;tip=Tray tip;balloonTip=Balloon;balloonTitle=Title;"
expected="${expected}balloonTimeout=1500;balloonIcon=undefined;balloon=true;default=false;onLClicked=function;onRClicked=undefined;"
expected="${expected}remove=true;remove(again)=false;add=true;trayOff=false;remove(off)=false;"
expected="${expected}enable=true;enable(again)=true;onDropFiles=function;onDropFiles(n)=undefined;disable=false;"
expected="${expected}copyText(n)=false;copyText=true;paste=clip text;pasteBitmap=true;screen=true;afterBitmap=true;"
expected="${expected}movie=true;pasted=10x10;movieAll=true;init=true;setPaneText=true;setPaneText(9)=false;setPaneText(s)=false;"
expected="${expected}setPaneWidth(0)=false;setPaneWidth=true;disablePane(9)=true;setPaneBorder=true;"
expected="${expected}setPaneIcon(missing)=false;setPaneIcon()=true;progress=50;textColor=255;show=true;hide=true;"
expect_value props.ini r "$expected"

# ---- setCustomSizeAndPos places the window at once; the caption follows.
new_case placement
movie --frames 300 -o movie.swf
cat > place.kls <<'KLS'
_Appearance_.caption = "Placed";
_SizeAndPos_.setCustomSizeAndPos(30, 40, 400, 300);
KLS

cat > init.kls <<'KLS'
// Once the start movie has placed the window.
function place() { Application.clearInterval(placing); invoke("Place"); }
var placing = Application.setInterval(place, 300);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls", "Place": "place.kls" }'
(sleep 3; windows "$peer" measure 20 > measure.out; windows "$peer" close 5 > /dev/null) &
run
wait
cat measure.out
grep -q '^caption: Placed$' measure.out || fail "caption: $(sed -n 's/^caption: //p' measure.out)"
grep -q '^client: 400 300$' measure.out || grep -q '^window: 30 40 430 340$' measure.out ||
    fail "placed at $(sed -n 's/^window: //p' measure.out), client $(sed -n 's/^client: //p' measure.out)"

# ---- Tray notifications reach the script's handlers once the host's own
# handling is off; the report is rewritten at every tick until the peer
# closes the window.
new_case tray
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var left = 0, rightDouble = 0, self = "", added = false;
Application.Behaviour.bShowInSystemTray = true;
var T = Application.SysTray;
added = T.remove() && T.add();
T.useDefaultHandler = false;
T.onLClicked = function() { left = left + 1; self = "" + this; };
T.onRDblClicked = function() { rightDouble = rightDouble + 1; };
function save() { DataFile.save("tray.ini", "left", "rightDouble", "self", "added"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 2
 windows "$peer" post 20 0x87D3 128 0x202 > /dev/null
 windows "$peer" post 5 0x87D3 128 0x206 > /dev/null
 windows "$peer" post 5 0x87D3 127 0x202 > /dev/null
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value tray.ini added true
expect_value tray.ini left 1
expect_value tray.ini rightDouble 1
expect_value tray.ini self "[object SysTray]"

# ---- The host's own tray handling: a left double-click hides the window,
# the next one shows it again.
new_case tray-default
movie --frames 300 -o movie.swf
printf '_Behaviour_.bShowInSystemTray = true;\n' > init.kls
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 2
 windows "$peer" post 20 0x87D3 128 0x203 > /dev/null || true
 sleep 1; windows "$peer" measure 2 > hidden.out || true
 windows "$peer" post 5 0x87D3 128 0x203 > /dev/null || true
 sleep 1; windows "$peer" measure 5 > shown.out || true
 windows "$peer" close 5 > /dev/null) &
run
wait
grep -q '^state: .* hidden$' hidden.out || fail "after one double-click: $(grep '^state' hidden.out)"
grep -q '^state: normal visible$' shown.out || fail "after two double-clicks: $(grep '^state' shown.out)"

# ---- Clipboard text from the script to the peer and back.
new_case clipboard
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var copied = Application.clipboard.copyText("from script"), pasted = "";
function look() {
    pasted = Application.clipboard.paste();
    DataFile.save("clip.ini", "copied", "pasted");
}
Application.setInterval(look, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(windows "$peer" clipboard 20 "from script" "from peer" > clip.out; sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
grep -q '^clipboard: from script$' clip.out || fail "the peer read \"$(cat clip.out)\""
expect_value clip.ini copied true
expect_value clip.ini pasted "from peer"

# ---- Two files dropped on the player call onDropFiles once with both.
new_case drop
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var drops = 0, files = "", entered = 0;
var D = Application.dragdrop;
D.enable = true;
D.onDragEnter_Files = function() { entered = entered + 1; };
D.onDropFiles = function(list) { drops = drops + 1; files = list.join("|") + "/" + list.length; };
function save() { DataFile.save("drop.ini", "drops", "files", "entered"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 3; windows "$peer" dropfiles 20 'C:\first.txt' 'C:\second file.txt' > drop.out
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
cat drop.out
expect_value drop.ini drops 1
expect_value drop.ini files 'C:\first.txt|C:\second file.txt/2'
expect_value drop.ini entered 1

# ---- A drag that starts on the movie carries onDragGetData's result; the
# player window takes its own drop as text.
new_case drag-out
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var asked = 0, dropped = "";
var D = Application.dragdrop;
D.enable = true;
D.onDragGetData = function() { asked = asked + 1; return "dragged " + asked; };
D.onDropText = function(text) { dropped = text; };
function save() { DataFile.save("dragout.ini", "asked", "dropped"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 3; windows "$peer" drag 20 100 100 60 40 > /dev/null || true
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value dragout.ini asked 1
expect_value dragout.ini dropped "dragged 1"

# ---- Pictures dropped by the peer reach onDropImage as Images: offered as
# CF_DIB and as CF_BITMAP; bytes that are no picture are refused without a
# call. Text and file handlers stay quiet.
new_case picture-drop
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var entered = 0, over = 0, others = 0, drops = "";
var D = Application.dragdrop;
D.enable = true;
D.onDragEnter_Image = function() { entered = entered + 1; };
D.onDragOver_Image = function() { over = 1; };
D.onDragEnter_Files = D.onDragEnter_Text = D.onDropText = D.onDropFiles =
    function() { others = others + 1; };
D.onDropImage = function(image) {
    drops = drops + image + image.width + "x" + image.height + "x" + image.bitCount + ";";
    image.save("drop" + image.width + ".bmp");
};
function save() { DataFile.save("pictures.ini", "entered", "over", "others", "drops"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 3
 windows "$peer" droppicture 20 dib 40 30 0xFF0000 > dib.out
 windows "$peer" droppicture 5 bitmap 20 10 0x00FF00 > bitmap.out
 windows "$peer" droppicture 5 broken 8 8 0x0000FF > broken.out
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
cat dib.out bitmap.out broken.out
grep -q 'effect 1$' dib.out || fail "CF_DIB drop: $(cat dib.out)"
grep -q 'effect 1$' bitmap.out || fail "CF_BITMAP drop: $(cat bitmap.out)"
grep -q 'effect 0$' broken.out || fail "a broken picture was accepted: $(cat broken.out)"
expect_value pictures.ini drops "[object Image]40x30x24;[object Image]20x10x24;"
expect_value pictures.ini entered 3
expect_value pictures.ini over 1
expect_value pictures.ini others 0
# The first pixel of each saved picture (BMP stores blue, green, red).
[ "$(od -An -tx1 -j54 -N3 drop40.bmp 2>/dev/null | tr -d ' ')" = "0000ff" ] || fail "CF_DIB colour"
[ "$(od -An -tx1 -j54 -N3 drop20.bmp 2>/dev/null | tr -d ' ')" = "00ff00" ] || fail "CF_BITMAP colour"

# ---- An Image that onDragGetData returns is dragged as a picture; the
# player window takes its own drop, and the picture arrives unchanged.
new_case picture-drag-out
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var asked = 0, dropped = "", texts = 0;
var D = Application.dragdrop;
D.enable = true;
D.onDragGetData = function() {
    asked = asked + 1;
    var picture = new Image().captureMovie(0, 0, 16, 8);
    picture.save("dragged.bmp");
    return picture;
};
D.onDropText = function() { texts = texts + 1; };
D.onDropImage = function(image) {
    dropped = image.width + "x" + image.height;
    image.save("dropped.bmp");
};
function save() { DataFile.save("picout.ini", "asked", "dropped", "texts"); }
Application.setInterval(save, 200);
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
(sleep 3; windows "$peer" drag 20 100 100 60 40 > /dev/null || true
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value picout.ini asked 1
expect_value picout.ini dropped "16x8"
expect_value picout.ini texts 0
cmp -s dragged.bmp dropped.bmp || fail "the dropped picture differs from the dragged one"

# ---- A three-pane status bar with progress 50, photographed.
if [ -n "$shots" ]; then
    new_case status-bar
    movie --frames 300 -o movie.swf
    cat > init.kls <<'KLS'
var SB = Application.StatusBar;
SB.init(["NUM", "Pane two"]);
SB.setPaneText(0, "Loading");
SB.progress = 50;
SB.progressBarColor = 0x00A000;
SB.show();
KLS
    build '"movies": { "files": ["movie.swf"] }, "scripts": { "Initialize": "init.kls" }'
    mkdir -p "$shots"
    (sleep 3; windows "$peer" screenshot 20 "$shots/status-bar.bmp" > /dev/null
     windows "$peer" close 5 > /dev/null) &
    run
    wait
    [ -s "$shots/status-bar.bmp" ] || fail "no screenshot"
    # The progress bar's colour fills part of the bar at the window's bottom.
    green=$(convert "$shots/status-bar.bmp" -gravity South -crop x24+0+0 +repage -fuzz 10% \
        -fill black +opaque "#00A000" -fill white -opaque "#00A000" -format "%[fx:mean]" info: 2>/dev/null || echo 0)
    awk -v g="$green" 'BEGIN { exit !(g > 0.01 && g < 0.6) }' ||
        fail "the status bar's progress is not drawn in its colour (share $green)"
fi

report "option objects"
