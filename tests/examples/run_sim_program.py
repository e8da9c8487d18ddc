#!/usr/bin/env python3
"""Assembles a device program of examples/ and runs it on the simulator.

    run_sim_program.py ZQASM SIMVM SOURCE.zqs LINE [FILE...]

The FILEs (a resource library, say) are copied into the program's folder,
where a device program finds its files under simvm --run; the run passes when
the program's standard output holds LINE (UTF-8) and it ends waiting for a key
(status 125), as the program does after showing its screen.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    zqasm, simvm, source = (os.path.abspath(a) for a in argv[1:4])
    line = argv[4]
    with tempfile.TemporaryDirectory() as tmp:
        for name in argv[5:]:
            shutil.copy(name, tmp)
        program = os.path.join(tmp, "test.bin")
        if subprocess.run([zqasm, source, program]).returncode != 0:
            print("zqasm refused " + source)
            return 1
        run = subprocess.run([simvm, "--run", program, "--timeout", "10"],
                             capture_output=True, cwd=tmp)
        output = run.stdout.decode("utf-8", "replace")
        failed = False
        if line not in output.splitlines():
            print("standard output lacks the line " + line + ":\n" + output)
            failed = True
        if run.returncode != 125:
            print("simvm ended with %d, not 125 (waiting for a key)" % run.returncode)
            failed = True
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
