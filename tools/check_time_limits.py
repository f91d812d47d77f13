#!/usr/bin/env python3
"""Fails when a test of the build tree sets no time limit of its own.

A plain ctest gives a test without a TIMEOUT property none at all, so a hang
there stalls the whole run; scripts/test's --timeout is only a last resort.

Usage: check_time_limits.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def main() -> int:
    ctest, build = sys.argv[1], sys.argv[2]
    shown = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                           check=True, capture_output=True, text=True).stdout
    tests = json.loads(shown)["tests"]
    without = [t["name"] for t in tests
               if not any(p["name"] == "TIMEOUT" and float(p["value"]) > 0 for p in t.get("properties", []))]
    for name in without:
        print(f"{name}: no TIMEOUT property")
    if not tests:
        print("no tests found")
        return 1
    return 1 if without else 0


if __name__ == "__main__":
    sys.exit(main())
