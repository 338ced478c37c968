#!/usr/bin/env bash
# Installs what is missing, builds, makes the bundled content and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# Configured like ./test.sh and ./bench.sh, so running one after another rebuilds nothing
# twice; only the game and what it needs are built.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVRA_WERROR=ON
cmake --build build/release -j "$(nproc)" --target movra-game
# It runs beside the Media/ and Sound/ folders the build makes.
cd build/release/game && exec ./movra-game "$@"
