#!/usr/bin/env python3
"""A scripted session with quillo-lsp as an editor holds one: framed messages
on its standard input, answers read from its standard output. Covers
initialize, didOpen with its diagnostics, hover, completion, definition and
shutdown against a small program, then peers that misbehave: malformed frames
and JSON, and one that goes away in the middle of a message. Run by CTest as
"lsp_session".

    lsp_session_test.py PATH-TO-quillo-lsp
"""
import json
import subprocess
import sys
import threading

LIMIT_SECONDS = 30
URI = "file:///tmp/guess.bas"
PROGRAM = ("DECLARE FUNCTION TWICE(N)\n"
           "X = TWICE(21)\n"
           "LOCATE(1, 1)\n"
           "PRINT \"结果\"; X\n"
           "END\n"
           "FUNCTION TWICE(N)\n"
           "  TWICE = N * 2\n"
           "END FUNCTION\n")


def frame(message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Server:
    def __init__(self, path):
        self.process = subprocess.Popen([path, "--stdio"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.next_id = 0
        # A hung server fails the test instead of blocking it.
        self.timer = threading.Timer(LIMIT_SECONDS, self.process.kill)
        self.timer.start()

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError("the server closed its output")
            line = line.strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
            elif name.strip().lower() != b"content-type":
                raise ValueError("not a header line: %r" % line)
        return json.loads(self.process.stdout.read(length).decode("utf-8"))

    def notify(self, method, params):
        self.write(frame({"jsonrpc": "2.0", "method": method, "params": params}))

    def request(self, method, params):
        self.next_id += 1
        self.write(frame({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params}))
        return self.answer(self.next_id)

    def answer(self, id):
        while True:
            message = self.read()
            if message.get("id") == id:
                return message

    def diagnostics(self):
        while True:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]

    def end(self):
        self.process.stdin.close()
        status = self.process.wait()
        self.timer.cancel()
        return status


def at(line, character):
    return {"textDocument": {"uri": URI}, "position": {"line": line, "character": character}}


def check(condition, what, failures):
    if not condition:
        failures.append(what)


def session(path, failures):
    server = Server(path)
    init = server.request("initialize", {"processId": None, "capabilities": {}})
    check(init["result"]["capabilities"].get("hoverProvider") is True, "initialize: capabilities", failures)
    server.notify("initialized", {})
    broken = PROGRAM.replace("X = TWICE(21)", "X = TWICE(21")
    server.notify("textDocument/didOpen",
                  {"textDocument": {"uri": URI, "languageId": "quillo", "version": 1, "text": broken}})
    published = server.diagnostics()
    errors = [d for d in published["diagnostics"] if d["severity"] == 1]
    check(len(errors) == 1 and errors[0]["range"]["start"]["line"] == 1,
          "didOpen: the error on line 1: %r" % published, failures)
    server.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                             "contentChanges": [{"text": PROGRAM}]})
    published = server.diagnostics()
    check(published["diagnostics"] == [] and published["version"] == 2,
          "didChange: clean: %r" % published, failures)

    hover = server.request("textDocument/hover", at(2, 3))["result"]
    check(hover and "LOCATE(行, 列)" in hover["contents"]["value"], "hover on LOCATE: %r" % hover, failures)
    hover = server.request("textDocument/hover", at(3, 12))["result"]
    check(hover and "第 2 行定义" in hover["contents"]["value"], "hover on X: %r" % hover, failures)

    items = server.request("textDocument/completion", at(6, 2))["result"]["items"]
    labels = {item["label"]: item for item in items}
    check("TWICE" in labels and "N" in labels and "GETKEY" in labels and "X" not in labels,
          "completion inside TWICE: %r" % sorted(labels), failures)

    definition = server.request("textDocument/definition", at(1, 6))["result"]
    check(definition and definition["range"]["start"] == {"line": 5, "character": 9},
          "definition of TWICE: %r" % definition, failures)

    symbols = server.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})["result"]
    check([s["name"] for s in symbols if s["kind"] == 12] == ["TWICE"], "documentSymbol: %r" % symbols,
          failures)

    unknown = server.request("workspace/executeCommand", {"command": "x"})
    check(unknown.get("error", {}).get("code") == -32601, "unknown method: %r" % unknown, failures)

    check(server.request("shutdown", None).get("result", 0) is None, "shutdown", failures)
    server.notify("exit", None)
    status = server.process.wait(LIMIT_SECONDS)
    server.timer.cancel()
    check(status == 0, "exit after shutdown: status %d" % status, failures)


def bad_peers(path, failures):
    # Malformed frames and JSON get an error answer each, and the server goes on.
    server = Server(path)
    server.write(b"Content-Length: x\r\n\r\n")
    check(server.read().get("error", {}).get("code") == -32700, "a bad Content-Length", failures)
    server.write(b"Content-Length: 5\r\n\r\n{oops")
    check(server.read().get("error", {}).get("code") == -32700, "malformed JSON", failures)
    init = server.request("initialize", {"capabilities": {}})
    check("result" in init, "initialize after the errors", failures)
    # Stray output of the compiler (its remark on a DECLARE inside a SUB) never
    # reaches the protocol's stream.
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": URI, "version": 1, "text": "DECLARE SUB A(B)\nSUB A(B)\nDECLARE SUB C(D)\nEND SUB\nEND\n"}})
    check(server.diagnostics()["uri"] == URI, "diagnostics after the compiler printed", failures)
    # The peer closes in the middle of a message: the server ends, status 1.
    server.write(b"Content-Length: 100\r\n\r\n{\"jsonrpc\":")
    status = server.end()
    check(status == 1, "closed mid-message: status %d" % status, failures)
    # A body claimed far too long is refused at once.
    server = Server(path)
    server.write(b"Content-Length: 999999999999\r\n\r\n")
    check(server.read().get("error", {}).get("code") == -32700, "a body too long", failures)
    check(server.end() == 1, "ends when the input ends", failures)


def main():
    path = sys.argv[1]
    failures = []
    for part in (session, bad_peers):
        try:
            part(path, failures)
        except Exception as e:  # a closed stream or a hang ends that part
            failures.append("%s: %r" % (part.__name__, e))
    for f in failures:
        print("FAIL:", f)
    print("lsp session: %s" % ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
