#!/usr/bin/env bash
# Prints the release build's start-up time, processor use, memory and frame times.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

source scripts/packages.sh
ensure_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake --preset release -DMORVEL_TESTS=ON --log-level=WARNING >&2
cmake --build --preset release --target benchmark >&2
exec build/release/benchmark
