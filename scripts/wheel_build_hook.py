"""Places the plugin library and the lisselmark tool in the wheel.

The library carries the API 4 entry point only, is stripped, and links the
C++ runtime statically, so it needs nothing but the C library; it does not
depend on Python's ABI, hence the tag py3-none-<platform>. The tool lies
beside the library in the plugin folder, where it finds it; the command
`lisselmark` that pip puts on PATH (lisselmark_tool.py) runs it.

LISSELMARK_WHEEL_TARGET chooses what is built:
- unset: this machine's library and tool, built with CMake in
  LISSELMARK_WHEEL_BUILD_DIR (default build-wheel/), tagged linux_<machine>;
- win_amd64: the Windows x64 ones, cross-built with mingw-w64
  (cmake/toolchains/x86_64-w64-mingw32.cmake) in build-wheel-win_amd64/:
  lisselmark.dll and lisselmark.exe with the C and C++ runtimes and
  winpthread linked in;
- manylinux_2_31_x86_64, manylinux_2_31_aarch64: a build tree made
  elsewhere (an old enough system, see scripts/portable-build.sh), named by
  LISSELMARK_WHEEL_PREBUILT and holding lib/liblisselmark.so and
  bin/lisselmark. The tag is given only when scripts/manylinux_check.py
  proves that both satisfy it; otherwise the build fails.
"""
import os
import subprocess
import sys
import sysconfig

from hatchling.builders.hooks.plugin.interface import BuildHookInterface

SCRIPTS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, SCRIPTS)
import manylinux_check  # noqa: E402

# Where a current host autoloads plugins from, inside its Python package; a
# folder that holds a manifest is not searched further.
PLUGIN_FOLDER = "vapoursynth/plugins/lisselmark"
LAUNCHER = "lisselmark_tool.py"

LINUX_FILES = {"library": "liblisselmark.so", "tool": "lisselmark"}
STATIC_RUNTIME = "-static-libstdc++ -static-libgcc -s"
NATIVE = dict(LINUX_FILES, options=["-DCMAKE_MODULE_LINKER_FLAGS=" + STATIC_RUNTIME,
                                    "-DCMAKE_EXE_LINKER_FLAGS=" + STATIC_RUNTIME], platform=None)
CMAKE_TARGETS = {
    "win_amd64": {"options": ["-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(
                                  os.path.dirname(SCRIPTS), "cmake", "toolchains", "x86_64-w64-mingw32.cmake"),
                              "-DCMAKE_MODULE_LINKER_FLAGS=-static -s", "-DCMAKE_EXE_LINKER_FLAGS=-static -s"],
                  "library": "lisselmark.dll", "tool": "lisselmark.exe", "platform": "win_amd64"},
}
PREBUILT_TARGETS = {f"manylinux_2_31_{machine}": dict(LINUX_FILES, machine=machine, glibc="2.31")
                    for machine in ("x86_64", "aarch64")}
# The CMake options of every wheel build: the library and the tool only,
# against our own host declarations, whatever host this machine has.
WHEEL_OPTIONS = ["-DCMAKE_BUILD_TYPE=Release", "-DLISSELMARK_BUILD_TESTS=OFF", "-DLISSELMARK_BUILD_BENCH=OFF",
                 "-DLISSELMARK_WITH_API3=OFF", "-DLISSELMARK_USE_HOST_SDK=OFF"]


def manifest_text(library):
    """The manifest names the library without its suffix."""
    return "[VapourSynth Manifest V1]\n" + os.path.splitext(library)[0] + "\n"


def cmake_build(root, build_dir, options):
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 2, 8))
    subprocess.run(["cmake", "-S", root, "-B", build_dir] + WHEEL_OPTIONS + options, check=True)
    subprocess.run(["cmake", "--build", build_dir, "--target", "lisselmark", "lisselmark_cli", "--parallel", jobs],
                   check=True)


class PluginBuildHook(BuildHookInterface):
    PLUGIN_NAME = "custom"

    def initialize(self, version, build_data):
        if self.target_name != "wheel":
            return
        name = os.environ.get("LISSELMARK_WHEEL_TARGET")
        known = list(CMAKE_TARGETS) + list(PREBUILT_TARGETS)
        if name and name not in known:
            raise ValueError(f"LISSELMARK_WHEEL_TARGET={name}: known targets are {', '.join(known)}")

        if name in PREBUILT_TARGETS:
            target = PREBUILT_TARGETS[name]
            build_dir = os.environ.get("LISSELMARK_WHEEL_PREBUILT")
            if not build_dir:
                raise ValueError(f"LISSELMARK_WHEEL_TARGET={name} needs LISSELMARK_WHEEL_PREBUILT, the build tree")
            platform = name
        else:
            target = CMAKE_TARGETS[name] if name else NATIVE
            build_dir = os.environ.get("LISSELMARK_WHEEL_BUILD_DIR") or os.path.join(
                self.root, f"build-wheel-{name}" if name else "build-wheel")
            cmake_build(self.root, build_dir, target["options"])
            platform = target["platform"] or sysconfig.get_platform().replace("-", "_").replace(".", "_")

        library = os.path.join(build_dir, "lib", target["library"])
        tool = os.path.join(build_dir, "bin", target["tool"])
        if name in PREBUILT_TARGETS and not manylinux_check.check([library, tool], target["machine"],
                                                                  target["glibc"]):
            raise RuntimeError(f"the library or the tool in {build_dir} does not satisfy {name}: no wheel is tagged")

        manifest = os.path.join(build_dir, "manifest.vs")
        with open(manifest, "w", encoding="utf-8", newline="\n") as f:
            f.write(manifest_text(target["library"]))
        files = build_data["force_include"]
        files[library] = f"{PLUGIN_FOLDER}/{target['library']}"
        files[tool] = f"{PLUGIN_FOLDER}/{target['tool']}"
        files[manifest] = f"{PLUGIN_FOLDER}/manifest.vs"
        files[os.path.join(SCRIPTS, LAUNCHER)] = LAUNCHER
        build_data["pure_python"] = False
        build_data["tag"] = f"py3-none-{platform}"
