#!/bin/bash
# Runs each kernel of bench/kernels/ both ways: in halden's interpreter
# (halden --run on the .bsc) and built by Quillo and Mordo on simvm's machine
# (simvm --run). Prints per kernel the CPU seconds of each path with start-up
# subtracted (the time of kernels/empty.bas on the same path) and the device
# path's ratio to halden's; below 1.00 the device program is the faster.
# Each figure is the median of ROUNDS paired rounds (halden, then simvm).
#   bench/device_kernels.sh [build/bin] [ROUNDS] [KERNEL...]
#     default: build/bin beside this folder, 5 rounds, every kernel
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
for tool in halden simvm Quillo Mordo; do
    [ -x "$bin/$tool" ] || { echo "no $tool in $bin: build first" >&2; exit 1; }
done
if [ $# -gt 0 ]; then kernels=("$@"); else
    kernels=()
    for f in "$here"/kernels/*.bas; do
        k=$(basename "$f" .bas)
        [ "$k" = empty ] || kernels+=("$k")
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Both builds of a kernel; the two paths must print the same, or the times
# compare programs that did different work.
build() {
    cp "$here/kernels/$1.bas" .
    "$bin/halden" --compile "$1.bas" "$1.bsc" >/dev/null
    "$bin/Quillo" "$1.bas"
    "$bin/Mordo" "$1.obj" "$1.zqe"
    local a b
    a=$("$bin/halden" --run "$1.bsc" --timeout 600 2>&1) || { echo "$1: halden failed" >&2; exit 1; }
    b=$("$bin/simvm" --run "$1.zqe" --timeout 600 2>&1) || { echo "$1: simvm failed" >&2; exit 1; }
    # simvm ends its output with the end text and the blank line before it.
    a=$(sed '/^$/d' <<<"$a")
    b=$(sed '/^$/d; /^程序运行结束/d' <<<"$b")
    if [ "$a" != "$b" ]; then
        printf '%s: the two paths print differently:\n--- halden\n%s\n--- simvm\n%s\n' "$1" "$a" "$b" >&2
        exit 1
    fi
}

# CPU seconds (user + system) of one run: the machine may be shared, and wall
# time there measures the neighbours.
cpu() {
    local times
    times=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 ) ||
        { echo "failed: $*" >&2; exit 1; }
    echo "$times" | awk '{printf "%.3f", $1 + $2}'
}

median() {
    tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {
        if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Medians of the paired rounds of one kernel: "halden simvm".
measure() {
    local hs="" ds=""
    for ((round = 0; round < rounds; ++round)); do
        hs="$hs $(cpu "$bin/halden" --run "$1.bsc" --timeout 600)"
        ds="$ds $(cpu "$bin/simvm" --run "$1.zqe" --timeout 600)"
    done
    echo "$(median <<<"$hs") $(median <<<"$ds")"
}

build empty
read -r h0 d0 <<<"$(measure empty)"
printf '%-10s %8s %8s %8s\n' kernel halden simvm ratio
printf '%-10s %8s %8s %8s\n' start-up "$h0" "$d0" ""
for k in "${kernels[@]}"; do
    build "$k"
    read -r h d <<<"$(measure "$k")"
    awk -v k="$k" -v h="$h" -v d="$d" -v h0="$h0" -v d0="$d0" 'BEGIN {
        h -= h0; d -= d0
        if (h < 0.001) h = 0.001
        if (d < 0) d = 0
        printf "%-10s %8.3f %8.3f %8.2f\n", k, h, d, d / h }'
done
