// quillo-lsp: the language server on standard input and output.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "lsp/language_server.h"
#include "lsp/message_reader.h"
#include "platform/command_line_help.h"

namespace {
const char USAGE[] = "usage: quillo-lsp [--stdio]\n"
                     "       quillo-lsp --help | --version\n"
                     "The Quillo language server: speaks the Language Server Protocol on\n"
                     "standard input and output until the editor sends exit.\n";

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool send(int fd, std::vector<std::string>& messages) {
    bool ok = true;
    for (const std::string& body : messages)
        ok = ok && write_all(fd, frame_message(body));
    messages.clear();
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argc == 2) {
            int answered = answer_help_or_version(argv[i], "quillo-lsp", USAGE);
            if (answered >= 0) return answered;
        }
        // Editors' clients add these; standard input and output is the one way we talk.
        if (std::strcmp(argv[i], "--stdio") == 0 ||
            std::strncmp(argv[i], "--clientProcessId", 17) == 0)
            continue;
        return usage_error(USAGE);
    }
    // The protocol has standard output to itself: whatever else would print
    // there (a compiler's remark) goes to standard error instead.
    int protocol = dup(STDOUT_FILENO);
    if (protocol < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("quillo-lsp");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);

    LanguageServer server;
    MessageReader reader;
    std::vector<std::string> out;
    std::string body, error;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the editor went away, perhaps in the middle of a message
        reader.feed(std::string_view(buffer, size_t(n)));
        for (;;) {
            MessageReader::Status status = reader.next(body, error);
            if (status == MessageReader::Status::need_more) break;
            if (status == MessageReader::Status::error)
                server.frame_error(error, out);
            else
                server.handle(body, out);
            if (server.exit_requested()) {
                send(protocol, out);
                return server.exit_status();
            }
        }
        server.publish_pending(out);
        if (!send(protocol, out)) break;
    }
    return server.exit_status();
}
