#!/bin/sh
# Builds everything (Release) and denoises a clip with the lisselmark tool.
#   scripts/run.sh [INPUT.y4m [OUTPUT.y4m]] [-- tool options]
# Without an input, the bundled sample clip is used.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
input=${1:-"$root/samples/coffee-noisy.y4m"}
output=${2:-"$root/out/$(basename "${input%.y4m}")-denoised.y4m"}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift

cd "$root"
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

mkdir -p "$(dirname "$output")"
"$BUILD_DIR/bin/lisselmark" "$@" "$input" "$output"
echo "Denoised clip written to $output"
