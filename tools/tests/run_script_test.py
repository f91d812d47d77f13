#!/usr/bin/env python3
"""scripts/run as a person uses it without a display: it builds the client alone, not the test programs beside
it, and starts it on a virtual X server; Ctrl+C in the terminal (SIGINT to the terminal's foreground group)
reaches the client, which quits cleanly, and the server then stops, leaving no folder of the run behind and no
file of the client's crash monitor in the runtime folder.

Run in a made-up checkout: the script itself, the real scripts/build and the built tree, a scripts/setup that
installs nothing, and a cmake on PATH that notes what it was asked to build and builds nothing; what that would
have built is read from the tree's build graph.

run_script_test.py SOURCE BUILD NINJA
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SOURCE = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
BUILD = Path(sys.argv[2] if len(sys.argv) > 2 else "build").resolve()
NINJA = sys.argv[3] if len(sys.argv) > 3 else "ninja"
CLIENT = BUILD / "src" / "app" / "tavix"
# What the script and this test run; where one is missing the test skips (SKIP_RETURN_CODE), unless
# TAVIX_EVERY_TOOL_INSTALLED says the set-up installed every tool.
TOOLS = ["Xvfb", "xauth", "mcookie", "xdotool"]
SKIPPED = 77
# Far longer than a start or a quit takes on a loaded machine.
LIMIT = 60

NOTING_CMAKE = """#!/bin/sh
printf '%s\\n' "$*" >>"$CMAKE_CALLS"
"""


def children(pid):
    try:
        return [int(c) for c in Path(f"/proc/{pid}/task/{pid}/children").read_text().split()]
    except OSError:
        return []


def program_of(pid):
    try:
        return os.path.realpath(f"/proc/{pid}/exe")
    except OSError:
        return ""


def environment_of(pid):
    entries = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
    return dict(e.decode(errors="replace").split("=", 1) for e in entries if b"=" in e)


def running(pid):
    """Alive and not yet reaped as a zombie."""
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_for(condition, what, out):
    end = time.monotonic() + LIMIT
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"{what} within {LIMIT} s:\n{out.read_text()}")


class RunScriptTest(unittest.TestCase):
    def test_it_builds_the_client_alone_and_ctrl_c_quits_it_cleanly(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder) / "checkout"
            (root / "scripts").mkdir(parents=True)
            (root / "scripts" / "run").symlink_to(SOURCE / "scripts" / "run")
            (root / "scripts" / "build").symlink_to(SOURCE / "scripts" / "build")
            (root / "scripts" / "setup").write_text("#!/bin/sh\n")
            (root / "scripts" / "setup").chmod(0o755)
            (root / "build").symlink_to(BUILD)
            shims = Path(folder) / "bin"
            shims.mkdir()
            (shims / "cmake").write_text(NOTING_CMAKE)
            (shims / "cmake").chmod(0o755)
            temp = Path(folder) / "temp"
            temp.mkdir()
            runtime = Path(folder) / "runtime"
            runtime.mkdir(mode=0o700)
            calls = Path(folder) / "cmake-calls"
            # A person's terminal: no display, nor the test run's offscreen platform.
            unset = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND")
            env = {k: v for k, v in os.environ.items() if k not in unset}
            env.update(PATH=f"{shims}{os.pathsep}{env.get('PATH', '')}", TMPDIR=str(temp), CMAKE_CALLS=str(calls),
                       XDG_RUNTIME_DIR=str(runtime))
            out = Path(folder) / "out"
            with open(out, "w") as log:
                # A group of its own, as a terminal's foreground job.
                run = subprocess.Popen([str(root / "scripts" / "run"), "--home", str(Path(folder) / "home")],
                                       env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
                try:
                    self.ctrl_c_quits(run, out)
                finally:
                    if run.poll() is None:
                        os.killpg(run.pid, signal.SIGKILL)
                        run.wait()
            self.assertEqual(list(temp.iterdir()), [], "the run left its folder behind")
            # The crash monitor has a session of its own and ends on the client's end, removing its files; the
            # single-instance lock belongs to the home, not to the run.
            def monitor_files():
                return sorted(f.name for f in runtime.iterdir() if ".crash" in f.name)

            try:
                wait_for(lambda: not monitor_files(), "the crash monitor's files stayed", out)
            except AssertionError:
                self.fail(f"the runtime folder still holds {monitor_files()} of a client that is gone")
            self.builds_the_client_alone(calls.read_text().splitlines() if calls.exists() else [])

    def ctrl_c_quits(self, run, out):
        def started():
            found = {program_of(c): c for c in children(run.pid)}
            server = next((p for name, p in found.items() if os.path.basename(name) == "Xvfb"), None)
            client = found.get(str(CLIENT.resolve()))
            return (client, server) if client and server else None

        client, server = wait_for(started, "the client and its virtual X server did not start", out)
        x = environment_of(client)
        x_env = dict(os.environ, DISPLAY=x["DISPLAY"], XAUTHORITY=x["XAUTHORITY"])

        def window_shown():
            shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(client)], env=x_env,
                                   capture_output=True, text=True)
            return shown.returncode == 0 and shown.stdout.strip()

        wait_for(window_shown, "the client showed no window", out)
        os.killpg(run.pid, signal.SIGINT)
        try:
            code = run.wait(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"scripts/run did not end within {LIMIT} s of Ctrl+C:\n{out.read_text()}")
        said = out.read_text()
        self.assertEqual(code, 0, f"the client did not quit cleanly at Ctrl+C:\n{said}")
        self.assertNotIn("connection broke", said, "the client lost its X server")
        self.assertFalse(running(client), "the client outlived scripts/run")
        self.assertFalse(running(server), "the virtual X server outlived the client")

    def builds_the_client_alone(self, calls):
        builds = [call.split() for call in calls if call.startswith("--build")]
        self.assertEqual(len(builds), 1, f"scripts/run asked cmake for: {calls}")
        args = builds[0]
        # cmake --build DIR [options] [--target T...]: no target is the default build, with every test program.
        targets = args[args.index("--target") + 1:] if "--target" in args else []
        commands = subprocess.run([NINJA, "-C", str(BUILD), "-t", "commands", *targets], capture_output=True,
                                  text=True, check=True).stdout
        linked = set(re.findall(r" -o (\S+)", commands))
        self.assertIn("src/app/tavix", linked, f"scripts/run did not build the client ({args})")
        tests = sorted(o for o in linked if re.search(r"(_tests|_bench)$", o) or o.startswith("tests/"))
        self.assertEqual(tests, [], f"scripts/run builds test programs too ({args})")


if __name__ == "__main__":
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"{', '.join(missing)} not installed")
        sys.exit(1 if os.environ.get("TAVIX_EVERY_TOOL_INSTALLED") else SKIPPED)
    unittest.main(argv=sys.argv[:1])
