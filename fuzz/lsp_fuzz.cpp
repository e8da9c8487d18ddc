// What an editor sends quillo-lsp, as any bytes: read as the server reads its
// standard input, in pieces whose sizes the first byte picks, and every message
// handled as the server handles it. Each message the reader gives must lie
// within the bytes fed, and every answer must be JSON the framing carries.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "lsp/language_server.h"
#include "lsp/message_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    MessageReader reader;
    LanguageServer server;
    std::vector<std::string> out;
    std::string body, error;
    size_t fed = 0;
    for (size_t at = 0; at < bytes.size() && !server.exit_requested(); at += piece) {
        std::string_view part = bytes.substr(at, piece);
        reader.feed(part);
        fed += part.size();
        for (;;) {
            MessageReader::Status status = reader.next(body, error);
            if (status == MessageReader::Status::need_more) break;
            if (status == MessageReader::Status::message) {
                if (body.size() > fed) abort();
                server.handle(body, out);
            } else {
                if (error.empty()) abort();
                server.frame_error(error, out);
            }
            if (server.exit_requested()) break;
        }
        server.publish_pending(out);
        for (const std::string& answer : out) {
            MessageReader again;
            again.feed(frame_message(answer));
            if (again.next(body, error) != MessageReader::Status::message || body != answer)
                abort();
        }
        out.clear();
    }
    return 0;
}
