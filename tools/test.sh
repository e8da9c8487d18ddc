#!/usr/bin/env bash
# Installs what is missing, builds the normal tree and runs every test in it, then
# the same in the sanitizer tree, then every fuzz target briefly over its seeds
# and saved findings; prints the time of each phase at the end.
#   tools/test.sh             all of it (the README's test command, and CI's)
#   tools/test.sh --changed   the normal tree only: builds what the files changed
#                             since the branch left main (committed or not) touch,
#                             and runs the tests of their folders and of the
#                             folders standing on them (tools/changed_tests.py)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-all}
case "$mode" in
  all|--changed) ;;
  *) echo "usage: tools/test.sh [--changed]" >&2; exit 2 ;;
esac
jobs=$(nproc)

# Each phase's wall time and the processor time (user+sys) of what it ran.
phases=()
times_file=$(mktemp)
cpu_mark() { # cpu=seconds of processor time of every finished child so far
  times >"$times_file" # here, not in a subshell, which would count its own children
  cpu=$(awk 'function sec(t){split(t,a,"m"); return a[1]*60+a[2]}
    NR==2{printf "%.1f", sec($1)+sec($2)}' "$times_file")
}
phase() { # phase NAME COMMAND...: runs COMMAND, notes its times, stops on failure
  local name=$1; shift
  local start cpu0 status=0
  start=$(date +%s.%N); cpu_mark; cpu0=$cpu
  "$@" || status=$?
  cpu_mark
  phases+=("$(awk -v n="$name" -v s="$start" -v e="$(date +%s.%N)" -v c0="$cpu0" -v c1="$cpu" \
    'BEGIN{printf "%-22s %8.1f %8.1f", n, e-s, c1-c0}')")
  return $status
}
summary() {
  local status=$?
  cpu_mark
  rm -f "$times_file"
  [[ ${#phases[@]} -gt 0 ]] || exit $status
  echo
  echo "== time per phase, $(nproc) cores =="
  printf '%-22s %8s %8s\n' phase "wall s" "cpu s"
  printf '%s\n' "${phases[@]}"
  awk -v n=total -v s="$test_start" -v e="$(date +%s.%N)" -v c="$cpu" \
    'BEGIN{printf "%-22s %8.1f %8.1f\n", n, e-s, c}'
  exit $status
}
test_start=$(date +%s.%N)
trap summary EXIT

phase setup tools/setup.sh

if [[ $mode == --changed ]]; then
  base=$(git merge-base HEAD "${QUILLO_BASE:-main}" 2>/dev/null || git rev-parse HEAD)
  changed=$( { git diff --name-only "$base"; git ls-files --others --exclude-standard; } | sort -u)
  folders=$(printf '%s\n' "$changed" | python3 tools/changed_tests.py)
  echo "changed since ${base:0:12}: $(echo $changed)"
  echo "tests of: $(echo $folders)"
  phase "configure normal" tools/build.sh normal --configure
  phase "build normal" tools/build.sh normal
  if [[ $folders == all ]]; then
    phase "tests normal" ctest --test-dir build --output-on-failure -j "$jobs"
    exit
  fi
  # The tests of a folder are those its build folder lists; the layer check
  # (top folder) always runs.
  names=(layering layering_check changed_tests_check)
  for folder in $folders; do
    [[ -d build/$folder ]] || continue
    mapfile -t -O "${#names[@]}" names < <(ctest --test-dir "build/$folder" -N |
      sed -n 's/^ *Test *#[0-9]*: //p')
  done
  regex=$(printf '%s\n' "${names[@]}" | sed 's/[][\.*^$+?(){}|/]/\\&/g' | paste -sd'|')
  phase "tests normal" ctest --test-dir build --output-on-failure -j "$jobs" -R "^($regex)\$"
  exit
fi

phase "configure normal" tools/build.sh normal --configure
phase "build normal" tools/build.sh normal
phase "tests normal" ctest --test-dir build --output-on-failure -j "$jobs"
phase "configure sanitize" tools/build.sh sanitize --configure
phase "build sanitize" tools/build.sh sanitize
ASAN_OPTIONS=detect_leaks=1 \
  phase "tests sanitize" ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
phase "configure+build fuzz" tools/fuzz.sh --build
phase "fuzz smoke" tools/fuzz.sh --smoke "${QUILLO_FUZZ_SECONDS:-15}"
