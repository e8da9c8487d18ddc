/*
 * Drives a LanguageServer in memory with unframed JSON-RPC bodies and checks its replies. Session
 * keeps one server and a request id counter. send hands a body to handle and then to
 * publish_pending, and parses everything written; request and notify build the envelope. start
 * performs the initialize and initialized handshake that later requests need, and kProgram gives
 * the hover, definition, completion and symbol tests fixed positions.
 */
#include "lsp/language_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {
class Session {
public:
    // Replies and server-sent notifications such as published diagnostics land in one list, in the
    // order written; each must parse as JSON or json::parse throws.
    std::vector<json> send(const std::string& body) {
        std::vector<std::string> out;
        server.handle(body, out);
        server.publish_pending(out);
        std::vector<json> got;
        for (const std::string& o : out)
            got.push_back(json::parse(o));
        return got;
    }
    std::vector<json> send(const json& message) { return send(message.dump()); }
    // Several outputs may come back, so the reply is picked by the fresh id; a null json means no
    // output carried it.
    json request(const std::string& method, json params) {
        std::vector<json> got =
            send(json{{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}});
        for (const json& g : got)
            if (g.contains("id") && g["id"] == id) return g;
        return nullptr;
    }
    std::vector<json> notify(const std::string& method, json params) {
        return send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    json position_request(const std::string& method, int line, int character) {
        return request(method, {{"textDocument", {{"uri", kUri}}},
                                {"position", {{"line", line}, {"character", character}}}});
    }
    void start() {
        request("initialize", {{"capabilities", json::object()}});
        notify("initialized", json::object());
    }
    LanguageServer server;
    int id = 0;
    static constexpr const char* kUri = "file:///tmp/demo.bas";
};

// Lines from 0, as the protocol counts them; line 2 holds Chinese text before
// COUNT, whose column counts each character once.
const char* const kProgram = "DECLARE SUB SHOW(N)\n"
                             "CONST TITLE$ = \"标题\"\n"
                             "A$ = \"中文\" : COUNT = 2\n"
                             "SHOW(COUNT)\n"
                             "LOCATE(1, 5)\n"
                             "END\n"
                             "SUB SHOW(N)\n"
                             "  PRINT N\n"
                             "END SUB\n";
} // namespace

// A code of 0 stands for no error reply at all. Malformed notifications expect this, except the
// one with text that is not UTF-8, which expects -32700.
TEST(LanguageServer, MalformedInputGetsAnErrorOrNothing) {
    struct Case {
        const char* name;
        std::string body;
        int code; // 0: no error expected
    } cases[] = {
        {"not JSON", "{\"id\": 1, \"method\": ", -32700},
        {"not an object", "[1, 2]", -32600},
        {"nested deep", std::string(100000, '[') + std::string(100000, ']'), -32600},
        {"id of a wrong type", R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})", -32600},
        {"no method", R"({"jsonrpc":"2.0","id":3})", -32600},
        {"unknown request", R"({"jsonrpc":"2.0","id":4,"method":"workspace/nothing"})", -32601},
        {"unknown notification", R"({"jsonrpc":"2.0","method":"workspace/nothing"})", 0},
        {"params of wrong types",
         R"({"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":3}})",
         -32602},
        {"open without text",
         R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"x"}}})",
         0},
        {"change of an unknown document",
         R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"y"},"contentChanges":[{"text":"X"}]}})",
         0},
        {"text not UTF-8",
         "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":"
         "{\"textDocument\":{\"uri\":\"z\",\"text\":\"\xC3\x28\"}}}",
         -32700},
    };
    // One session runs every case in turn after the handshake, so each malformed body must leave
    // the server able to answer the next.
    Session s;
    s.start();
    for (const Case& c : cases) {
        std::vector<json> got = s.send(c.body);
        int code = 0;
        // When several outputs carry errors, the last one's code is compared.
        for (const json& g : got)
            if (g.contains("error")) code = g["error"]["code"].get<int>();
        EXPECT_EQ(code, c.code) << c.name;
    }
    // Places outside the document: an empty answer, not an error.
    s.notify("textDocument/didOpen",
             {{"textDocument", {{"uri", Session::kUri}, {"version", 1}, {"text", kProgram}}}});
    for (auto [line, character] : {std::pair{-1, 0}, {0, -5}, {500, 0}, {2, 1 << 30}}) {
        json hover = s.position_request("textDocument/hover", line, character);
        EXPECT_TRUE(hover["result"].is_null()) << line << "," << character << hover.dump();
        json definition = s.position_request("textDocument/definition", line, character);
        EXPECT_TRUE(definition.contains("result")) << definition.dump();
    }
    // 1e30 is sent as a JSON number no int can hold, so a params error is accepted as well as a
    // null result.
    json huge = s.request("textDocument/hover", {{"textDocument", {{"uri", Session::kUri}}},
                                                 {"position", {{"line", 1e30}, {"character", 0}}}});
    EXPECT_TRUE(huge.contains("error") || huge["result"].is_null()) << huge.dump();
}

