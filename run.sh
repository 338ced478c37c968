#!/usr/bin/env bash
# Installs what is missing, builds, makes the bundled content and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)"
if [ -x build/release/samples/engine-demo/engine-demo ]; then
  cd build/release/samples/engine-demo && exec ./engine-demo "$@" # it reads Media/ beside it
fi
echo "Built. Nothing to start yet: the engine demo (build/release/samples/engine-demo/engine-demo) is not built."
