#!/usr/bin/env bash
# Fails when a C++ file of the tree does not follow .clang-format (clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
