#!/usr/bin/env python3
"""The doc tests (docs/README.md gives the page format and the directives).

    doc_tests.py run FILE --halden H --runner R [--device Q M S] [--files DIR]
        FILE is a page (.md) or a program (.bas): every example compiles with
        halden; every one with directives runs through tests' program_runner,
        in halden and, with --device, through Quillo, Mordo and simvm.
    doc_tests.py pages WORDS_PROGRAM REFERENCE_DIR
        every statement and built-in the compiler knows has a page, every
        compile message is on the messages page, every page is well formed.
"""
import os
import re
import subprocess
import sys
import tempfile

import pages as page_file
from pages import edition

DIRECTIVES = ("keys", "end", "expect", "screen", "only", "file")
RUNS = ("keys", "end", "expect", "screen")
DIRECTIVE = re.compile(r"^\s*REM (%s):(.*)$" % "|".join(DIRECTIVES), re.I)
FENCE = re.compile(r"^```(\w[\w-]*)?\s*$")


def read_page(path):
    """(front matter dict, body lines) of a page; raises ValueError."""
    front, body = page_file.read_page(path)
    if front is None:
        raise ValueError("no front matter (--- lines)")
    return front, body


def examples(body):
    """Each ```quillo block of a page: (first line number in the body, text)."""
    found, inside, start, text = [], False, 0, []
    for number, line in enumerate(body, 1):
        fence = FENCE.match(line)
        if fence and not inside:
            inside, start, text = True, number + 1, []
            kind = fence.group(1) or ""
        elif line.startswith("```") and inside:
            inside = False
            if kind == "quillo":
                found.append((start, "\n".join(text) + "\n"))
        elif inside:
            text.append(line)
    return found


def directives(text):
    found = []
    for line in text.splitlines():
        match = DIRECTIVE.match(line)
        if match:
            found.append((match.group(1).lower(), match.group(2).strip()))
    return found


def run_one(name, source, folder, args):
    """Compiles the example and, with directives, runs it both ways. Returns a
    list of failure texts."""
    # Pages give UTF-8, examples/ GB2312; the runner reads its directive lines
    # as UTF-8, so a Chinese expectation must be decoded as what it is.
    try:
        text = source.decode("utf-8")
    except UnicodeDecodeError:
        text = source.decode("gb18030", "replace")
    found = directives(text)
    with tempfile.TemporaryDirectory(prefix="doc_tests.") as work:
        program = os.path.join(work, "p.bas")
        with open(program, "wb") as f:
            f.write(source)
        compiled = subprocess.run([args["halden"], "--compile", "p.bas", "p.bsc"], cwd=work,
                                  capture_output=True)
        if compiled.returncode != 0:
            return ["%s: halden --compile refused it: %s%s" % (
                name, compiled.stdout.decode("utf-8", "replace"),
                compiled.stderr.decode("utf-8", "replace"))]
        if not any(key in RUNS for key, _ in found):
            return []
        # The runner's own format: directive lines that start with ', placed
        # above the program (the runner blanks them before it compiles).
        head = []
        for key, value in found:
            if key == "screen":
                value = os.path.join(folder, "screens", value)
            elif key == "file":
                beside = os.path.join(folder, value)
                value = beside if os.path.exists(beside) else os.path.join(args["files"], value)
            head.append("' %s: %s" % (key, value))
        case = os.path.join(work, "case.bas")
        with open(case, "wb") as f:
            f.write(("\n".join(head) + "\n").encode("utf-8") + source)
        # halden against the expectations, then the device path against them
        # and against halden (the runner's device mode leaves halden's end to
        # the first run).
        command = [args["runner"], "--halden", args["halden"]]
        only = dict(found).get("only", "")
        commands = [] if only == "device" else [command]
        if args["device"] and only != "halden":
            commands.append(command + ["--device"] + args["device"])
        failures = []
        for command in commands:
            ran = subprocess.run(command + [case], capture_output=True)
            if ran.returncode != 0:
                failures.append("%s: %s" % (name, ran.stdout.decode("utf-8", "replace") +
                                            ran.stderr.decode("utf-8", "replace")))
        return failures


