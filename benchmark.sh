#!/usr/bin/env bash
# Prints the release build's start-up time, processor use, memory and frame times.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

source scripts/packages.sh
source scripts/build-folder.sh
ensure_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
forget_build_of_another_checkout release

cmake --preset release -DMORVEL_TESTS=ON --log-level=WARNING >&2
cmake --build --preset release --target benchmark >&2
exec build/release/benchmark
