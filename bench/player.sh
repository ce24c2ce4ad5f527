#!/bin/bash
# The movie player's action interpreter against the engine: each program of
# bench/player is a movie's own script (assembled by make-test-movie from
# NAME.asm) and the same program in Kelpo Script (NAME.kls). The table gives
# the median time of each under kelpo-play and kelpo, and their ratio.
#
#   bench/player.sh [--runs N] [--quick]
#
# The release programs come from build/release (built when missing). Both
# sides print one checksum, which must agree.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

# name, full size, quick size
programs=(
    "variables_loop   1000000  20000"
    "function_calls   300000   5000"
    "object_members   1000000  20000"
    "string_building  20000    2000"
)

runs=5
quick=0
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick=1; runs=1 ;;
        --runs) runs=$2; shift ;;
        *) echo "usage: bench/player.sh [--runs N] [--quick]" >&2; exit 2 ;;
    esac
    shift
done

build="$root/build/release"
if [ ! -x "$build/bin/kelpo-play" ] || [ ! -x "$build/bin/kelpo" ] || [ ! -x "$build/bin/make-test-movie" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
        cmake --build "$build" --target kelpo-play kelpo make-test-movie >/dev/null || exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall time in milliseconds of running the command `runs` times; its
# output goes to $work/out.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" > "$work/out" || return 1
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

printf '%-16s %9s %12s %10s %7s\n' program size kelpo-play kelpo ratio
status=0
product=1
count=0
for entry in "${programs[@]}"; do
    read -r name full small <<< "$entry"
    size=$full
    [ "$quick" = 1 ] && size=$small
    sed "s/SIZE/$size/" "$here/player/$name.asm" > "$work/$name.asm"
    "$build/bin/make-test-movie" --actions "1:$(cat "$work/$name.asm")" -o "$work/$name.swf" || exit 1
    movie_ms=$(median_ms "$build/bin/kelpo-play" "$work/$name.swf" --frames 1 --script-timeout 600) || exit 1
    movie_sum=$(cat "$work/out")
    engine_ms=$(median_ms "$build/bin/kelpo" run "$here/player/$name.kls" "$size") || exit 1
    engine_sum=$(cat "$work/out")
    if [ "$movie_sum" != "$engine_sum" ]; then
        echo "$name: the checksums differ (movie $movie_sum, engine $engine_sum)" >&2
        status=1
    fi
    ratio=$(awk -v a="$movie_ms" -v b="$engine_ms" 'BEGIN { printf "%.1f", (a < 1 ? 1 : a) / (b < 1 ? 1 : b) }')
    product=$(awk -v p="$product" -v r="$ratio" 'BEGIN { print p * r }')
    count=$((count + 1))
    printf '%-16s %9s %10s ms %7s ms %7s\n' "$name" "$size" "$movie_ms" "$engine_ms" "$ratio"
done
awk -v p="$product" -v n="$count" 'BEGIN { printf "geometric mean of the ratios: %.1f\n", p ^ (1 / n) }'
exit $status
