#!/bin/sh
# Starts the simulator on sim/Quillo/test.bin and returns without waiting for it.
# simvm finds its program as ../Quillo/test.bin, relative to its own folder.
cd "$(dirname "$0")/sim/simvm" || exit 1
./simvm </dev/null >/dev/null 2>&1 &
