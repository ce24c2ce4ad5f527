#!/bin/sh
# Every tool answers --help with its usage (status 0, on standard output)
# and refuses an option it lacks (an error naming it, a non-zero status)
# instead of taking it for a file name: no file of that name appears.
#
#   tool_options.sh RUNNER|"" TOOL...
runner=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/kelpo-options.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL [$(basename "$tool")]: $*"; failures=$((failures + 1)); }

for tool in "$@"; do
    status=0
    $runner "$tool" --help > help.out 2> /dev/null || status=$?
    [ "$status" = 0 ] || fail "--help gave status $status"
    tr -d '\r' < help.out | grep -qi '^usage' || fail "--help printed no usage: $(head -2 help.out)"
    for args in "--no-such-option" "--no-such-option out.swf" "-q out.swf"; do
        status=0
        # shellcheck disable=SC2086
        $runner "$tool" $args > refused.out 2>&1 || status=$?
        option=${args%% *}
        [ "$status" != 0 ] || fail "$args was accepted"
        tr -d '\r' < refused.out | grep -q -- "unknown .*$option\|unknown arguments" ||
            fail "$args: $(grep -v '^fixme\|^err:' refused.out | head -2)"
        for name in -- "$option" out.swf; do
            [ "$name" = -- ] && continue
            [ ! -e "$name" ] || fail "$args wrote a file named $name"
        done
    done
done
[ "$failures" = 0 ] || { echo "tool_options: $failures failure(s)"; exit 1; }
echo "tool_options: all checks passed"
