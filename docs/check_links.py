#!/usr/bin/python3
"""Fails when a page of the generated HTML links to a file that is not there,
or when an index is missing.

    check_links.py HTML_DIR
"""
import os
import re
import sys
from urllib.parse import unquote

LINK = re.compile(r'(?:href|src)="([^"]+)"')


def main(root):
    broken, pages = [], 0
    for index in ("index.html", os.path.join("en", "index.html")):
        if not os.path.isfile(os.path.join(root, index)):
            broken.append("no %s" % index)
    for folder, _, files in os.walk(root):
        for name in files:
            if not name.endswith(".html"):
                continue
            pages += 1
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target in LINK.findall(text):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue
                file = unquote(target.split("#")[0])
                if not os.path.exists(os.path.normpath(os.path.join(folder, file))):
                    broken.append("%s: %s" % (os.path.relpath(path, root), target))
    for line in broken:
        print(line)
    print("%d pages, %d broken links" % (pages, len(broken)))
    return 1 if broken or pages == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
