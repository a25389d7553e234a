"""The manylinux check: its verdict on the facts of an ELF file, and on a
library and a tool built here, which link the shared C++ runtime and so may
not be tagged."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import manylinux_check  # noqa: E402


def built_files(args):
    """--library FILE --tool FILE at the front of the command line, and the rest."""
    built = {}
    while len(args) >= 2 and args[0] in ("--library", "--tool"):
        built[args[0][2:]] = args[1]
        args = args[2:]
    return built, args


BUILT, UNITTEST_ARGS = built_files(sys.argv[1:])


def facts(versions=(), needed=("libc.so.6",), machine="Advanced Micro Devices X86-64", interpreter=None):
    return {"machine": machine, "interpreter": interpreter, "needed": list(needed), "versions": list(versions)}


class Verdicts(unittest.TestCase):
    def test_each_rule(self):
        cases = [
            ("the policy's own glibc", facts([("libc.so.6", "GLIBC_2.31"), ("libm.so.6", "GLIBC_2.29")]), []),
            ("one glibc release too new", facts([("libc.so.6", "GLIBC_2.32")]), ["GLIBC_2.32"]),
            ("a glibc version compared by number, not text", facts([("libc.so.6", "GLIBC_2.4")]), []),
            ("glibc's private symbols", facts([("ld-linux-x86-64.so.2", "GLIBC_PRIVATE")]), ["GLIBC_PRIVATE"]),
            ("any C++ runtime version", facts([("libstdc++.so.6", "GLIBCXX_3.4")], ["libstdc++.so.6"]),
             ["libstdc++.so.6", "GLIBCXX_3.4"]),
            ("the C++ ABI", facts([("libstdc++.so.6", "CXXABI_1.3")]), ["CXXABI_1.3"]),
            ("libgcc_s up to GCC 7", facts([("libgcc_s.so.1", "GCC_7.0.0")], ["libgcc_s.so.1"]), []),
            ("libgcc_s past GCC 7", facts([("libgcc_s.so.1", "GCC_12.0.0")], ["libgcc_s.so.1"]), ["GCC_12.0.0"]),
            ("the allowed libraries and the loader",
             facts(needed=["libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "ld-linux-x86-64.so.2"]), []),
            ("another library", facts(needed=["libz.so.1"]), ["libz.so.1"]),
            ("another machine's loader", facts(needed=["ld-linux-aarch64.so.1"]), ["ld-linux-aarch64.so.1"]),
            ("another machine", facts(machine="AArch64"), ["built for AArch64"]),
            ("the standard interpreter", facts(interpreter="/lib64/ld-linux-x86-64.so.2"), []),
            ("another interpreter", facts(interpreter="/opt/ld.so"), ["/opt/ld.so"]),
        ]
        for what, given, expected in cases:
            with self.subTest(what):
                found = manylinux_check.faults(given, "x86_64", "2.31")
                self.assertEqual(len(found), len(expected), found)
                for text, fault in zip(expected, found):
                    self.assertIn(text, fault)

    def test_highest_glibc_by_number(self):
        self.assertEqual(manylinux_check.highest_glibc(facts([("libc.so.6", "GLIBC_2.9"), ("libc.so.6", "GLIBC_2.17"),
                                                              ("libc.so.6", "GLIBC_PRIVATE")])), "GLIBC_2.17")


class BuiltHere(unittest.TestCase):
    def test_refused_for_the_shared_cxx_runtime(self):
        self.assertEqual(set(BUILT), {"library", "tool"}, "name both with --library and --tool")
        for name, path in BUILT.items():
            with self.subTest(name):
                found = manylinux_check.faults(manylinux_check.read_elf(path), "x86_64", "2.31")
                self.assertTrue(any("libstdc++.so.6" in fault for fault in found), found)
                self.assertTrue(any("GLIBCXX_" in fault for fault in found), found)


if __name__ == "__main__":
    # manylinux_check_test.py --library FILE --tool FILE [unittest options]
    unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=2)
