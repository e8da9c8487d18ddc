#!/bin/sh
# Times the device runtime's screen half on simvm (headless): full screens of
# PRINT, circles and LCDREVERSE, from bench/runtime_screen.zqs.
#   bench/runtime_screen.sh [BUILD_DIR]     default: build
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ -x "$build/bin/zqasm" ] && [ -x "$build/bin/simvm" ] ||
    { echo "build zqasm and simvm first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$here/runtime_screen.zqs" "$here"/../runtime/screen/*.zqs > "$work/bench.zqs"
"$build/bin/zqasm" -I "$build/bin" "$work/bench.zqs" "$work/bench.bin"
"$build/bin/simvm" --run "$work/bench.bin" --timeout 120 | grep "^ms for"
