"""Checks a release made by scripts/release.sh in dist/:
- exactly the expected files, and SHA256SUMS true for each;
- each wheel's name, tag, file list, manifest and metadata; `twine check`;
- the Linux wheels' library and tool pass the manylinux_2_31 check;
- in the Debian 11 root the portable build was made in, the x86-64 wheel's
  tool and library filter the sample with each estimator at each vector
  level exactly as this machine's native build does; the aarch64 wheel's the
  same under qemu with that root's aarch64 libraries;
- the x86-64 wheel installed into a fresh venv: `lisselmark` on its PATH
  prints the version and filters the sample as the native build does, and
  finds the plugin inside the installed package only;
- the Windows zip's files, and the plugin-manager package definition.
Prints one line per check and "N passed, N failed"."""
import argparse
import email.parser
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "install"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import manylinux_check  # noqa: E402
from install_support import CheckFailed, expect, fresh_folder, run  # noqa: E402

PACKAGE = "vapoursynth_lisselmark"
PLUGIN_FOLDER = "vapoursynth/plugins/lisselmark"
LINUX_MACHINES = ("x86_64", "aarch64")
# Per wheel platform: the library, the tool, and the vector levels beside
# the scalar path.
PLATFORMS = {
    "manylinux_2_31_x86_64": ("liblisselmark.so", "lisselmark", ("avx2", "avx512")),
    "manylinux_2_31_aarch64": ("liblisselmark.so", "lisselmark", ("neon",)),
    "win_amd64": ("lisselmark.dll", "lisselmark.exe", ()),
}
RESTYPES = (0, 1, 2, 3)
ZIP_FILES = ["lisselmark.dll", "lisselmark.exe", "README.md", "LICENSE", "CHANGELOG.md"]
CLASSIFIERS = {"License :: OSI Approved :: MIT License", "Operating System :: POSIX :: Linux",
               "Operating System :: Microsoft :: Windows", "Topic :: Multimedia :: Video"}


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def project_version(source):
    return re.search(r"project\(Lisselmark VERSION ([0-9.]+)", read(os.path.join(source, "CMakeLists.txt"))).group(1)


class Release:
    def __init__(self, options):
        self.source = os.path.abspath(options.source)
        self.dist = os.path.abspath(options.dist)
        self.root = os.path.abspath(options.root)
        self.work = fresh_folder(os.path.abspath(options.work))
        self.reference_tool = os.path.abspath(options.reference_tool)
        self.version = project_version(self.source)
        self.sample = os.path.join(self.source, "samples", "coffee-noisy.y4m")
        self._expected = {}

    def wheel(self, platform):
        return os.path.join(self.dist, f"{PACKAGE}-{self.version}-py3-none-{platform}.whl")

    def zip(self):
        return os.path.join(self.dist, f"lisselmark-{self.version}-windows-x64.zip")

    def expected_output(self, restype):
        """The native build's output for the sample with this estimator."""
        if restype not in self._expected:
            out = os.path.join(self.work, f"native-{restype}.y4m")
            run([self.reference_tool, "--quiet", "--restype", str(restype), self.sample, out])
            self._expected[restype] = read(out, "rb")
            expect(self._expected[restype] != read(self.sample, "rb"), "the native build left the sample as it was")
        return self._expected[restype]

    def unpacked(self, platform):
        """The wheel's plugin folder, unpacked once."""
        folder = os.path.join(self.work, "unpacked", platform)
        if not os.path.isdir(folder):
            with zipfile.ZipFile(self.wheel(platform)) as archive:
                for entry in archive.infolist():
                    if entry.filename.startswith(PLUGIN_FOLDER + "/"):
                        path = archive.extract(entry, folder)
                        os.chmod(path, (entry.external_attr >> 16) & 0o777 or 0o644)
        return os.path.join(folder, PLUGIN_FOLDER)


# -- the files -------------------------------------------------------------

