#!/usr/bin/env python3
"""Fails when a module includes a header of a module it does not depend on.

Each module declares its dependencies in its CMakeLists.txt
(tavix_module(name ... DEPS a b ...)); this reads those declarations, follows
them transitively, and checks every #include "x/y.h" under the module's folder
against them. It also refuses dependency cycles, and a dependency on a module
that does not stand above in the module table of docs/architecture.md (the
layer order), or a module that has no row there. Test code (a file under a
module's tests/, testing/ or bench/ folder) may include test_support; product code may include
neither a test fake (a header under a testing/ folder) nor a test tool of tools/.

Usage: check_module_deps.py [SRC [ARCHITECTURE_MD]]
"""
import re
import sys
from pathlib import Path

MODULE_RE = re.compile(r"tavix_module\(\s*(\w+)(.*?)\)", re.S)
KEYWORDS = {"SOURCES", "DEPS", "LIBS"}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A module's folders of test code: its tests, its test fakes, its benchmark programs.
TEST_FOLDERS = {"tests", "testing", "bench"}


def parse_modules(src: Path):
    modules = {}  # name -> (folder relative to src, deps)
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        for match in MODULE_RE.finditer(cmake.read_text()):
            name, body = match.group(1), match.group(2)
            words = body.split()
            deps, section = [], None
            for word in words:
                if word in KEYWORDS:
                    section = word
                elif section == "DEPS":
                    deps.append(word)
            modules[name] = (cmake.parent.relative_to(src).as_posix(), deps)
    return modules


def closure(name, modules, seen=None, stack=()):
    if name in stack:
        raise SystemExit(f"dependency cycle: {' -> '.join(stack + (name,))}")
    result = set()
    for dep in modules.get(name, ("", []))[1]:
        result.add(dep)
        result |= closure(dep, modules, seen, stack + (name,))
    return result


TABLE_NAME_RE = re.compile(r"`([A-Za-z0-9_]+)`")


def layer_ranks(doc: Path):
    """Each module's row in the "## Modules" table: a dependency must come from a higher row."""
    ranks, row, in_section = {}, 0, False
    for line in doc.read_text().splitlines():
        if line.startswith("## "):
            in_section = line.strip() == "## Modules"
            continue
        if not in_section or not line.startswith("|"):
            continue
        cells = line.split("|")
        if len(cells) < 3 or set(cells[1].strip()) <= {"-", ":"}:
            continue  # the rule under the header
        names = TABLE_NAME_RE.findall(cells[1])
        if not names:
            continue  # the header row
        for name in names:
            ranks.setdefault(name, row)
        row += 1
    return ranks


def layer_problems(modules, ranks, doc_name):
    problems = []
    for name, (_, deps) in sorted(modules.items()):
        if name not in ranks:
            problems.append(f"module {name} has no row in the module table of {doc_name}")
            continue
        for dep in deps:
            if dep in ranks and ranks[dep] >= ranks[name]:
                problems.append(f"{name} depends on {dep}, which does not stand above it in {doc_name}")
    return problems


def owner_of(path: str, folders):
    """The module whose folder is the longest prefix of `path`."""
    best = None
    for folder, name in folders.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, name)
    return best[1] if best else None


def main():
    src = Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    doc = Path(sys.argv[2]) if len(sys.argv) > 2 else src.resolve().parent / "docs" / "architecture.md"
    modules = parse_modules(src)
    folders = {folder: name for name, (folder, _) in modules.items()}
    folders["test_support"] = "test_support"
    tool_roots = {p.name for p in (src.resolve().parent / "tools").glob("*") if p.is_dir()}
    problems = []
    for name, (folder, _) in sorted(modules.items()):
        allowed = closure(name, modules) | {name}
        for source in sorted((src / folder).rglob("*")):
            if source.suffix not in {".h", ".cpp"}:
                continue
            rel = source.relative_to(src).as_posix()
            if owner_of(rel, folders) != name:
                continue  # belongs to a sub-module
            in_tests = any(part in TEST_FOLDERS for part in Path(rel).relative_to(folder).parts[:-1])
            for include in INCLUDE_RE.findall(source.read_text(errors="replace")):
                if not in_tests and ("/testing/" in include or include.split("/")[0] in tool_roots):
                    problems.append(f"{rel}: product code includes the test code {include}")
                    continue
                target = owner_of(include, folders)
                if target is None or target in allowed:
                    continue
                if in_tests and target == "test_support":
                    continue
                problems.append(f"{rel}: includes {include} of module {target}, which {name} does not depend on")
    problems += layer_problems(modules, layer_ranks(doc), "docs/architecture.md")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(modules)} modules, includes follow the declared dependencies, which follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
