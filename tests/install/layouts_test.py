"""Configures, builds and installs the project against fake host SDKs made from
our own headers, and checks what configure says and where every file goes:

- R73: a vapoursynth.pc with a libdir, both headers;
- R75: a vapoursynth Python package holding include/, pkgconfig/ (a .pc
  without libdir whose prefix is ${pcfiledir}/..) and get_include() and
  get_plugin_dir(), found once through pkg-config and once through Python;
- no host, an explicit plugin folder, and a host header that places a member
  elsewhere (the layout check must refuse it).

It also stages the main build tree with DESTDIR and runs the staged tool
from another folder.
"""
import argparse
import os
import shutil
import stat
import subprocess

from install_support import CheckFailed, expect, files_under, filtered_alike, fresh_folder, main, run

TOOL = os.path.join("bin", "lisselmark")
TOOL_LIBRARY = os.path.join("lib", "liblisselmark.so")
DEFAULT_PLUGIN = os.path.join("lib", "vapoursynth", "liblisselmark.so")


class Project:
    """One build tree of the project, configured anew for each layout."""

    def __init__(self, options, work):
        self.options = options
        self.tree = os.path.join(options.work, "tree")
        self.prefix = os.path.join(work, "prefix")
        self.no_pkg_config = fresh_folder(os.path.join(work, "no-pkg-config"))

    def configure(self, python, pkg_config_path="", extra=()):
        cache = os.path.join(self.tree, "CMakeCache.txt")
        if os.path.exists(cache):
            os.remove(cache)
        env = dict(os.environ, PKG_CONFIG_LIBDIR=self.no_pkg_config, PKG_CONFIG_PATH=pkg_config_path)
        output = run([self.options.cmake, "-S", self.options.source, "-B", self.tree, "-G", self.options.generator,
                      f"-DCMAKE_CXX_COMPILER={self.options.cxx}", "-DCMAKE_BUILD_TYPE=Release",
                      "-DLISSELMARK_BUILD_TESTS=OFF", "-DLISSELMARK_BUILD_BENCH=OFF",
                      f"-DCMAKE_INSTALL_PREFIX={self.prefix}", f"-DPython3_EXECUTABLE={python}", *extra], env=env)
        return [line[len("-- Lisselmark: "):] for line in output.splitlines() if line.startswith("-- Lisselmark: ")]

    def build(self, target=None):
        command = [self.options.cmake, "--build", self.tree, "--parallel", "4"]
        return run(command + (["--target", target] if target else []))

    def install(self, prefix=None, destdir=None):
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        if destdir:
            env["DESTDIR"] = destdir
        run([self.options.cmake, "--install", self.tree] + (["--prefix", prefix] if prefix else []), env=env)


def said(lines, start):
    found = [line[len(start):] for line in lines if line.startswith(start)]
    expect(len(found) == 1, f"configure said {lines}, not one line starting '{start}'")
    return found[0]


def expect_said(lines, start, expected):
    got = said(lines, start)
    expect(got == expected, f"configure said '{start}{got}', expected '{start}{expected}'")


def sdk_header(source, api):
    """Our header as a host's header: another include guard, so that the
    layout check can read both."""
    name = "VapourSynth4.h" if api == 4 else "VapourSynth.h"
    with open(os.path.join(source, "hostapi", f"api{api}", name)) as f:
        text = f.read()
    guard = "LISSELMARK_HOSTAPI_API4_VAPOURSYNTH4_H" if api == 4 else "LISSELMARK_HOSTAPI_API3_VAPOURSYNTH_H"
    expect(guard in text, f"{name} has no include guard {guard}")
    return name, text.replace(guard, f"{guard}_FAKE_HOST")


