#!/usr/bin/env bash
# Builds and runs the benchmark (installs what it needs first, including the
# reference reverb it measures against). Arguments go to the benchmark, e.g.
#   bash scripts/bench.sh --case delay
# Folders given to --render and --compare are relative to where it is run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" --bench
[ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" --target larkmoor_bench
exec "$root/build/tools/bench/larkmoor_bench" "$@"