def check_file_list(release):
    expected = {os.path.basename(release.wheel(p)) for p in PLATFORMS}
    expected |= {os.path.basename(release.zip()), "lisselmark.json", "SHA256SUMS"}
    found = set(os.listdir(release.dist))
    expect(found == expected, f"dist/ holds {sorted(found)}, not {sorted(expected)}")


def check_sums(release):
    listed = {}
    for line in read(os.path.join(release.dist, "SHA256SUMS")).splitlines():
        digest, name = line.split(None, 1)
        listed[name.lstrip("*")] = digest
    others = set(os.listdir(release.dist)) - {"SHA256SUMS"}
    expect(set(listed) == others, f"SHA256SUMS lists {sorted(listed)}, not {sorted(others)}")
    for name, digest in listed.items():
        actual = hashlib.sha256(read(os.path.join(release.dist, name), "rb")).hexdigest()
        expect(actual == digest, f"SHA256SUMS is wrong for {name}")


def check_wheel(release, platform):
    library, tool, _ = PLATFORMS[platform]
    info = f"{PACKAGE}-{release.version}.dist-info"
    with zipfile.ZipFile(release.wheel(platform)) as archive:
        entries = {entry.filename: entry for entry in archive.infolist()}
        expected = {"lisselmark_tool.py", f"{PLUGIN_FOLDER}/{library}", f"{PLUGIN_FOLDER}/{tool}",
                    f"{PLUGIN_FOLDER}/manifest.vs", f"{info}/METADATA", f"{info}/WHEEL", f"{info}/RECORD",
                    f"{info}/entry_points.txt", f"{info}/licenses/LICENSE"}
        expect(set(entries) == expected, f"the wheel holds {sorted(entries)}")
        text = {name: archive.read(name).decode() for name in expected
                if not name.endswith((".so", ".dll", ".exe", "/lisselmark"))}
        if platform != "win_amd64":
            mode = entries[f"{PLUGIN_FOLDER}/{tool}"].external_attr >> 16
            expect(mode & 0o111, f"the tool is not executable in the wheel (mode {mode:o})")
    expect(text[f"{PLUGIN_FOLDER}/manifest.vs"] == f"[VapourSynth Manifest V1]\n{os.path.splitext(library)[0]}\n",
           "the manifest does not name the library")
    wheel_info = text[f"{info}/WHEEL"].splitlines()
    expect(f"Tag: py3-none-{platform}" in wheel_info and "Root-Is-Purelib: false" in wheel_info,
           f"WHEEL says {wheel_info}")
    expect(re.search(r"^\[console_scripts\]\nlisselmark = lisselmark_tool:main$", text[f"{info}/entry_points.txt"],
                     re.M), f"entry points: {text[f'{info}/entry_points.txt']!r}")
    expect(text[f"{info}/licenses/LICENSE"] == read(os.path.join(release.source, "LICENSE")), "the licence differs")

    metadata = email.parser.Parser().parsestr(text[f"{info}/METADATA"])
    expect(metadata["Name"] == "vapoursynth-lisselmark" and metadata["Version"] == release.version,
           f"METADATA names {metadata['Name']} {metadata['Version']}")
    expect(metadata["License"] == "MIT", f"License: {metadata['License']}")
    expect(metadata["Requires-Python"], "no Requires-Python")
    expect(metadata.get_all("Requires-Dist") == ["vapoursynth>=74"], f"Requires-Dist: {metadata.get_all('Requires-Dist')}")
    missing = CLASSIFIERS - set(metadata.get_all("Classifier") or [])
    expect(not missing, f"classifiers missing: {sorted(missing)}")
    expect(metadata.get_all("Project-URL"), "no project URLs")
    expect(metadata["Description-Content-Type"] == "text/markdown", "the readme is not declared Markdown")
    expect(metadata.get_payload().strip() == read(os.path.join(release.source, "README.md")).strip(),
           "the long description is not the README")


def check_twine(release):
    wheels = [release.wheel(p) for p in PLATFORMS]
    output = run(["twine", "check", "--strict"] + wheels)
    expect(output.count("PASSED") == len(wheels), output)


