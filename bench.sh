#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the frame benchmark:
# the engine's CPU time per frame for a fixed 1280x720 scene next to a hand-written OpenGL
# loop drawing the same frame. Arguments go to the benchmark (--frames=N, --benchmark_*).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVRA_WERROR=ON
cmake --build build/release -j "$(nproc)" --target movra-bench

if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/movra-bench "$@"
else
  build/release/bench/movra-bench "$@"
fi
