"""Builds the plugin library with CMake and places it in the wheel.

The library carries the API 4 entry point only, is stripped, and links the
C++ runtime statically, so it needs nothing but the C library; it does not depend on
Python, hence the tag py3-none-<platform>. The CMake build folder is
LISSELMARK_WHEEL_BUILD_DIR, or build-wheel/ in the source tree.
"""
import os
import subprocess
import sysconfig

from hatchling.builders.hooks.plugin.interface import BuildHookInterface

# Where a current host autoloads plugins from, inside its Python package; a
# folder that holds a manifest is not searched further.
PLUGIN_FOLDER = "vapoursynth/plugins/lisselmark"
LIBRARY = "liblisselmark.so"
MANIFEST = "[VapourSynth Manifest V1]\nliblisselmark\n"


class PluginBuildHook(BuildHookInterface):
    PLUGIN_NAME = "custom"

    def initialize(self, version, build_data):
        if self.target_name != "wheel":
            return
        build_dir = os.environ.get("LISSELMARK_WHEEL_BUILD_DIR") or os.path.join(self.root, "build-wheel")
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 2, 8))
        subprocess.run(
            ["cmake", "-S", self.root, "-B", build_dir,
             "-DCMAKE_BUILD_TYPE=Release",
             "-DLISSELMARK_BUILD_TESTS=OFF", "-DLISSELMARK_BUILD_BENCH=OFF",
             "-DLISSELMARK_WITH_API3=OFF",
             "-DCMAKE_MODULE_LINKER_FLAGS=-static-libstdc++ -static-libgcc -s"],
            check=True)
        subprocess.run(["cmake", "--build", build_dir, "--target", "lisselmark", "--parallel", jobs], check=True)

        manifest = os.path.join(build_dir, "manifest.vs")
        with open(manifest, "w", encoding="utf-8", newline="\n") as f:
            f.write(MANIFEST)
        build_data["force_include"][os.path.join(build_dir, "lib", LIBRARY)] = f"{PLUGIN_FOLDER}/{LIBRARY}"
        build_data["force_include"][manifest] = f"{PLUGIN_FOLDER}/manifest.vs"
        build_data["pure_python"] = False
        platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
        build_data["tag"] = f"py3-none-{platform}"
