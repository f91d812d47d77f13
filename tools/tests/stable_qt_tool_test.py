#!/usr/bin/env python3
"""The generator wrapper writes the same text in every folder and on every run, and moves only declarations.

stable_qt_tool_test.py RCC: RCC is the rcc the build runs (the wrapper).
"""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parent.parent.parent / "cmake" / "stable_qt_tool.py"
RCC = sys.argv[1] if len(sys.argv) > 1 else None


def load_tool():
    spec = importlib.util.spec_from_file_location("stable_qt_tool", TOOL)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# A compiled function as qmlcachegen writes it: its register declarations, then its statements.
HEAD = "wrapCall(aotContext, dataPtr, argumentsPtr, [](void **argumentsPtr) {\nQ_UNUSED(argumentsPtr)\n"
TAIL = "});}\n"


class DeclarationFilterTest(unittest.TestCase):
    def test_cases(self):
        sorted_declarations = load_tool().sorted_declarations
        cases = [
            ("a run of declarations is sorted", "double r7_1;\nQObject *r2_1;\nbool r10_1;\n",
             "QObject *r2_1;\nbool r10_1;\ndouble r7_1;\n"),
            ("every kind of type the generator declares",
             "const QMetaObject *r4_0;\nQQmlListProperty<QObject> r3_0;\nQList<QString> r1_0;\nfloat r2_0;\n",
             "QList<QString> r1_0;\nQQmlListProperty<QObject> r3_0;\nconst QMetaObject *r4_0;\nfloat r2_0;\n"),
            # Sorted with its neighbours, the return would come before the uint.
            ("a return after the declarations stays last", "uint r2_0;\nQObject *r1_0;\nreturn r1_0;\n",
             "QObject *r1_0;\nuint r2_0;\nreturn r1_0;\n"),
            ("a return between two runs stays between them", "bool r3_0;\nreturn r3_0;\nbool r1_0;\n",
             "bool r3_0;\nreturn r3_0;\nbool r1_0;\n"),
            ("statements that read like declarations stay", "int r1_0;\ndelete r9_0;\ndefault: r2_0;\nint r0_0;\n",
             "int r1_0;\ndelete r9_0;\ndefault: r2_0;\nint r0_0;\n"),
        ]
        for name, body, expected in cases:
            with self.subTest(name):
                self.assertEqual(sorted_declarations(HEAD + body + TAIL), HEAD + expected + TAIL)


def made_up_resource(folder, stamp):
    """A resource file and the file it lists, modified at the time stamp."""
    folder.mkdir(exist_ok=True)
    (folder / "made_up.qrc").write_text('<RCC><qresource prefix="/"><file>icon.svg</file></qresource></RCC>\n')
    (folder / "icon.svg").write_text("<svg/>\n")
    os.utime(folder / "icon.svg", (stamp, stamp))
    return folder / "made_up.qrc"


def run_rcc(resource):
    output = resource.with_suffix(".cpp")
    subprocess.run([RCC, "--name", "made_up", "--output", str(output), str(resource)], check=True)
    return output.read_text()


@unittest.skipIf(RCC is None, "needs the build's rcc")
class ResourceStampTest(unittest.TestCase):
    """A clone's files carry the time it was made, which rcc would write into its output. (The output's comments
    name the files' folder, which the preprocessor drops: tools/check_cache_keys.py sees to that.)"""

    def test_a_file_touched_gives_the_same_text(self):
        with tempfile.TemporaryDirectory() as root:
            folder = Path(root)
            written = run_rcc(made_up_resource(folder, 1_500_000_000))
            self.assertIn("made_up", written)
            self.assertEqual(run_rcc(made_up_resource(folder, 1_700_000_000)), written)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
