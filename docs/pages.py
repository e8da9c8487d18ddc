"""A page of the reference or the tutorial: its front matter and its editions.

A page starts with a front matter between two "---" lines (key: value); its
body holds :::zh, :::en and :::both blocks, and an edition is its language's
blocks with the shared ones."""

MARKERS = (":::zh", ":::en", ":::both")


def read_page(path):
    """(front matter dict or None when the page has none, body lines)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if not lines or lines[0] != "---" or "---" not in lines[1:]:
        return None, lines
    end = lines.index("---", 1)
    front = {}
    for line in lines[1:end]:
        key, _, value = line.partition(":")
        front[key.strip()] = value.strip()
    return front, lines[end + 1:]


def edition(body, language):
    """The page's lines for one language: its own blocks and the shared ones."""
    out, keep = [], True
    for line in body:
        if line.strip() in MARKERS:
            keep = line.strip() in (":::both", ":::" + language)
            continue
        if keep:
            out.append(line)
    return out
