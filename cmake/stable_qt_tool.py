#!/usr/bin/env python3
"""Runs one of Qt's generators so that it writes the same text in every folder and on every run, which a
compile of its output needs to hit the compiler cache from another clone.

stable_qt_tool.py TOOL ARGUMENTS...
rcc stamps each file with its modification time, which differs from clone to clone: the stamp is fixed.
qmlcachegen (Qt 6.4) declares a compiled function's registers in an order that changes from run to run:
each run of such declarations is sorted (they have no initialisers, so their order means nothing).
"""

import os
import re
import subprocess
import sys

# A type: words, each a name that may be qualified and take template arguments (const QMetaObject *,
# QQmlListProperty<QObject>). A line that starts with a statement's keyword (return r2_0;) or holds a label or a
# comma outside the arguments is a statement, which must keep its place.
NAME = r"[A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)*(?:<[A-Za-z0-9_:<>, *&]*>)?"
STATEMENT_KEYWORD = r"(?:return|co_return|co_yield|co_await|throw|delete|goto|else|do|case|default)\b"
DECLARATION = re.compile(rf"^(?!{STATEMENT_KEYWORD}){NAME}(?: {NAME})*[ *&]+r[0-9]+_[0-9]+;$")


def sorted_declarations(text):
    lines = text.split("\n")
    out, run = [], []
    for line in lines:
        if DECLARATION.match(line):
            run.append(line)
            continue
        out.extend(sorted(run))
        run = []
        out.append(line)
    out.extend(sorted(run))
    return "\n".join(out)


def main():
    tool, arguments = sys.argv[1], sys.argv[2:]
    environment = dict(os.environ, QT_RCC_SOURCE_DATE_OVERRIDE="1")
    result = subprocess.run([tool, *arguments], env=environment, check=False)
    if result.returncode != 0:
        return result.returncode
    if os.path.basename(tool) == "qmlcachegen" and "-o" in arguments:
        output = arguments[arguments.index("-o") + 1]
        with open(output, encoding="utf-8") as file:
            text = file.read()
        stable = sorted_declarations(text)
        if stable != text:
            with open(output, "w", encoding="utf-8") as file:
                file.write(stable)
    return 0


if __name__ == "__main__":
    sys.exit(main())
