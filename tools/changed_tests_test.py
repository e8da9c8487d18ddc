#!/usr/bin/env python3
"""Tests of the map from changed files to the folders whose tests cover them
(tools/changed_tests.py) on a small made-up tree. Run by CTest as
"changed_tests_check"."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import changed_tests  # noqa: E402

LAYERS = """\
# made up
base:
tool: base
core: base
core/extra: core base
shell: core base | tool
other: base
"""


class CoveringFoldersTest(unittest.TestCase):
    def test_changes_reach_their_folder_and_every_folder_standing_on_it(self):
        needs = changed_tests.read_layers(LAYERS)
        cases = [
            # changed files, folders whose tests run (None: every test)
            (["other/a.cpp"], {"other"}),
            # a user through its tests' needs ("| tool") is reached too
            (["tool/t.cpp"], {"tool", "shell"}),
            # the longest folder owns the file; "core" on shell's line stands for
            # core/extra too
            (["core/extra/x.cpp"], {"core/extra", "shell"}),
            (["core/c.h"], {"core", "core/extra", "shell"}),
            (["base/b.cpp"], {"base", "tool", "core", "core/extra", "shell", "other"}),
            # a folder whose name starts like another's is not that folder
            (["toolbox/t.cpp"], None),
            (["CMakeLists.txt", "other/a.cpp"], None),
            (["README.md", "docs/x.md"], set()),
            ([], set()),
        ]
        for changed, expected in cases:
            with self.subTest(changed=changed):
                self.assertEqual(changed_tests.covering_folders(changed, needs), expected)


if __name__ == "__main__":
    unittest.main()
