"""Builds the plugin library with CMake and places it in the wheel.

The library carries the API 4 entry point only, is stripped, and links the
C++ runtime statically, so it needs nothing but the C library; it does not depend on
Python, hence the tag py3-none-<platform>. The CMake build folder is
LISSELMARK_WHEEL_BUILD_DIR, or build-wheel/ in the source tree.

LISSELMARK_WHEEL_TARGET=win_amd64 cross-builds the Windows x64 library
instead (mingw-w64, cmake/toolchains/x86_64-w64-mingw32.cmake) into
build-wheel-win_amd64/: lisselmark.dll, with the C and C++ runtimes and
winpthread linked in, in a wheel tagged py3-none-win_amd64.
"""
import os
import subprocess
import sysconfig

from hatchling.builders.hooks.plugin.interface import BuildHookInterface

# Where a current host autoloads plugins from, inside its Python package; a
# folder that holds a manifest is not searched further.
PLUGIN_FOLDER = "vapoursynth/plugins/lisselmark"

# Per target: the CMake options beyond the common ones, the library's file
# name (the manifest names it without its suffix) and the platform tag
# (None: this machine's).
NATIVE = {"options": ["-DCMAKE_MODULE_LINKER_FLAGS=-static-libstdc++ -static-libgcc -s"],
          "library": "liblisselmark.so", "platform": None}
CROSS_TARGETS = {
    "win_amd64": {"options": ["-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(os.path.dirname(os.path.dirname(
                                  os.path.abspath(__file__))), "cmake", "toolchains", "x86_64-w64-mingw32.cmake"),
                              "-DCMAKE_MODULE_LINKER_FLAGS=-static -s"],
                  "library": "lisselmark.dll", "platform": "win_amd64"},
}


class PluginBuildHook(BuildHookInterface):
    PLUGIN_NAME = "custom"

    def initialize(self, version, build_data):
        if self.target_name != "wheel":
            return
        cross = os.environ.get("LISSELMARK_WHEEL_TARGET")
        if cross and cross not in CROSS_TARGETS:
            raise ValueError(f"LISSELMARK_WHEEL_TARGET={cross}: known targets are {', '.join(CROSS_TARGETS)}")
        target = CROSS_TARGETS[cross] if cross else NATIVE
        build_dir = os.environ.get("LISSELMARK_WHEEL_BUILD_DIR") or os.path.join(
            self.root, f"build-wheel-{cross}" if cross else "build-wheel")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 2, 8))
        subprocess.run(
            ["cmake", "-S", self.root, "-B", build_dir,
             "-DCMAKE_BUILD_TYPE=Release",
             "-DLISSELMARK_BUILD_TESTS=OFF", "-DLISSELMARK_BUILD_BENCH=OFF",
             "-DLISSELMARK_WITH_API3=OFF"] + target["options"],
            check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", "lisselmark", "--parallel", jobs], check=True)

        manifest = os.path.join(build_dir, "manifest.vs")
        with open(manifest, "w", encoding="utf-8", newline="\n") as f:
            f.write("[VapourSynth Manifest V1]\n" + os.path.splitext(target["library"])[0] + "\n")
        library = target["library"]
        build_data["force_include"][os.path.join(build_dir, "lib", library)] = f"{PLUGIN_FOLDER}/{library}"
        build_data["force_include"][manifest] = f"{PLUGIN_FOLDER}/manifest.vs"
        build_data["pure_python"] = False
        platform = target["platform"] or sysconfig.get_platform().replace("-", "_").replace(".", "_")
        build_data["tag"] = f"py3-none-{platform}"