def check_manylinux(release, machine):
    folder = release.unpacked(f"manylinux_2_31_{machine}")
    files = [os.path.join(folder, name) for name in ("liblisselmark.so", "lisselmark")]
    report = []

    class Lines:
        def write(self, text):
            report.append(text)

    passed = manylinux_check.check(files, machine, "2.31", out=Lines())
    print("    " + "".join(report).strip().replace(folder + "/", "").replace("\n", "\n    "))
    expect(passed, "".join(report))


def check_zip(release):
    with zipfile.ZipFile(release.zip()) as archive:
        names = archive.namelist()
        expect(sorted(names) == sorted(ZIP_FILES), f"the zip holds {names}")
        for name in ("README.md", "LICENSE", "CHANGELOG.md"):
            expect(archive.read(name) == read(os.path.join(release.source, name), "rb"), f"the zip's {name} differs")
        folder = fresh_folder(os.path.join(release.work, "zip"))
        archive.extractall(folder)
    objdump = shutil.which("x86_64-w64-mingw32-objdump") or "objdump"
    dll = run([objdump, "-p", os.path.join(folder, "lisselmark.dll")])
    expect("file format pei-x86-64" in dll, "lisselmark.dll is not an x64 DLL")
    names = re.search(r"^\[Ordinal/Name Pointer\] Table\n((?:\s+\[\s*\d+\] \S+\n)*)", dll, re.M)
    exports = set(re.findall(r"\] (\S+)", names.group(1))) if names else set()
    expect(exports == {"VapourSynthPluginInit", "VapourSynthPluginInit2"}, f"lisselmark.dll exports {sorted(exports)}")
    expect("file format pei-x86-64" in run([objdump, "-f", os.path.join(folder, "lisselmark.exe")]),
           "lisselmark.exe is not an x64 program")


def check_definition(release):
    definition = json.loads(read(os.path.join(release.dist, "lisselmark.json")))
    identity = read(os.path.join(release.source, "plugin", "identity.h"))
    identifier = re.search(r'kIdentifier = "([^"]+)"', identity).group(1)
    expected = {"name": "Lisselmark", "type": "VSPlugin", "category": "Denoising",
                "description": "Bilateral spatial denoising filter", "identifier": identifier,
                "namespace": "lisselmark", "wheelname": "vapoursynth-lisselmark",
                "releases": [{"version": release.version}]}
    for key, value in expected.items():
        expect(definition.get(key) == value, f"lisselmark.json: {key} is {definition.get(key)!r}, not {value!r}")
    expect(definition.get("website"), "lisselmark.json has no website")


# -- running what was made ---------------------------------------------------

