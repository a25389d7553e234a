#!/usr/bin/env python3
"""The release's files that are not wheels.

    release_files.py zip OUT.zip FILE...      the Windows zip: the files at
                                              its top level, in that order
    release_files.py definition OUT.json      the host's plugin-manager entry

Entries carry the time of the last commit (SOURCE_DATE_EPOCH when set), so
the same sources give the same zip. The package definition takes the
plugin's identity from plugin/identity.h and the wheel's name, version and
home page from pyproject.toml and CMakeLists.txt: each is written once.
"""
import json
import os
import re
import subprocess
import sys
import time
import tomllib
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(Lisselmark VERSION ([0-9.]+)", f.read()).group(1)


def plugin_identity():
    """kIdentifier, kNamespace and kDescription, as the plugin gives them to the host."""
    with open(os.path.join(SOURCE, "plugin", "identity.h"), encoding="utf-8") as f:
        text = f.read()
    return {name: re.search(rf'\b{name} = "([^"]*)"', text).group(1)
            for name in ("kIdentifier", "kNamespace", "kDescription")}


def source_time():
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        return int(subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%ct"], check=True,
                                  capture_output=True, text=True).stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        return 315532800  # 1980-01-01, the earliest time a zip holds


def write_zip(out, files):
    stamp = time.gmtime(max(source_time(), 315532800))[:6]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read())


def package_definition():
    with open(os.path.join(SOURCE, "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    identity = plugin_identity()
    return {
        "name": "Lisselmark",
        "type": "VSPlugin",
        "category": "Denoising",
        "description": identity["kDescription"],
        "website": project["urls"]["Homepage"],
        "identifier": identity["kIdentifier"],
        "namespace": identity["kNamespace"],
        "wheelname": project["name"],
        "releases": [{"version": project_version()}],
    }


def main(argv):
    if len(argv) >= 3 and argv[0] == "zip":
        write_zip(argv[1], argv[2:])
    elif len(argv) == 2 and argv[0] == "definition":
        with open(argv[1], "w", encoding="utf-8", newline="\n") as f:
            json.dump(package_definition(), f, indent=4)
            f.write("\n")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
