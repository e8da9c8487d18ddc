#!/bin/bash
# The program timer's period on the device path: for TIMEROPEN n (n = 1, 2, 3,
# 5, 10, 20) a program built by Quillo and Mordo reads 200 ticks with GETKEY on
# simvm; prints the milliseconds a tick took (wall time, best of three, less the
# same program's run with no tick read) against the period n x 5 ms.
#   bench/device_timer.sh [build/bin]     (default: build/bin beside this folder)
# Wall time is what a timer keeps: measure on an idle machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
for tool in simvm Quillo Mordo; do
    [ -x "$bin/$tool" ] || { echo "no $tool in $bin: build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ticks=200

build() { # NAME N COUNT
    printf 'TIMEROPEN(%s)\nN = 0\nDO WHILE N < %s\nK = GETKEY()\nIF K = 135 THEN N = N + 1\nLOOP\nTIMERCLOSE()\nEND\n' \
        "$2" "$3" >"$1.bas"
    "$bin/Quillo" "$1.bas"
    "$bin/Mordo" "$1.obj" "$1.zqe"
}

wall_seconds() { # best of three
    local best="" t
    for round in 1 2 3; do
        t=$( { TIMEFORMAT='%R'; time "$bin/simvm" --run "$1" --timeout 600 >/dev/null 2>&1; } 2>&1 )
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

build none 1 0
base=$(wall_seconds none.zqe)
printf '%-6s %10s %12s %10s\n' n period tick_ms error_ms
for n in 1 2 3 5 10 20; do
    build "t$n" "$n" "$ticks"
    t=$(wall_seconds "t$n.zqe")
    per=$(echo "($t - $base) * 1000 / $ticks" | bc -l)
    printf '%-6s %10s %12.2f %10.2f\n' "$n" "$((n * 5))" "$per" "$(echo "$per - $n * 5" | bc -l)"
done
