#!/usr/bin/env bash
# Configures (once) and builds one tree: "normal" in build/, "sanitize" in build/sanitize/.
# With --configure it stops after configuring.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-normal}
case "$kind" in
  normal)   dir=build;          flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON) ;;
  *) echo "usage: tools/build.sh [normal|sanitize] [--configure]" >&2; exit 2 ;;
esac

[[ -f "$dir/build.ninja" ]] || cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
[[ ${2:-} == --configure ]] && exit 0
cmake --build "$dir"
