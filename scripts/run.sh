#!/bin/sh
# Builds everything (Release) and denoises a clip with the lisselmark tool.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<EOF_USAGE
usage: scripts/run.sh [INPUT.y4m [OUTPUT.y4m]] [-- tool options]

Installs what the build needs (Debian packages), builds everything (Release)
in the folder \$BUILD_DIR names (default build; a relative one lies in the
repository) and filters INPUT into OUTPUT with the lisselmark tool. INPUT defaults to the bundled sample
(samples/coffee-noisy.y4m); OUTPUT defaults to out/NAME-denoised.y4m in the
repository ($root/out), NAME being INPUT's file name without .y4m.
INPUT and OUTPUT are taken relative to the current folder; an OUTPUT of '-'
writes the clip to standard output. Options after '--' go to the tool
(lisselmark --help lists them).
EOF_USAGE
}

case ${1:-} in
    -h | --help) usage; exit 0 ;;
esac

input="$root/samples/coffee-noisy.y4m"
output=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then input=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then output=$1; shift; fi
if [ $# -gt 0 ]; then
    if [ "$1" != "--" ]; then
        usage >&2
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
