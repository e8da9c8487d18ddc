#!/usr/bin/env bash
# Configures (once) and builds one tree: "normal" in build/, "sanitize" in build/sanitize/.
#   tools/build.sh [KIND] [TARGET...]   builds everything, or only the targets named
#   tools/build.sh KIND --configure     only configures
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-normal}
case "$kind" in
  normal)   dir=build;          flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON) ;;
  *) echo "usage: tools/build.sh [normal|sanitize] [--configure | TARGET...]" >&2; exit 2 ;;
esac

[[ -f "$dir/build.ninja" ]] || cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
shift || true
[[ ${1:-} == --configure ]] && exit 0
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$dir" "${targets[@]}"
