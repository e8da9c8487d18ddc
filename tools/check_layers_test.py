#!/usr/bin/env python3
"""Tests of the layer check (tools/check_layers.py) on a small made-up tree:
an include or a link up a layer is found, a clean tree passes. Run by CTest as
"layering_check"."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

LAYERS = """\
# made up
base:
tool: base
core: base
core/extra: core base
shell: core base | tool
"""


class LayersFileTest(unittest.TestCase):
    def test_reads_folders_and_what_each_may_use(self):
        layers = check_layers.Layers(LAYERS)
        self.assertEqual(layers.folders, ["base", "tool", "core", "core/extra", "shell"])
        # "core" stands for core/ and core/extra/; what its tests need is not allowed
        self.assertEqual(layers.allowed["shell"], {"core", "core/extra", "base"})
        self.assertEqual(layers.layer_of("core/extra/x.h"), "core/extra")
        self.assertEqual(layers.layer_of("core/x.h"), "core")
        self.assertIsNone(layers.layer_of("other/x.h"))

    def test_refuses_a_folder_not_listed_above(self):
        for text in ["base:\ncore: shell\nshell: base\n", "base:\ncore: base | shell\n",
                     "base\n", "base: | \nx y: base\n"]:
            with self.subTest(text=text), self.assertRaises(ValueError):
                check_layers.Layers(text)


class CheckTest(unittest.TestCase):
    def setUp(self):
        self.layers = check_layers.Layers(LAYERS)
        self.new_tree()

    def new_tree(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.root = directory.name

    def write(self, path, text=""):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def test_includes(self):
        cases = [
            ("clean", {"core/a.cpp": '#include "base/b.h"\n#include "core/a.h"\n#include <vector>\n'}, []),
            ("up a layer", {"core/a.cpp": '#include "shell/s.h"\n'},
             ['core/a.cpp: "shell/s.h" reaches up a layer or across']),
            ("into a folder listed inside", {"core/a.cpp": '#include "core/extra/e.h"\n'},
             ['core/a.cpp: "core/extra/e.h" reaches up a layer or across']),
            ("without its folder", {"shell/a.cpp": '#include "a.h"\n'},
             ['shell/a.cpp: "a.h" does not name its folder']),
            ("a generated header", {"shell/a.cpp": '#include "core/made_at_build_time.h"\n'}, []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                self.new_tree()
                self.write("base/b.h")
                self.write("core/a.h")
                self.write("core/extra/e.h")
                self.write("shell/s.h")
                for path, text in files.items():
                    self.write(path, text)
                self.assertEqual(check_layers.check_includes(self.root, self.layers), expected)

    def test_links(self):
        cases = [
            ("clean", "core core_lib base base_lib\ncore/extra extra core core_lib\n"
                      "shell/sub prog shell shell_lib\nshell prog core/extra extra\n", []),
            ("up a layer", "core core_lib shell shell_lib\n",
             ["core/ core_lib links shell_lib (shell/): reaches up a layer or across"]),
            ("to what only the tests need", "shell prog tool tool_lib\n",
             ["shell/ prog links tool_lib (tool/): reaches up a layer or across"]),
            ("to a folder not listed", "shell prog other other_lib\n",
             ["shell/ prog links other_lib, whose folder other/ is not in layers.txt"]),
            ("from a folder not listed", "other prog base base_lib\n",
             ["other/ prog: its folder is not in layers.txt"]),
        ]
        for name, links, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_layers.check_links(links, self.layers), expected)

    def test_the_program_fails_on_a_fault_and_passes_a_clean_tree(self):
        with open(os.path.join(self.root, "layers.txt"), "w", encoding="utf-8") as f:
            f.write(LAYERS)
        self.write("core/a.cpp", '#include "base/b.h"\n')
        self.write("base/b.h")
        links = os.path.join(self.root, "links.txt")
        for text, status in [("core core_lib base base_lib\n", 0), ("base base_lib core core_lib\n", 1)]:
            with self.subTest(text=text):
                with open(links, "w", encoding="utf-8") as f:
                    f.write(text)
                with contextlib.redirect_stdout(io.StringIO()):
                    self.assertEqual(check_layers.main([self.root, "--links", links]), status)


if __name__ == "__main__":
    unittest.main()