def filtered(command, env, restype, level, out):
    """Runs the tool on the sample; None when the processor lacks the level."""
    result = subprocess.run(command + ["--quiet", "--restype", str(restype)], env=dict(env, LISSELMARK_ISA=level),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0 and f"lacks the {level} level" in result.stdout:
        return None
    expect(result.returncode == 0, f"{' '.join(command)} --restype {restype} at {level} failed:\n{result.stdout}")
    return read(out, "rb")


def check_in_old_root(release, machine):
    """The wheel's tool (built in the root) loads the wheel's library there and
    filters as the native build does, at every level this processor has."""
    platform = f"manylinux_2_31_{machine}"
    proof = fresh_folder(os.path.join(release.root, "proof", machine))
    shutil.copytree(release.unpacked(platform), os.path.join(proof, "plugin"))
    shutil.copy(release.sample, os.path.join(proof, "sample.y4m"))
    inside = f"/proof/{machine}"
    if machine == "x86_64":
        # The tool finds its library through /proc/self/exe: the root gets a
        # /proc of its own, in a mount namespace that ends with the command.
        command = ["unshare", "--mount", "--fork", "sh", "-c",
                   'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"', release.root,
                   f"{inside}/plugin/lisselmark", f"{inside}/sample.y4m", f"{inside}/out.y4m"]
    else:
        command = ["qemu-aarch64", "-L", os.path.join(release.root, "usr", "aarch64-linux-gnu"),
                   os.path.join(proof, "plugin", "lisselmark"), os.path.join(proof, "sample.y4m"),
                   os.path.join(proof, "out.y4m")]
    env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C"}
    lacking = set()
    levels = ("scalar",) + PLATFORMS[platform][2]
    for level in levels:
        for restype in RESTYPES:
            got = filtered(command, env, restype, level, os.path.join(proof, "out.y4m"))
            if got is None:
                lacking.add(level)
                break
            expect(got == release.expected_output(restype),
                   f"{machine} in the Debian 11 root: restype {restype} at {level} differs from the native build")
    ran = [level for level in levels if level not in lacking]
    said = f"; this processor lacks {', '.join(sorted(lacking))}, not run" if lacking else ""
    print(f"    {machine}: restype {', '.join(map(str, RESTYPES))} at {', '.join(ran)} identical to the native "
          f"build{said}")


def check_venv(release):
    work = fresh_folder(os.path.join(release.work, "venv-check"))
    venv = os.path.join(work, "venv")
    run(["/usr/bin/python3", "-m", "venv", venv])
    # No shared cache: runs from several trees at once must not meet there.
    run([os.path.join(venv, "bin", "python"), "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir",
         "--quiet", release.wheel("manylinux_2_31_x86_64")])
    # Found by name on the venv's PATH, run from an unrelated folder.
    env = {"PATH": os.path.join(venv, "bin") + ":/usr/bin:/bin", "LC_ALL": "C"}
    elsewhere = fresh_folder(os.path.join(work, "elsewhere"))
    version = subprocess.run(["lisselmark", "--version"], env=env, cwd=elsewhere, capture_output=True, text=True)
    expect(version.returncode == 0 and version.stdout == f"lisselmark {release.version}\n",
           f"lisselmark --version: status {version.returncode}, {version.stdout!r} {version.stderr!r}")
    out = os.path.join(work, "out.y4m")
    run(["lisselmark", "--quiet", release.sample, out], env=env, cwd=elsewhere)
    expect(read(out, "rb") == release.expected_output(0), "the venv's lisselmark filtered the sample differently")

    # Without the package's library it finds none, though copies lie where
    # a plain install would keep one.
    site = run([os.path.join(venv, "bin", "python"), "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"])
    package_library = os.path.join(site.strip(), PLUGIN_FOLDER, "liblisselmark.so")
    for folder in ("lib", "bin"):
        shutil.copy(package_library, os.path.join(venv, folder, "liblisselmark.so"))
    os.remove(package_library)
    missing = subprocess.run(["lisselmark", "--quiet", release.sample, out], env=env, cwd=elsewhere,
                             capture_output=True, text=True)
    expect(missing.returncode != 0 and "cannot find the filter library" in missing.stderr,
           f"without the package's library: status {missing.returncode}, {missing.stderr!r}")


def main(argv):
    parser = argparse.ArgumentParser()
    for name in ("source", "dist", "root", "work", "reference-tool"):
        parser.add_argument(f"--{name}", required=True)
    release = Release(parser.parse_args(argv))
    checks = [("the files in dist/", check_file_list), ("SHA256SUMS", check_sums)]
    checks += [(f"the {p} wheel's files, tag and metadata", lambda r, p=p: check_wheel(r, p)) for p in PLATFORMS]
    checks += [("twine check --strict", check_twine)]
    checks += [(f"the {m} library and tool are manylinux_2_31", lambda r, m=m: check_manylinux(r, m))
               for m in LINUX_MACHINES]
    checks += [(f"the {m} wheel filters in the Debian 11 root", lambda r, m=m: check_in_old_root(r, m))
               for m in LINUX_MACHINES]
    checks += [("the x86-64 wheel in a fresh venv", check_venv), ("the Windows zip", check_zip),
               ("the package definition", check_definition)]
    failed = 0
    for name, check in checks:
        try:
            check(release)
            print(f"ok: {name}")
        except (CheckFailed, OSError, subprocess.CalledProcessError) as failure:
            failed += 1
            print(f"FAILED: {name}: {failure}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
