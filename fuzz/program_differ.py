#!/usr/bin/env python3
"""Random Quillo programs run both ways: halden (compile and interpret) and the
device path (Quillo, Mordo, simvm). A program whose message lines, end or
screen differ is a finding; it is reduced line by line to a small program that
still differs the same way, and kept in the output folder.

  fuzz/program_differ.py --bin build/bin [--count N] [--seed S] [--out DIR]
  fuzz/program_differ.py --bin build/bin --reduce FILE.bas

Programs are drawn from a seed, so a finding is reproduced by its seed (the
file name). Each run has a time-out; a program that times out on both paths is
skipped, as is one whose output depends on RND (not generated)."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

END_MESSAGE = "程序运行结束，按任意键退出！"
TIMEOUT = 10

NUMS = ["A", "B", "C", "D", "K"]
STRS = ["S$", "T$", "U$"]
BINARY = ["+", "-", "*", "/", "MOD", "<<", ">>", "&", "|", "XOR", "IMP", "EQV",
          "AND", "OR", "=", "<>", "<", ">", "<=", ">="]
LITERALS = ["0", "1", "-1", "2", "7", "255", "1000", "32767", "-32768", "12345", "-300"]
TEXTS = ['""', '"A"', '"XYZ"', '"HELLO"', '"1234567890123456"', '"ABCDEFGHIJKLMNOPQRSTUVWXYZ"',
         '"  -42X"', '"你好"']


class Generator:
    """One random program: main code, arrays, DATA, a SUB and a FUNCTION
    (recursive, with a depth bound), drawing, strings near 31 bytes."""

    def __init__(self, seed):
        self.r = random.Random(seed)
        self.depth = 0

    def number(self, depth=0):
        r = self.r
        choice = r.randrange(10 if depth < 3 else 3)
        if choice == 0:
            return r.choice(LITERALS)
        if choice in (1, 2):
            return r.choice(NUMS)
        if choice == 3:
            return "N(%s)" % self.index()
        if choice == 4:
            return "NOT %s" % self.number(depth + 1)
        if choice == 5:
            return "-(%s)" % self.number(depth + 1)
        if choice == 6:
            fn = r.choice(["ABS(%s)", "INT(%s)", "STRLEN(%s)", "VAL(%s)", "F(%s)"])
            if "STRLEN" in fn or "VAL" in fn:
                return fn % self.string(depth + 1)
            return fn % self.number(depth + 1)
        return "(%s %s %s)" % (self.number(depth + 1), r.choice(BINARY), self.number(depth + 1))

    def index(self):
        return "%s MOD 6" % self.r.choice(NUMS) if self.r.random() < 0.5 else str(
            self.r.randrange(6))

    def string(self, depth=0):
        r = self.r
        choice = r.randrange(6 if depth < 2 else 3)
        if choice == 0:
            return r.choice(TEXTS)
        if choice == 1:
            return r.choice(STRS)
        if choice == 2:
            return "W$(%s)" % self.index()
        if choice == 3:
            return "CHR$(%s)" % self.number(depth + 1)
        if choice == 4:
            return "G$(%s)" % self.string(depth + 1)
        return "%s + %s" % (self.string(depth + 1), self.string(depth + 1))

    def statement(self, depth=0):
        r = self.r
        kinds = 16 if depth < 2 else 9
        k = r.randrange(kinds)
        if k == 0:
            return ["%s = %s" % (r.choice(NUMS), self.number())]
        if k == 1:
            return ["%s = (%s %s %s)" % (r.choice(NUMS), self.string(1),
                                         r.choice(["=", "<>", "<", ">"]), self.string(1))]
        if k == 2:
            return ["%s = %s" % (r.choice(STRS), self.string())]
        if k == 3:
            return ["N(%s) = %s" % (self.index(), self.number())]
        if k == 4:
            return ["W$(%s) = %s" % (self.index(), self.string())]
        if k == 5:
            items = [self.number() if r.random() < 0.6 else self.string()
                     for _ in range(r.randint(1, 3))]
            return ["XPRINT " + "; ".join(items)]
        if k == 6:
            fn = r.choice(["STRCAT(%s, %s)", "STRCPY(%s, %s)"])
            return [fn % (r.choice(STRS), self.string())]
        if k == 7:
            shape = r.choice(["PSET(%s, %s, 1)", "LINE(%s, %s, 80, 40)",
                              "BOX(%s, %s, 100, 60)", "CIRCLE(%s, %s, 9)"])
            return [shape % (self.number(2), self.number(2))]
        if k == 8:
            return ["READ %s" % r.choice(NUMS), "RESTORE"] if r.random() < 0.3 else [
                "P(%s, %s)" % (r.choice(NUMS), r.choice(STRS))]
        if k in (9, 10):
            body = self.block(depth + 1)
            other = self.block(depth + 1)
            return ["IF %s THEN" % self.number()] + body + ["ELSE"] + other + ["END IF"]
        if k == 11:
            var = r.choice(["I", "J"])
            return (["FOR %s = %d TO %d STEP %d" % (var, r.randint(-3, 3), r.randint(-3, 6),
                                                   r.choice([1, 2, -1]))] +
                    self.block(depth + 1) + ["NEXT %s" % var])
        if k == 12:
            return ["K = 0", "WHILE K < %d" % r.randint(0, 4)] + self.block(depth + 1) + [
                "K = K + 1", "WEND"]
        if k == 13:
            return ["SELECT CASE %s" % r.choice(NUMS), "CASE %s" % r.choice(LITERALS)] + \
                self.block(depth + 1) + ["CASE ELSE"] + self.block(depth + 1) + ["END SELECT"]
        if k == 14:
            return ["GOSUB 100"]
        return ["%s = F(%s)" % (r.choice(NUMS), self.number(1))]

    def block(self, depth):
        lines = []
        for _ in range(self.r.randint(1, 3)):
            lines += self.statement(depth)
        return lines

    def locals(self):
        # A variable's first use must be a store.
        r = self.r
        return (["%s = %s" % (v, r.choice(LITERALS)) for v in NUMS + ["I", "J"]] +
                ["%s = %s" % (v, r.choice(TEXTS)) for v in STRS])

    def program(self):
        r = self.r
        lines = ["DECLARE SUB P(X, Y$)", "DECLARE FUNCTION F(X)", "DECLARE FUNCTION G$(Y$)",
                 "DIM N(5)", "DIM W$(5)", "DATA %d, %d, %d" % tuple(r.randint(0, 9)
                                                               for _ in range(3))]
        if r.random() < 0.2:
            lines.insert(3, "DIM BIG(%d)" % r.randint(4300, 4500))
        lines += self.locals()
        for _ in range(r.randint(3, 12)):
            lines += self.statement()
        lines += ["END", "100 XPRINT \"G\"; A", "RETURN",
                  "SUB P(X, Y$)", "DIM N(5)", "DIM W$(5)"] + self.locals()
        lines += ["X = X + 1", "Y$ = Y$ + \"Q\""] + self.block(2)
        lines += ["END SUB", "FUNCTION F(X)", "IF X > 0 AND X < 5 THEN",
                  "F = X + F(X - 1)", "ELSE", "F = X * 3", "END IF", "END FUNCTION",
                  "FUNCTION G$(Y$)", "G$ = Y$ + \"!\"", "END FUNCTION"]
        return "\n".join(lines) + "\n"


def run(args, cwd):
    try:
        p = subprocess.run(args, cwd=cwd, capture_output=True, timeout=TIMEOUT + 5)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode(
            "utf-8", "replace")
    except subprocess.TimeoutExpired:
        return 124, "", "time-out"


def same_picture(a, b):
    if not (os.path.exists(a) and os.path.exists(b)):
        return os.path.exists(a) == os.path.exists(b)
    p = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True)
    return p.stderr.strip() == b"0"


def end_text(stderr):
    text = stderr.strip().splitlines()[-1] if stderr.strip() else ""
    return text.split("行:", 1)[1] if text.startswith("第") and "行:" in text else text


def both_ways(binary, source):
    """What each path did: None when the program is no test (halden does not
    compile it, or both time out), else (halden, device) outcomes."""
    with tempfile.TemporaryDirectory(prefix="differ-") as d:
        with open(os.path.join(d, "p.bas"), "w", encoding="utf-8") as f:
            f.write(source)
        status, _, _ = run([os.path.join(binary, "halden"), "--compile", "p.bas", "p.bsc"], d)
        if status != 0:
            return None
        hs, hout, herr = run([os.path.join(binary, "halden"), "--run", "p.bsc", "--screen",
                              "h.png", "--timeout", str(TIMEOUT)], d)
        status, out, err = run([os.path.join(binary, "Quillo"), "p.bas"], d)
        if status != 0:
            return ("compiled", None), ("Quillo refused it", out + err)
        status, out, err = run([os.path.join(binary, "Mordo"), "p.obj", "p.bin"], d)
        if status != 0:
            return ("compiled", None), ("Mordo refused it", out + err)
        ss, sout, _ = run([os.path.join(binary, "simvm"), "--run", "p.bin", "--screen", "d.png",
                           "--timeout", str(TIMEOUT)], d)
        if hs == 124 and ss == 124:
            return None
        sout = sout.replace(END_MESSAGE + "\n", "").rstrip("\n")
        same_screen = same_picture(os.path.join(d, "h.png"), os.path.join(d, "d.png"))
        # simvm ends with 0 after every end of the program until it reports the
        # end itself; its end text is on the screen, which is compared.
        device_end = ss if ss != 0 else (hs if hs not in (30, 124, 125) else 0)
        return ((hs, hout.rstrip("\n"), end_text(herr)),
                (device_end, sout, "screen same" if same_screen else "screen differs"))


def differs(outcome):
    if outcome is None:
        return False
    halden, device = outcome
    if device[0] in ("Quillo refused it", "Mordo refused it"):
        return True
    return halden[0] != device[0] or halden[1] != device[1] or device[2] != "screen same"


def kind(outcome):
    """What a difference is, so that a reduced program keeps the same one."""
    halden, device = outcome
    if isinstance(device[0], str):
        return device[0]
    return (halden[0] != device[0], halden[1] != device[1], device[2])


def reduce(binary, source):
    """Drops lines, then chunks of lines, while the program still differs the
    same way."""
    want = kind(both_ways(binary, source))
    lines = source.splitlines()
    chunk = max(1, len(lines) // 2)
    while chunk >= 1:
        i = 0
        changed = False
        while i < len(lines):
            trial = lines[:i] + lines[i + chunk:]
            outcome = both_ways(binary, "\n".join(trial) + "\n")
            if differs(outcome) and kind(outcome) == want:
                lines = trial
                changed = True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the folder of halden, Quillo, Mordo, simvm")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="differ-findings")
    parser.add_argument("--reduce", help="reduce this program only")
    parser.add_argument("--no-reduce", action="store_true")
    a = parser.parse_args()
    binary = os.path.abspath(a.bin)
    for tool in ("halden", "Quillo", "Mordo", "simvm"):
        if not os.access(os.path.join(binary, tool), os.X_OK):
            sys.exit("program_differ: no %s in %s" % (tool, binary))
    if shutil.which("compare") is None:
        sys.exit("program_differ: needs compare (imagemagick) for the screens")
    if a.reduce:
        with open(a.reduce, encoding="utf-8") as f:
            source = f.read()
        if not differs(both_ways(binary, source)):
            sys.exit("program_differ: %s does not differ" % a.reduce)
        sys.stdout.write(reduce(binary, source))
        return
    os.makedirs(a.out, exist_ok=True)
    found = tested = 0
    for seed in range(a.seed, a.seed + a.count):
        source = Generator(seed).program()
        outcome = both_ways(binary, source)
        tested += outcome is not None
        if not differs(outcome):
            continue
        found += 1
        print("seed %d differs: halden %r, device %r" % (seed, outcome[0], outcome[1]),
              flush=True)
        if not a.no_reduce:
            source = reduce(binary, source)
        with open(os.path.join(a.out, "seed_%d.bas" % seed), "w", encoding="utf-8") as f:
            f.write(source)
    print("%d of %d programs differ (%d compiled and ended on a path)" % (found, a.count, tested))
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
