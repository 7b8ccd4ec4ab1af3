# The Debian packages that Morvel needs, and how to get them. Sourced by run.sh and test.sh.

GAME_PACKAGES=(
    # Building
    g++ cmake ninja-build pkg-config
    # The game
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsqlite3-dev libpugixml-dev
    rapidjson-dev libcli11-dev fonts-liberation xdg-utils
    # Its web pages, and the local server
    libcurl4-openssl-dev ca-certificates libssl-dev libmicrohttpd-dev liblitehtml-dev libgumbo-dev
    libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libseccomp-dev
    # Its pictures and sounds
    librsvg2-dev libstb-dev libpng-dev libjpeg-dev libmp3lame-dev fonts-quicksand
    # The README's way to silence it
    sqlite3
)

TEST_PACKAGES=(
    libgtest-dev libgmock-dev clang-format default-jdk-headless
    xvfb xdotool libx11-dev libgl1-mesa-dri
)

# The releases whose packages go by the names above.
is_known_debian() {
    [[ -r /etc/os-release ]] && (. /etc/os-release && [[ $ID == debian && ${VERSION_ID:-} == 1[23] ]])
}

# Where dpkg is missing, how to tell that what a package brings is there: a command, a pkg-config
# module, a header or a font. A package without a probe is taken to be there.
declare -A PACKAGE_PROBES=(
    [g++]="command g++" [cmake]="command cmake" [ninja-build]="command ninja"
    [pkg-config]="command pkg-config" [libsdl2-dev]="module sdl2"
    [libsdl2-image-dev]="module SDL2_image" [libsdl2-mixer-dev]="module SDL2_mixer"
    [libsdl2-ttf-dev]="module SDL2_ttf" [libsqlite3-dev]="module sqlite3"
    [sqlite3]="command sqlite3"
    [libpugixml-dev]="module pugixml" [rapidjson-dev]="module RapidJSON"
    [libcli11-dev]="header CLI/CLI.hpp" [fonts-liberation]="font Liberation Sans"
    [xdg-utils]="command xdg-open" [libcurl4-openssl-dev]="module libcurl"
    [libssl-dev]="module openssl" [libmicrohttpd-dev]="module libmicrohttpd"
    [liblitehtml-dev]="header litehtml/litehtml.h"
    [libgumbo-dev]="module gumbo" [libcairo2-dev]="module cairo"
    [libpango1.0-dev]="module pangocairo" [libgdk-pixbuf-2.0-dev]="module gdk-pixbuf-2.0"
    [libseccomp-dev]="module libseccomp"
    [librsvg2-dev]="module librsvg-2.0" [libstb-dev]="module stb" [libpng-dev]="module libpng"
    [libjpeg-dev]="module libjpeg" [libmp3lame-dev]="header lame/lame.h"
    [fonts-quicksand]="font Quicksand" [libgtest-dev]="header gtest/gtest.h"
    [libgmock-dev]="header gmock/gmock.h" [clang-format]="command clang-format"
    [default-jdk-headless]="command javac" [xvfb]="command Xvfb" [xdotool]="command xdotool"
    [libx11-dev]="module x11"
)

# True if what the package brings is there, as far as its probe can tell.
probe_package() {
    local kind what
    read -r kind what <<<"${PACKAGE_PROBES[$1]:-}"
    case $kind in
        command) command -v "$what" >/dev/null ;;
        module) command -v pkg-config >/dev/null && pkg-config --exists "$what" ;;
        header) [[ -e /usr/include/$what || -e /usr/local/include/$what ]] ;;
        font) ! command -v fc-list >/dev/null || [[ -n $(fc-list "$what") ]] ;;
        *) return 0 ;;
    esac
}

# Those of the given packages that are not installed, one a line.
missing_packages() {
    local package
    if ! command -v dpkg-query >/dev/null; then
        for package in "$@"; do
            probe_package "$package" || echo "$package"
        done
        return 0
    fi
    local installed
    # It fails if it knows of any of them not at all.
    installed=$'\n'$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)$'\n'
    for package in "$@"; do
        [[ $installed == *$'\n'"installed $package"$'\n'* ]] || echo "$package"
    done
}

# Installs those of the given packages that are missing, on Debian 12 and 13. Elsewhere it names
# them, whenever one is missing, and leaves the rest to the build.
ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    ((${#missing[@]} > 0)) || return 0

    if ! is_known_debian; then
        echo "This is not Debian 12 or 13. Please install these packages, or your system's" \
            "equivalents: ${missing[*]}" >&2
        return 0
    fi
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Please install, as root: apt-get install ${missing[*]}" >&2
            return 0
        fi
        apt=(sudo "${apt[@]}")
    fi
    echo "Installing: ${missing[*]}" >&2
    "${apt[@]}" update -qq >&2
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
}
