#!/usr/bin/env python3
"""The layer rule, checked: every include of a header in the repository names
its folder, reaches only the layers its folder stands on in layers.txt, and
reaches another library only through that library's public headers; and every
link a build tree makes (the file the top CMakeLists.txt writes) goes to a
library of such a layer. Run by CTest as "layering"; prints each include and
link that breaks the rule and fails when there is one.

    tools/check_layers.py [REPOSITORY_ROOT] [--links LINKS_FILE]
"""
import argparse
import os
import re
import sys

# A library whose users may include only these of its headers; the rest are its
# internals. Libraries not listed export every header.
PUBLIC = {
    "compiler": ["compiler/compile_driver.h", "compiler/compile_messages.h",
                 "compiler/source_compile.h", "compiler/compile_detail.h",
                 "compiler/line_table.h", "compiler/program_warnings.h",
                 "compiler/language_words.h",
                 "compiler/source_encoding.h", "compiler/source_lines.h",
                 "compiler/compiled_symbols.h", "compiler/symbol_file.h"],
    "interp": ["interp/interp.h", "interp/emulator_start.h", "interp/work_budget.h",
               "interp/strict_checks.h"],
    "halden/device": None,
}
# Headers a library's internals leave open to the tests of the layers above.
TESTING = ["platform/testing/", "halden/device/testing/"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINE = re.compile(r"^([^:|\s]+):([^|]*)(?:\|(.*))?$")


class Layers:
    """layers.txt: the folders lowest first, and for each the folders its code
    may include from and link against (a name standing for the folder and every
    listed folder inside it)."""

    def __init__(self, text, source="layers.txt"):
        self.folders = []
        self.allowed = {}
        for number, line in enumerate(text.splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            match = LINE.match(line)
            if not match:
                raise ValueError(f"{source}:{number}: \"{line}\" is not \"folder: folders | folders\"")
            folder = match.group(1)
            allowed = set()
            for name in match.group(2).split() + (match.group(3) or "").split():
                found = self.folders_of(name)
                if not found:
                    raise ValueError(f"{source}:{number}: {folder} stands on {name}, "
                                     "which no line above it lists")
                if name in match.group(2).split():
                    allowed.update(found)
            self.folders.append(folder)
            self.allowed[folder] = allowed

    def folders_of(self, name):
        return [f for f in self.folders if f == name or f.startswith(name + "/")]

    def layer_of(self, path):
        """The listed folder a file or folder lies in, the innermost one."""
        best = None
        for folder in self.folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        return best


def check_includes(root, layers):
    problems = []
    for folder in layers.folders:
        for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
            subdirectories.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                own = layers.layer_of(path)
                if own != folder:
                    continue  # an inner layer's file, checked under its own folder
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                for header in INCLUDE.findall(text):
                    if header.endswith(".moc"):
                        continue
                    if "/" not in header:
                        problems.append(f"{path}: \"{header}\" does not name its folder")
                        continue
                    if header.startswith("tools/"):
                        problems.append(f"{path}: \"{header}\" is in tools/, which holds only scripts")
                        continue
                    if not os.path.exists(os.path.join(root, header)):
                        continue  # a generated header
                    target = layers.layer_of(header)
                    if target == own:
                        continue
                    if target is None:
                        continue  # not part of any layer
                    if target not in layers.allowed[own]:
                        problems.append(f"{path}: \"{header}\" reaches up a layer or across")
                        continue
                    public = PUBLIC.get(target)
                    if public is not None and header not in public and not any(
                            header.startswith(t) for t in TESTING):
                        problems.append(f"{path}: \"{header}\" is internal to {target}/")
    return problems


def check_links(text, layers):
    """text: the links of a build tree, one "FOLDER TARGET LINKED_FOLDER
    LINKED_TARGET" a line."""
    problems = []
    for line in text.splitlines():
        if not line.strip():
            continue
        folder, target, linked_folder, linked = line.split()
        own = layers.layer_of(folder)
        to = layers.layer_of(linked_folder)
        if own is None:
            problems.append(f"{folder}/ {target}: its folder is not in layers.txt")
        elif to is None:
            problems.append(f"{folder}/ {target} links {linked}, whose folder "
                            f"{linked_folder}/ is not in layers.txt")
        elif to != own and to not in layers.allowed[own]:
            problems.append(f"{folder}/ {target} links {linked} ({to}/): reaches up a layer or across")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the layer rule.")
    parser.add_argument("root", nargs="?",
                        default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--links", help="the links of a build tree (layer_links.txt)")
    arguments = parser.parse_args(argv)
    root = os.path.abspath(arguments.root)
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as f:
        layers = Layers(f.read())
    problems = check_includes(root, layers)
    links = 0
    if arguments.links:
        with open(arguments.links, encoding="utf-8") as f:
            text = f.read()
        links = len(text.splitlines())
        problems += check_links(text, layers)
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} includes or links break the rule"
          + (f" ({links} links checked)" if arguments.links else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
