#!/usr/bin/env python3
"""The module check on small made-up trees: what it accepts and what it refuses."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "check_module_deps.py"


def run_check(modules, table_rows, includes=None, tools=()):
    """modules: name -> deps; table_rows: first cells of the module table, top first; includes: file -> headers,
    a file named by its module alone meaning its x.cpp; tools: folders of tools/."""
    with tempfile.TemporaryDirectory() as root:
        src = Path(root) / "src"
        for name, deps in modules.items():
            folder = src / name
            folder.mkdir(parents=True)
            (folder / "CMakeLists.txt").write_text(f"tavix_module({name}\n  SOURCES x.cpp\n  DEPS {' '.join(deps)}\n)\n")
            (folder / "x.cpp").write_text("")
        for file, headers in (includes or {}).items():
            path = src / (file + "/x.cpp" if "/" not in file else file)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{h}"\n' for h in headers))
        for tool in tools:
            (Path(root) / "tools" / tool).mkdir(parents=True)
        doc = Path(root) / "docs" / "architecture.md"
        doc.parent.mkdir()
        rows = "".join(f"| {cell} | job | deps |\n" for cell in table_rows)
        doc.write_text("# A\n\n## Modules\n\n| module | job | depends on |\n|---|---|---|\n" + rows + "\n## Later\n")
        result = subprocess.run([sys.executable, str(CHECK), str(src), str(doc)], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckModuleDepsTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("dependencies point up the table", {"low": [], "high": ["low"]}, ["`low`", "`high`"], None, 0, ""),
            ("a dependency runs up the order", {"low": [], "high": ["low"]}, ["`high`", "`low`"], None, 1,
             "high depends on low, which does not stand above it"),
            ("modules of one row may not depend on each other", {"a": [], "b": ["a"]}, ["`a`, `b`"], None, 1,
             "b depends on a, which does not stand above it"),
            ("a module without a row", {"low": [], "new": ["low"]}, ["`low`"], None, 1,
             "module new has no row in the module table"),
            ("a sub-module named with its folder", {"low": [], "low_sub": ["low"]},
             ["`low`", "`low_sub` (`low/sub`)"], None, 0, ""),
            ("an include without the dependency", {"low": [], "high": []}, ["`low`", "`high`"],
             {"high": ["low/x.h"]}, 1, "includes low/x.h of module low, which high does not depend on"),
            ("a test fake may include a test tool", {"low": []}, ["`low`"],
             {"low/testing/fake.h": ["tool/server.h"], "low/tests/t.cpp": ["low/testing/fake.h"]}, 0, ""),
            ("product code includes a test fake", {"low": []}, ["`low`"], {"low": ["low/testing/fake.h"]}, 1,
             "low/x.cpp: product code includes the test code low/testing/fake.h"),
            ("product code includes a test tool", {"low": []}, ["`low`"], {"low": ["tool/server.h"]}, 1,
             "low/x.cpp: product code includes the test code tool/server.h"),
        ]
        for name, modules, rows, includes, code, message in cases:
            with self.subTest(name):
                got_code, out = run_check(modules, rows, includes, tools=("tool",))
                self.assertEqual(got_code, code, out)
                self.assertIn(message, out)


if __name__ == "__main__":
    unittest.main()
