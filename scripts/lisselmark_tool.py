"""The `lisselmark` command of the wheel: runs the tool that the wheel installs
beside the plugin library, in the plugin folder, where the tool finds the
library (in its own folder; it looks nowhere but there and in ../lib)."""
import os
import subprocess
import sys

PLUGIN_FOLDER = ("vapoursynth", "plugins", "lisselmark")


def tool_path():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), *PLUGIN_FOLDER)
    return os.path.join(folder, "lisselmark.exe" if os.name == "nt" else "lisselmark")


def main():
    tool = tool_path()
    if not os.path.isfile(tool):
        sys.exit(f"lisselmark: the installed package has no tool at {tool}")
    arguments = [tool] + sys.argv[1:]
    if os.name == "nt":
        # Windows' exec starts a new process and returns at once; the console
        # would get its prompt back while the tool still writes.
        sys.exit(subprocess.call(arguments))
    os.execv(tool, arguments)


if __name__ == "__main__":
    main()
