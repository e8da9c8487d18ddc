/*
 * Turns the --keys text into the steps a headless run plays. split_key_script cuts the text into
 * items, each either a {NAME} or plain text. A named item is tried first as a pause, {WAIT:MS} or
 * {TICKS:N}, then as a named key or {VK:n}. A plain item must be one character, mapped to a
 * virtual key with a Caps Lock flag. counts_ticks then reports whether the run needs counted time.
 */
#include "halden/cli/key_script.h"

#include "platform/key_script_items.h"

#include <cstdlib>

namespace {
constexpr uint32_t KEY_PRESS = 1;

struct NamedKey {
    const char* name;
    uint32_t virtual_key;
};
const NamedKey g_namedKeys[] = {
    {"ENTER", VK_ENTER}, {"ESC", VK_ESC},         {"UP", VK_UP},        {"DOWN", VK_DOWN},
    {"LEFT", VK_LEFT},   {"RIGHT", VK_RIGHT},     {"PGUP", VK_PAGE_UP}, {"PGDN", VK_PAGE_DOWN},
    {"DEL", VK_DELETE},  {"SHIFT", VK_SHIFT_KEY},
};

// {WAIT:MS} or {TICKS:N}: a decimal amount of at most a day's milliseconds.
bool named_pause(const std::string& name, KeyStep& step) {
    const char* amount = nullptr;
    if (name.rfind("WAIT:", 0) == 0) {
        step.kind = KeyStep::WAIT_MS;
        amount = name.c_str() + 5;
    } else if (name.rfind("TICKS:", 0) == 0) {
        step.kind = KeyStep::TICKS;
        amount = name.c_str() + 6;
    } else {
        return false;
    }
    // A leading digit is required because strtoul would also take a sign or spaces, so "{WAIT:}"
    // and "{WAIT:-5}" are refused.
    if (*amount < '0' || *amount > '9') return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(amount, &end, 10);
    // Trailing text is refused. The cap is one day in milliseconds. An overflowing number comes
    // back from strtoul as ULONG_MAX, which is over the cap and so refused too.
    if (*end || value > 86400000) return false;
    step.amount = uint32_t(value);
    return true;
}

bool named_key(const std::string& name, uint32_t& code) {
    for (const NamedKey& key : g_namedKeys) {
        if (name == key.name) {
            code = key.virtual_key;
            return true;
        }
    }
    // The size check refuses a bare "{VK:}".
    if (name.rfind("VK:", 0) != 0 || name.size() < 4) return false;
    char* end = nullptr;
    // Base 0 accepts hex, decimal or octal: "VK:0x41", "VK:65" and "VK:0101" all give 65. Anything
    // above 0xFF is refused.
    unsigned long value = std::strtoul(name.c_str() + 3, &end, 0);
    if (*end || value > 0xFF) return false;
    code = uint32_t(value);
    return true;
}
} // namespace

bool counts_ticks(const std::vector<KeyStep>& steps) {
    for (const KeyStep& step : steps)
        if (step.kind == KeyStep::TICKS) return true;
    return false;
}

bool parse_key_script(const std::string& script, std::vector<KeyStep>& steps, std::string& error) {
    std::vector<KeyScriptItem> items;
    if (!split_key_script(script, items, error)) return false;
    for (const KeyScriptItem& item : items) {
        uint32_t code = 0;
        uint32_t caps = 0;
        // An item of more than one character leaves c as '\0', which matches no branch and ends in
        // the "no key" error.
        char c = item.text.size() == 1 ? item.text[0] : '\0';
        if (item.named) {
            KeyStep pause;
            // Pauses are tried before key names, so a WAIT: or TICKS: item never reaches
            // named_key.
            if (named_pause(item.text, pause)) {
                steps.push_back(pause);
                continue;
            }
            if (!named_key(item.text, code)) {
                error = "unknown key {" + item.text + "}";
                return false;
            }
        } else if (c >= 'a' && c <= 'z') {
            // Both cases give the same upper-case code and differ only in caps: 'q' gives 'Q' with
            // caps 0, while 'Q' gives 'Q' with caps 1.
            code = uint32_t(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            code = uint32_t(c);
            caps = 1;
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            code = uint32_t(c);
        } else if (c == '.') {
            code = VK_PAD_POINT;
        } else if (c == '+') {
            code = VK_PLUS;
        } else if (c == '-') {
            code = VK_MINUS;
        } else {
            error = "no key for '" + item.text + "'";
            return false;
        }
        steps.push_back({KeyStep::PRESS, {KEY_PRESS, code, caps}, 0});
    }
    return true;
}
