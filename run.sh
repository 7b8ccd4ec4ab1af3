#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Any options go to the game.
set -euo pipefail
root=$(dirname "$(readlink -f "$0")")

(
    cd "$root"
    source scripts/packages.sh
    source scripts/build-folder.sh
    ensure_packages "${GAME_PACKAGES[@]}"
    forget_build_of_another_checkout release
    if [[ ! -f build/release/build.ninja ]]; then
        echo "Building Morvel. This takes a minute or two, the first time only."
        cmake --preset release --log-level=WARNING
    fi
    # Say nothing if there is nothing to do.
    build() {
        cmake --build build/release --target morvel -- --quiet | { grep -v '^ninja: no work' || true; }
    }
    if ! build; then
        # ./test.sh set this build up to stop at any warning, which a newer compiler may give.
        grep -qx 'MORVEL_WARNINGS_AS_ERRORS:BOOL=ON' build/release/CMakeCache.txt || exit 1
        echo "Building again, letting warnings pass."
        cmake --preset release -DMORVEL_WARNINGS_AS_ERRORS=OFF --log-level=WARNING
        build
    fi
) >&2

exec "$root/build/release/morvel" "$@"
