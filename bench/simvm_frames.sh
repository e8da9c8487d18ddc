#!/usr/bin/env bash
# Assembles bench/simvm_frames.zqs and runs it in simvm with the real LCD
# companion (Qt's offscreen platform), printing frames per second. Each frame is
# a full copy into the shared block and a synchronous round trip to the LCD.
#   bench/simvm_frames.sh [BUILD_DIR]     default: build/simvm-rel
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/simvm-rel}

if [[ ! -x $build/bench/frame_push || ! -x $build/sim/simvm/simvm || ! -x $build/sim/Lcd/Lcd ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLO_SUBSYSTEMS="zqasm;gui;raster;simvm;companions;bench" >/dev/null
  cmake --build "$build" -j2 --target simvm zqasm Lcd Snd frame_push >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/zqasm" bench/simvm_frames.zqs "$work/frames.bin"
"$build/bench/frame_push" "$build/sim/simvm/simvm" "$work/frames.bin"
