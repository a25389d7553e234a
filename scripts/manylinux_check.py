#!/usr/bin/env python3
"""Decides whether ELF files may go into a manylinux_<glibc>_<machine> wheel.

A file passes when every symbol version it needs is a GLIBC_ version no newer
than the policy's glibc (or a GCC_ version of libgcc_s no newer than 7.0.0),
it needs no C++ runtime version at all (GLIBCXX_, CXXABI_), its NEEDED
entries are among libc, libm, libpthread, libdl, libgcc_s and the machine's
dynamic loader, and it is built for the machine named. The facts are read
with readelf, which reads ELF files of any machine.

    manylinux_check.py --machine x86_64 [--glibc 2.31] FILE...

Prints one line per file, with its highest GLIBC_ version, and exits 1 when
any file fails, listing each fault.
"""
import argparse
import re
import subprocess
import sys

# Per machine: what readelf calls it, and its dynamic loader.
MACHINES = {
    "x86_64": {"readelf": "Advanced Micro Devices X86-64", "loader": "ld-linux-x86-64.so.2",
               "interpreter": "/lib64/ld-linux-x86-64.so.2"},
    "aarch64": {"readelf": "AArch64", "loader": "ld-linux-aarch64.so.1",
                "interpreter": "/lib/ld-linux-aarch64.so.1"},
}
ALLOWED_LIBRARIES = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "libgcc_s.so.1"}
NEWEST_GCC = (7, 0, 0)


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def read_elf(path, readelf="readelf"):
    """The facts the policy looks at: machine, interpreter, NEEDED entries and
    the versions needed from each library."""
    def run(*options):
        return subprocess.run([readelf, "--wide", *options, path], check=True, capture_output=True,
                              text=True, env={"LC_ALL": "C"}).stdout

    header = run("--file-header")
    machine = re.search(r"^\s*Machine:\s*(.+?)\s*$", header, re.M)
    interpreter = re.search(r"Requesting program interpreter: ([^\]]+)\]", run("--program-headers"))
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("--dynamic"))
    # Version needs: a "File: <library>" line, then one "Name: <version>" line each.
    versions = []
    library = None
    in_needs = False
    for line in run("--version-info").splitlines():
        if line.startswith("Version needs section"):
            in_needs = True
        elif line.startswith("Version ") and "section" in line:
            in_needs = False
        elif in_needs:
            if (match := re.search(r"File: (\S+)", line)):
                library = match.group(1)
            elif (match := re.search(r"Name: (\S+)", line)):
                versions.append((library, match.group(1)))
    return {"machine": machine.group(1) if machine else "", "interpreter": interpreter.group(1) if interpreter else None,
            "needed": needed, "versions": versions}


def faults(facts, machine, glibc):
    """What keeps a file with these facts out of manylinux_<glibc>_<machine>."""
    found = []
    expected = MACHINES[machine]
    if facts["machine"] != expected["readelf"]:
        found.append(f"built for {facts['machine'] or 'no machine'}, not {machine}")
    if facts["interpreter"] not in (None, expected["interpreter"]):
        found.append(f"asks for the loader {facts['interpreter']}, not {expected['interpreter']}")
    allowed = ALLOWED_LIBRARIES | {expected["loader"]}
    for library in facts["needed"]:
        if library not in allowed:
            found.append(f"needs the library {library}")
    limit = version_tuple(glibc)
    for library, version in facts["versions"]:
        name, _, number = version.partition("_")
        if name == "GLIBC" and re.fullmatch(r"[0-9]+(\.[0-9]+)*", number):
            if version_tuple(number) > limit:
                found.append(f"needs {version} (from {library}), newer than glibc {glibc}")
        elif name == "GCC" and library == "libgcc_s.so.1" and re.fullmatch(r"[0-9]+(\.[0-9]+)*", number):
            if version_tuple(number) > NEWEST_GCC:
                found.append(f"needs {version} (from {library})")
        else:
            found.append(f"needs {version} (from {library})")
    return found


def highest_glibc(facts):
    numbers = [version_tuple(v[len("GLIBC_"):]) for _, v in facts["versions"]
               if re.fullmatch(r"GLIBC_[0-9]+(\.[0-9]+)*", v)]
    return "GLIBC_" + ".".join(map(str, max(numbers))) if numbers else "none"


def check(paths, machine, glibc, readelf="readelf", out=sys.stdout):
    """Prints the verdict on each file; True when all pass."""
    tag = f"manylinux_{glibc.replace('.', '_')}_{machine}"
    passed = True
    for path in paths:
        facts = read_elf(path, readelf)
        found = faults(facts, machine, glibc)
        if found:
            passed = False
            print(f"{path}: not {tag}:", file=out)
            for fault in found:
                print(f"  {fault}", file=out)
        else:
            print(f"{path}: {tag} (highest {highest_glibc(facts)}; needs {', '.join(facts['needed'])})", file=out)
    return passed


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--machine", required=True, choices=sorted(MACHINES))
    parser.add_argument("--glibc", default="2.31")
    parser.add_argument("--readelf", default="readelf")
    parser.add_argument("files", nargs="+")
    options = parser.parse_args(argv)
    return 0 if check(options.files, options.machine, options.glibc, options.readelf) else 1


if __name__ == "__main__":
    sys.exit(main())
