#!/usr/bin/env bash
# Tries the README's two commands on fresh, minimal Debians of the given version, one for each of
# the given machines (by default all):
#   plain        nothing but the system;
#   desktop      a desktop that makes music and builds C programs: JACK 2's server, SDL_mixer's
#                library and libcurl's GnuTLS headers, which must all be there afterwards;
#   conflicting  a package of the user's that conflicts with one of the game's, which ./run.sh must
#                name, leaving the installed packages as they were.
# For each, it makes the system with debootstrap in a folder under $TMPDIR, copies this checkout
# into a folder of the player's whose path has a space, and there
#   1. runs ./run.sh as a user who has sudo and an X server, until the game has run for a while,
#      then ends the game;
#   2. runs ./test.sh as root.
# So the packages come in once through sudo and once as root. Then it removes the folder, also when
# a step fails or it is interrupted. Needs root and debootstrap, and takes minutes.
#
#     scripts/try-debian.sh 13
#     scripts/try-debian.sh 12 desktop conflicting
set -euo pipefail

declare -A CODENAMES=([11]=bullseye [12]=bookworm [13]=trixie [14]=forky)
GAME_SECONDS=15
BUILD_MINUTES=60

fail() {
    echo "try-debian: $*" >&2
    exit 1
}

MACHINES=(plain desktop conflicting)
usage="usage: try-debian.sh VERSION [MACHINE...], VERSION one of: ${!CODENAMES[*]}; MACHINE one of: ${MACHINES[*]}"
version=${1:-}
[[ -n $version && -n ${CODENAMES[$version]:-} ]] || fail "$usage"
codename=${CODENAMES[$version]}
shift
machines=("$@")
((${#machines[@]} > 0)) || machines=("${MACHINES[@]}")
for machine in "${machines[@]}"; do
    [[ " ${MACHINES[*]} " == *" $machine "* ]] || fail "$usage"
done
((EUID == 0)) || fail "needs root, to make and enter the system"
command -v debootstrap >/dev/null || fail "needs debootstrap"
self=$(readlink -f "$0")
checkout=$(dirname "$(dirname "$self")")

# Prints "URI SUITE COMPONENTS..." for each enabled binary source of apt, in one-line files and in
# deb822 ones.
apt_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $file ]] || continue
        sed -E 's/#.*//; s/\[[^]]*\]//' "$file" | awk '$1 == "deb" { $1 = ""; print substr($0, 2) }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -r $file ]] || continue
        awk '
            function flush(   u, s, nu, ns, uris, suites) {
                if (field["types"] ~ /(^| )deb( |$)/ && tolower(field["enabled"]) != "no") {
                    nu = split(field["uris"], uris, " ")
                    ns = split(field["suites"], suites, " ")
                    for (u = 1; u <= nu; u++)
                        for (s = 1; s <= ns; s++) print uris[u], suites[s], field["components"]
                }
                delete field
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { field[key] = field[key] " " $0; next }
            {
                key = tolower(substr($0, 1, index($0, ":") - 1))
                field[key] = substr($0, index($0, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", field[key])
            }
            END { flush() }' "$file"
    done
}

# The URI of the first source whose suite is a Debian release with this ending, such as
# "-security", and that has the component main.
mirror_of() {
    local ending=$1 uri suite components names
    names=$(printf '%s|' "${CODENAMES[@]}" sid)
    while read -r uri suite components; do
        [[ $suite =~ ^(${names%|})$ending$ && " $components " == *" main "* ]] || continue
        echo "$uri"
        return 0
    done < <(apt_sources)
    return 1
}

mirror=$(mirror_of "") || fail "found no Debian archive among apt's sources"
security=$(mirror_of "-security") || security=""

started=$SECONDS
say() { printf '\n=== %s: %s (at %d s)\n' "$machine" "$*" $((SECONDS - started)); }

# The mount points at or below the system's folder, deepest last. /proc/mounts writes a space, a
# tab, a line break and a backslash in a path as octal escapes.
mounted_inside() {
    awk -v root="$system" '{
        point = $2
        gsub(/\\040/, " ", point); gsub(/\\011/, "\t", point); gsub(/\\012/, "\n", point)
        gsub(/\\134/, "\\", point)
        if (index(point, root "/") == 1) print point
    }' /proc/mounts
}

# The processes whose root is the system, one a line.
running_inside() {
    local pid
    for pid in /proc/[0-9]*; do
        [[ $(readlink "$pid/root" 2>/dev/null) != "$system" ]] || echo "${pid#/proc/}"
    done
}

# Ends what still runs inside the system, unmounts all that was mounted there and removes it, and
# says how the machine fared. A folder that stays mounted is kept, since removing it could reach
# beyond it. Each step is tried whatever the one before did.
clean_up() {
    local status=$? pids mounts point waited left=""
    trap - EXIT INT TERM HUP
    set +e
    for ((waited = 0; waited < 20; waited++)); do
        mapfile -t pids < <(running_inside)
        ((${#pids[@]} > 0)) || break
        kill -KILL "${pids[@]}" 2>/dev/null
        sleep 0.5
    done
    [[ -z $(running_inside) ]] || left+=" Processes still run inside it."
    mapfile -t mounts < <(mounted_inside | sort -r)
    for point in "${mounts[@]}"; do
        umount "$point" 2>/dev/null || umount --lazy "$point"
    done
    if [[ -n $(mounted_inside) ]]; then
        left+=" It is still mounted, so it is left there."
    elif ! rm -rf --one-file-system "$system"; then
        left+=" It could not be removed whole."
    fi
    [[ -z $left ]] || echo "try-debian: $system:$left" >&2
    printf '\ntry-debian %s %s: %s after %d s\n' "$version" "$machine" \
        "$( ((status == 0)) && echo passed || echo FAILED)" $((SECONDS - started)) >&2
    exit "$status"
}

# `"${inside[@]}" COMMAND` runs a command in the system as that user, with a clean environment.
# Being one command, not a function, it keeps its process when it is sent to the background.
enter_as() {
    local home=/root
    [[ $1 == root ]] || home=/home/$1
    inside=(chroot --userspec="$1:$1" "$system" env -i HOME="$home" USER="$1" LANG=C.UTF-8
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin)
}

# Makes the system and enters it as root.
make_system() {
    say "Making a minimal Debian $version ($codename) from $mirror"
    chmod 755 "$system"
    debootstrap --variant=minbase "$codename" "$system" "$mirror" >/dev/null
    {
        echo "deb $mirror $codename main"
        echo "deb $mirror $codename-updates main"
        [[ -z $security ]] || echo "deb $security $codename-security main"
    } >"$system/etc/apt/sources.list"
    cp /etc/resolv.conf "$system/etc/resolv.conf"
    # Installing a package starts no service.
    printf '#!/bin/sh\nexit 101\n' >"$system/usr/sbin/policy-rc.d"
    chmod +x "$system/usr/sbin/policy-rc.d"

    # A /dev of its own, with only what programs expect, so that nothing of this machine's is in
    # reach.
    mount -t proc proc "$system/proc"
    mount -t sysfs -o ro sysfs "$system/sys"
    mount -t tmpfs -o mode=755,nosuid dev "$system/dev"
    local node name major minor
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 666 "$system/dev/$name" c "$major" "$minor"
    done
    mkdir "$system/dev/pts" "$system/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$system/dev/pts"
    ln -s pts/ptmx "$system/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$system/dev/shm"
    ln -s /proc/self/fd "$system/dev/fd"
    ln -s /proc/self/fd/0 "$system/dev/stdin"
    ln -s /proc/self/fd/1 "$system/dev/stdout"
    ln -s /proc/self/fd/2 "$system/dev/stderr"

    enter_as root
    "${inside[@]}" apt-get update -qq --error-on=any
}

# Installs packages in the system as root.
install_inside() {
    enter_as root
    "${inside[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "$@" >/dev/null
}

# The installed packages of the system, one a line, as "NAME VERSION".
installed_inside() {
    enter_as root
    "${inside[@]}" dpkg-query -W -f '${db:Status-Status} ${Package} ${Version}\n' |
        awk '$1 == "installed" { print $2, $3 }' | sort
}

# Gives the system a player who has sudo and an X server, and a copy of this checkout in a folder
# of theirs whose path has a space. Sets $game to its path inside.
add_player() {
    say "Giving it a player who has sudo and an X server"
    install_inside sudo xvfb
    "${inside[@]}" useradd --create-home --shell /bin/bash player
    echo "player ALL=(ALL) NOPASSWD: ALL" >"$system/etc/sudoers.d/player"
    chmod 440 "$system/etc/sudoers.d/player"

    game="/home/player/my games/morvel"
    mkdir -p "$system$game"
    (cd "$checkout" && git ls-files -z --cached --others --exclude-standard) |
        tar -C "$checkout" --null --files-from=- --ignore-failed-read -c | tar -C "$system$game" -x
    "${inside[@]}" chown -R player:player "/home/player/my games"
}

# Runs ./run.sh as the player until the game has run for a while; fails if it did not start a game
# that kept running.
play() {
    say "./run.sh, as the player"
    enter_as player
    # The display's number is free on this machine too, whose abstract sockets the system shares.
    "${inside[@]}" Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$system/tmp/display" \
        2>"$system/tmp/xvfb.log" &
    disown # clean_up ends it, and bash need not report that
    local waited display game_pid ran=false
    for ((waited = 0; waited < 20; waited++)); do
        [[ $(head -n 1 "$system/tmp/display") =~ ^[0-9]+$ ]] && break
        sleep 0.5
    done
    display=:$(head -n 1 "$system/tmp/display")
    [[ $display =~ ^:[0-9]+$ ]] || fail "Xvfb did not start: $(cat "$system/tmp/xvfb.log")"
    "${inside[@]}" env DISPLAY="$display" GAME="$game" bash -c 'cd "$GAME" && exec ./run.sh --verbose' &
    game_pid=$!
    for ((waited = 0; waited < BUILD_MINUTES * 60; waited++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        if [[ $(readlink "/proc/$game_pid/exe" 2>/dev/null) == */build/release/morvel ]]; then
            sleep "$GAME_SECONDS"
            if kill -0 "$game_pid" 2>/dev/null; then
                ran=true
                kill -TERM "$game_pid"
            fi
            break
        fi
        sleep 1
    done
    for ((waited = 0; waited < 10; waited++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 1
    done
    kill -KILL "$game_pid" 2>/dev/null || true
    wait "$game_pid" || true
    $ran || fail "./run.sh did not start a game that kept running"
    say "The game ran for $GAME_SECONDS s and was ended"
}

# Runs ./test.sh as root.
run_tests() {
    say "./test.sh, as root"
    enter_as root
    "${inside[@]}" env GAME="$game" bash -c 'cd "$GAME" && ./test.sh' || fail "./test.sh failed"
}

# Fails unless each of the given packages is installed in the system.
expect_installed() {
    local package installed
    installed=$(installed_inside)
    for package in "$@"; do
        grep -q "^$package " <<<"$installed" || fail "$package is no longer installed"
    done
    say "Still installed: $*"
}

try_plain() {
    add_player
    play
    run_tests
}

try_desktop() {
    local theirs=(jackd2 libsdl2-mixer-2.0-0 libcurl4-gnutls-dev)
    say "Installing the desktop's packages: ${theirs[*]}"
    install_inside "${theirs[@]}"
    add_player
    play
    run_tests
    expect_installed "${theirs[@]}"
}

try_conflicting() {
    say "Installing a package of the user's that conflicts with libmicrohttpd-dev"
    local package=$system/tmp/local-httpd-tools
    mkdir -p "$package/DEBIAN"
    cat >"$package/DEBIAN/control" <<'CONTROL'
Package: local-httpd-tools
Version: 1.0
Architecture: all
Maintainer: The user <user@localhost>
Conflicts: libmicrohttpd-dev
Description: the user's own tools, which conflict with libmicrohttpd-dev
CONTROL
    dpkg-deb --root-owner-group --build "$package" "$package.deb" >/dev/null
    enter_as root
    "${inside[@]}" dpkg -i /tmp/local-httpd-tools.deb >/dev/null
    add_player

    say "./run.sh, as the player, which must stop"
    local before after output
    before=$(installed_inside)
    enter_as player
    if output=$("${inside[@]}" env GAME="$game" bash -c 'cd "$GAME" && ./run.sh' 2>&1 </dev/null); then
        fail "./run.sh went on past a package that it would have to remove"
    fi
    echo "$output"
    after=$(installed_inside)
    [[ $before == "$after" ]] ||
        fail "the installed packages changed: $(diff <(echo "$before") <(echo "$after"))"
    [[ $output == *"would remove these packages of yours: local-httpd-tools"* ]] ||
        fail "./run.sh did not name local-httpd-tools"
    say "./run.sh stopped, named local-httpd-tools, and changed no package"
}

# Tries one machine in a system of its own, which it removes as this process ends.
try_machine() {
    machine=$1
    system=$(mktemp -d "${TMPDIR:-/var/tmp}/try-debian-$version-$machine.XXXXXX")
    # Known by its canonical path, as /proc shows roots and mount points.
    system=$(readlink -f "$system")
    trap clean_up EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    make_system
    "try_$machine"
}

if ((${#machines[@]} == 1)); then
    try_machine "${machines[0]}"
    exit 0
fi
# Each machine in a process of its own, which stops at its first failure.
failed=()
for machine in "${machines[@]}"; do
    "$BASH" "$self" "$version" "$machine" || failed+=("$machine")
done
((${#failed[@]} == 0)) || fail "on Debian $version, failed: ${failed[*]}"
echo "try-debian $version: all passed: ${machines[*]}" >&2
