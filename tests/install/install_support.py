"""What the install and wheel checks share: commands that must succeed, a
small stream to filter, and running a tool against the built one."""
import os
import random
import shutil
import subprocess
import sys


class CheckFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CheckFailed(what)


def run(command, env=None, cwd=None):
    """Runs a command that must succeed and returns its output (stdout and stderr)."""
    result = subprocess.run(command, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise CheckFailed(f"{' '.join(map(str, command))} failed ({result.returncode}):\n{result.stdout}")
    return result.stdout


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def files_under(root):
    """Every file below root, as paths relative to it."""
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def write_stream(path):
    """A one-frame 32 x 16 4:2:0 stream of noise."""
    rng = random.Random(12)
    with open(path, "wb") as f:
        f.write(b"YUV4MPEG2 W32 H16 F25:1 Ip A1:1 C420jpeg\nFRAME\n")
        f.write(bytes(rng.randrange(256) for _ in range(32 * 16 * 3 // 2)))
    return path


def filtered_alike(tool, reference_tool, work):
    """Runs `tool` from an unrelated folder and checks that it filters a frame
    as `reference_tool` does (and that filtering changed it)."""
    source = write_stream(os.path.join(work, "in.y4m"))
    elsewhere = fresh_folder(os.path.join(work, "elsewhere"))
    out = os.path.join(work, "out.y4m")
    expected = os.path.join(work, "expected.y4m")
    run([tool, "--quiet", source, out], cwd=elsewhere)
    run([reference_tool, "--quiet", source, expected])
    with open(out, "rb") as a, open(expected, "rb") as b, open(source, "rb") as c:
        got, want, original = a.read(), b.read(), c.read()
    expect(got == want, f"{tool} filtered the frame differently from {reference_tool}")
    expect(got != original, f"{tool} left the frame as it was")


def main(check):
    """Runs check(sys.argv[1:]) and reports its outcome as ctest reads it."""
    try:
        check(sys.argv[1:])
    except CheckFailed as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
    print("all checks passed")
