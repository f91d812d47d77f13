#!/usr/bin/env python3
"""The configure's check of the names TAVIX_ONLY and TAVIX_TESTS give, on a small made-up tree: a misspelt
name must stop the configure, since it would otherwise build and run none of the tests it meant.

build_names_test.py CMAKE
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

MODULE_RULES = Path(__file__).resolve().parent.parent.parent / "cmake" / "TavixModule.cmake"
CMAKE = sys.argv[1] if len(sys.argv) > 1 else "cmake"

# Two module folders and a test program of one of them; no language, so a configure takes a fraction of a second.
MADE_UP_ROOT = f"""cmake_minimum_required(VERSION 3.25)
project(made_up NONE)
include({MODULE_RULES.as_posix()})
add_subdirectory(src/base)
add_subdirectory(src/room)
tavix_limit_build()
"""


def configure(options):
    with tempfile.TemporaryDirectory() as root:
        (Path(root) / "CMakeLists.txt").write_text(MADE_UP_ROOT)
        room_program = "set_property(GLOBAL APPEND PROPERTY TAVIX_TEST_PROGRAMS room_threads)\n"
        for folder, listing in [("base", ""), ("room", room_program)]:
            (Path(root) / "src" / folder).mkdir(parents=True)
            (Path(root) / "src" / folder / "CMakeLists.txt").write_text(listing)
        build = str(Path(root) / "build")
        result = subprocess.run([CMAKE, "-G", "Ninja", "-S", root, "-B", build, *options], capture_output=True,
                                text=True)
        return result.returncode, result.stdout + result.stderr


class BuildNamesTest(unittest.TestCase):
    def test_cases(self):
        # The name the error must give, if the configure stops.
        cases = [
            ("folders and a test program", ["-DTAVIX_TESTS=base;room_threads"], 0, None),
            ("a folder to build alone", ["-DTAVIX_ONLY=room"], 0, None),
            ("a misspelt folder among the tests", ["-DTAVIX_TESTS=base;rom"], 1,
             "TAVIX_TESTS: no module folder or test program is named rom"),
            ("a misspelt test program", ["-DTAVIX_TESTS=room_thread"], 1, "named room_thread"),
            ("a misspelt folder to build alone", ["-DTAVIX_ONLY=bse"], 1,
             "TAVIX_ONLY: no module folder under src/ is named bse"),
            ("a test program is no folder to build alone", ["-DTAVIX_ONLY=room_threads"], 1, "named room_threads"),
        ]
        for name, options, code, named in cases:
            with self.subTest(name):
                returncode, out = configure(options)
                self.assertEqual(returncode, code, out)
                if named:
                    self.assertIn(named, " ".join(out.split()))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
