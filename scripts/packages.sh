# The Debian packages that Morvel needs, and how to get them. Sourced by run.sh and test.sh.

GAME_PACKAGES=(
    # Building
    g++ cmake ninja-build pkg-config
    # The game
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsqlite3-dev libpugixml-dev
    rapidjson-dev libcli11-dev fonts-liberation xdg-utils
    # Its web pages, and the local server
    libcurl4-openssl-dev ca-certificates libcpp-httplib-dev libssl-dev liblitehtml-dev libgumbo-dev
    libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
    # Its pictures and sounds
    librsvg2-dev libstb-dev libpng-dev libjpeg-dev libmp3lame-dev fonts-quicksand
)

TEST_PACKAGES=(
    libgtest-dev libgmock-dev clang-format default-jdk-headless
    xvfb xdotool libx11-dev libgl1-mesa-dri
)

is_debian_12() {
    [[ -r /etc/os-release ]] && (. /etc/os-release && [[ $ID == debian && ${VERSION_ID:-} == 12 ]])
}

# Installs those of the given packages that are missing. On another system it lists them, until
# a build has been set up there.
ensure_packages() {
    if ! is_debian_12; then
        [[ -f build/release/build.ninja ]] ||
            echo "This is not Debian 12. Please install your system's equivalents of: $*" >&2
        return
    fi

    local package missing=()
    local installed=$'\n'$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' "$@" 2>/dev/null)$'\n'
    for package in "$@"; do
        [[ $installed == *$'\n'"installed $package"$'\n'* ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    echo "Installing: ${missing[*]}" >&2
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
    ((EUID == 0)) || apt=(sudo "${apt[@]}")
    "${apt[@]}" update -qq >&2
    "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2
}
