#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --tests
jobs=$(nproc)

# Everything, in the release build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# This build compiles only the unit tests and what they link, every source file
# on its own, and embeds the resources the release build generated.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARKMOOR_SANITIZE=ON \
    -DLARKMOOR_UNITY=OFF -DLARKMOOR_REUSE_FROM="$PWD/build"
cmake --build build-sanitize --target larkmoor_tests
bash tests/run_sharded.sh "$jobs" build-sanitize/tests/larkmoor_tests

# Every test of the release build.
cd build
ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
