#!/bin/sh
# The suite as a user gets it: installed into a temporary prefix and, where the
# Debian tools are, unpacked from its package into a temporary root. From a
# fresh directory every program answers --version, --help and a bad option, and
# does one job without a window; the per-user folder is made by the first run
# and kept by the next; nothing is written under the prefix.
# install_test.sh BUILD_DIR SOURCE_DIR prefix|package
# The package half ends with status 77 (CTest's skip) when Debian's tools are
# missing, so that a machine without them shows the half as skipped, not passed.
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
half=${3:-prefix}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
unset XDG_DATA_HOME
export QUILLO_MESSAGE_BOXES=stderr
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

fail() { echo "FAIL ($where): $*" >&2; exit 1; }

# snapshot PREFIX: every path with its size, time and mode.
snapshot() { find "$1" -printf '%p %s %T@ %m\n' | sort; }

# check_suite PREFIX NAME
check_suite() {
    prefix=$1
    where=$2
    bin=$prefix/bin
    snapshot "$prefix" > "$root/$where.before"
    for file in bin/halden bin/halden-dialog lib/quillo/halden.dll lib/quillo/emudict.dll bin/tessel \
        bin/tessel-dialog bin/ventra bin/ventra-dialog bin/flsmake bin/zqasm bin/simvm \
        lib/quillo/runsim.sh lib/quillo/tool/Quillo lib/quillo/tool/Mordo \
        lib/quillo/sim/simvm/simvm lib/quillo/sim/Lcd/Lcd lib/quillo/sim/Snd/Snd \
        share/quillo/sim/Sim.ini share/quillo/sim/Quillo/test.bin share/mime/packages/quillo.xml \
        share/applications/halden.desktop share/applications/tessel.desktop \
        share/applications/ventra.desktop share/applications/simvm.desktop \
        share/icons/hicolor/256x256/apps/halden.png share/icons/hicolor/256x256/apps/simvm.png \
        share/icons/hicolor/256x256/apps/tessel.png share/icons/hicolor/256x256/apps/ventra.png \
        share/man/man1/halden.1 share/man/man1/simvm.1 share/man/man1/tessel.1 \
        share/man/man1/ventra.1 share/man/man1/flsmake.1 share/man/man1/zqasm.1 \
        share/man/man1/Quillo.1 share/man/man1/Mordo.1 share/man/man7/quillo.7 \
        bin/quillo-lsp share/man/man1/quillo-lsp.1 \
        share/doc/quillo/index.html share/doc/quillo/en/index.html \
        share/doc/quillo/reference/circle.html share/doc/quillo/words.tsv; do
        [ -e "$prefix/$file" ] || fail "$file is not installed"
    done

    home=$root/$where-home
    work=$root/$where-work
    mkdir -p "$home" "$work"
    export HOME="$home"
    cd "$work"

    for program in halden simvm tessel ventra flsmake zqasm quillo-lsp; do
        out=$("$bin/$program" --version) || fail "$program --version status $?"
        [ "$out" = "$program $version" ] || fail "$program --version printed: $out"
        out=$("$bin/$program" --help) || fail "$program --help status $?"
        case $out in usage:*) ;; *) fail "$program --help printed: $out" ;; esac
        status=0
        "$bin/$program" --no-such-option > out.txt 2> err.txt || status=$?
        [ "$status" = 2 ] || fail "$program --no-such-option status $status"
        [ ! -s out.txt ] && grep -q '^usage:' err.txt || fail "$program: usage not on standard error"
    done

    # halden compiles and runs a program; its screen text needs the font files.
    printf 'XPRINT 6 * 7\r\nPRINT "AB"\r\nEND\r\n' > answer.bas
    out=$("$bin/halden" --compile answer.bas answer.bsc) || fail "halden --compile: $out"
    "$bin/halden" --run answer.bsc --timeout 10 --screen-text > out.txt 2> err.txt ||
        fail "halden --run status $?"
    [ "$(head -1 out.txt)" = 42 ] && [ ! -s err.txt ] && grep -q '#' out.txt ||
        fail "halden --run printed: $(head -1 out.txt) $(cat err.txt)"

    # quillo-lsp answers an editor's initialize and ends, status 0, at its
    # shutdown and exit.
    init='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    down='{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
    bye='{"jsonrpc":"2.0","method":"exit"}'
    printf 'Content-Length: %d\r\n\r\n%sContent-Length: %d\r\n\r\n%sContent-Length: %d\r\n\r\n%s' \
        ${#init} "$init" ${#down} "$down" ${#bye} "$bye" | "$bin/quillo-lsp" > out.txt 2> err.txt ||
        fail "quillo-lsp status $?: $(cat err.txt)"
    grep -q '"hoverProvider":true' out.txt || fail "quillo-lsp answered: $(cat out.txt err.txt)"

    # simvm runs the installed demo; Esc ends it.
    cp "$prefix/share/quillo/sim/Quillo/test.bin" demo.bin
    "$bin/simvm" --run demo.bin --keys '{ESC}' --timeout 10 --screen demo.png > /dev/null ||
        fail "simvm --run status $?"
    [ -s demo.png ] || fail "simvm wrote no screen"

    # tessel makes a library of one picture and converts it.
    python3 - <<'PY'
import struct
w, h = 4, 2
row = bytes([0, 0, 255] * w)  # red, rows padded to 4 bytes: 12 already
pixels = row * h
header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open('red.bmp', 'wb').write(header + info + pixels)
PY
    "$bin/tessel" --new pictures.rlb red.bmp || fail "tessel --new status $?"
    "$bin/tessel" --convert T510 pictures.rlb pictures.lib > /dev/null 2>&1 || fail "tessel --convert status $?"
    [ -s pictures.lib ] || fail "tessel wrote no converted library"

    # flsmake indexes the example library.
    out=$("$bin/flsmake" "$source/examples/mathlib.lib" math.fls)
    [ "$out" = "Make fls ok." ] && [ -s math.fls ] || fail "flsmake printed: $out"

    # ventra builds with the installed Quillo and Mordo for the simulator model;
    # its first run makes the user's folder from the template.
    data=$home/.local/share/quillo
    [ ! -e "$data" ] || fail "the user's folder exists before the first run"
    mkdir -p src
    printf 'CLS\r\nEND\r\n' > "src/a b.bas"
    export TMPDIR="$root/$where-tmp"
    mkdir -p "$TMPDIR"
    out=$("$bin/ventra" --build "src/a b.bas" --no-run 2>&1) || fail "ventra did not build: $out"
    [ -f "$data/sim/Sim.ini" ] && [ -f "$data/sim/Quillo/test.bin" ] && [ -d "$data/sim/simvm" ] ||
        fail "the first run did not make the user's folder"
    [ "$(head -c 3 src/test.bin)" = ZQE ] || fail "ventra's build left no device program"
    printf '[LCD]\r\nwidth=160\r\n' > "$data/sim/Sim.ini"
    out=$("$bin/ventra" --build "src/a b.bas" --target game --no-run) || fail "ventra --build: $out"
    [ "$out" = "$(printf '编译成功!!!\n连接成功!!!')" ] || fail "ventra --build printed: $out"
    [ -f src/game.bin ] || fail "ventra's linker wrote no program"
    [ "$(cat "$data/sim/Sim.ini")" = "$(printf '[LCD]\r\nwidth=160\r')" ] ||
        fail "a later run changed the user's Sim.ini"

    # simvm, started as from the desktop menu, uses the same folder. Without a
    # display its LCD companion cannot start, which ends the run; its folder is
    # made first. XDG_DATA_HOME moves the folder elsewhere.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$root/$where-xdg" \
        QUILLO_NAMESPACE="install-test-$$" timeout 20 "$bin/simvm" > /dev/null 2>&1 || true
    [ -f "$root/$where-xdg/quillo/sim/Quillo/test.bin" ] || fail "simvm made no folder under XDG_DATA_HOME"

    cd "$root"
    snapshot "$prefix" > "$root/$where.after"
    cmp -s "$root/$where.before" "$root/$where.after" || fail "something was written under $prefix"
}

if [ "$half" = prefix ]; then
    cmake --install "$build" --prefix "$root/prefix" > /dev/null
    check_suite "$root/prefix" prefix
    echo ok
    exit 0
fi

where=package
for tool in dpkg-deb cpack; do
    command -v $tool > /dev/null || { echo "skipped: $tool is missing, no package to try"; exit 77; }
done
(cd "$root" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/deb" > /dev/null) ||
    fail "cpack failed"
deb=$(ls "$root"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *libqt6widgets6*fonts-arphic-uming*) ;; *) fail "Depends: $depends" ;; esac
dpkg-deb -x "$deb" "$root/package"
check_suite "$root/package/usr" package
echo ok
