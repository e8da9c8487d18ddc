#!/usr/bin/python3
"""Turns the reference and tutorial pages (docs/README.md) into HTML, both
editions, with an index, a search over a generated index and words.tsv, the
word-to-page table that halden's F1 reads.

    build_html.py DOCS_DIR OUT_DIR

OUT_DIR/reference/NAME.html and OUT_DIR/tutorial/NAME.html are the Chinese
edition, OUT_DIR/en/... the English one; links between pages stay relative.
"""
import html
import json
import os
import re
import sys

import markdown

from pages import edition, read_page

FOLDERS = ("reference", "tutorial")
# The overview pages in reading order; others follow by name.
TOPIC_ORDER = ("introduction", "keys", "lexical", "limits", "strings", "drawing", "procedures",
               "runtime_errors", "compile_messages", "differences")
KINDS = (("topic", "概述", "Overview"), ("statement", "语句", "Statements"),
         ("builtin", "内建函数", "Built-in routines"))
TEXT = {
    "zh": {"index": "Quillo 语言参考", "tutorial": "教程", "search": "搜索", "other": "English",
           "home": "目录", "lang": "zh-CN", "none": "没有找到"},
    "en": {"index": "Quillo language reference", "tutorial": "Tutorial", "search": "Search",
           "other": "中文", "home": "Contents", "lang": "en", "none": "Nothing found"},
}
STYLE = """body{font-family:sans-serif;max-width:52em;margin:1em auto;padding:0 1em;line-height:1.5}
pre{background:#f4f4ec;padding:.6em;overflow-x:auto}code{background:#f4f4ec}
table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;vertical-align:top}
nav{border-bottom:1px solid #ccc;margin-bottom:1em;padding-bottom:.3em}nav a{margin-right:1em}
#results li{margin:.2em 0}"""


def title_of(front, text, language, name):
    titles = front.get("title", "")
    if "|" in titles:
        zh, en = (t.strip() for t in titles.split("|", 1))
        return zh if language == "zh" else en
    heading = re.search(r"^#\s+(.+)$", text, re.M)
    return heading.group(1).strip() if heading else name


def to_html(text):
    body = markdown.markdown(text, extensions=["fenced_code", "tables"])
    # The code's last line break would show as an empty line in a text browser.
    body = body.replace("\n</code></pre>", "</code></pre>")
    # Links name the source pages; the HTML pages sit beside each other the same way.
    return re.sub(r'href="([^":#]+)\.md(#[^"]*)?"', lambda m: 'href="%s.html%s"' % (
        m.group(1), m.group(2) or ""), body)


def wrap(language, title, body, depth, other):
    up = "../" * depth
    t = TEXT[language]
    return ("<!DOCTYPE html>\n<html lang=\"%s\"><head><meta charset=\"utf-8\">"
            "<title>%s</title><style>%s</style></head><body>\n"
            "<nav><a href=\"%sindex.html\">%s</a> · <a href=\"%s\">%s</a></nav>\n%s\n</body></html>\n"
            % (t["lang"], html.escape(title), STYLE, up, t["home"], other, t["other"], body))


def build(docs, out):
    entries = {"zh": [], "en": []}
    words = []
    for folder in FOLDERS:
        source = os.path.join(docs, folder)
        if not os.path.isdir(source):
            continue
        for name in sorted(os.listdir(source)):
            if not name.endswith(".md") or name == "README.md":
                continue
            front, body = read_page(os.path.join(source, name))
            front = front or {}
            stem = name[:-3]
            for language in ("zh", "en"):
                text = "\n".join(edition(body, language))
                title = title_of(front, text, language, stem)
                prefix = "" if language == "zh" else "en/"
                target = os.path.join(out, prefix + folder, stem + ".html")
                os.makedirs(os.path.dirname(target), exist_ok=True)
                depth = 1 if language == "zh" else 2
                other = ("../en/%s/%s.html" if language == "zh" else "../../%s/%s.html") % (folder, stem)
                with open(target, "w", encoding="utf-8") as f:
                    f.write(wrap(language, title, to_html(text), depth, other))
                plain = re.sub(r"[`*#|>\[\]()_-]+", " ", text)
                entries[language].append({
                    "folder": folder, "kind": front.get("kind", "topic"), "title": title,
                    "url": "%s/%s.html" % (folder, stem), "words": front.get("words", ""),
                    "text": " ".join(plain.split())[:2000]})
            for word in filter(None, (w.strip() for w in front.get("words", "").split(","))):
                words.append("%s\t%s/%s.html" % (word, folder, stem))
    for language in ("zh", "en"):
        write_index(out if language == "zh" else os.path.join(out, "en"), language, entries[language])
    with open(os.path.join(out, "words.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(sorted(words)) + "\n")


SEARCH = """<script src="search-index.js"></script><script>
function find(){var q=document.getElementById('q').value.trim().toUpperCase(),r=document.getElementById('results');
r.innerHTML='';if(!q)return;var hits=[];
for(var i=0;i<PAGES.length;i++){var p=PAGES[i],w=(p.words+' '+p.title).toUpperCase(),s=0;
if((','+p.words.toUpperCase().replace(/, /g,',')+',').indexOf(','+q+',')>=0)s=3;else if(w.indexOf(q)>=0)s=2;
else if(p.text.toUpperCase().indexOf(q)>=0)s=1;if(s)hits.push([s,p]);}
hits.sort(function(a,b){return b[0]-a[0];});
if(!hits.length){r.innerHTML='<li>%s</li>';return;}
for(var j=0;j<hits.length;j++){var li=document.createElement('li'),a=document.createElement('a');
a.href=hits[j][1].url;a.textContent=hits[j][1].title;li.appendChild(a);r.appendChild(li);}}
</script>"""


def write_index(folder, language, entries):
    t = TEXT[language]
    os.makedirs(folder, exist_ok=True)
    parts = ["<h1>%s</h1>" % t["index"],
             "<p><label>%s: <input id=\"q\" oninput=\"find()\"></label></p><ul id=\"results\"></ul>"
             % t["search"]]
    lessons = [e for e in entries if e["folder"] == "tutorial"]
    if lessons:
        parts.append("<h2>%s</h2><ul>" % t["tutorial"])
        parts += ["<li><a href=\"%s\">%s</a></li>" % (e["url"], html.escape(e["title"])) for e in lessons]
        parts.append("</ul>")
    for kind, zh, en in KINDS:
        pages = [e for e in entries if e["folder"] == "reference" and e["kind"] == kind]
        stem = lambda e: e["url"].rsplit("/", 1)[1][:-5]
        pages.sort(key=lambda e: (TOPIC_ORDER.index(stem(e)) if stem(e) in TOPIC_ORDER
                                  else len(TOPIC_ORDER), e["url"]))
        parts.append("<h2>%s</h2><ul>" % (zh if language == "zh" else en))
        parts += ["<li><a href=\"%s\">%s</a></li>" % (e["url"], html.escape(e["title"])) for e in pages]
        parts.append("</ul>")
    other = "en/index.html" if language == "zh" else "../index.html"
    body = "\n".join(parts) + SEARCH % t["none"]
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(wrap(language, t["index"], body, 0, other).replace(
            '<a href="index.html">%s</a> · ' % t["home"], ""))
    with open(os.path.join(folder, "search-index.js"), "w", encoding="utf-8") as f:
        f.write("var PAGES = %s;\n" % json.dumps(entries, ensure_ascii=False))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build(sys.argv[1], sys.argv[2])
