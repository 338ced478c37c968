#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ sources, then builds and runs every
# test twice: a release build, and a debug build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check-format.sh

jobs=$(nproc)
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$1" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
  fi
}
suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DMOVRA_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  run_ctest "$dir"
}

suite build/release -DCMAKE_BUILD_TYPE=Release
suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DMOVRA_SANITIZE=ON
echo "All tests passed."
