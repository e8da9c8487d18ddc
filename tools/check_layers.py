#!/usr/bin/env python3
"""The layer rule, checked: every include of a header in the repository names
its folder, reaches only the layers at or below its own, and reaches another
library only through that library's public headers. Run by CTest as "layering";
prints each include that breaks the rule and fails when there is one.

    tools/check_layers.py [REPOSITORY_ROOT]
"""
import os
import re
import sys

# Each layer's folder, lowest first, with the folders its files may include from
# (besides its own and the C++ and system headers). Folders not listed here are
# not checked yet.
LAYERS = [
    ("platform", []),
    ("icode", ["platform"]),
    ("compiler", ["icode", "platform"]),
    ("halden/device", ["platform"]),
    ("interp", ["halden/device", "icode", "platform"]),
    ("halden/cli", ["interp", "compiler", "halden/device", "icode", "platform"]),
    ("halden/dialog", ["gui", "interp", "compiler", "halden/device", "platform"]),
    ("machine_code", ["platform"]),
    ("zqasm", ["machine_code", "platform"]),
    ("image", ["platform"]),
    ("raster", ["platform"]),
    ("gui", ["platform"]),
    ("simvm", ["machine_code", "zqasm", "raster", "image", "platform"]),
    ("runtime", ["zqasm", "machine_code", "platform"]),
    ("companions", ["zqasm", "gui", "raster", "platform"]),
    ("tessel", ["gui", "image", "raster", "platform"]),
    ("ventra", ["gui", "platform"]),
    ("quillo", ["compiler", "icode", "platform"]),
    ("mordo", ["quillo", "zqasm", "machine_code", "platform"]),
    ("flsmake", ["platform"]),
    ("bench", ["tessel", "image", "raster", "platform"]),
    ("tests", ["platform"]),
    ("fuzz", ["interp", "compiler", "halden/device", "icode", "simvm", "tessel", "ventra",
              "flsmake", "image", "raster", "platform"]),
]

# A library whose users may include only these of its headers; the rest are its
# internals. Libraries not listed export every header.
PUBLIC = {
    "compiler": ["compiler/compile_driver.h", "compiler/compile_messages.h",
                 "compiler/source_compile.h", "compiler/compile_detail.h",
                 "compiler/line_table.h", "compiler/program_warnings.h"],
    "interp": ["interp/interp.h", "interp/emulator_start.h", "interp/work_budget.h"],
    "halden/device": None,
}
# Headers a library's internals leave open to the tests of the layers above.
TESTING = ["platform/testing/", "halden/device/testing/"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    best = None
    for folder, _ in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    allowed = dict(LAYERS)
    problems = []
    for folder, _ in LAYERS:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                own = layer_of(path)
                if own != folder:
                    continue  # a deeper layer's file, checked under its own folder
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
                    target = layer_of(header)
                    if target == own:
                        continue
                    top = header.split("/")[0]
                    if target is None and top not in sum((a for _, a in LAYERS), []):
                        continue
                    if (target or top) not in allowed[own]:
                        problems.append(f"{path}: \"{header}\" reaches up a layer or across")
                        continue
                    public = PUBLIC.get(target)
                    if public is not None and header not in public and not any(
                            header.startswith(t) for t in TESTING):
                        problems.append(f"{path}: \"{header}\" is internal to {target}/")
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} includes break the rule")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
