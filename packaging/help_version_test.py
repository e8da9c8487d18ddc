#!/usr/bin/env python3
"""Every program of the suite, as built, answers --help with its usage and
--version with its name and the suite's version, and ends at once: no window
is opened and nothing is started. Run by CTest as "help_and_version".

    help_version_test.py VERSION NAME=PATH...
"""
import os
import subprocess
import sys
import tempfile

# Generous: a program that does not end by then never will.
LIMIT_SECONDS = 20


def run(path, option, env):
    try:
        done = subprocess.run([path, option], stdin=subprocess.DEVNULL, capture_output=True,
                              env=env, timeout=LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return None
    return done


def main():
    version = sys.argv[1]
    programs = [item.split("=", 1) for item in sys.argv[2:]]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        # A program that ignored the option would open its window offscreen and
        # wait there, and find only its own bus and folders.
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env.update(HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, XDG_RUNTIME_DIR=home,
                   QT_QPA_PLATFORM="offscreen", QUILLO_MESSAGE_BOXES="stderr",
                   QUILLO_NAMESPACE="help-version-%d" % os.getpid())
        for name, path in programs:
            for option, check in (("--help", lambda out: out.startswith("usage:")),
                                  ("--version", lambda out: out == "%s %s\n" % (name, version))):
                done = run(path, option, env)
                if done is None:
                    failures.append("%s %s: still running after %d s" %
                                    (name, option, LIMIT_SECONDS))
                    continue
                out = done.stdout.decode("utf-8", "replace")
                if done.returncode != 0 or not check(out):
                    failures.append("%s %s: status %d, printed %r, errors %r" %
                                    (name, option, done.returncode, out[:80],
                                     done.stderr.decode("utf-8", "replace")[:200]))
    for failure in failures:
        print(failure)
    print("%d programs checked, %d failures" % (len(programs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
