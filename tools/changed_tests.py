#!/usr/bin/env python3
"""Prints the folders whose tests cover a set of changed files, one a line.

A change in a folder of layers.txt reaches its own tests and those of every
folder standing on it, directly or through others, including the folders that
only need it built beside them (runtime's tests run halden). A file outside the
folders (the build, tools/, examples/, packaging/) may reach anything: then the
output is "all". Changed files are read one a line from standard input.
Its tests: tools/changed_tests_test.py (CTest "changed_tests_check").
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Changes here reach no test.
QUIET = re.compile(r"^(docs/.*|[^/]*\.md|man/.*|\.ci/.*|\.gitignore|\.clang-format)$")


def read_layers(text):
    """folder -> every folder it stands on (both sides of its line)."""
    needs = {}
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if not line or ":" not in line:
            continue
        folder, rest = line.split(":", 1)
        needs[folder.strip()] = rest.replace("|", " ").split()
    return needs


def expand(name, folders):
    """A name stands for the folder and every listed folder inside it."""
    return [f for f in folders if f == name or f.startswith(name + "/")]


def covering_folders(changed, needs):
    folders = sorted(needs, key=len, reverse=True)
    touched = set()
    for path in changed:
        if QUIET.match(path):
            continue
        owner = next((f for f in folders if path.startswith(f + "/")), None)
        if owner is None:
            return None  # outside every folder: everything
        touched.add(owner)
    # Folders standing on a touched folder, until nothing more is reached.
    users = {f: set() for f in needs}
    for folder, names in needs.items():
        for name in names:
            for used in expand(name, needs):
                users[used].add(folder)
    reached, queue = set(touched), list(touched)
    while queue:
        for user in users.get(queue.pop(), ()):
            if user not in reached:
                reached.add(user)
                queue.append(user)
    return reached


def main():
    changed = [line.strip() for line in sys.stdin if line.strip()]
    reached = covering_folders(changed, read_layers((ROOT / "layers.txt").read_text()))
    print("\n".join(sorted(reached)) if reached is not None else "all")


if __name__ == "__main__":
    main()
