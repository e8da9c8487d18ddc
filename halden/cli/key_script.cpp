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

bool named_key(const std::string& name, uint32_t& code) {
    for (const NamedKey& key : g_namedKeys) {
        if (name == key.name) {
            code = key.virtual_key;
            return true;
        }
    }
    if (name.rfind("VK:", 0) != 0 || name.size() < 4) return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(name.c_str() + 3, &end, 0);
    if (*end || value > 0xFF) return false;
    code = uint32_t(value);
    return true;
}
} // namespace

bool parse_key_script(const std::string& script, std::vector<KeyEvent>& keys, std::string& error) {
    std::vector<KeyScriptItem> items;
    if (!split_key_script(script, items, error)) return false;
    for (const KeyScriptItem& item : items) {
        uint32_t code = 0;
        uint32_t caps = 0;
        char c = item.text.size() == 1 ? item.text[0] : '\0';
        if (item.named) {
            if (!named_key(item.text, code)) {
                error = "unknown key {" + item.text + "}";
                return false;
            }
        } else if (c >= 'a' && c <= 'z') {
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
        keys.push_back({KEY_PRESS, code, caps});
    }
    return true;
}
