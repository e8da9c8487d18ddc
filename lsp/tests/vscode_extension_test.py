#!/usr/bin/env python3
"""The VS Code extension under editors/vscode: its files are well-formed JSON,
and its grammar colours every statement word and built-in routine the server
offers for completion (so that a word added to the compiler and its reference
table is not forgotten in the grammar). Run by CTest as "vscode_extension".

    vscode_extension_test.py PATH-TO-quillo-lsp EXTENSION-FOLDER
"""
import json
import os
import re
import subprocess
import sys


def frame(message):
    body = json.dumps(message).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def offered_words(server):
    messages = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
                {"jsonrpc": "2.0", "id": 2, "method": "textDocument/completion",
                 "params": {"textDocument": {"uri": "none"}, "position": {"line": 0, "character": 0}}},
                {"jsonrpc": "2.0", "id": 3, "method": "shutdown"},
                {"jsonrpc": "2.0", "method": "exit"}]
    done = subprocess.run([server], input=b"".join(frame(m) for m in messages),
                          capture_output=True, timeout=30)
    out = done.stdout
    while out:
        header, _, rest = out.partition(b"\r\n\r\n")
        length = int(header.split(b":")[1])
        message = json.loads(rest[:length])
        out = rest[length:]
        if message.get("id") == 2:
            return {word for item in message["result"]["items"] for word in item["label"].split()}
    raise SystemExit("no completion answer")


def main():
    server, folder = sys.argv[1], sys.argv[2]
    files = {}
    for name in ("package.json", "language-configuration.json", "syntaxes/quillo.tmLanguage.json"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            files[name] = json.load(f)
    grammar = files["syntaxes/quillo.tmLanguage.json"]
    repository = grammar["repository"]
    patterns = json.dumps([repository[k] for k in ("builtin", "keyword", "comment")])
    coloured = set(re.findall(r"[A-Z]+\$?", patterns.replace("\\", "")))
    missing = sorted(w for w in offered_words(server) if w not in coloured)
    contributes = files["package.json"]["contributes"]
    failures = []
    if missing:
        failures.append("the grammar does not colour: %s" % " ".join(missing))
    if contributes["grammars"][0]["path"] != "./syntaxes/quillo.tmLanguage.json":
        failures.append("package.json names another grammar")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
