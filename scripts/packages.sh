# The Debian packages that Morvel needs, and how to get them. Sourced by run.sh and test.sh.

GAME_PACKAGES=(
    # Building
    g++ cmake ninja-build pkg-config
    # The game
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsqlite3-dev libpugixml-dev
    rapidjson-dev libcli11-dev fonts-liberation xdg-utils
    # Its web pages, and the local server
    libcurl4-openssl-dev ca-certificates libssl-dev liblitehtml-dev libgumbo-dev
    libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
    # Its pictures and sounds
    librsvg2-dev libstb-dev libpng-dev libjpeg-dev libmp3lame-dev fonts-quicksand
)

TEST_PACKAGES=(
    libgtest-dev libgmock-dev clang-format default-jdk-headless
    xvfb xdotool libx11-dev libgl1-mesa-dri
)

# The releases whose packages go by the names above.
is_known_debian() {
    [[ -r /etc/os-release ]] && (. /etc/os-release && [[ $ID == debian && ${VERSION_ID:-} == 1[23] ]])
}

# Those of the given packages that are not installed, one a line.
missing_packages() {
    local installed
    # It fails if it knows of any of them not at all.
    installed=$'\n'$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$@" 2>/dev/null || true)$'\n'
    local package
    for package in "$@"; do
        [[ $installed == *$'\n'"installed $package"$'\n'* ]] || echo "$package"
    done
}

# Installs those of the given packages that are missing, on Debian 12 and 13. Elsewhere it names
# them and leaves the rest to the build.
ensure_packages() {
    if ! command -v dpkg-query >/dev/null; then
        [[ -f build/release/build.ninja ]] ||
            echo "Please install your system's equivalents of these Debian packages: $*" >&2
        return 0
    fi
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
