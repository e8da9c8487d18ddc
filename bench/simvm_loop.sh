#!/usr/bin/env bash
# Assembles bench/simvm_loop.zqs, runs it with "simvm --run" and prints the
# machine's instructions per second. Uses (and if needed builds) a Release tree.
#   bench/simvm_loop.sh [BUILD_DIR]     default: build/simvm-rel
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/simvm-rel}

if [[ ! -x $build/bin/simvm || ! -x $build/bin/zqasm ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLO_SUBSYSTEMS="zqasm;simvm;bench" >/dev/null
  cmake --build "$build" -j2 --target simvm zqasm >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/zqasm" bench/simvm_loop.zqs "$work/loop.bin"
count=$(sed -n 's/^\.equ COUNT, *\([0-9]*\).*/\1/p' bench/simvm_loop.zqs)
# One move, three instructions a round, then the print and the exit.
instructions=$((1 + 3 * count + 2))

start=$(date +%s%N)
output=$("$build/bin/simvm" --run "$work/loop.bin")
end=$(date +%s%N)

if [[ $(head -n 1 <<<"$output") != "$count" ]]; then
  echo "unexpected output: $output" >&2
  exit 1
fi
awk -v n="$instructions" -v ns="$((end - start))" 'BEGIN {
  s = ns / 1e9
  printf "simvm loop: %d instructions in %.3f s: %.1f million instructions per second\n", n, s, n / s / 1e6
}'
