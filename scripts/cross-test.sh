#!/bin/sh
# Cross-builds Windows x64 (mingw-w64) and Linux aarch64 and runs their tests
# under emulation: wine for Windows, qemu-aarch64 with the cross sysroot for
# aarch64. Installs the toolchains and emulators from Debian when missing.
#   scripts/cross-test.sh [windows] [aarch64]     (default: both)
#   CROSS_SUBSET=short  builds and runs only the short subset named below
#   JOBS                parallel jobs (default: nproc)
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh googletest g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu wine wine64 qemu-user

jobs=${JOBS:-$(nproc)}
targets=${*:-"windows aarch64"}
# The short subset: the platform layer (fused multiply-add, level choice),
# the kernels and tables, the plugin through the built-in host, on many
# threads, and the tool as a process (the sample clip's bytes among them).
short_targets="platform_test weights_test plugin_test parallel_stress_test lm_cli_tool_tests"

# Wine's debugging chatter would fill the test logs.
export WINEDEBUG=-all
# Now and then an emulator fails to start a program at all (no output, status
# 1 within milliseconds); such a test runs once more. A wrong result fails
# both times.
retry="--repeat until-pass:2"
for target in $targets; do
    case $target in
        windows) toolchain=x86_64-w64-mingw32 ;;
        aarch64) toolchain=aarch64-linux-gnu ;;
        *) echo "unknown target '$target' (windows, aarch64)" >&2; exit 2 ;;
    esac
    start=$(date +%s)
    build=build-$target
    if [ "$target" = windows ]; then
        # A wine prefix of the build's own, and one wine server with its
        # background services up before any test starts: services that a test
        # started would hold its output open, and a server started anew for
        # each program costs seconds.
        WINEPREFIX="$(pwd)/$build/wine"
        export WINEPREFIX
        mkdir -p "$WINEPREFIX"
        # A server left by a run that stopped early goes first.
        wineserver -k 2>/dev/null || true
        wineserver -p
        wineboot --init >/dev/null 2>&1
    fi
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain.cmake" >/dev/null
    if [ "${CROSS_SUBSET:-}" = short ]; then
        # shellcheck disable=SC2086
        cmake --build "$build" -j "$jobs" --target $short_targets
        # shellcheck disable=SC2086
        ctest --test-dir "$build" --output-on-failure -j "$jobs" -E '_NOT_BUILT$' $retry
    else
        cmake --build "$build" -j "$jobs"
        # shellcheck disable=SC2086
        ctest --test-dir "$build" --output-on-failure -j "$jobs" $retry
    fi
    if [ "$target" = windows ]; then wineserver -k; fi
    echo "== $target: built and tested under emulation in $(( $(date +%s) - start )) s"
done
