#!/usr/bin/env bash
# Installs what is missing, builds, and runs the suite's main job on a bundled
# example: flsmake indexes examples/mathlib.lib and cuts it into one file per
# function; then shows what it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
tools/build.sh normal >/dev/null

out=build/example
rm -rf "$out" && mkdir -p "$out"
cp examples/mathlib.lib "$out/"
(cd "$out" && ../bin/flsmake -d mathlib.lib mathlib.fls)

echo
echo "Files written in $out:"
(cd "$out" && ls -l --time-style=+ | awk 'NR > 1 && $NF != "mathlib.lib" { printf "  %-12s %5d bytes\n", $NF, $5 }')

fls="$out/mathlib.fls"
read -r count offset length lines < <(od -A n -t u4 -N 16 "$fls")
echo
echo "mathlib.fls: $count functions; common part at $offset, $length bytes, $lines lines"
for ((i = 0; i < count; i++)); do
  base=$((16 + i * 144))
  name=$(dd if="$fls" bs=1 skip="$base" count=128 status=none | tr -d '\0')
  read -r f_offset f_length f_lines < <(od -A n -t u4 -j $((base + 128)) -N 12 "$fls")
  printf "  %-8s at %4d, %4d bytes, %d lines\n" "$name" "$f_offset" "$f_length" "$f_lines"
done
echo
echo "The function max, as cut out:"
sed 's/\r$//; s/^/  | /' "$out/max"
