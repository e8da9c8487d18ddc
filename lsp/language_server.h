// The language server's protocol core: JSON-RPC messages in, responses and
// notifications out, with the documents the editor has open. Nothing here reads
// or writes a stream, so that a test or a fuzzer drives it in process; main.cpp
// joins it to standard input and output.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/source_diagnostics.h"

class LanguageServer {
public:
    // Handles one message body; what is to be sent back (bodies without their
    // header) is appended to out.
    void handle(std::string_view body, std::vector<std::string>& out);
    // An error response for a frame the reader refused (id null).
    void frame_error(const std::string& reason, std::vector<std::string>& out);
    // The diagnostics of documents changed since the last call. A caller that
    // has more messages waiting handles them first, so that a burst of changes
    // is diagnosed once.
    void publish_pending(std::vector<std::string>& out);

    bool exit_requested() const { return m_exit; }
    // 0 after shutdown then exit, 1 otherwise (also when the input ends).
    int exit_status() const { return m_shutdown ? 0 : 1; }
    bool shut_down() const { return m_shutdown; }

private:
    struct Document {
        std::string text; // UTF-8, as the editor sent it
        int version = 0;
        bool dirty = true;      // changed since diagnosed
        bool published = false; // changed since its diagnostics were sent
        std::unique_ptr<SourceDiagnostics> diagnostics;
        std::vector<std::string_view> lines;
    };
    Document* document(const std::string& uri);
    const SourceDiagnostics& diagnosed(Document& doc);

    std::map<std::string, Document> m_documents;
    bool m_initialized = false, m_shutdown = false, m_exit = false;
};
