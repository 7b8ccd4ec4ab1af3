#!/usr/bin/env bash
# Fails if an include goes against the one-way order of the code:
#   desktop/ and jni/ -> Classes/ and platform/ -> engine/
# Within the game, foundation/ knows no screen, play/ names no menu (the ways between screens are
# in Navigation), and nothing includes unplaced/. The game and the engine include no header of
# SDL, SQLite, curl or JNI, so that both run in a test on a clock of its own.
# Prints each include that breaks a rule, as FILE:LINE.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

# The folders, the most particular first: a file follows the first whose name begins its path.
# Each has the project folders and files that it may include.
RULES=(
    "Classes/foundation/|Classes/foundation/ engine/"
    "Classes/play/|Classes/foundation/ Classes/play/ Classes/*.h engine/"
    "Classes/unplaced/|Classes/ engine/"
    "Classes/|Classes/foundation/ Classes/play/ Classes/menus/ Classes/*.h engine/"
    "engine/|engine/"
    "platform/|platform/ engine/"
    "desktop/|desktop/ Classes/ platform/ engine/"
    "jni/|jni/ Classes/ platform/ engine/"
)
PROJECT_FOLDERS='^(Classes|engine|platform|desktop|jni|tests|tools)/'
DIRECTIVE='include[[:space:]]*(["<])([^">]+)[">]'
# Outside headers that neither the game nor the engine may include.
SYSTEM_ONLY='^(SDL[^/]*|SDL2/.*|sqlite3[^/]*|curl/.*|jni(_md)?\.h)$'

allowed() {
    local target=$1 pattern patterns
    read -ra patterns <<<"$2"
    for pattern in "${patterns[@]}"; do
        # shellcheck disable=SC2053  # the patterns are globs
        if [[ $pattern == *'*'* ]]; then
            [[ $target == $pattern && $target != */*/* ]] && return 0
        elif [[ $target == "$pattern"* ]]; then
            return 0
        fi
    done
    return 1
}

failures=0
while IFS= read -r match; do
    file=${match%%:*}
    rest=${match#*:}
    line=${rest%%:*}
    directive=${rest#*:}
    [[ $directive =~ $DIRECTIVE ]] || continue
    quote=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}

    folder='' may=''
    for rule in "${RULES[@]}"; do
        if [[ $file == "${rule%%|*}"* ]]; then
            folder=${rule%%|*}
            may=${rule#*|}
            break
        fi
    done

    reason=''
    if [[ $target =~ $PROJECT_FOLDERS ]]; then
        if [[ $target == Classes/unplaced/* && $file != Classes/unplaced/* ]]; then
            reason='unplaced/ holds what no screen uses'
        elif ! allowed "$target" "$may"; then
            reason="$folder may include only: $may"
        fi
    elif [[ $folder == Classes/* || $folder == engine/ ]] &&
        { [[ $quote == '<' ]] || [[ $target != */* ]]; } && [[ $target =~ $SYSTEM_ONLY ]]; then
        reason='the game and the engine include no SDL, SQLite, curl or JNI header'
    fi
    if [[ -n $reason ]]; then
        echo "$file:$line: includes $target; $reason" >&2
        failures=$((failures + 1))
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.c' \
    '^[[:space:]]*#[[:space:]]*include' Classes engine platform desktop jni)

if ((failures > 0)); then
    echo "$failures include(s) against the order of the code" >&2
    exit 1
fi
