#!/bin/sh
# Builds everything (Release) and denoises a clip with the lisselmark tool.
#   scripts/run.sh [INPUT.y4m [OUTPUT.y4m]] [-- tool options]
# Without an input, the bundled sample clip is used. Paths are taken relative
# to the folder the script is called from.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/run.sh [INPUT.y4m [OUTPUT.y4m]] [-- tool options]"

input="$root/samples/coffee-noisy.y4m"
output=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then input=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then output=$1; shift; fi
if [ $# -gt 0 ]; then
    if [ "$1" != "--" ]; then
        echo "$usage" >&2
        exit 2
    fi
    shift
fi
[ -n "$output" ] || output="$root/out/$(basename "${input%.y4m}")-denoised.y4m"

BUILD_DIR=${BUILD_DIR:-build}
case $BUILD_DIR in
    /*) ;;
    *) BUILD_DIR="$root/$BUILD_DIR" ;;
esac
# Build messages go to stderr: the denoised clip may be going to stdout.
{
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" -j "$(nproc)"
} >&2

[ "$output" = "-" ] || mkdir -p "$(dirname "$output")"
"$BUILD_DIR/bin/lisselmark" "$@" "$input" "$output"
[ "$output" = "-" ] || echo "Denoised clip written to $output"
