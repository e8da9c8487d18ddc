#!/bin/sh
# Times halden's interpreter on bench/halden_loop.bas (3,000 x 1,000 iterations of
# S = S + J - I) beside the same loop in yabasic, brandy and bwbasic, and prints
# each time with its ratio to halden's.
#   bench/halden_loop.sh [path/to/halden]     (default: build/bin/halden)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
halden=${1:-$here/../build/bin/halden}
[ -x "$halden" ] || { echo "no halden at $halden: build first (tools/build.sh)" >&2; exit 1; }

missing=""
for tool in yabasic brandy bwbasic; do
    command -v $tool >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "installing:$missing" >&2
    if [ "$(id -u)" = 0 ]; then apt-get install -y -qq $missing >/dev/null
    else sudo -n apt-get install -y -qq $missing >/dev/null || true; fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$halden" --compile "$here/halden_loop.bas" "$work/loop.bsc" >/dev/null

cat > "$work/loop.yab" <<'YAB'
s = 0
for i = 1 to 3000
for j = 1 to 1000
s = s + j - i
next j
next i
print s
YAB
cat > "$work/loop.bbc" <<'BBC'
S=0
FOR I%=1 TO 3000
FOR J%=1 TO 1000
S=S+J%-I%
NEXT J%
NEXT I%
PRINT S
BBC
cat > "$work/loop.bwb" <<'BWB'
10 S = 0
20 FOR I = 1 TO 3000
30 FOR J = 1 TO 1000
40 S = S + J - I
50 NEXT J
60 NEXT I
70 PRINT S
80 SYSTEM
BWB

# Seconds of wall time for a command, best of three. A run that fails ends the
# benchmark: the time of a program that did not do its work measures nothing.
seconds() {
    best=""
    for round in 1 2 3; do
        start=$(date +%s.%N)
        status=0
        "$@" >/dev/null 2>&1 </dev/null || status=$?
        if [ "$status" -ne 0 ]; then
            echo "failed (status $status): $*" >&2
            exit 1
        fi
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    printf '%.3f' "$best"
}

base=$(seconds "$halden" --run "$work/loop.bsc" --timeout 600)
printf '%-10s %9s %8s\n' program seconds ratio
printf '%-10s %9s %8s\n' halden "$base" 1.00
row() {
    name=$1; shift
    if command -v "$1" >/dev/null 2>&1; then
        t=$(seconds "$@")
        printf '%-10s %9s %8.2f\n' "$name" "$t" "$(echo "$t / $base" | bc -l)"
    else
        printf '%-10s %9s %8s\n' "$name" "-" "missing"
    fi
}
row yabasic yabasic "$work/loop.yab"
row brandy brandy -quit "$work/loop.bbc"
row bwbasic bwbasic "$work/loop.bwb"
