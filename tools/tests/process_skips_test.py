#!/usr/bin/env python3
"""How ctest shows a process test that cannot run here: a tool it needs off PATH, it shows as skipped, and where
TAVIX_EVERY_TOOL_INSTALLED says every tool is installed it fails, naming the skip. Read through ctest, on the
programs of the build, both ways a test program is registered: a ctest test a case (gtest's own skip line) and a
whole program as one ctest test (its "[ SKIPPED, NONE FAILED ]" line).

process_skips_test.py CTEST BUILD
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CTEST = sys.argv[1] if len(sys.argv) > 1 else "ctest"
BUILD = Path(sys.argv[2] if len(sys.argv) > 2 else "build").resolve()
EVERY_TOOL = "TAVIX_EVERY_TOOL_INSTALLED"
# The tool both tests need, and the line each program prints when its tests skipped and none failed.
TOOL = "xdotool"
SKIPPED_MARK = "[ SKIPPED, NONE FAILED ]"


def path_without(tool, folder):
    """A PATH of one folder holding a link to every program of PATH but `tool`."""
    folder.mkdir()
    for entry in os.environ.get("PATH", "").split(os.pathsep):
        if not entry or not os.path.isdir(entry):
            continue
        for name in os.listdir(entry):
            link = folder / name
            program = os.path.join(entry, name)
            if name == tool or link.exists() or link.is_symlink() or not os.access(program, os.X_OK):
                continue
            link.symlink_to(program)
    return str(folder)


class ProcessSkipsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = Path(cls.folder.name)
        cls.path = path_without(TOOL, root / "bin")
        # ctest in a folder of its own, so its log does not take the place of the run's that started this one.
        cls.tests = root / "tests"
        cls.tests.mkdir()
        tests = (BUILD / "tests" / "CTestTestfile.cmake").as_posix()
        (cls.tests / "CTestTestfile.cmake").write_text(f'include("{tests}")\n')

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_ctest(self, test, every_tool):
        env = dict(os.environ, PATH=self.path)
        env.pop(EVERY_TOOL, None)
        if every_tool:
            env[EVERY_TOOL] = "1"
        result = subprocess.run([CTEST, "--test-dir", str(self.tests), "-V", "-R", f"^{re.escape(test)}$"], env=env,
                                capture_output=True, text=True, timeout=120)
        out = result.stdout + result.stderr
        verdicts = [line for line in out.splitlines() if f" {test} " in line and "sec" in line]
        self.assertEqual(len(verdicts), 1, f"ctest ran no test {test}:\n{out}")
        return verdicts[0], out

    def test_cases(self):
        # The test, and a line its program prints when it skipped.
        cases = [
            ("process.TypingTest.ACharacterNoKeyOfTheKeymapHoldsIsRefusedByName", "[  SKIPPED ]"),
            ("process.KeyboardWalkTest.Home", SKIPPED_MARK),
        ]
        for test, skipped_line in cases:
            with self.subTest(test, every_tool=False):
                verdict, out = self.run_ctest(test, every_tool=False)
                self.assertIn("Skipped", verdict, f"{TOOL} off PATH, ctest did not show the test as skipped:\n{out}")
                self.assertIn(f"{TOOL} not installed", out)
                self.assertIn(skipped_line, out)
            with self.subTest(test, every_tool=True):
                verdict, out = self.run_ctest(test, every_tool=True)
                self.assertIn("Failed", verdict,
                              f"{TOOL} off PATH and {EVERY_TOOL} set, the test did not fail:\n{out}")
                self.assertIn(f"skipped, but {EVERY_TOOL} says every tool the process tests use is installed", out)
                self.assertNotIn(SKIPPED_MARK, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