def write(path, text, executable=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def python_wrapper(path, python, site=None):
    """An interpreter that sees only `site` (or no packages at all)."""
    if site:
        return write(path, f'#!/bin/sh\nPYTHONPATH="{site}" exec "{python}" -S "$@"\n', executable=True)
    return write(path, f'#!/bin/sh\nexec "{python}" -I -S "$@"\n', executable=True)


def make_r73(options, root):
    for api in (3, 4):
        name, text = sdk_header(options.source, api)
        write(os.path.join(root, "include", "vapoursynth", name), text)
    write(os.path.join(root, "lib", "pkgconfig", "vapoursynth.pc"),
          f"prefix={root}\nexec_prefix=${{prefix}}\nlibdir=${{exec_prefix}}/lib\nincludedir=${{prefix}}/include\n\n"
          "Name: vapoursynth\nDescription: fake host SDK, R73 layout\nVersion: 73\n"
          "Libs: -L${libdir} -lvapoursynth\nCflags: -I${includedir}/vapoursynth\n")
    return os.path.join(root, "lib", "pkgconfig")


def make_r75(options, site):
    package = os.path.join(site, "vapoursynth")
    name, text = sdk_header(options.source, 4)
    write(os.path.join(package, "include", name), text)
    write(os.path.join(package, "pkgconfig", "vapoursynth.pc"),
          "prefix=${pcfiledir}/..\nincludedir=${prefix}/include\n\n"
          "Name: vapoursynth\nDescription: fake host SDK, R75 layout\nVersion: 75\nCflags: -I${includedir}\n")
    write(os.path.join(package, "__init__.py"),
          "import os\n_here = os.path.dirname(os.path.abspath(__file__))\n\n\n"
          "def get_include():\n    return os.path.join(_here, 'include')\n\n\n"
          "def get_plugin_dir():\n    return os.path.join(_here, 'plugins')\n")
    return package


def check_r73(project, options, work, plain_python):
    r73 = os.path.join(work, "r73")
    pc_path = make_r73(options, r73)
    lines = project.configure(plain_python, pc_path)
    headers = os.path.join(r73, "include", "vapoursynth")
    expect_said(lines, "plugin headers: ",
                f"API 4 the host's ({headers}, from pkg-config vapoursynth); "
                f"API 3 the host's ({headers}, from pkg-config vapoursynth)")
    expect_said(lines, "plugin folder: ",
                f"{r73}/lib/vapoursynth (from pkg-config vapoursynth, libdir; "
                "with --prefix DIR at install: DIR/lib/vapoursynth)")
    project.build()
    project.install()
    expect(files_under(project.prefix) == {TOOL, TOOL_LIBRARY}, f"installed {files_under(project.prefix)}")
    expect(os.path.isfile(os.path.join(r73, "lib", "vapoursynth", "liblisselmark.so")),
           "the plugin is not in the R73 host's <libdir>/vapoursynth")
    return lines


def check_r75_through_pkg_config(project, options, work, plain_python):
    site = fresh_folder(os.path.join(work, "r75-site"))
    package = make_r75(options, site)
    lines = project.configure(plain_python, os.path.join(package, "pkgconfig"))
    expect_said(lines, "plugin headers: ",
                f"API 4 the host's ({package}/include, from pkg-config vapoursynth); API 3 ours")
    expect_said(lines, "plugin folder: ",
                f"{package}/plugins (from pkg-config vapoursynth without libdir, prefix; "
                "with --prefix DIR at install: DIR/lib/vapoursynth)")
    project.build()
    host_plugin = os.path.join(package, "plugins", "liblisselmark.so")

    fresh_folder(project.prefix)
    project.install()
    expect(files_under(project.prefix) == {TOOL, TOOL_LIBRARY}, f"installed {files_under(project.prefix)}")
    expect(os.path.isfile(host_plugin), "the plugin is not in the R75 host's plugins folder")
    filtered_alike(os.path.join(project.prefix, TOOL), options.built_tool, work)
    expect_no_library_found(os.path.join(project.prefix, TOOL), work)
    # The configured prefix named again, however spelt, is no other prefix.
    os.remove(host_plugin)
    project.install(prefix=project.prefix + "/")
    expect(os.path.isfile(host_plugin), "--prefix with the configured prefix missed the host's folder")

    # --prefix DIR: everything under DIR, nothing into the host's folder.
    os.remove(host_plugin)
    elsewhere = os.path.join(work, "other-prefix")
    project.install(prefix=elsewhere)
    expect(files_under(elsewhere) == {TOOL, TOOL_LIBRARY, DEFAULT_PLUGIN}, f"--prefix installed {files_under(elsewhere)}")
    expect(not os.path.exists(host_plugin), "--prefix DIR still wrote into the host's folder")

    # DESTDIR: every destination, the host's folder too, below the stage.
    stage = fresh_folder(os.path.join(work, "stage"))
    project.install(destdir=stage)
    staged = {os.path.join(project.prefix, TOOL), os.path.join(project.prefix, TOOL_LIBRARY), host_plugin}
    expect(files_under(stage) == {path.lstrip("/") for path in staged}, f"DESTDIR installed {files_under(stage)}")
    expect(not os.path.exists(host_plugin), "DESTDIR still wrote into the host's folder")
    return lines, package


def expect_no_library_found(tool, work):
    """A copy of the tool with no library beside it refuses to run: it looks
    nowhere else, not even at the build tree it came from."""
    alone = fresh_folder(os.path.join(work, "alone", "bin"))
    shutil.copy2(tool, alone)
    result = subprocess.run([os.path.join(alone, os.path.basename(tool)), "--quiet", "-", "-"], input=b"",
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    expect(result.returncode != 0 and b"cannot find the filter library" in result.stderr,
           f"a tool with no library beside it ran ({result.returncode}): {result.stderr!r}")


def check_configure_only(project, options, work, package, plain_python):
    """The layouts that change only what configure finds."""
    reported = {}
    wrapper = python_wrapper(os.path.join(work, "r75-python"), plain_python, os.path.dirname(package))
    lines = project.configure(wrapper)
    expect_said(lines, "plugin headers: ",
                f"API 4 the host's ({package}/include, from {wrapper}: vapoursynth.get_include()); API 3 ours")
    expect_said(lines, "plugin folder: ",
                f"{package}/plugins (from {wrapper}: vapoursynth.get_plugin_dir(); "
                "with --prefix DIR at install: DIR/lib/vapoursynth)")
    reported["R75, Python module only"] = lines

    # A module without get_plugin_dir() (before R74) names no folder.
    older = fresh_folder(os.path.join(work, "r73-python"))
    write(os.path.join(older, "vapoursynth", "__init__.py"),
          f"def get_include():\n    return {os.path.join(package, 'include')!r}\n")
    wrapper = python_wrapper(os.path.join(work, "r73-python.sh"), plain_python, older)
    lines = project.configure(wrapper)
    expect_said(lines, "plugin headers: ",
                f"API 4 the host's ({package}/include, from {wrapper}: vapoursynth.get_include()); API 3 ours")
    expect_said(lines, "plugin folder: ", "<prefix>/lib/vapoursynth (from no host naming one: the default under the install prefix)")
    reported["Python module without get_plugin_dir()"] = lines

    no_host = python_wrapper(os.path.join(work, "no-host-python"), plain_python)
    lines = project.configure(no_host)
    expect_said(lines, f"{no_host} has no vapoursynth module; ",
                "name the host's interpreter with -DPython3_EXECUTABLE=...")
    expect_said(lines, "plugin headers: ", "API 4 ours; API 3 ours")
    expect_said(lines, "plugin folder: ", "<prefix>/lib/vapoursynth (from no host naming one: the default under the install prefix)")
    reported["no host"] = lines

    lines = project.configure(no_host, os.path.join(package, "pkgconfig"),
                              ["-DLISSELMARK_PLUGIN_INSTALL_DIR=share/vs", "-DLISSELMARK_USE_HOST_SDK=OFF"])
    expect_said(lines, "plugin headers: ", "API 4 ours; API 3 ours")
    expect_said(lines, "plugin folder: ", "<prefix>/share/vs (from LISSELMARK_PLUGIN_INSTALL_DIR)")
    project.build()
    relative = os.path.join(work, "relative-prefix")
    project.install(prefix=relative)
    expect(files_under(relative) == {TOOL, TOOL_LIBRARY, os.path.join("share", "vs", "liblisselmark.so")},
           f"installed {files_under(relative)}")
    reported["R75 .pc, explicit relative folder, host headers off"] = lines
    return reported


def check_layout_mismatch(project, options, work, plain_python):
    """A host header that swaps two members must stop the build."""
    name, text = sdk_header(options.source, 4)
    stride = next(line for line in text.splitlines() if "(VS_CC *getStride)" in line)
    read = next(line for line in text.splitlines() if "(VS_CC *getReadPtr)" in line)
    swapped = text.replace(stride, "@@").replace(read, stride).replace("@@", read)
    include = os.path.dirname(write(os.path.join(work, "mismatch", "include", name), swapped))
    project.configure(plain_python, extra=[f"-DVAPOURSYNTH_INCLUDE_DIR={include}"])
    try:
        project.build("lm_hostapi4_layout_check")
    except CheckFailed as failure:
        expect("VSAPI::getStride differs from the host's" in str(failure),
               f"the layout check failed without naming the member:\n{failure}")
        return
    raise CheckFailed("the layout check accepted a host header whose members are swapped")


def check_main_tree(options, work):
    """The main build tree staged with DESTDIR: every file below the stage,
    and the staged tool finds its library there."""
    stage = fresh_folder(os.path.join(work, "main-stage"))
    run([options.cmake, "--install", options.main_tree], env=dict(os.environ, DESTDIR=stage))
    plugin_dir = options.main_plugin_dir
    if not os.path.isabs(plugin_dir):
        plugin_dir = os.path.join(options.main_prefix, plugin_dir)
    staged = {os.path.join(options.main_prefix, TOOL), os.path.join(options.main_prefix, TOOL_LIBRARY),
              os.path.join(plugin_dir, "liblisselmark.so")}
    expect(files_under(stage) == {os.path.normpath(path).lstrip("/") for path in staged},
           f"DESTDIR installed {files_under(stage)}")
    filtered_alike(os.path.join(stage, options.main_prefix.lstrip("/"), TOOL), options.built_tool, work)


def check(argv):
    parser = argparse.ArgumentParser()
    for name in ("source", "work", "cmake", "generator", "cxx", "main-tree", "main-prefix", "main-plugin-dir",
                 "built-tool", "python"):
        parser.add_argument(f"--{name}", required=True)
    options = parser.parse_args(argv)
    work = os.path.join(options.work, "run")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    check_main_tree(options, work)
    project = Project(options, work)
    said_by_layout = {"R73": check_r73(project, options, work, options.python)}
    lines, package = check_r75_through_pkg_config(project, options, work, options.python)
    said_by_layout["R75, pkg-config"] = lines
    said_by_layout.update(check_configure_only(project, options, work, package, options.python))
    check_layout_mismatch(project, options, work, options.python)
    for layout, lines in said_by_layout.items():
        print(f"{layout}:")
        for line in lines:
            print(f"    Lisselmark: {line}")


if __name__ == "__main__":
    main(check)