def run(path, args):
    folder = os.path.dirname(os.path.abspath(path))
    if path.endswith(".bas"):
        with open(path, "rb") as f:
            cases = [(os.path.basename(path), f.read())]
    else:
        front, body = read_page(path)
        cases = [("%s:%d" % (os.path.basename(path), line + len(front) + 2),
                  text.encode("utf-8")) for line, text in examples(body)]
    failures = []
    for name, source in cases:
        failures += run_one(name, source, folder, args)
    for failure in failures:
        print(failure)
    print("%d examples, %d failed" % (len(cases), len(failures)))
    return 1 if failures else 0


def pages(words_program, folder):
    listed = subprocess.run([words_program], capture_output=True, check=True).stdout
    statements, builtins, messages = [], [], []
    for line in listed.decode("utf-8").splitlines():
        kind, _, rest = line.partition(" ")
        if kind == "statement":
            statements.append(rest)
        elif kind == "builtin":
            builtins.append(rest)
        elif kind == "message":
            messages.append(rest.partition(" ")[2])
    problems, described, names = [], {}, set()
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".md") or name == "README.md":
            continue
        names.add(name)
        path = os.path.join(folder, name)
        try:
            front, body = read_page(path)
        except (ValueError, UnicodeDecodeError) as e:
            problems.append("%s: %s" % (name, e))
            continue
        if front.get("kind") not in ("statement", "builtin", "topic"):
            problems.append("%s: kind: is statement, builtin or topic" % name)
        if "|" not in front.get("title", ""):
            problems.append("%s: title: is the Chinese title | the English title" % name)
        for word in filter(None, (w.strip() for w in front.get("words", "").split(","))):
            described[word] = name
        for language in ("zh", "en"):
            if not any(line.strip() for line in edition(body, language)):
                problems.append("%s: the %s edition is empty" % (name, language))
    for word in statements:
        if word not in described:
            problems.append("the statement %s has no page (words: of a page)" % word)
    for word in builtins:
        if word not in described:
            problems.append("the built-in %s has no page (words: of a page)" % word)
    message_page = os.path.join(folder, "compile_messages.md")
    text = open(message_page, encoding="utf-8").read() if os.path.exists(message_page) else ""
    for number, message in enumerate(messages):
        if "`%s`" % message not in text:
            problems.append("compile message %d \"%s\" is not on compile_messages.md"
                            % (number, message))
    for name in sorted(names):
        _, body = read_page(os.path.join(folder, name))
        for target in re.findall(r"\]\(([^)#:]+\.md)(?:#[^)]*)?\)", "\n".join(body)):
            if target not in names:
                problems.append("%s links to %s, which is no page" % (name, target))
    for problem in problems:
        print(problem)
    print("%d statements, %d built-ins, %d messages checked; %d problems"
          % (len(statements), len(builtins), len(messages), len(problems)))
    return 1 if problems else 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "pages":
        return pages(argv[1], argv[2])
    if len(argv) >= 2 and argv[0] == "run":
        args = {"halden": None, "runner": None, "device": None, "files": ""}
        rest, path = argv[1:], None
        while rest:
            a = rest.pop(0)
            if a in ("--halden", "--runner", "--files") and rest:
                args[a[2:]] = rest.pop(0)
            elif a == "--device" and len(rest) >= 3:
                args["device"], rest = rest[:3], rest[3:]
            elif path is None and not a.startswith("-"):
                path = a
            else:
                path = None
                break
        if path and args["halden"] and args["runner"]:
            for key in ("halden", "runner", "files"):
                args[key] = os.path.abspath(args[key])
            args["device"] = [os.path.abspath(p) for p in args["device"] or []]
            return run(path, args)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
