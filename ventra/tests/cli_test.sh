#!/bin/sh
# ventra --build from a fresh directory, with stand-in tools in the source's
# folder (where a relative tool name is looked for after the program directory).
# A copy of ventra runs away from the build tree, whose bin/tool/ holds the real
# Quillo and Mordo (mordo/tests builds with those).
set -eu
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/src/tool" "$root/tmp" "$root/bin"
cp "$1" "$root/bin/ventra"
ventra=$root/bin/ventra
cat > "$root/src/tool/Quillo" <<'TOOL'
#!/bin/sh
for last in "$@"; do :; done
if [ -f ../fail ]; then printf '\265\332\062\320\320:\264\355\316\363\r\n' > "$TMPDIR/compiler.err"; exit 1; fi
printf OBJ > "${last%.*}.obj"
TOOL
cat > "$root/src/tool/Mordo" <<'TOOL'
#!/bin/sh
printf '%s\n' "$@" > ../linker.args
for last in "$@"; do :; done
printf BIN > "$last"
TOOL
chmod +x "$root/src/tool/Quillo" "$root/src/tool/Mordo"
printf 'CLS\r\n' > "$root/src/a b.bas"
cd "$root"
export TMPDIR="$root/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$ventra" --build "src/a b.bas" --model 3 --target game --no-run) || fail "build status $?"
[ "$out" = "$(printf '编译成功!!!\n连接成功!!!')" ] || fail "build printed: $out"
[ "$(cat linker.args)" = "$(printf -- "-ck\n$root/src/a b.obj\ngame.bin")" ] || fail "linker got: $(cat linker.args)"
[ -f "src/game.bin" ] || fail "no program written"

touch fail
status=0
out=$("$ventra" --build "src/a b.bas") || status=$?
[ "$status" = 1 ] || fail "compile error status $status"
[ "$out" = "$(printf '编译错误：\n第2行:错误')" ] || fail "compile error printed: $out"

status=0
"$ventra" --build a.bas --model 4 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "bad model status $status"
echo ok
