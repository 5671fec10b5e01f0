#!/usr/bin/env bash
# Builds and runs the benchmark (installs what it needs first, including the
# reference reverb it measures against). Arguments go to the benchmark, e.g.
#   bash scripts/bench.sh --case delay
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --bench
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target larkmoor_bench
exec build/tools/bench/larkmoor_bench "$@"
