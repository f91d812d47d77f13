#!/usr/bin/env python3
"""The format check on a small made-up tree: what it accepts and what it refuses."""
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent
CHECK = TOOLS / "check_format.py"
STYLE = TOOLS.parent / ".clang-format"
CLANG_FORMAT = sys.argv[1] if len(sys.argv) > 1 else "clang-format-19"

FORMATTED = '#include "a/b.h"\n#include "a/c.h"\n\nnamespace a {\n\nint twice(int x) {\n    return 2 * x;\n}\n\n}  // namespace a\n'


def run_check(text, style_extra=""):
    with tempfile.TemporaryDirectory() as root:
        (Path(root) / ".clang-format").write_text(STYLE.read_text() + style_extra)
        folder = Path(root) / "src" / "a"
        folder.mkdir(parents=True)
        (folder / "ok.h").write_text("#pragma once\n\nint twice(int x);\n")
        (folder / "x.cpp").write_text(text)
        result = subprocess.run([sys.executable, str(CHECK), CLANG_FORMAT, root, "src"], capture_output=True,
                                text=True)
        return result.returncode, result.stdout


class CheckFormatTest(unittest.TestCase):
    def test_cases(self):
        # The file the output must name, if it fails.
        cases = [
            ("a formatted tree passes", FORMATTED, "", 0, None),
            ("one line indented wrongly", FORMATTED.replace("    return", "  return"), "", 1, "x.cpp"),
            ("an operator without its spaces", FORMATTED.replace("2 * x", "2*x"), "", 1, "x.cpp"),
            ("two includes out of order", FORMATTED.replace('"a/b.h"', '"a/d.h"'), "", 1, "x.cpp"),
            # clang-format then checks no file, and its error names none of them.
            ("a style file it cannot read", FORMATTED, "NoSuchOption: true\n", 1, ".clang-format"),
        ]
        for name, text, style_extra, code, named in cases:
            with self.subTest(name):
                returncode, out = run_check(text, style_extra)
                self.assertEqual(returncode, code, out)
                if named:
                    self.assertIn(named, out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
