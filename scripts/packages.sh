# The Debian packages that Morvel needs, and how to get them. Sourced by run.sh, test.sh and
# benchmark.sh.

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

# Packages that serve alike, each group on a line, the one to ask for first: where any of a group is
# installed, that one is taken and no other is asked for. Either flavour of libcurl's headers pushes
# out the other.
ALIKE_PACKAGES=(
    "libcurl4-openssl-dev libcurl4-gnutls-dev"
)

# "THEIRS OURS ALSO": where THEIRS is installed and OURS is asked for, ALSO is asked for with it, so
# that apt fills a choice that OURS brings with ALSO rather than with a package that pushes THEIRS
# out. libsdl2-mixer-dev brings libfluidsynth-dev, which asks for libjack-dev | libjack-jackd2-dev:
# apt takes the first, JACK 1's, which conflicts with JACK 2.
ALONG_WITH=(
    "libjack-jackd2-0 libsdl2-mixer-dev libjack-jackd2-dev"
)

# The releases whose packages go by the names above.
is_known_debian() {
    [[ -r /etc/os-release ]] && (. /etc/os-release && [[ $ID == debian && ${VERSION_ID:-} == 1[23] ]])
}

# Where dpkg is missing, how to tell that what a package brings is there: a command, a pkg-config
# module, a header or a font. A package without a probe is taken to be there. That of libcurl's
# headers is met by either flavour.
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

# The package's name, or the names of all that serve alike, as "A or B".
alike_names() {
    local group
    for group in "${ALIKE_PACKAGES[@]}"; do
        if [[ " $group " == *" $1 "* ]]; then
            echo "${group// / or }"
            return 0
        fi
    done
    echo "$1"
}

# The installed packages, one a line.
installed_packages() {
    dpkg-query -W -f '${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }'
}

# The packages to ask apt for, one a line, so that the given ones are there, given the installed
# packages on standard input, one a line: the given ones that are missing, save those of which a
# package that serves alike is installed, and those that must come along with them.
packages_to_ask() {
    local -A installed=() asked=()
    local name package group served theirs ours also
    while read -r name; do
        [[ -z $name ]] || installed[$name]=1
    done
    for package in "$@"; do
        served=${installed[$package]:-}
        for group in "${ALIKE_PACKAGES[@]}"; do
            [[ " $group " == *" $package "* ]] || continue
            for name in $group; do
                served+=${installed[$name]:-}
            done
        done
        if [[ -z $served && -z ${asked[$package]:-} ]]; then
            asked[$package]=1
            echo "$package"
        fi
    done
    for group in "${ALONG_WITH[@]}"; do
        read -r theirs ours also <<<"$group"
        if [[ -n ${installed[$theirs]:-} && -n ${asked[$ours]:-} && -z ${installed[$also]:-} ]]; then
            echo "$also"
        fi
    done
}

# The packages that apt, in what it printed for a simulated install on standard input, would
# remove, one a line.
removals_in_simulation() {
    awk '$1 == "Remv" { print $2 }'
}

# The files whose locks apt and dpkg hold while they work.
APT_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
    /var/cache/apt/archives/lock)

# "process PID (COMMAND LINE)" for a process that holds a lock on one of the given files, or
# nothing if none does.
lock_holder() {
    local file inode pid
    for file in "$@"; do
        inode=$(stat -L -c %i "$file" 2>/dev/null) || continue
        # Each line is "N: KIND MODE ACCESS PID MAJOR:MINOR:INODE START END"; a waiter's has "->".
        pid=$(awk -v inode="$inode" '$2 != "->" { n = split($6, id, ":"); if (id[n] == inode) {
            print $5; exit } }' /proc/locks)
        [[ -n $pid && -r /proc/$pid/cmdline ]] || continue
        echo "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" | sed 's/ $//'))"
        return 0
    done
}

APT_LOCK_WAIT_SECONDS=${APT_LOCK_WAIT_SECONDS:-300}

# Waits while another program holds apt's lock, as unattended upgrades do just after the machine
# starts, saying what it waits for; fails, naming the holder, if it still holds it after a while.
wait_for_apt() {
    local holder waited
    for ((waited = 0; ; waited++)); do
        holder=$(lock_holder "${APT_LOCKS[@]}")
        [[ -n $holder ]] || return 0
        if ((waited == 0)); then
            echo "Waiting for another program to finish with the package system: $holder" >&2
        elif ((waited >= APT_LOCK_WAIT_SECONDS)); then
            echo "Gave up after $APT_LOCK_WAIT_SECONDS s: $holder still holds apt's lock." \
                "Nothing was installed." >&2
            return 1
        fi
        sleep 1
    done
}

# Installs those of the given packages that are missing, on Debian 12 and 13, and never removes a
# package: where apt could only install them by removing some, it changes nothing, names those, and
# fails. Elsewhere it names the missing ones and leaves the rest to the build.
ensure_packages() {
    local missing package probe_missing=()
    if ! command -v dpkg-query >/dev/null; then
        for package in "$@"; do
            probe_package "$package" || probe_missing+=("$(alike_names "$package")")
        done
        ((${#probe_missing[@]} > 0)) || return 0
        echo "Please install these packages, or your system's equivalents:" \
            "${probe_missing[*]}" >&2
        return 0
    fi
    mapfile -t missing < <(installed_packages | packages_to_ask "$@")
    ((${#missing[@]} > 0)) || return 0

    if ! is_known_debian; then
        echo "This is not Debian 12 or 13. Please install these packages, or your system's" \
            "equivalents: ${missing[*]}" >&2
        return 0
    fi
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get) sudo=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Please install, as root: apt-get install ${missing[*]}" >&2
            return 0
        fi
        sudo=(sudo)
    fi
    local install=(install --no-install-recommends "${missing[@]}")
    echo "Installing: ${missing[*]}" >&2
    wait_for_apt || return 1
    if ! "${sudo[@]}" "${apt[@]}" update -qq --error-on=any >&2; then
        echo "The package lists could not be read, so nothing was installed." >&2
        return 1
    fi
    # Asked first what it would do, apt names each package that would have to go.
    local plan removals
    if ! plan=$("${apt[@]}" --simulate "${install[@]}" 2>&1); then
        echo "$plan" >&2
        echo "apt cannot install these packages as they are, so nothing was changed." >&2
        return 1
    fi
    mapfile -t removals < <(removals_in_simulation <<<"$plan")
    if ((${#removals[@]} > 0)); then
        echo "Installing what Morvel needs would remove these packages of yours:" \
            "${removals[*]}" >&2
        echo "So nothing was changed. To see what apt would do, and decide for yourself:" >&2
        echo "    ${sudo[*]}${sudo:+ }apt-get ${install[*]}" >&2
        return 1
    fi
    wait_for_apt || return 1
    "${sudo[@]}" "${apt[@]}" "${install[@]}" --yes --no-remove -qq \
        -o DPkg::Lock::Timeout="$APT_LOCK_WAIT_SECONDS" >&2
}
