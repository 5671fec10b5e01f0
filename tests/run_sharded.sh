#!/usr/bin/env bash
# Runs a GoogleTest binary as N shards in parallel (GoogleTest's own sharding)
# and fails if any shard fails:
#   run_sharded.sh <shards> <test binary> [arguments...]
# Meant for the sanitizer build, whose unit tests run far slower than the
# release build's. Each shard's output is printed once it has finished.
set -uo pipefail

shards=${1:?usage: run_sharded.sh SHARDS BINARY [ARGS...]}
binary=${2:?usage: run_sharded.sh SHARDS BINARY [ARGS...]}
shift 2

# The suppressions name one known fault inside the framework (see the file).
suppressions="$(cd "$(dirname "$0")" && pwd)/asan.supp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:suppressions=$suppressions}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

logs=$(mktemp -d "${TMPDIR:-/tmp}/larkmoor-shards.XXXXXX")
trap 'rm -rf "$logs"' EXIT

pids=()
for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$binary" --gtest_brief=1 "$@" > "$logs/$i.log" 2>&1 &
    pids+=($!)
done

failed=0
for ((i = 0; i < shards; i++)); do
    if ! wait "${pids[$i]}"; then
        failed=$((failed + 1))
    fi
    echo "---- ${binary##*/}, shard $((i + 1)) of $shards ----"
    cat "$logs/$i.log"
done

if [ "$failed" -ne 0 ]; then
    echo "${binary##*/}: $failed of $shards shards failed" >&2
    exit 1
fi
echo "${binary##*/}: all $shards shards passed"
