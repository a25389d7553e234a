"""Builds the wheel offline as the README says and checks it: its name and
tag, exactly its files, the manifest, that its library exports only the API 4
entry point and it and the tool need no shared C++ runtime, that the wheel's
tool filters a frame with the wheel's library as the built tool does, and
that installed into a venv the library lands in the plugin folder a current
host reports (a stand-in host module in the venv) and the `lisselmark`
command runs the tool."""
import argparse
import os
import re
import shutil
import sys
import sysconfig
import zipfile

from install_support import expect, filtered_alike, fresh_folder, main, run

PLUGIN_FOLDER = "vapoursynth/plugins/lisselmark"
MANIFEST = "[VapourSynth Manifest V1]\nliblisselmark\n"


def project_version(source):
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(Lisselmark VERSION ([0-9.]+)", f.read()).group(1)


def build_wheel(options, work):
    dist = fresh_folder(os.path.join(work, "dist"))
    env = dict(os.environ, LISSELMARK_WHEEL_BUILD_DIR=os.path.join(options.work, "cmake"),
               CMAKE_BUILD_PARALLEL_LEVEL="4")
    # Debian's hatchling declares `editables`, which bookworm does not
    # package, so the frontend's own dependency check is skipped.
    run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--skip-dependency-check",
         "--outdir", dist, options.source], env=env)
    wheels = os.listdir(dist)
    expect(len(wheels) == 1, f"the build made {wheels}")
    return os.path.join(dist, wheels[0])


def check_contents(wheel, version, platform):
    tag = f"py3-none-{platform}"
    expect(os.path.basename(wheel) == f"vapoursynth_lisselmark-{version}-{tag}.whl",
           f"the wheel is named {os.path.basename(wheel)}")
    info = f"vapoursynth_lisselmark-{version}.dist-info"
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        expected = {f"{PLUGIN_FOLDER}/liblisselmark.so", f"{PLUGIN_FOLDER}/lisselmark", f"{PLUGIN_FOLDER}/manifest.vs",
                    "lisselmark_tool.py", f"{info}/METADATA", f"{info}/WHEEL", f"{info}/RECORD",
                    f"{info}/entry_points.txt", f"{info}/licenses/LICENSE"}
        expect(names == expected, f"the wheel holds {sorted(names)}")
        expect(archive.read(f"{PLUGIN_FOLDER}/manifest.vs").decode() == MANIFEST, "the manifest differs")
        wheel_info = archive.read(f"{info}/WHEEL").decode().splitlines()
        metadata = archive.read(f"{info}/METADATA").decode().splitlines()
    expect(f"Tag: {tag}" in wheel_info and "Root-Is-Purelib: false" in wheel_info, f"WHEEL says {wheel_info}")
    expect("Name: vapoursynth-lisselmark" in metadata and f"Version: {version}" in metadata,
           f"METADATA says {metadata}")
    expect(any(line.lower() == "requires-dist: vapoursynth>=74" for line in metadata),
           f"METADATA does not require VapourSynth>=74: {metadata}")


def check_binaries(options, library, tool):
    # POSIX format: one "name type value size" line per symbol.
    exported = {line.split()[0] for line in run([options.nm, "-D", "--defined-only", "-P", library]).splitlines()}
    expect(exported == {"VapourSynthPluginInit2"}, f"the library exports {sorted(exported)}")
    for path in (library, tool):
        undefined = run([options.nm, "-D", "--undefined-only", path])
        runtime = sorted(set(re.findall(r"@+((?:GLIBCXX|CXXABI|GCC)_[0-9.]+)", undefined)))
        expect(not runtime, f"{os.path.basename(path)} needs the shared C++ runtime: {runtime}")


def check_venv(wheel, work, built_tool):
    venv = os.path.join(work, "venv")
    run([sys.executable, "-m", "venv", venv])
    python = os.path.join(venv, "bin", "python")
    # No shared cache: runs from several build trees at once must not meet there.
    run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--no-cache-dir", "--quiet", wheel])
    # A stand-in for a current host's module: plugins/ inside its package.
    package = run([python, "-c", "import vapoursynth, os; print(list(vapoursynth.__path__)[0])"]).strip()
    with open(os.path.join(package, "__init__.py"), "w") as f:
        f.write("import os\n\n\ndef get_plugin_dir():\n"
                "    return os.path.join(os.path.dirname(os.path.abspath(__file__)), 'plugins')\n")
    plugin_dir = run([python, "-c", "import vapoursynth; print(vapoursynth.get_plugin_dir())"]).strip()
    for name in ("liblisselmark.so", "manifest.vs"):
        path = os.path.join(plugin_dir, "lisselmark", name)
        expect(os.path.isfile(path), f"{path} is not where the host looks")
    filtered_alike(os.path.join(venv, "bin", "lisselmark"), built_tool, work)
    print(f"installed into the venv under {plugin_dir}")


def check(argv):
    parser = argparse.ArgumentParser()
    for name in ("source", "work", "nm", "built-tool"):
        parser.add_argument(f"--{name}", required=True)
    options = parser.parse_args(argv)
    work = os.path.join(options.work, "run")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    wheel = build_wheel(options, work)
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    check_contents(wheel, project_version(options.source), platform)

    # The wheel's tool finds the wheel's library beside it.
    unpacked = os.path.join(work, "unpacked")
    with zipfile.ZipFile(wheel) as archive:
        for name in ("liblisselmark.so", "lisselmark"):
            archive.extract(f"{PLUGIN_FOLDER}/{name}", unpacked)
    library = os.path.join(unpacked, PLUGIN_FOLDER, "liblisselmark.so")
    tool = os.path.join(unpacked, PLUGIN_FOLDER, "lisselmark")
    os.chmod(tool, 0o755)
    check_binaries(options, library, tool)
    filtered_alike(tool, options.built_tool, work)

    check_venv(wheel, work, options.built_tool)


if __name__ == "__main__":
    main(check)
