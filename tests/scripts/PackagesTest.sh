#!/usr/bin/env bash
# Checks what setting up asks apt for, given what is installed, and that it never lets apt remove a
# package. Runs without root: apt, dpkg and sudo are stand-ins that only write down what they are
# asked.
set -euo pipefail
source "$(dirname "$(readlink -f "$0")")/../../scripts/packages.sh"

failures=0
passes=0
check() {
    local what=$1 expected=$2 actual=$3
    if [[ $expected == "$actual" ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$what" "$expected" "$actual"
    fi
}
contains() {
    local what=$1 needle=$2 haystack=$3
    if [[ $haystack == *"$needle"* ]]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAILED: %s\n  expected to find: %s\n  in: %s\n' "$what" "$needle" "$haystack"
    fi
}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# What is asked for, given what is installed.
wanted=(libsdl2-mixer-dev libcurl4-openssl-dev cmake)
while IFS='|' read -r what installed expected; do
    actual=$(tr ' ' '\n' <<<"$installed" | packages_to_ask "${wanted[@]}" | xargs)
    check "$what" "$expected" "$actual"
done <<'CASES'
neither JACK 2 nor a libcurl|cmake|libsdl2-mixer-dev libcurl4-openssl-dev
JACK 2's server and library|cmake jackd2 libjack-jackd2-0|libsdl2-mixer-dev libcurl4-openssl-dev libjack-jackd2-dev
JACK 2's library where SDL_mixer's headers are there|cmake libjack-jackd2-0 libsdl2-mixer-dev|libcurl4-openssl-dev
JACK 2's library and headers|cmake libjack-jackd2-0 libjack-jackd2-dev|libsdl2-mixer-dev libcurl4-openssl-dev
libcurl's GnuTLS headers|libcurl4-gnutls-dev cmake|libsdl2-mixer-dev
both flavours of libcurl's headers|libcurl4-gnutls-dev libcurl4-openssl-dev|libsdl2-mixer-dev cmake
everything|libsdl2-mixer-dev libcurl4-openssl-dev cmake libjack-jackd2-0|
CASES
check "a package named twice is asked for once" "cmake" \
    "$(packages_to_ask cmake cmake </dev/null | xargs)"
check "probes name either flavour" "libcurl4-openssl-dev or libcurl4-gnutls-dev" \
    "$(alike_names libcurl4-openssl-dev)"

# Who holds a lock.
lock=$work/lock
touch "$lock"
check "nobody holds a free lock" "" "$(lock_holder "$lock" "$work/none")"
# The process that takes the lock holds it: flock(1) would leave it to a child.
perl -e 'open(LOCK, ">", $ARGV[0]) && flock(LOCK, 2) && sleep 60' "$lock" >/dev/null 2>&1 &
holder=$!
for ((tries = 0; tries < 100; tries++)); do
    [[ -n $(lock_holder "$lock") ]] && break
    sleep 0.05
done
contains "the holder of a lock is named" "process $holder (perl -e" \
    "$(lock_holder "$work/none" "$lock")"
APT_LOCKS=("$lock")
APT_LOCK_WAIT_SECONDS=1
message=$(wait_for_apt 2>&1) && check "a held lock is waited for, then given up" 1 0
contains "waiting names the holder" "Waiting for another program to finish with the package system: process $holder" "$message"
contains "giving up names the holder" "Gave up after 1 s: process $holder" "$message"
kill "$holder"
wait "$holder" 2>/dev/null || true
APT_LOCKS=()

# The whole way through, with stand-ins for the package tools.
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'TOOL'
#!/usr/bin/env bash
echo "apt-get $*" >>"$WORK/calls"
case " $* " in
    *" update "*)
        # As apt does, it fails for a list that it could not fetch only when asked to.
        if [[ ${APT_UPDATE:-} == fails ]]; then
            echo "E: Some index files failed to download."
            [[ " $* " != *" --error-on=any "* ]] || exit 100
        fi
        ;;
    *" --simulate "*) echo "Inst libsdl2-mixer-dev (2.6.2-2 Debian:12.9/stable [amd64])"; [[ -z ${APT_REMOVES:-} ]] || echo "Remv $APT_REMOVES [1.0] []" ;;
esac
TOOL
printf '#!/bin/sh\nprintf "installed %%s\\n" $INSTALLED\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
is_known_debian() { true; }
attempt() {
    rm -f "$work/calls"
    env PATH="$work/bin:$PATH" WORK="$work" "$@" bash -c \
        "source '$(dirname "$(readlink -f "$0")")/../../scripts/packages.sh'
         is_known_debian() { true; }
         APT_LOCKS=()
         ensure_packages libsdl2-mixer-dev cmake" 2>&1
}

message=$(attempt INSTALLED="cmake jackd2 libjack-jackd2-0" APT_REMOVES=theirs) &&
    check "a removal stops it" failed passed
contains "it names what would go" "would remove these packages of yours: theirs" "$message"
contains "it says that nothing changed" "So nothing was changed" "$message"
contains "it gives the command" "apt-get install --no-install-recommends libsdl2-mixer-dev libjack-jackd2-dev" "$message"
check "then apt installs nothing" "" "$(grep -v -e ' update ' -e ' --simulate ' "$work/calls" || true)"

message=$(attempt INSTALLED=cmake) || check "an install without removals passes" failed "$message"
contains "apt may not remove any package" \
    "install --no-install-recommends libsdl2-mixer-dev --yes --no-remove" "$(cat "$work/calls")"

message=$(attempt INSTALLED=cmake APT_UPDATE=fails) && check "a failed update stops it" failed passed
contains "it says why, below apt's lines" $'E: Some index files failed to download.\nThe package lists could not be read' "$message"
check "then apt is asked nothing more" 1 "$(wc -l <"$work/calls")"

check "everything installed asks apt nothing" "" "$(attempt INSTALLED="libsdl2-mixer-dev cmake")$(cat "$work/calls" 2>/dev/null)"

echo "$passes passed, $failures failed"
((failures == 0))
