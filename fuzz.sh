#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each from its seed corpus in fuzz/corpus.
#   ./fuzz.sh [seconds] [target...]
# seconds: how long each target runs (default 600); targets: loader_front,
# m3g_sections, xml_glue, map_load (default all). New inputs go to build/fuzz/corpus/<target>;
# a finding is written to build/fuzz/findings/<target>/ and fails the run. Copy a
# fixed finding into fuzz/corpus/<target> so that the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")"

seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(loader_front m3g_sections xml_glue map_load)
fi

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMOVRA_FUZZ=ON -DMOVRA_SANITIZE=ON -DMOVRA_TESTS=OFF "${launcher[@]}" > /dev/null
cmake --build build/fuzz -j "${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$target" "build/fuzz/findings/$target"
  echo "== $target: $seconds s"
  if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target/" \
      "build/fuzz/corpus/$target" "fuzz/corpus/$target"; then
    echo "== $target: finding in build/fuzz/findings/$target/"
    status=1
  fi
done
exit $status
