#!/usr/bin/env bash
# Installs what is missing, builds, makes the bundled content and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
# It runs beside the Media/ and Sound/ folders the build makes.
cd build/release/game && exec ./movra-game "$@"
