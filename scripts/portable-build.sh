#!/bin/sh
# Builds the plugin library and the tool for the portable Linux wheels inside
# a Debian 11 root (bullseye: glibc 2.31, g++ 10.2, CMake 3.18) made with
# debootstrap: x86-64 with its g++, aarch64 with its g++-aarch64-linux-gnu.
# What they link against is then no newer than glibc 2.31, and the C++
# runtime is linked in.
#   scripts/portable-build.sh ROOT OUT
# ROOT is made once and kept (ROOT/.complete names the packages it holds);
# OUT/x86_64 and OUT/aarch64 receive lib/liblisselmark.so and bin/lisselmark.
# The Debian archive is the one this machine's apt sources name
# (DEBIAN_MIRROR overrides it). Exit status 77: the archive cannot be
# reached, so there is no root.
#   JOBS  parallel jobs (default: nproc)
set -eu
cd "$(dirname "$0")/.."
root=$1
out=$2
jobs=${JOBS:-$(nproc)}
packages="g++,make,cmake,g++-aarch64-linux-gnu"

mirror() {
    # deb822 sources (URIs: ...) or one-line ones (deb URL suite ...).
    cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        awk '/^URIs:/ && $2 ~ /\/debian\/?$/ { print $2; exit }
             /^deb / && $2 !~ /^\[/ && $2 ~ /\/debian\/?$/ { print $2; exit }
             /^deb \[/ { for (i = 3; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }'
}

if [ "$(id -u)" -ne 0 ]; then
    echo "the portable build makes and enters a Debian root: run it as root" >&2
    exit 1
fi
if [ "$(cat "$root/.complete" 2>/dev/null)" != "$packages" ]; then
    archive=${DEBIAN_MIRROR:-$(mirror)}
    archive=${archive:-http://deb.debian.org/debian}
    echo "== making the bullseye root in $root from $archive"
    rm -rf "$root"
    mkdir -p "$(dirname "$root")"
    if ! debootstrap --variant=minbase --include="$packages" bullseye "$root" "$archive" \
            >"$root.log" 2>&1; then
        if grep -q -e "Failed getting release file" -e "Couldn't download" "$root.log"; then
            echo "portable build skipped: debootstrap cannot reach $archive for bullseye:" >&2
            tail -n 3 "$root.log" >&2
            exit 77
        fi
        tail -n 20 "$root.log" >&2
        exit 1
    fi
    echo "$packages" >"$root/.complete"
fi

# The sources as they are in this tree (tracked and new files, not ignored
# ones), times kept so that the build trees in the root stay incremental.
# A file deleted here but still in the index is skipped.
rm -rf "$root/src"
mkdir -p "$root/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$root/src" -xf -
else
    # Sources without git: everything but build folders and dist/.
    tar --exclude='./build*' --exclude=./dist --exclude=./out -cf - . | tar -C "$root/src" -xf -
fi

static_runtime="-static-libstdc++ -static-libgcc -s"
for machine in x86_64 aarch64; do
    start=$(date +%s)
    toolchain=""
    [ "$machine" = aarch64 ] && toolchain="-DCMAKE_TOOLCHAIN_FILE=/src/cmake/toolchains/aarch64-linux-gnu.cmake"
    # shellcheck disable=SC2086
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C \
        cmake -S /src -B "/build-$machine" $toolchain -DCMAKE_BUILD_TYPE=Release \
              -DLISSELMARK_BUILD_TESTS=OFF -DLISSELMARK_BUILD_BENCH=OFF \
              -DLISSELMARK_WITH_API3=OFF -DLISSELMARK_USE_HOST_SDK=OFF \
              "-DCMAKE_MODULE_LINKER_FLAGS=$static_runtime" "-DCMAKE_EXE_LINKER_FLAGS=$static_runtime" \
              >"$root/build-$machine.log" 2>&1 &&
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C \
        cmake --build "/build-$machine" --parallel "$jobs" --target lisselmark lisselmark_cli \
              >>"$root/build-$machine.log" 2>&1 || {
        tail -n 30 "$root/build-$machine.log" >&2
        echo "the $machine build in the bullseye root failed (log: $root/build-$machine.log)" >&2
        exit 1
    }
    mkdir -p "$out/$machine/lib" "$out/$machine/bin"
    cp "$root/build-$machine/lib/liblisselmark.so" "$out/$machine/lib/"
    cp "$root/build-$machine/bin/lisselmark" "$out/$machine/bin/"
    echo "== $machine: built in the bullseye root in $(( $(date +%s) - start )) s"
done
