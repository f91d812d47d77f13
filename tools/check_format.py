#!/usr/bin/env python3
"""Fails when a C++ file of the tree differs from what the pinned clang-format makes of it.

The style file sorts the includes of each block, so a misordered include fails here too.

Usage: check_format.py CLANG_FORMAT ROOT [FOLDER ...]   (folders under ROOT; src, tests and tools by default)
"""
import shutil
import subprocess
import sys
from pathlib import Path

BATCH = 200


def cxx_files(root: Path, folders: list[str]) -> list[Path]:
    files = []
    for folder in folders:
        files += [p for p in (root / folder).rglob("*") if p.suffix in (".h", ".cpp") and p.is_file()]
    return sorted(files)


def main() -> int:
    clang_format, root = sys.argv[1], Path(sys.argv[2])
    folders = sys.argv[3:] or ["src", "tests", "tools"]
    if shutil.which(clang_format) is None:
        print(f"{clang_format} is not installed: scripts/setup installs it")
        return 1
    files = cxx_files(root, folders)
    if not files:
        print("no C++ files found")
        return 1
    differing = set()
    unchecked = False
    for start in range(0, len(files), BATCH):
        batch = files[start:start + BATCH]
        result = subprocess.run([clang_format, "--dry-run", "--Werror", f"--style=file:{root / '.clang-format'}",
                                 *map(str, batch)], capture_output=True, text=True, cwd=root)
        if result.returncode != 0:
            print(result.stderr, end="")
            named = {p for p in batch if str(p) in result.stderr}
            differing.update(named)
            # A failure that names no file (a style file it cannot read, say) checked nothing.
            unchecked = unchecked or not named
    if unchecked:
        print(f"{clang_format} failed without checking the files; see its message above")
        return 1
    if differing:
        print(f"{len(differing)} file(s) differ from {clang_format}; "
              f"format them with: {clang_format} -i <file>")
        return 1
    print(f"{len(files)} files formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
