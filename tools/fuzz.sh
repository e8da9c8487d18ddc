#!/usr/bin/env bash
# The fuzz targets of fuzz/ as libFuzzer programs, in their own tree build/fuzzing/
# (clang, AddressSanitizer and UndefinedBehaviorSanitizer).
#   tools/fuzz.sh NAME SECONDS      one target for a long run by hand; its corpus grows in
#                                   build/fuzzing/corpus/NAME, a finding is minimised
#   tools/fuzz.sh --smoke SECONDS   every target for SECONDS over its seeds and saved
#                                   findings (the test command does this), as many at a
#                                   time as the machine has cores (QUILLO_FUZZ_JOBS);
#                                   fails on a finding
#   tools/fuzz.sh --build           only builds them
#   tools/fuzz.sh --list            the target names
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/fuzzing
build() {
  if [[ ! -f $dir/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLO_FUZZ=ON >/dev/null
  fi
  cmake --build $dir --target fuzz_targets
}
targets() { ls $dir/fuzz | sed -n 's/^fuzz_\(.*\)$/\1/p' | sort; }

# An input that runs longer than this many seconds is a finding. The slow inputs
# kept as findings took 4 to 8 s here before they were mended and take under
# 0.1 s now; 2 s catches their return with room for a loaded machine.
timeout=2

# run NAME SECONDS CORPUS: libFuzzer over CORPUS (written to), the seeds and the findings.
run() {
  local name=$1 seconds=$2 corpus=$3
  local dict=fuzz/dict/$name.dict artifacts=$dir/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  local options=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 -print_final_stats=1
                 -artifact_prefix="$artifacts/")
  [[ -f $dict ]] && options+=(-dict="$dict")
  "$dir/fuzz/fuzz_$name" "${options[@]}" "$corpus" "$dir/fuzz/seeds/$name" "fuzz/findings/$name"
}

case "${1:-}" in
  --list)
    build >/dev/null
    targets ;;
  --build)
    build ;;
  --smoke)
    seconds=${2:-20}
    build
    # Each target is one process on one core: run as many at once as there are
    # cores, each still for the full SECONDS; report them in name order.
    parallel=${QUILLO_FUZZ_JOBS:-$(nproc)}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    names=($(targets))
    running=0
    for name in "${names[@]}"; do
      if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
      fi
      ( status=0
        run "$name" "$seconds" "$work/corpus-$name" >"$work/$name.log" 2>&1 || status=$?
        echo $status >"$work/$name.status" ) &
      running=$((running + 1))
    done
    wait
    failed=()
    passed=0
    for name in "${names[@]}"; do
      echo "== fuzz smoke: $name, ${seconds} s =="
      if [[ $(cat "$work/$name.status" 2>/dev/null) != 0 ]]; then
        tail -n 40 "$work/$name.log"
        failed+=("$name")
      else
        grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log" | tr '\n' ' '; echo
        passed=$((passed + 1))
      fi
    done
    if [[ ${#failed[@]} -gt 0 ]]; then
      echo "fuzz smoke: findings in ${failed[*]} (inputs in $dir/artifacts/)" >&2
    fi
    echo "fuzz: $passed passed, ${#failed[@]} failed"
    [[ ${#failed[@]} -eq 0 ]] ;;
  ""|-*)
    echo "usage: tools/fuzz.sh NAME SECONDS | --smoke SECONDS | --build | --list" >&2
    exit 2 ;;
  *)
    name=$1 seconds=${2:-600}
    build
    if ! run "$name" "$seconds" "$dir/corpus/$name"; then
      for input in "$dir/artifacts/$name"/*; do
        [[ -f $input && $input != *.min ]] || continue
        "$dir/fuzz/fuzz_$name" -minimize_crash=1 -max_total_time=60 \
          -exact_artifact_path="$input.min" "$input" >/dev/null 2>&1 || true
        echo "finding: $input (minimised: $input.min)"
      done
      echo "Keep a finding as a regression test: copy it into fuzz/findings/$name/ under a"
      echo "name that says what it does; the ordinary test suite replays that folder."
      exit 1
    fi ;;
esac
