/*
 * The language server's message handling: each body is parsed as JSON-RPC, checked for its id and
 * method, held back by the initialize and shutdown state, and sent to one branch per LSP method,
 * with every reply or notification serialized into out. Open documents live in m_documents by URI,
 * each with its text, its lines as views into that text, and diagnostics that diagnosed()
 * recomputes only when the document is dirty. A change marks a document dirty and unpublished, and
 * publish_pending later diagnoses and reports each such document once. Positions arrive as UTF-16
 * characters and are mapped to byte offsets with utf8_offset and back with utf8_column.
 */
#include "lsp/language_server.h"

#include <nlohmann/json.hpp>

#include "diagnostics/language_reference.h"
#include "diagnostics/text_columns.h"
#include "platform/command_line_help.h"

using json = nlohmann::json;

namespace {

// JSON-RPC and LSP error codes.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;
constexpr int SERVER_NOT_INITIALIZED = -32002;

// LSP's numbers for kinds of completion items and document symbols.
enum CompletionKind {
    CI_FUNCTION = 3,
    CI_VARIABLE = 6,
    CI_KEYWORD = 14,
    CI_REFERENCE = 18,
    CI_CONSTANT = 21
};
enum DocumentSymbolKind {
    DS_FUNCTION = 12,
    DS_VARIABLE = 13,
    DS_CONSTANT = 14,
    DS_ARRAY = 18,
    DS_KEY = 20
};

std::string dump(const json& j) {
    // A text with bytes that are no UTF-8 is sent with replacement characters.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json error_object(int code, const std::string& message) {
    return {{"code", code}, {"message", message}};
}

// The id is echoed as the request gave it, a number or a string; notifications never reach here.
void respond(std::vector<std::string>& out, const json& id, json result) {
    out.push_back(dump({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
}
void respond_error(std::vector<std::string>& out, const json& id, int code,
                   const std::string& message) {
    out.push_back(dump({{"jsonrpc", "2.0"}, {"id", id}, {"error", error_object(code, message)}}));
}
void notify(std::vector<std::string>& out, const char* method, json params) {
    out.push_back(dump({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
}

// The lines of a text as editors count them (LF, CR LF, a lone CR).
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(begin, i - begin));
        // A CR directly followed by LF is one break: i skips the LF, so "a\r\nb" yields "a" and
        // "b" with no empty line between them.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    // The rest after the last break is always pushed, so "" yields one empty line and "a\n" yields
    // "a" and ""; the views point into text and go stale once that string changes.
    lines.push_back(text.substr(begin));
    return lines;
}

json position(int line, int character) {
    // Negative values are clamped to 0, since LSP positions are unsigned.
    return {{"line", line < 0 ? 0 : line}, {"character", character < 0 ? 0 : character}};
}

// The range of a place (lines from 1) in the document's lines; a place without
// a column is its line from the first character that is not blank.
json range_of(const TextRange& place, const std::vector<std::string_view>& lines) {
    if (lines.empty()) return {{"start", position(0, 0)}, {"end", position(0, 0)}};
    int line = place.line < 1 ? 1 : place.line;
    if (line > int(lines.size())) line = int(lines.size());
    std::string_view text = lines[size_t(line - 1)];
    // A place with a column spans length characters from it on that line.
    if (place.column >= 0)
        return {{"start", position(line - 1, place.column)},
                {"end", position(line - 1, place.column + place.length)}};
    // Without a column, "  END" starts at column 2 and runs to the end of the line; an all-blank
    // line starts at 0.
    size_t first = text.find_first_not_of(" \t");
    int start = first == std::string_view::npos ? 0 : utf8_column(text, first);
    return {{"start", position(line - 1, start)},
            {"end", position(line - 1, utf8_column(text, text.size()))}};
}

// "第12行:解析错误" without its line.
std::string without_line(const std::string& text) {
    // Only a text that begins with "第" loses its prefix, up to and including the first "行:"; any
    // other text passes through whole.
    if (text.rfind("第", 0) == 0) {
        size_t colon = text.find("行:");
        if (colon != std::string::npos) return text.substr(colon + std::string("行:").size());
    }
    return text;
}

json markdown(const std::string& code, const std::string& text) {
    return {{"kind", "markdown"}, {"value", "```quillo\n" + code + "\n```\n" + text}};
}

bool procedure(const SourceSymbol& s) {
    return s.kind == SymbolKind::sub || s.kind == SymbolKind::function;
}

// Every kind not listed, variables and arrays among them, is offered as a variable.
int completion_kind(const SourceSymbol& s) {
    switch (s.kind) {
    case SymbolKind::label:
        return CI_REFERENCE;
    case SymbolKind::sub:
    case SymbolKind::function:
        return CI_FUNCTION;
    case SymbolKind::constant:
    case SymbolKind::constant_table:
        return CI_CONSTANT;
    default:
        return CI_VARIABLE;
    }
}

int symbol_kind(const SourceSymbol& s) {
    switch (s.kind) {
    case SymbolKind::label:
        return DS_KEY;
    case SymbolKind::sub:
    case SymbolKind::function:
        return DS_FUNCTION;
    case SymbolKind::constant:
    case SymbolKind::constant_table:
        return DS_CONSTANT;
    case SymbolKind::array:
    case SymbolKind::global_array:
        return DS_ARRAY;
    default:
        return DS_VARIABLE;
    }
}

// A place in the request: the line's text and the byte the character falls on;
// false for a place outside the document.
struct Place {
    int line = 0;      // from 0
    int character = 0; // UTF-16
    std::string_view text;
    size_t byte = 0;
};

} // namespace

// The pointer stays valid across inserts into the map, as std::map nodes do not move, until that
// URI is erased.
LanguageServer::Document* LanguageServer::document(const std::string& uri) {
    auto it = m_documents.find(uri);
    return it == m_documents.end() ? nullptr : &it->second;
}

// The whole text is diagnosed again after any change; the reference returned lasts until the next
// re-diagnosis replaces the object.
const SourceDiagnostics& LanguageServer::diagnosed(Document& doc) {
    if (doc.dirty || !doc.diagnostics) {
        doc.diagnostics = std::make_unique<SourceDiagnostics>(diagnose_source(doc.text));
        doc.dirty = false;
    }
    return *doc.diagnostics;
}

void LanguageServer::frame_error(const std::string& reason, std::vector<std::string>& out) {
    respond_error(out, nullptr, PARSE_ERROR, reason);
}

void LanguageServer::publish_pending(std::vector<std::string>& out) {
    for (auto& [uri, doc] : m_documents) {
        if (doc.published) continue;
        const SourceDiagnostics& d = diagnosed(doc);
        json list = json::array();
        // A failed outcome becomes one error (severity 1) whose code is the message without its
        // line prefix and whose message is the detail when there is one.
        if (!d.outcome.success) {
            std::string brief = without_line(d.outcome.text);
            TextRange place = d.outcome.place;
            // A message without a line is about the whole program: its last line.
            if (place.line == 0) place.line = int(doc.lines.size());
            list.push_back({{"range", range_of(place, doc.lines)},
                            {"severity", 1},
                            {"source", "quillo"},
                            {"code", brief},
                            {"message", d.outcome.detail.empty() ? brief : d.outcome.detail}});
        }
        // Each warning becomes a severity 2 entry at its own place.
        for (const SourceWarning& w : d.warnings)
            list.push_back({{"range", range_of(w.place, doc.lines)},
                            {"severity", 2},
                            {"source", "quillo"},
                            {"message", w.text}});
        notify(out, "textDocument/publishDiagnostics",
               {{"uri", uri}, {"version", doc.version}, {"diagnostics", list}});
        // Marked only after the notification is queued, so an unchanged document is not reported
        // again on the next call.
        doc.published = true;
    }
}

void LanguageServer::handle(std::string_view body, std::vector<std::string>& out) {
    // Parsing without exceptions yields a discarded value for text that is not JSON instead of
    // throwing.
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        respond_error(out, nullptr, PARSE_ERROR, "消息不是 JSON");
        return;
    }
    if (!message.is_object()) {
        respond_error(out, nullptr, INVALID_REQUEST, "消息不是 JSON 对象");
        return;
    }
    json id = nullptr;
    bool request = false;
    // An id makes the message a request that needs an answer; an id that is neither an integer nor
    // a string is refused with a null id.
    if (auto it = message.find("id"); it != message.end()) {
        if (!it->is_number_integer() && !it->is_string()) {
            respond_error(out, nullptr, INVALID_REQUEST, "id 应是数字或字符串");
            return;
        }
        id = *it;
        request = true;
    }
    auto method_it = message.find("method");
    if (method_it == message.end() || !method_it->is_string()) {
        // A response to a request of ours (we send none) or nothing at all.
        if (request && message.find("result") == message.end() &&
            message.find("error") == message.end())
            respond_error(out, id, INVALID_REQUEST, "消息缺少 method");
        return;
    }
    const std::string method = method_it->get<std::string>();
    // A missing params becomes an empty object, so a later at() throws and the request is answered
    // with INVALID_PARAMS.
    json params = message.value("params", json::object());

    // Exit is obeyed in every state, even before initialize.
    if (method == "exit") {
        m_exit = true;
        return;
    }
    // Before initialize only initialize gets through; refused notifications are dropped without a
    // word.
    if (!m_initialized && method != "initialize") {
        if (request) respond_error(out, id, SERVER_NOT_INITIALIZED, "服务器尚未初始化");
        return;
    }
    // After shutdown everything but exit is refused.
    if (m_shutdown) {
        if (request) respond_error(out, id, INVALID_REQUEST, "服务器已关闭");
        return;
    }

    // Errors in reading params become INVALID_PARAMS and other exceptions INTERNAL_ERROR, but only
    // requests are answered.
    try {
        // Where a request names a place in a document.
        auto place_of = [&](Document*& doc, Place& place) {
            doc = document(params.at("textDocument").at("uri").get<std::string>());
            const json& p = params.at("position");
            long long line = p.at("line").get<long long>();
            long long character = p.at("character").get<long long>();
            // Refuses an unknown document, negative values, a line past the end, and a character
            // above 2^30, so that the int conversions below cannot overflow.
            if (!doc || line < 0 || character < 0 || line >= (long long)doc->lines.size() ||
                character > (1LL << 30))
                return false;
            place.line = int(line);
            place.character = int(character);
            place.text = doc->lines[size_t(line)];
            place.byte = utf8_offset(place.text, place.character);
            return true;
        };
        // The symbol whose name stands at the place (not a word in a string or
        // a comment).
        auto symbol_at = [&](Document& doc, const Place& place) -> const SourceSymbol* {
            // SourceDiagnostics counts lines from 1, the protocol from 0.
            return diagnosed(doc).symbol_at(place.line + 1, place.character);
        };

        if (method == "initialize") {
            // A second initialize is refused and leaves the state as it was.
            if (m_initialized) {
                respond_error(out, id, INVALID_REQUEST, "服务器已初始化");
                return;
            }
            m_initialized = true;
            // change 1 asks the editor for the whole text each time, though didChange also applies
            // ranged changes.
            respond(out, id,
                    {{"capabilities",
                      {{"positionEncoding", "utf-16"},
                       {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                       {"hoverProvider", true},
                       {"completionProvider", {{"resolveProvider", false}}},
                       {"definitionProvider", true},
                       {"documentSymbolProvider", true}}},
                     {"serverInfo", {{"name", "quillo-lsp"}, {"version", suite_version()}}}});
        } else if (method == "initialized" || method == "textDocument/didSave" ||
                   method.rfind("$/", 0) == 0) {
            // Nothing to do.
        } else if (method == "shutdown") {
            // Answered with a null result; exit_status turns 0 from here on.
            m_shutdown = true;
            respond(out, id, nullptr);
        } else if (method == "textDocument/didOpen") {
            // Taken whole or not at all: a message without its text opens nothing.
            const json& item = params.at("textDocument");
            std::string uri = item.at("uri").get<std::string>();
            Document doc;
            doc.text = item.at("text").get<std::string>();
            doc.version = item.value("version", 0);
            // Replaces any document already open under the URI; the lines are split after the move
            // so that their views point into the kept string, not into the moved-from local.
            Document& kept = m_documents[uri] = std::move(doc);
            kept.lines = split_lines(kept.text);
        } else if (method == "textDocument/didChange") {
            Document* doc = document(params.at("textDocument").at("uri").get<std::string>());
            // A change to a document that was never opened is ignored.
            if (!doc) return;
            // Changes apply in order, each to the text the previous one left, so the lines are
            // split again after each.
            for (const json& change : params.at("contentChanges")) {
                std::string text = change.at("text").get<std::string>();
                auto range = change.find("range");
                if (range == change.end()) {
                    doc->text = std::move(text);
                } else {
                    // A part replaced: its ends as byte offsets, clamped to the text.
                    auto offset = [&](const json& p) {
                        long long line = p.at("line").get<long long>();
                        long long character = p.at("character").get<long long>();
                        // A line before the start maps to byte 0 and one past the end to the
                        // text's end; otherwise the line view's distance from the text's start
                        // gives its first byte, e.g. 3 for the second line of "ab\ncd".
                        if (line < 0) return size_t(0);
                        if (line >= (long long)doc->lines.size()) return doc->text.size();
                        std::string_view l = doc->lines[size_t(line)];
                        size_t at = size_t(l.data() - doc->text.data());
                        return at + utf8_offset(l, int(std::min(character, 1LL << 30)));
                    };
                    size_t a = offset(range->at("start")), b = offset(range->at("end"));
                    // A range given end first is swapped rather than refused.
                    if (b < a) std::swap(a, b);
                    doc->text.replace(a, b - a, text);
                }
                doc->lines = split_lines(doc->text);
            }
            // The version is kept when the message has none; dirty and unpublished make
            // publish_pending report the new text.
            doc->version = params.at("textDocument").value("version", doc->version);
            doc->dirty = true;
            doc->published = false;
        } else if (method == "textDocument/didClose") {
            std::string uri = params.at("textDocument").at("uri").get<std::string>();
            // Empty diagnostics are sent only for a document that was open, clearing what the
            // editor shows.
            if (m_documents.erase(uri))
                notify(out, "textDocument/publishDiagnostics",
                       {{"uri", uri}, {"diagnostics", json::array()}});
        } else if (method == "textDocument/hover") {
            Document* doc = nullptr;
            Place place;
            if (!place_of(doc, place)) return respond(out, id, nullptr);
            size_t start = 0;
            std::string_view word = word_at(place.text, place.byte, &start);
            if (word.empty()) return respond(out, id, nullptr);
            json range = {
                {"start", position(place.line, utf8_column(place.text, start))},
                {"end", position(place.line, utf8_column(place.text, start + word.size()))}};
            // A program symbol wins over a keyword or builtin of the same spelling.
            if (const SourceSymbol* s = symbol_at(*doc, place))
                return respond(
                    out, id,
                    {{"contents", markdown(s->name, describe_symbol(*s))}, {"range", range}});
            // The next word, for the keywords of two words ("END IF").
            size_t after = start + word.size();
            while (after < place.text.size() &&
                   (place.text[after] == ' ' || place.text[after] == '\t'))
                ++after;
            std::string_view next = word_at(place.text, after);
            // A second word counts only when blanks separate it: "END IF" looks up END with IF,
            // while in "END(" next stays empty.
            if (after == start + word.size()) next = {};
            if (const LanguageEntry* e = find_language_entry(word, next))
                return respond(out, id,
                               {{"contents", markdown(e->syntax, e->summary)}, {"range", range}});
            respond(out, id, nullptr);
        } else if (method == "textDocument/completion") {
            Document* doc = nullptr;
            Place place;
            json items = json::array();
            // The language's entries are always offered, even when the place is outside any
            // document.
            for (const LanguageEntry& e : language_entries()) {
                json item = {{"label", e.name},
                             {"kind", e.kind == LanguageEntry::builtin ? CI_FUNCTION : CI_KEYWORD},
                             {"detail", e.syntax},
                             {"documentation", e.summary}};
                items.push_back(std::move(item));
            }
            if (place_of(doc, place)) {
                const SourceDiagnostics& d = diagnosed(*doc);
                std::string scope = d.scope_at(place.line + 1);
                std::map<std::string, bool> seen;
                for (const SourceSymbol& s : d.symbols) {
                    // Visible are the symbols of the current scope and the global ones other than
                    // variables and arrays.
                    bool visible =
                        s.scope == scope || (s.scope.empty() && s.kind != SymbolKind::variable &&
                                             s.kind != SymbolKind::array);
                    // The first symbol of a name in d.symbols wins; later ones of the same name
                    // are skipped.
                    if (!visible || seen[s.name]) continue;
                    seen[s.name] = true;
                    items.push_back({{"label", s.name},
                                     {"kind", completion_kind(s)},
                                     {"detail", describe_symbol(s)}});
                }
            }
            respond(out, id, {{"isIncomplete", false}, {"items", items}});
        } else if (method == "textDocument/definition") {
            Document* doc = nullptr;
            Place place;
            if (!place_of(doc, place)) return respond(out, id, nullptr);
            const SourceSymbol* s = symbol_at(*doc, place);
            if (!s) return respond(out, id, nullptr);
            respond(out, id,
                    {{"uri", params["textDocument"]["uri"]},
                     {"range", range_of(s->definition, doc->lines)}});
        } else if (method == "textDocument/documentSymbol") {
            Document* doc = document(params.at("textDocument").at("uri").get<std::string>());
            if (!doc) return respond(out, id, json::array());
            const SourceDiagnostics& d = diagnosed(*doc);
            auto entry = [&](const SourceSymbol& s) {
                json name_range = range_of(s.definition, doc->lines);
                json range = name_range;
                if (procedure(s) && s.end_line > s.definition.line) {
                    TextRange whole_end{s.end_line, -1, 0};
                    range = {{"start", {{"line", s.definition.line - 1}, {"character", 0}}},
                             {"end", range_of(whole_end, doc->lines)["end"]}};
                }
                return json{
                    {"name", s.name}, {"detail", describe_symbol(s)}, {"kind", symbol_kind(s)},
                    {"range", range}, {"selectionRange", name_range}, {"children", json::array()}};
            };
            json list = json::array();
            std::map<std::string, size_t> procedures;
            // Top-level symbols come first and procedures note their index; a second pass adds
            // each scoped symbol as a child of the procedure named by its scope, dropping those
            // that name none.
            for (const SourceSymbol& s : d.symbols)
                if (s.scope.empty()) {
                    if (procedure(s)) procedures[s.name] = list.size();
                    list.push_back(entry(s));
                }
            for (const SourceSymbol& s : d.symbols)
                if (!s.scope.empty()) {
                    auto p = procedures.find(s.scope);
                    if (p != procedures.end()) list[p->second]["children"].push_back(entry(s));
                }
            respond(out, id, list);
        } else if (request) {
            respond_error(out, id, METHOD_NOT_FOUND, "未知的方法 " + method);
        }
    } catch (const json::exception& e) {
        if (request) respond_error(out, id, INVALID_PARAMS, std::string("参数不对：") + e.what());
    } catch (const std::exception& e) {
        if (request) respond_error(out, id, INTERNAL_ERROR, e.what());
    }
}
