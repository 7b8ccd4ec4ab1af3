#!/usr/bin/env bash
# Tries the README's two commands on a fresh, minimal Debian of the given version: makes one with
# debootstrap in a folder under $TMPDIR, copies this checkout into it, and there
#   1. runs ./run.sh as a user who has sudo and an X server, until the game has run for a while,
#      then ends the game;
#   2. runs ./test.sh as root.
# So the packages come in once through sudo and once as root. Then it removes the folder, also when
# a step fails or it is interrupted. Needs root and debootstrap, and takes minutes.
#
#     scripts/try-debian.sh 13
set -euo pipefail

declare -A CODENAMES=([11]=bullseye [12]=bookworm [13]=trixie [14]=forky)
GAME_SECONDS=15
BUILD_MINUTES=60

fail() {
    echo "try-debian: $*" >&2
    exit 1
}

version=${1:-}
[[ -n $version && -n ${CODENAMES[$version]:-} ]] ||
    fail "usage: try-debian.sh VERSION, one of: ${!CODENAMES[*]}"
codename=${CODENAMES[$version]}
((EUID == 0)) || fail "needs root, to make and enter the system"
command -v debootstrap >/dev/null || fail "needs debootstrap"
checkout=$(dirname "$(dirname "$(readlink -f "$0")")")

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
say() { printf '\n=== %s (at %d s)\n' "$*" $((SECONDS - started)); }

system=$(mktemp -d "${TMPDIR:-/var/tmp}/try-debian-$version.XXXXXX")

mounted_inside() { awk -v root="$system" 'index($2, root "/") == 1 { print $2 }' /proc/mounts; }

# Ends what still runs inside the system, unmounts all that was mounted there and removes it. A
# folder that stays mounted is kept, since removing it could reach beyond it.
clean_up() {
    local status=$? pid mounts point
    trap - EXIT INT TERM HUP
    for pid in /proc/[0-9]*; do
        if [[ $(readlink "$pid/root" 2>/dev/null) == "$system" ]]; then
            kill -KILL "${pid#/proc/}" 2>/dev/null || true
        fi
    done
    sleep 1
    mapfile -t mounts < <(mounted_inside | sort -r)
    for point in "${mounts[@]}"; do
        umount "$point" || umount --lazy "$point" || true
    done
    if [[ -n $(mounted_inside) ]]; then
        echo "try-debian: $system is still mounted, so it is left there" >&2
    else
        rm -rf --one-file-system "$system"
    fi
    printf '\ntry-debian %s: %s after %d s\n' "$version" \
        "$( ((status == 0)) && echo passed || echo FAILED)" $((SECONDS - started)) >&2
    exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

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

# A /dev of its own, with only what programs expect, so that nothing of this machine's is in reach.
mount -t proc proc "$system/proc"
mount -t sysfs -o ro sysfs "$system/sys"
mount -t tmpfs -o mode=755,nosuid dev "$system/dev"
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

# `"${inside[@]}" COMMAND` runs a command in the system as that user, with a clean environment.
# Being one command, not a function, it keeps its process when it is sent to the background.
enter_as() {
    local home=/root
    [[ $1 == root ]] || home=/home/$1
    inside=(chroot --userspec="$1:$1" "$system" env -i HOME="$home" USER="$1" LANG=C.UTF-8
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin)
}

say "Giving it a player who has sudo and an X server"
enter_as root
"${inside[@]}" apt-get update -qq
"${inside[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    sudo xvfb >/dev/null
"${inside[@]}" useradd --create-home --shell /bin/bash player
echo "player ALL=(ALL) NOPASSWD: ALL" >"$system/etc/sudoers.d/player"
chmod 440 "$system/etc/sudoers.d/player"

game=$system/home/player/morvel
mkdir "$game"
(cd "$checkout" && git ls-files -z --cached --others --exclude-standard) |
    tar -C "$checkout" --null --files-from=- --ignore-failed-read -c | tar -C "$game" -x
"${inside[@]}" chown -R player:player /home/player/morvel

say "./run.sh, as the player"
enter_as player
# The display's number is free on this machine too, whose abstract sockets the system shares.
"${inside[@]}" Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$system/tmp/display" \
    2>"$system/tmp/xvfb.log" &
disown # clean_up ends it, and bash need not report that
for ((waited = 0; waited < 20; waited++)); do
    [[ $(head -n 1 "$system/tmp/display") =~ ^[0-9]+$ ]] && break
    sleep 0.5
done
display=:$(head -n 1 "$system/tmp/display")
[[ $display =~ ^:[0-9]+$ ]] || fail "Xvfb did not start: $(cat "$system/tmp/xvfb.log")"
"${inside[@]}" env DISPLAY="$display" bash -c 'cd ~/morvel && exec ./run.sh --verbose' &
game_pid=$!
ran=false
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
if $ran; then
    say "The game ran for $GAME_SECONDS s and was ended"
else
    say "The game did not start, or did not keep running"
fi

say "./test.sh, as root"
tested=true
enter_as root
"${inside[@]}" bash -c 'cd /home/player/morvel && ./test.sh' || tested=false

$ran || fail "./run.sh did not start a game that kept running"
$tested || fail "./test.sh failed"
