// Runs one Quillo test program and compares what it does with the expectations
// written inside it (tests/programs/README.md gives the format):
//
//   program_runner --halden HALDEN FILE.bas
//       compiles and runs it with halden --compile and halden --run;
//   program_runner --halden HALDEN --device QUILLO MORDO SIMVM FILE.bas
//       also builds it with Quillo and Mordo and runs it with simvm --run, which
//       must show the same lines and the same screen and end the same way.
//
// Prints what differs and exits 1 when anything does, 0 when all agrees.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/gb2312.h"
#include "platform/png_file.h"
#include "platform/testing/process_run.h"
#include "platform/testing/temp_dir.h"

namespace {
struct Expectations {
    std::vector<std::string> lines; // ' expect:, one XPRINT line each, UTF-8
    std::string end;                // ' end: the end text, or "code N"; empty for a normal end
    std::string keys;               // ' keys:
    std::string screen;             // ' screen: a PNG beside the file
    std::string only;               // ' only: halden or device
    std::string program;            // ' program: another source, from the repository root
    std::vector<std::string> files; // ' file: copied into the run's folder, from beside the file
    std::string device_line;        // ' device line: where the device path tells an end (a
                                    // procedure's frame is checked at its call there)
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool valid_utf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (n == 9 || text.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

// A directive is a comment line "' name: value". The values of a file that is
// not UTF-8 are read as GB2312.
bool parse(const std::string& source, Expectations& e, std::string& error) {
    std::string text = source;
    if (!valid_utf8(source) && !gb2312_to_utf8(source, text)) {
        error = "the file is neither UTF-8 nor GB2312 text";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("' ", 0) != 0) continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(2, colon - 2);
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (name == "expect")
            e.lines.push_back(value);
        else if (name == "end")
            e.end = value;
        else if (name == "keys")
            e.keys = value;
        else if (name == "screen")
            e.screen = value;
        else if (name == "only")
            e.only = value;
        else if (name == "program")
            e.program = value;
        else if (name == "file")
            e.files.push_back(value);
        else if (name == "device line")
            e.device_line = value;
    }
    if (!e.only.empty() && e.only != "halden" && e.only != "device") {
        error = "' only: takes halden or device, not " + e.only;
        return false;
    }
    return true;
}

// The program as the compiler is to see it. Quillo takes no line that is only
// a ' comment, so the lines that start with ' (the directives and notes) are
// blanked; the others keep the numbers they have in the file.
std::string compiled_text(const std::string& source) {
    std::string text;
    size_t at = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        end = end == std::string::npos ? source.size() : end + 1;
        std::string_view line(source.data() + at, end - at);
        if (line.substr(0, 1) == "'")
            text += line.back() == '\n' ? "\n" : "";
        else
            text += line;
        at = end;
    }
    return text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The text halden writes when the run ends with an error, without the line
// ("第N行:") it puts before it.
// halden's end text with the line the device path tells instead, where a
// program's expectations give one: "第9行:Memory Full!" becomes "第5行:…".
std::string on_device_line(const std::string& error, const std::string& line) {
    const std::string mark = "行:";
    size_t at = error.find(mark);
    if (line.empty() || error.rfind("第", 0) != 0 || at == std::string::npos) return error;
    return "第" + line + error.substr(at);
}

std::string end_text(const std::string& err) {
    std::string text = err;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::string mark = "行:";
    size_t at = text.find(mark);
    if (text.rfind("第", 0) == 0 && at != std::string::npos) text.erase(0, at + mark.size());
    return text;
}

// simvm's own line behind the program's output.
std::string without_end_message(std::string output) {
    const std::string end = "程序运行结束，按任意键退出！\n";
    if (output.size() >= end.size() &&
        output.compare(output.size() - end.size(), end.size(), end) == 0)
        output.erase(output.size() - end.size());
    if (!output.empty() && output.back() == '\n' &&
        (output.size() == 1 || output[output.size() - 2] == '\n'))
        output.pop_back();
    return output;
}

class Check {
public:
    void equal(const std::string& what, const std::string& got, const std::string& want) {
        if (got == want) return;
        std::cout << what << " differs\n  expected: " << shown(want)
                  << "\n  got:      " << shown(got) << "\n";
        m_failed = true;
    }
    void fail(const std::string& what) {
        std::cout << what << "\n";
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    static std::string shown(const std::string& text) {
        std::string out = "\"";
        for (char c : text)
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out + "\"";
    }
    bool m_failed = false;
};

bool same_picture(const std::string& a, const std::string& b, Check& check,
                  const std::string& what) {
    PngImage pa, pb;
    std::string reason;
    if (!read_png_file(a, pa, &reason) || !read_png_file(b, pb, &reason)) {
        check.fail(what + ": " + reason);
        return false;
    }
    if (pa.width != pb.width || pa.height != pb.height || pa.channels != pb.channels ||
        pa.pixels != pb.pixels) {
        check.fail(what + " differ");
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: program_runner --halden HALDEN [--device QUILLO MORDO SIMVM] FILE.bas\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string halden, quillo, mordo, simvm, file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--halden" && i + 1 < argc) {
            halden = argv[++i];
        } else if (a == "--device" && i + 3 < argc) {
            quillo = argv[++i];
            mordo = argv[++i];
            simvm = argv[++i];
        } else if (file.empty() && a[0] != '-') {
            file = a;
        } else {
            return usage();
        }
    }
    if (halden.empty() || file.empty()) return usage();
    const bool device = !quillo.empty();

