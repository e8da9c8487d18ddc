#include "simvm/key_script.h"

#include "platform/gb2312.h"
#include "simvm/event_queue.h"

#include <cstdlib>
#include <cstring>

namespace {

struct NamedKey {
    const char* Name;
    uint32_t VirtualKey;
    uint32_t Character; // 0: the key types nothing
};
const NamedKey kNamedKeys[] = {
    {"ENTER", 0x0D, 13}, {"ESC", 0x1B, 27},  {"UP", 0x26, 0},   {"DOWN", 0x28, 0},
    {"LEFT", 0x25, 0},   {"RIGHT", 0x27, 0}, {"PGUP", 0x21, 0}, {"PGDN", 0x22, 0},
    {"DEL", 0x2E, 0},    {"SHIFT", 0x10, 0}, {"F2", kKeyF2, 0},
};

ScriptKey Press(uint32_t virtualKey, uint32_t character) {
    ScriptKey key;
    key.push_back({kKeyDown, virtualKey, 1, {}});
    if (character) key.push_back({kImeCharacter, character, 1, {}});
    key.push_back({kKeyUp, virtualKey, 0xC0000001u, {}});
    return key;
}

// The character a virtual key types without Shift.
uint32_t CharacterOf(uint32_t vk) {
    if (vk == 0x08 || vk == 0x0D || vk == 0x1B || vk == 0x20 || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    return 0;
}

bool Named(const std::string& name, ScriptKey& key) {
    for (const NamedKey& k : kNamedKeys) {
        if (name == k.Name) {
            key = Press(k.VirtualKey, k.Character);
            return true;
        }
    }
    if (name.rfind("VK:", 0) == 0 && name.size() > 3) {
        char* end = nullptr;
        unsigned long value = std::strtoul(name.c_str() + 3, &end, 0);
        if (*end || value > 0xFF) return false;
        key = Press(uint32_t(value), CharacterOf(uint32_t(value)));
        return true;
    }
    int x = 0, y = 0, used = 0;
    if (std::sscanf(name.c_str(), "CLICK:%d,%d%n", &x, &y, &used) == 2 &&
        size_t(used) == name.size() && x >= 0 && y >= 0 && x < 65536 && y < 32768) {
        const uint32_t at = uint32_t(y) << 16 | uint32_t(x);
        key = {{kLeftButtonDown, 1, at, {}}, {kLeftButtonUp, 0, at, {}}};
        return true;
    }
    return false;
}

} // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptKey>& keys, std::string& error) {
    for (size_t i = 0; i < script.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(script[i]);
        ScriptKey key;
        if (c == '{') {
            size_t close = script.find('}', i);
            if (close == std::string::npos) {
                error = "unclosed { in the keys";
                return false;
            }
            std::string name = script.substr(i + 1, close - i - 1);
            if (!Named(name, key)) {
                error = "unknown key {" + name + "}";
                return false;
            }
            i = close;
        } else if (c >= 'a' && c <= 'z') {
            key = Press(c - 'a' + 'A', c);
        } else if (c >= 'A' && c <= 'Z') {
            key = Press(c, c);
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            key = Press(c, c);
        } else if (c == '.') {
            key = Press(0xBE, c);
        } else if (c == '+') {
            key = Press(0xBB, c);
        } else if (c == '-') {
            key = Press(0xBD, c);
        } else if (c >= 0x80) {
            // One UTF-8 character; an input method types its GB2312 bytes.
            size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            std::string gb;
            if (i + length > script.size() || !utf8_to_gb2312(script.substr(i, length), gb) ||
                gb.empty()) {
                error = "no GB2312 character for the text at " + std::to_string(i);
                return false;
            }
            for (unsigned char byte : gb)
                key.push_back({kImeCharacter, byte, 1, {}});
            i += length - 1;
        } else {
            error = std::string("no key for '") + char(c) + "'";
            return false;
        }
        keys.push_back(std::move(key));
    }
    return true;
}
