#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Any options go to the game.
set -euo pipefail
root=$(dirname "$(readlink -f "$0")")

(
    cd "$root"
    source scripts/packages.sh
    ensure_packages "${GAME_PACKAGES[@]}"
    if [[ ! -f build/release/build.ninja ]]; then
        echo "Building Morvel. This takes a minute or two, the first time only."
        cmake --preset release --log-level=WARNING
    fi
    # Say nothing if there is nothing to do.
    cmake --build build/release --target morvel -- --quiet | { grep -v '^ninja: no work' || true; }
) >&2

exec "$root/build/release/morvel" "$@"