    Expectations e;
    std::string error;
    std::string source = read_file(file);
    if (source.empty() || !parse(source, e, error)) {
        std::cout << file << ": " << (error.empty() ? "cannot be read" : error) << "\n";
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (!e.program.empty()) {
        // The repository root lies two folders above tests/programs/.
        source = read_file((folder / ".." / ".." / e.program).string());
        if (source.empty()) {
            std::cout << e.program << " cannot be read\n";
            return 1;
        }
    }
    TempDir dir;
    std::ofstream(dir.file("p.bas"), std::ios::binary) << compiled_text(source);
    for (const std::string& name : e.files) {
        const std::filesystem::path from = folder / name;
        std::error_code failed;
        std::filesystem::copy_file(from, dir.file(from.filename().string()), failed);
        if (failed) {
            std::cout << name << " cannot be copied: " << failed.message() << "\n";
            return 1;
        }
    }
    Check check;

    ProcessResult compiled = run_process(halden, {"--compile", "p.bas", "p.bsc"}, dir.path());
    if (compiled.status != 0) {
        std::cout << "halden --compile refused it: " << compiled.output << compiled.error;
        return 1;
    }
    std::vector<std::string> keys;
    if (!e.keys.empty()) keys = {"--keys", e.keys};
    std::vector<std::string> args{"--run", "p.bsc", "--screen", "a.png", "--timeout", "10"};
    args.insert(args.end(), keys.begin(), keys.end());
    ProcessResult h = run_process(halden, args, dir.path());

    // An end text comes with its end code, written on standard error; "code N"
    // names an end without a text by the exit status.
    std::string want_end = e.end.empty() ? "code 0" : e.end;
    std::string got_end = h.error.empty() ? "code " + std::to_string(h.status) : end_text(h.error);
    if (!device) {
        check.equal("halden's end", got_end, want_end);
        check.equal("halden's message lines", h.output, joined(e.lines));
        if (!e.screen.empty())
            same_picture(dir.file("a.png"), (folder / e.screen).string(), check,
                         "halden's screen and " + e.screen);
        return check.failed() ? 1 : 0;
    }

    ProcessResult q = run_process(quillo, {"p.bas"}, dir.path());
    if (q.status != 0) {
        std::cout << "Quillo refused it: " << q.output << q.error;
        return 1;
    }
    ProcessResult m = run_process(mordo, {"p.obj", "p.zqe"}, dir.path());
    if (m.status != 0) {
        std::cout << "Mordo refused it: " << m.output << m.error;
        return 1;
    }
    args = {"--run", "p.zqe", "--screen", "b.png", "--timeout", "10"};
    args.insert(args.end(), keys.begin(), keys.end());
    ProcessResult s = run_process(simvm, args, dir.path());
    // simvm ends with halden's status, and tells an end text with its line as
    // halden does; used-up keys it names.
    check.equal("simvm's status against halden's", std::to_string(s.status),
                std::to_string(h.status));
    if (s.status == 125)
        check.equal("simvm's end", s.error,
                    "simvm: keys ran out while the program waited for a key\n");
    else if (s.status != 124)
        check.equal("simvm's end text against halden's", s.error,
                    on_device_line(h.error, e.device_line));
    check.equal("simvm's message lines", without_end_message(s.output), joined(e.lines));
    if (e.only != "device") {
        // The same program on the two paths: the same lines, the same screen.
        check.equal("simvm's message lines against halden's", without_end_message(s.output),
                    h.output);
        same_picture(dir.file("a.png"), dir.file("b.png"), check, "halden's and simvm's screens");
        if (!e.screen.empty())
            same_picture(dir.file("b.png"), (folder / e.screen).string(), check,
                         "simvm's screen and " + e.screen);
    }
    return check.failed() ? 1 : 0;
}
