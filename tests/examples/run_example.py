#!/usr/bin/env python3
"""Runs one program of examples/ as the test programs run (programs/README.md).

    run_example.py RUNNER HALDEN [QUILLO MORDO SIMVM] EXAMPLE.bas

An example keeps what it must do in REM lines that the compiler takes as
comments ("REM keys: ...", "REM end: ...", "REM expect: ...", "REM screen:
NAME.png" for examples/screens/NAME.png, "REM only: halden"). They become the
test runner's own lines in a wrapper that names the example, and the runner
does the rest; an example without them is only compiled.
"""
import os
import re
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(rb"^REM (keys|end|expect|screen|only): ?(.*?)\r?$")
RUNS = {b"keys", b"end", b"expect", b"screen"}


def main(argv):
    if len(argv) not in (4, 7):
        print(__doc__)
        return 2
    runner, halden, example = argv[1], argv[2], argv[-1]
    device = argv[3:6] if len(argv) == 7 else []
    with open(example, "rb") as f:
        source = f.read()
    directives = []
    for line in source.split(b"\n"):
        match = DIRECTIVE.match(line)
        if match:
            directives.append((match.group(1), match.group(2)))
    folder = os.path.dirname(os.path.abspath(example))
    with tempfile.TemporaryDirectory() as tmp:
        if not any(name in RUNS for name, _ in directives):
            bsc = os.path.join(tmp, "p.bsc")
            done = subprocess.run([halden, "--compile", example, bsc])
            return 0 if done.returncode == 0 else 1
        # Absolute paths: the runner joins them to its own folder unchanged.
        lines = [b"' program: " + os.path.abspath(example).encode()]
        for name, value in directives:
            if name == b"screen":
                value = os.path.join(folder, "screens", value.decode()).encode()
            lines.append(b"' " + name + b": " + value)
        wrapper = os.path.join(tmp, "example.bas")
        with open(wrapper, "wb") as f:
            f.write(b"\n".join(lines) + b"\n")
        args = [runner, "--halden", halden]
        if device:
            args += ["--device"] + device
        return subprocess.run(args + [wrapper]).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
