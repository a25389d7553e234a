#!/bin/sh
# Makes a release in dist/, offline but for Debian's archive, on a fresh
# machine (as root: the portable build makes a Debian root):
# - vapoursynth_lisselmark-<version>-py3-none-manylinux_2_31_x86_64.whl and
#   ..._aarch64.whl, built in a Debian 11 root (scripts/portable-build.sh)
#   and tagged only when scripts/manylinux_check.py passes their files;
# - vapoursynth_lisselmark-<version>-py3-none-win_amd64.whl;
# - lisselmark-<version>-windows-x64.zip: lisselmark.dll (API 3 and 4 entry
#   points), lisselmark.exe, README.md, LICENSE, CHANGELOG.md;
# - lisselmark.json, the host's plugin-manager package definition;
# - SHA256SUMS.
# Then it checks them (tests/release/release_test.py): the files, tags and
# metadata, twine check, the libraries loaded in the Debian 11 root (aarch64
# under qemu) filtering the sample as this machine's build does, and the
# x86-64 wheel installed into a fresh venv.
#   JOBS                 parallel jobs (default: nproc)
#   RELEASE_WORK         the build folder (default: build-release)
#   LISSELMARK_REFERENCE_TOOL  a native build's bin/lisselmark to compare
#                        with (default: one is built in RELEASE_WORK/native)
# Exit status 77: the Debian archive cannot be reached for the Debian 11
# root, so no portable wheel can be made.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/install-deps.sh debootstrap binutils twine python3-venv g++-mingw-w64-x86-64-posix qemu-user
PYTHON=/usr/bin/python3
jobs=${JOBS:-$(nproc)}
work=${RELEASE_WORK:-build-release}
mkdir -p "$work"
work=$(cd "$work" && pwd)
version=$(sed -n 's/^project(Lisselmark VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
rm -rf dist
mkdir dist

step() { echo "== $1 ($(( $(date +%s) - start )) s)"; }

step "portable Linux builds"
status=0
JOBS=$jobs scripts/portable-build.sh "$work/bullseye-root" "$work/portable" || status=$?
[ "$status" -eq 0 ] || exit "$status"

# Debian's hatchling declares `editables`, which bookworm does not package, so
# the frontend's dependency check is skipped.
#   build_wheel NAME VARIABLE=VALUE...
build_wheel() {
    name=$1
    shift
    env "$@" "$PYTHON" -m build --wheel --no-isolation --skip-dependency-check --outdir dist . \
        >"$work/wheel-$name.log" 2>&1 || {
        tail -n 30 "$work/wheel-$name.log" >&2
        echo "the $name wheel failed (log: $work/wheel-$name.log)" >&2
        exit 1
    }
}
for machine in x86_64 aarch64; do
    step "manylinux_2_31_$machine wheel"
    build_wheel "manylinux_2_31_$machine" LISSELMARK_WHEEL_TARGET="manylinux_2_31_$machine" \
        LISSELMARK_WHEEL_PREBUILT="$work/portable/$machine"
done
step "win_amd64 wheel"
build_wheel win_amd64 LISSELMARK_WHEEL_TARGET=win_amd64 LISSELMARK_WHEEL_BUILD_DIR="$work/wheel-win_amd64"

# The zip serves hosts of either interface: the default build, both entry points.
step "Windows zip"
windows="$work/windows"
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
      -DCMAKE_BUILD_TYPE=Release -DLISSELMARK_BUILD_TESTS=OFF -DLISSELMARK_BUILD_BENCH=OFF \
      -DLISSELMARK_USE_HOST_SDK=OFF "-DCMAKE_MODULE_LINKER_FLAGS=-static -s" "-DCMAKE_EXE_LINKER_FLAGS=-static -s" \
      >"$work/windows.log" 2>&1
cmake --build "$windows" --parallel "$jobs" --target lisselmark lisselmark_cli >>"$work/windows.log" 2>&1 || {
    tail -n 30 "$work/windows.log" >&2
    exit 1
}
"$PYTHON" scripts/release_files.py zip "dist/lisselmark-$version-windows-x64.zip" \
    "$windows/lib/lisselmark.dll" "$windows/bin/lisselmark.exe" README.md LICENSE CHANGELOG.md

step "package definition"
"$PYTHON" scripts/release_files.py definition dist/lisselmark.json

chmod 644 dist/*
(cd dist && sha256sum -- * >SHA256SUMS)

reference=${LISSELMARK_REFERENCE_TOOL:-}
if [ -z "$reference" ]; then
    step "native build to compare with"
    cmake -S . -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DLISSELMARK_BUILD_TESTS=OFF \
          -DLISSELMARK_BUILD_BENCH=OFF >"$work/native.log" 2>&1
    cmake --build "$work/native" --parallel "$jobs" --target lisselmark_cli >>"$work/native.log" 2>&1 || {
        tail -n 30 "$work/native.log" >&2
        exit 1
    }
    reference="$work/native/bin/lisselmark"
fi

step "checks"
"$PYTHON" tests/release/release_test.py --source . --dist dist --root "$work/bullseye-root" \
    --work "$work/check" --reference-tool "$reference"

echo "== release $version in dist/, made in $(( $(date +%s) - start )) s:"
(cd dist && ls -l -- * | awk '{ printf "  %10d  %s\n", $5, $9 }')
