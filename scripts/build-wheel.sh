#!/bin/sh
# Builds the wheel into dist/, offline, with Debian's python3-build and
# python3-hatchling (installed when missing). Where auditwheel is installed it
# then relabels the wheel for the manylinux platform the library satisfies;
# bookworm does not package it, so there the tag stays linux_<machine>.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Debian's interpreter: the first python3 on PATH may lack Debian's modules.
PYTHON=${PYTHON:-$(test -x /usr/bin/python3 && echo /usr/bin/python3 || echo python3)}
rm -f dist/vapoursynth_lisselmark-*.whl
# Debian's hatchling declares `editables`, which bookworm does not package, so
# the frontend's dependency check is skipped.
"$PYTHON" -m build --wheel --no-isolation --skip-dependency-check --outdir dist .
if command -v auditwheel >/dev/null 2>&1; then
    for wheel in dist/vapoursynth_lisselmark-*-linux_*.whl; do
        auditwheel repair --wheel-dir dist "$wheel" && rm "$wheel"
    done
fi
ls dist/vapoursynth_lisselmark-*.whl