// Codes follow JSON-RPC and LSP: -32002 before initialize, and -32600 for a second initialize and
// for requests after shutdown. The exit status is 0 after shutdown and 1 without it, as the abrupt
// session shows.
TEST(LanguageServer, LifeCycle) {
    Session s;
    // Before initialize a request is refused, a notification dropped.
    EXPECT_EQ(s.request("textDocument/hover", json::object())["error"]["code"], -32002);
    json init = s.request("initialize", {{"capabilities", json::object()}});
    // Change kind 1 is full-text synchronisation in LSP's TextDocumentSyncKind.
    EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 1);
    EXPECT_EQ(init["result"]["serverInfo"]["name"], "quillo-lsp");
    EXPECT_EQ(s.request("initialize", json::object())["error"]["code"], -32600);
    EXPECT_TRUE(s.request("shutdown", nullptr)["result"].is_null());
    EXPECT_EQ(s.request("textDocument/hover", json::object())["error"]["code"], -32600);
    EXPECT_FALSE(s.server.exit_requested());
    s.notify("exit", nullptr);
    EXPECT_TRUE(s.server.exit_requested());
    EXPECT_EQ(s.server.exit_status(), 0);

    Session abrupt;
    abrupt.start();
    abrupt.notify("exit", nullptr);
    EXPECT_EQ(abrupt.server.exit_status(), 1);
}

TEST(LanguageServer, DiagnosticsFollowTheText) {
    Session s;
    s.start();
    std::vector<json> got = s.notify(
        "textDocument/didOpen",
        {{"textDocument",
          {{"uri", Session::kUri}, {"version", 1}, {"text", "PRINT 1\nQUIT = 2\nEND\n"}}}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["method"], "textDocument/publishDiagnostics");
    json d = got[0]["params"]["diagnostics"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["severity"], 1);
    EXPECT_EQ(d[0]["range"]["start"]["line"], 1);
    EXPECT_EQ(d[0]["code"], "解析错误");
    EXPECT_NE(d[0]["message"].get<std::string>().find("QUIT"), std::string::npos);

    // A part replaced (ranges in UTF-16), then a warning on line 0.
    got = s.notify("textDocument/didChange",
                   {{"textDocument", {{"uri", Session::kUri}, {"version", 2}}},
                    {"contentChanges",
                     {{{"range",
                        {{"start", {{"line", 1}, {"character", 0}}},
                         {"end", {{"line", 1}, {"character", 4}}}}},
                       {"text", "Q"}}}}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["params"]["version"], 2);
    EXPECT_TRUE(got[0]["params"]["diagnostics"].empty()) << got[0].dump();
    got = s.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", Session::kUri}, {"version", 3}}},
         {"contentChanges", {{{"text", "A$ = \"中\"\nIF A$ = \"ab\" THEN PRINT 1\nEND\n"}}}}});
    d = got.at(0)["params"]["diagnostics"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["severity"], 2);
    EXPECT_EQ(d[0]["range"]["start"]["line"], 1);

    // Closing publishes an empty list, so the client clears what it shows.
    got = s.notify("textDocument/didClose", {{"textDocument", {{"uri", Session::kUri}}}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["params"]["diagnostics"].empty());
}

TEST(LanguageServer, HoverCompletionDefinitionSymbols) {
    Session s;
    s.start();
    s.notify("textDocument/didOpen",
             {{"textDocument", {{"uri", Session::kUri}, {"version", 1}, {"text", kProgram}}}});

    std::string builtin =
        s.position_request("textDocument/hover", 4, 2)["result"]["contents"]["value"];
    EXPECT_NE(builtin.find("LOCATE(行, 列)"), std::string::npos) << builtin;
    std::string statement =
        s.position_request("textDocument/hover", 8, 1)["result"]["contents"]["value"];
    EXPECT_NE(statement.find("END SUB"), std::string::npos) << statement;
    std::string variable =
        s.position_request("textDocument/hover", 3, 7)["result"]["contents"]["value"];
    EXPECT_NE(variable.find("COUNT（数值）"), std::string::npos) << variable;
    EXPECT_NE(variable.find("第 3 行定义"), std::string::npos) << variable;

    json definition = s.position_request("textDocument/definition", 3, 7)["result"];
    EXPECT_EQ(definition["uri"], Session::kUri);
    EXPECT_EQ(definition["range"]["start"], json({{"line", 2}, {"character", 12}}));
    definition = s.position_request("textDocument/definition", 3, 1)["result"];
    EXPECT_EQ(definition["range"]["start"], json({{"line", 6}, {"character", 4}}));
    definition = s.position_request("textDocument/definition", 7, 9)["result"];
    EXPECT_EQ(definition["range"]["start"], json({{"line", 6}, {"character", 9}}));

    // In LSP's CompletionItemKind, 14 is Keyword and 3 is Function. Inside SHOW the list has N but
    // not the main program's COUNT, while the constant TITLE$ stays listed.
    json items = s.position_request("textDocument/completion", 7, 2)["result"]["items"];
    std::map<std::string, json> by_label;
    for (const json& item : items)
        by_label[item["label"]] = item;
    EXPECT_EQ(by_label["LOCATE"]["detail"], "LOCATE(行, 列)");
    EXPECT_EQ(by_label["PRINT"]["kind"], 14);
    EXPECT_EQ(by_label["SHOW"]["kind"], 3);
    EXPECT_TRUE(by_label.count("N"));      // SHOW's parameter, inside SHOW
    EXPECT_FALSE(by_label.count("COUNT")); // the main program's, not SHOW's
    EXPECT_TRUE(by_label.count("TITLE$"));

    json symbols = s.request("textDocument/documentSymbol",
                             {{"textDocument", {{"uri", Session::kUri}}}})["result"];
    std::map<std::string, json> top;
    for (const json& sym : symbols)
        top[sym["name"]] = sym;
    ASSERT_TRUE(top.count("SHOW"));
    EXPECT_EQ(top["SHOW"]["range"]["start"]["line"], 6);
    EXPECT_EQ(top["SHOW"]["range"]["end"]["line"], 8);
    EXPECT_EQ(top["SHOW"]["children"].size(), 1u);
    EXPECT_TRUE(top.count("COUNT"));
    EXPECT_TRUE(top.count("TITLE$"));
}
