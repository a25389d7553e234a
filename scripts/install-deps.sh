#!/bin/sh
# Installs the build dependencies that are missing (Debian packages), as root
# or through sudo. Extra package names may be given as arguments.
set -eu

packages="g++ make cmake pkg-config libgtest-dev libbenchmark-dev libmpfr-dev python3-build python3-hatchling python3-venv $*"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "Missing packages:$missing (run as root or install sudo)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
