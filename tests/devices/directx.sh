#!/bin/sh
# DirectX under Wine: inside a virtual desktop of 1280 by 1024 display
# modes change and restore() returns to the desktop's; on the bare X
# display DirectDraw refuses them. DirectInput lists no joystick (none can
# exist here) and acquires none.
#   directx.sh KELPO RUNNER
set -e
kelpo=$1
runner=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo-directx.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/display_modes.kls" "$here/no_joysticks.kls" .
failures=0
check() {  # check NAME EXPECTED: compares got.raw with the expected output
    tr -d '\r' < got.raw > got.txt
    diff "$here/$2" got.txt > diff.txt || { echo "FAIL [$1]:"; cat diff.txt; failures=$((failures + 1)); }
}
timeout 120 $runner explorer "/desktop=kelpo-display-$$,1280x1024" "$kelpo" run display_modes.kls \
    > got.raw 2>/dev/null || true
check "virtual desktop" display_modes.out
timeout 120 $runner "$kelpo" run display_modes.kls > got.raw 2>/dev/null || true
check "bare display" display_modes_refused.out
timeout 120 $runner "$kelpo" run no_joysticks.kls > got.raw 2>/dev/null || true
check "no joysticks" no_joysticks.out
[ "$failures" -eq 0 ] || exit 1
echo "directx: all checks passed"
