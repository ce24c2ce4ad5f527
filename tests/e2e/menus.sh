#!/bin/sh
# Script menus in the real projector under Wine: a menu bar built from the
# project's stored menu, chosen by the peer, runs the script's handler with
# the item's name; items report their states; onUpdateItem greys an item;
# a pop-up built by a script returns the item the peer chooses, or null
# when the peer presses Esc.
#
#   menus.sh KELPO_BUILD PROJECTOR PLAYER_DLL MAKE_TEST_MOVIE PEER RUNNER
set -e
. "$(dirname "$0")/projector_case_lib.sh"

menus='"menus": { "Main": [
    { "caption": "&File", "items": [
        { "name": "open", "caption": "&Open\tCtrl+O" },
        { "separator": true },
        { "name": "quit", "caption": "E&xit", "checked": true, "default": true } ] },
    { "caption": "&Help", "items": [ { "name": "about", "caption": "&About" } ] } ] }'

# ---- The stored menu as the window's menu bar; the peer chooses File/Open
# and then Help/About from the keyboard. A second copy shows the File menu
# has its three entries (removing a fourth fails, the third works).
new_case menubar
movie --frames 300 -o movie.swf
cat > init.kls <<'KLS'
var chosen = "", self = "", updates = "";
var bar = new Menu();
var missing = new Menu().load("NoSuchMenu");
var loaded = bar.load("Main");
var set = bar.setMenu();
var file = bar.getSubMenu(0);
var fileType = typeof file, noSub = bar.getSubMenu(7) === null;
var copy = new Menu(); copy.load("Main");
var copyFile = copy.getSubMenu(0);
var threeEntries = !copyFile.removeItem(3) && copyFile.removeItem(2);
Menu.onCommand = function(name) { chosen = chosen + name + ";"; self = "" + this; };
var accel = bar.enableAccel(true);
function save() { DataFile.save("menu.ini", "chosen", "self", "missing", "loaded", "set", "fileType", "noSub", "accel", "threeEntries"); }
Application.setInterval(save, 200);
KLS
build "\"movies\": { \"files\": [\"movie.swf\"] }, \"scripts\": { \"Initialize\": \"init.kls\" }, $menus"
(sleep 2; windows "$peer" menubar 20 fo > bar.out || true
 sleep 1; windows "$peer" menubar 5 ha > /dev/null || true
 sleep 2; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value menu.ini missing false
expect_value menu.ini loaded true
expect_value menu.ini set true
expect_value menu.ini fileType object
expect_value menu.ini noSub true
expect_value menu.ini accel true
expect_value menu.ini chosen "open;about;"
expect_value menu.ini self "[object Menu]"
expect_value menu.ini threeEntries true
grep -q '^after: closed$' bar.out || fail "the File menu: $(cat bar.out)"

# ---- A pop-up built by a script: show() returns the item the peer chooses
# by its mnemonic, then null for Esc; onUpdateItem renames and checks.
new_case popup
movie --frames 300 --fscommand 5:Kelpo_Run:Show -o movie.swf
cat > show.kls <<'KLS'
var popup = new Menu();
var created = popup.createPopupMenu();
var added = popup.appendItem("red", "&Red") && popup.appendItem() && popup.appendItem("blue", "&Blue", "missing.ico");
var inserted = popup.insertItem(0, "green", "&Green");
var sub = new Menu(); sub.createPopupMenu(); sub.appendItem("deep", "&Deep");
var nested = popup.appendItem(sub, "&More");
var removed = popup.removeItem(9);
var updated = "";
Menu.onUpdateItem = function(name, state) {
  updated = updated + name + ",";
  if (name == "blue") state.caption = "&Navy";
  // A new caption keeps the state set beside it.
  if (name == "red") { state.enable = false; state.check = true; state.caption = "&Rose"; }
};
// While the third pop-up is open, a timer reads its items through the
// system (menus belong to their process under Wine, so the peer cannot).
Dll.registerFunction("user32.dll", "GetMenuState", "menuState", "stdcall", "ulong", "void*", "ulong", "ulong");
Dll.registerFunction("user32.dll", "GetMenuStringA", "menuText", "stdcall", "long", "void*", "ulong", "string", "long", "ulong");
var states = "", reading = false;
function readItems() {
  if (!reading || states != "") return;
  var found = Window.find("#32768");
  if (found == null) return;
  var menu = Application.sendMessage(found.handle, 0x01E1);  // MN_GETHMENU
  if (!menu) return;
  var places = [0, 1, 3, 4];  // the separator at 2 left out
  for (var k = 0; k < places.length; k++) {
    var text = new Object();
    text.value = "................................";
    menuText(menu, places[k], text, 32, 0x400);
    var name = text.value.substring(0, text.value.indexOf(String.fromCharCode(0)));
    // MF_GRAYED 1, MF_CHECKED 8, MF_DEFAULT 0x1000, by position (0x400)
    states = states + name + ":" + (menuState(menu, places[k], 0x400) & 0x1009) + ";";
  }
}
Application.setInterval(readItems, 100);
var first = popup.show(10, 10);
var second = popup.show();
var secondNull = second === null;
reading = true;
var third = popup.show();
DataFile.save("popup.ini", "created", "added", "inserted", "nested", "removed", "first", "secondNull", "updated", "states");
KLS
build '"movies": { "files": ["movie.swf"] }, "scripts": { "Show": "show.kls" }'
(windows "$peer" popupkey 20 n > first.out || true
 windows "$peer" popupkey 10 esc > second.out || true
 sleep 2; windows "$peer" popupkey 10 esc > third.out || true
 sleep 1; windows "$peer" close 5 > /dev/null) &
run
wait
expect_value popup.ini created true
expect_value popup.ini added true
expect_value popup.ini inserted true
expect_value popup.ini nested true
expect_value popup.ini removed false
expect_value popup.ini first blue
expect_value popup.ini secondNull true
expect_value popup.ini updated "green,red,blue,green,red,blue,green,red,blue,"
grep -q '^after: closed$' third.out || fail "the pop-up stayed open after Esc: $(cat third.out)"
# Items renamed by onUpdateItem keep what the handler set beside the name:
# Rose greyed and checked, Navy plain.
expect_value popup.ini states "&Green:0;&Rose:9;&Navy:0;&More:0;"

report "menus"
