#!/bin/bash
# Times bench/halden_loop.bas (3,000 x 1,000 iterations of S = S + J - I) in
# halden's interpreter and, built by Quillo and Mordo, on simvm's machine; prints
# each one's CPU seconds (best of three) and the device path's ratio to halden's.
#   bench/device_loop.sh [build/bin]     (default: build/bin beside this folder)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
for tool in halden simvm Quillo Mordo; do
    [ -x "$bin/$tool" ] || { echo "no $tool in $bin: build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/halden_loop.bas" "$work/loop.bas"
cd "$work"
"$bin/halden" --compile loop.bas loop.bsc >/dev/null
"$bin/Quillo" loop.bas
"$bin/Mordo" loop.obj loop.zqe

# CPU seconds (user + system) of a command, best of three: the build machine is
# shared, and wall time there measures the neighbours. A run that fails ends the
# benchmark instead of printing the time of a program that did not do its work.
cpu_seconds() {
    local best="" t times status
    for round in 1 2 3; do
        times=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 ) && status=0 || status=$?
        if [ "$status" -ne 0 ]; then
            echo "failed (status $status): $*" >&2
            exit 1
        fi
        t=$(echo "$times" | awk '{print $1 + $2}')
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    printf '%.3f' "$best"
}

base=$(cpu_seconds "$bin/halden" --run loop.bsc --timeout 600)
device=$(cpu_seconds "$bin/simvm" --run loop.zqe --timeout 600)
printf '%-22s %9s %8s\n' program seconds ratio
printf '%-22s %9s %8s\n' "halden --run" "$base" 1.00
printf '%-22s %9s %8.2f\n' "Quillo+Mordo on simvm" "$device" "$(echo "$device / $base" | bc -l)"
