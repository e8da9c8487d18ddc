#!/usr/bin/env bash
# Installs what is missing, builds, and tries halden on a bundled example,
# examples/guess.bas (a number-guessing game). With a display it opens the
# emulator dialog on it; without one it compiles and runs it headless and writes
# the emulated screen to a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
# Only halden and what it needs (the dialog, the fonts); tools/test.sh builds the rest.
tools/build.sh normal halden >/dev/null

out=build/example
mkdir -p "$out"
cp examples/guess.bas "$out/"
source="$out/guess.bas"
dest="$out/guess.bsc"
halden=build/bin/halden

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "Opening halden on $source."
  echo "Press \" 编   译\" (compile), then \" 运 行\" (run). Up and Down change the guess,"
  echo "Enter submits it; \" 停 止\" stops the program. Close the window when done."
  if "$halden" "$source" "$dest"; then
    exit 0
  fi
  echo "halden could not open a window here; running the example without one." >&2
fi

echo "Compiling and running $source without a window."
"$halden" --compile "$source" "$dest"
# One guess: Up twice, then Enter. The program then waits for the next guess,
# which ends the headless run (status 125).
status=0
"$halden" --run "$dest" --keys '{UP}{UP}{ENTER}' --screen "$out/guess.png" || status=$?
if [[ $status -ne 0 && $status -ne 125 ]]; then
  echo "halden --run ended with status $status" >&2
  exit "$status"
fi
echo "The emulated screen after one guess is in $out/guess.png"
