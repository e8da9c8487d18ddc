#include "simvm/headless.h"

#include "platform/gb2312.h"
#include "platform/message_box.h"
#include "simvm/console.h"
#include "simvm/machine.h"
#include "simvm/mem_vct.h"
#include "simvm/program_file.h"

#include <cstdio>

namespace {

// GB2312 console text as UTF-8 lines: the device's "\r\n" and lone "\r" line
// ends become "\n".
class StdoutConsole {
public:
    void Write(std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                if (i + 1 < text.size() && text[i + 1] == '\n') continue;
                out += '\n';
            } else {
                out += text[i];
            }
        }
        if (out.empty()) return;
        std::string utf8 = gb2312_to_utf8_lossy(out);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        m_atLineStart = utf8.back() == '\n';
    }
    void Finish() {
        if (!m_atLineStart) std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    bool m_atLineStart = true;
};

} // namespace

int RunHeadless(const std::string& path) {
    if (!MemVctInit()) {
        show_message_box("MEM VCT initialize error!");
        return 1;
    }
    StdoutConsole console;
    ConsoleSink previous =
        SetConsoleSink([&console](std::string_view text) { console.Write(text); });
    int status = 0;
    if (LoadProgram(path)) {
        RunMachine();
    } else {
        show_message_box("载入程序代码失败!", "错误");
        status = 1;
    }
    ReleaseMachine();
    console.Finish();
    SetConsoleSink(std::move(previous));
    MemVctRelease();
    return status;
}
