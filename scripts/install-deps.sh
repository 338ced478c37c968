#!/usr/bin/env bash
# Installs the compiler, build tools and every library the engine and game use.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build clang
  libpng-dev zlib1g-dev libtinyxml-dev libsdl2-dev
  libgl-dev libgl1-mesa-dri libsdl2-mixer-dev libvorbis-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core
  xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev
  x11-utils libx11-dev imagemagick clang-format libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# A new machine may still hold the package lock for its own first update, and a mirror
# may fail once: wait for the lock, and try each step again a few times.
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
retry() {
  local attempt
  for attempt in 1 2 3; do
    "$@" && return 0
    echo "install-deps: '$*' failed (attempt $attempt of 3)" >&2
    sleep $((attempt * 15))
  done
  return 1
}
retry "${apt[@]}" update
retry "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
