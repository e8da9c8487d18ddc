#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer tree, runs every test in both,
# then every fuzz target briefly over its seeds and saved findings.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh
jobs=$(nproc)
for kind in normal sanitize; do
  tools/build.sh "$kind"
done
echo "== tests, normal build =="
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests, sanitizer build =="
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
echo "== fuzz smoke =="
tools/fuzz.sh --smoke "${QUILLO_FUZZ_SECONDS:-15}"
