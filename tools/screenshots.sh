#!/usr/bin/env bash
# Takes the README's screenshots: installs the built suite into a temporary
# prefix, opens each GUI program under Xvfb as a new user would, and saves its
# window as docs/screenshots/NAME.png.
# tools/screenshots.sh [DISPLAY]   (default :97; the tree must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
display=${1:-:97}
out=$repo/docs/screenshots
root=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$root"
}
trap cleanup EXIT

cmake --install build --prefix "$root/prefix" > /dev/null
bin=$root/prefix/bin
mkdir -p "$out" "$root/home" "$root/work"
Xvfb "$display" -screen 0 1280x800x24 > /dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display HOME=$root/home QUILLO_NAMESPACE=screenshots-$$
unset XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM
cd "$root/work"

# shoot NAME PID: waits for the program's window and saves it.
shoot() {
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$2" | head -1)
    sleep 1.5
    import -window "$window" "$out/$1.png"
    echo "$out/$1.png"
}

cp "$repo/examples/shapes.bas" .
"$bin/halden" --compile shapes.bas shapes.bsc > /dev/null
"$bin/halden" shapes.bas shapes.bsc > /dev/null 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -1)
sleep 1
# The run button, at the top left under the screen.
xdotool mousemove --window "$window" 39 154 click 1
sleep 2
shoot halden "${pids[-1]}"

# The editor on guess.bas: a stray "+" typed on line 10, then the cursor on
# line 14's DO, whose LOOP lights up.
cp "$repo/examples/guess.bas" .
"$bin/halden" --edit guess.bas > /dev/null 2>&1 &
pids+=($!)
editor=$(timeout 20 xdotool search --sync --onlyvisible --name "guess.bas - halden" | head -1)
sleep 1.5
xdotool windowfocus --sync "$editor"
for step in "10 +" "14"; do
    xdotool key --window "$editor" ctrl+g
    sleep 0.7
    xdotool type "${step%% *}"
    xdotool key Return
    sleep 0.3
    if [ "$step" != "${step%% *}" ]; then
        xdotool key End
        xdotool type " ${step#* }"
    fi
done
sleep 1.5
import -window "$editor" "$out/editor.png"
echo "$out/editor.png"

# Tessel on a library of the suite's own icons.
"$bin/tessel" --new icons.rlb "$root/prefix/share/icons/hicolor/256x256/apps/"{halden,tessel,ventra,simvm}.png \
    > /dev/null 2>&1
"$bin/tessel" icons.rlb > /dev/null 2>&1 &
pids+=($!)
shoot tessel "${pids[-1]}"

"$bin/ventra" "$root/work/shapes.bas" > /dev/null 2>&1 &
pids+=($!)
shoot ventra "${pids[-1]}"

"$bin/simvm" > /dev/null 2>&1 &
pids+=($!)
sleep 2
lcd=$(timeout 20 xdotool search --sync --onlyvisible --name YelmLcd | head -1)
xdotool key --window "$lcd" a 2>/dev/null || true
sleep 1
import -window "$lcd" "$out/simvm.png"
echo "$out/simvm.png"
xdotool key --window "$lcd" Escape 2>/dev/null || true
sleep 1
xdotool key --window "$lcd" Escape 2>/dev/null || true
# simvm closes its companions as it ends.
sleep 2
