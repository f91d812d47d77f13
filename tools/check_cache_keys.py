#!/usr/bin/env python3
"""Fails when what the compiler cache hashes for a compile would differ in a clone in another folder.

scripts/build sets CCACHE_BASEDIR to the checkout and CCACHE_NOHASHDIR, so the cache sees an argument's
path under the checkout relative to the build folder, and ignores the working directory that g++ writes
into the preprocessed text for debug info. What must then hold, for the compiles of a few targets that
have every kind of source (batches of sources and of tests, moc's and qmlcachegen's output, rcc's, Qt's
type registrations and plugin loaders): neither the arguments nor the preprocessed text name the
checkout's or the build's folder, and qmlcachegen writes the same text when run again.

Usage: check_cache_keys.py SOURCE_DIR BUILD_DIR NINJA TARGET...
(each TARGET with the targets Qt makes beside it: <TARGET>_resources_<n>, <TARGET>plugin, ...)
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Options whose next argument, or the rest of the argument itself, is a path the cache makes relative.
PATH_OPTIONS = ("-I", "-isystem", "-iquote", "-idirafter", "-include", "-imacros", "-MF", "-MT", "-MQ", "-o")
# g++'s line after the first of the preprocessed text, naming its working directory.
WORKING_DIRECTORY_LINE = re.compile(r'^# \d+ ".*//"$')


def relative(path, base, cwd):
    """The path as the cache hashes it: relative to the working directory when it lies under base."""
    if os.path.isabs(path) and (path == base or path.startswith(base + os.sep)):
        return os.path.relpath(path, cwd)
    return path


def as_cached(arguments, base, cwd):
    out = []
    take_path = False
    for argument in arguments:
        if take_path:
            out.append(relative(argument, base, cwd))
            take_path = False
        elif argument in PATH_OPTIONS:
            out.append(argument)
            take_path = True
        else:
            option = next((o for o in PATH_OPTIONS if argument.startswith(o) and len(argument) > len(o)), None)
            if option and os.path.isabs(argument[len(option):]):
                out.append(option + relative(argument[len(option):], base, cwd))
            else:
                out.append(relative(argument, base, cwd))
    return out


def preprocessor_arguments(arguments):
    """The compile's arguments with the object and dependency outputs taken out, and -E in place of -c."""
    out = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument in ("-c", "-MD", "-MMD"):
            continue
        else:
            out.append(argument)
    return out + ["-E"]


def folders_named(text, folders):
    return [folder for folder in folders if folder in text]


def check_compile(entry, base, folders):
    """Problems of one compile: arguments or preprocessed lines that name a folder."""
    cwd = entry["directory"]
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    if os.path.basename(arguments[0]) == "ccache":
        arguments = arguments[1:]
    cached = as_cached(arguments, base, cwd)
    problems = [f"{entry['file']}: argument {a}" for a in cached[1:] if folders_named(a, folders)]
    result = subprocess.run(preprocessor_arguments(cached), cwd=cwd, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        return problems + [f"{entry['file']}: the preprocessor failed: {result.stderr.strip()[:500]}"]
    for number, line in enumerate(result.stdout.splitlines(), 1):
        if WORKING_DIRECTORY_LINE.match(line) and number <= 3:
            continue
        if folders_named(line, folders):
            problems.append(f"{entry['file']}: preprocessed line {number}: {line.strip()[:300]}")
            break
    return problems


def qmlcachegen_runs_alike(entries, ninja, build):
    """Problems when a QML file's C++ differs between two runs of qmlcachegen."""
    batches = [e["file"] for e in entries if "_qml_batches/" in e["file"]]
    if not batches:
        return ["no batch of qmlcachegen's output among the compiles checked"]
    with open(batches[0], encoding="utf-8") as batch:
        first = re.search(r'#include "([^"]+)"', batch.read()).group(1)
    output = os.path.normpath(os.path.join(os.path.dirname(batches[0]), first))
    commands = subprocess.run([ninja, "-C", build, "-t", "commands", os.path.relpath(output, build)],
                              capture_output=True, text=True, check=True).stdout.splitlines()
    command = commands[-1]
    if output not in command:
        return [f"{output}: no command found that writes it"]
    with tempfile.TemporaryDirectory() as temp:
        again = os.path.join(temp, "again.cpp")
        subprocess.run(command.replace(output, again), shell=True, check=True, cwd=build)
        with open(output, encoding="utf-8") as built, open(again, encoding="utf-8") as rerun:
            if built.read() != rerun.read():
                return [f"{output}: qmlcachegen wrote other text when run again"]
    return []


def main():
    source, build, ninja, targets = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    source, build = os.path.abspath(source), os.path.abspath(build)
    folders = sorted({source, build, os.path.realpath(source), os.path.realpath(build)}, key=len, reverse=True)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        everything = json.load(file)
    # A target's own compiles and those of the targets Qt makes beside it (resources, QML plugin and loader).
    made = re.compile("/CMakeFiles/(" + "|".join(map(re.escape, targets)) +
                      r")(_resources_\d+|_qmlcache|plugin|plugin_init)?\.dir/")
    entries = [e for e in everything if made.search(e.get("output") or e.get("command", ""))]
    if not entries:
        print(f"no compiles of {' '.join(targets)} in {build}")
        return 1
    base = os.path.realpath(source) if os.path.realpath(build).startswith(os.path.realpath(source)) else source
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for found in pool.map(lambda e: check_compile(e, base, folders), entries) for p in found]
    problems += qmlcachegen_runs_alike(entries, ninja, build)
    for problem in problems:
        print(problem)
    print(f"{len(entries)} compiles of {', '.join(targets)} checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
