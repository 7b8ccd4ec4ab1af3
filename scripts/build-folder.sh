# How a build folder is kept to this checkout. Sourced by run.sh, test.sh and benchmark.sh, from the
# checkout's top folder.

# Removes the build folder of the given preset if it was configured for another checkout, as one is
# after the checkout was moved or copied, so that this checkout's sources are what is built. Says so
# in one line.
forget_build_of_another_checkout() {
    local folder=build/$1 configured_for here
    [[ -f $folder/CMakeCache.txt ]] || return 0
    configured_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$folder/CMakeCache.txt")
    here=$(pwd -P)
    [[ -n $configured_for && $(readlink -f "$configured_for" 2>/dev/null) != "$here" ]] || return 0
    echo "$folder was set up for $configured_for, so it is set up afresh for $here." >&2
    rm -rf -- "$folder"
}
