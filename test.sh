#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs all tests twice: as released,
# and under ASan and UBSan. Here, unlike in ./run.sh, any warning stops the build. Any options go to
# ctest.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

source scripts/packages.sh
source scripts/build-folder.sh
ensure_packages "${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

scripts/check-includes.sh

# The code is laid out as clang-format 14 lays it out. Other versions differ in small ways, and Debian
# 13 has only those.
if [[ $(clang-format --version) == *" version 14."* ]]; then
    find Classes desktop engine jni platform tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
else
    echo "Leaving the formatting unchecked, which takes clang-format 14: $(clang-format --version)" >&2
fi

for preset in release sanitize; do
    forget_build_of_another_checkout "$preset"
    cmake --preset "$preset" -DMORVEL_TESTS=ON -DMORVEL_WARNINGS_AS_ERRORS=ON --log-level=WARNING
    cmake --build --preset "$preset"
    ctest --preset "$preset" --parallel "$(nproc)" "$@"
done
