/*
 * Turns the items of a key script into ScriptKey entries. Most entries hold the window messages of
 * a key press: key down, an optional typed character, then key up. Others hold a click, a wait or
 * a tick step. ParseKeyScript dispatches each item on its first byte and hands braced names to
 * Named. CountsTicks then scans the result for any tick step.
 */
#include "simvm/key_script.h"

#include "platform/gb2312.h"
#include "platform/key_script_items.h"
#include "simvm/event_queue.h"

#include <cstdlib>
#include <cstring>

namespace {

struct NamedKey {
    const char* Name;
    uint32_t VirtualKey;
    uint32_t Character; // 0: the key types nothing
};
// A Character of 0 means AddPress sends no character message for the key.
const NamedKey kNamedKeys[] = {
    {"ENTER", 0x0D, 13}, {"ESC", 0x1B, 27},  {"UP", 0x26, 0},   {"DOWN", 0x28, 0},
    {"LEFT", 0x25, 0},   {"RIGHT", 0x27, 0}, {"PGUP", 0x21, 0}, {"PGDN", 0x22, 0},
    {"DEL", 0x2E, 0},    {"SHIFT", 0x10, 0}, {"F2", kKeyF2, 0},
};

constexpr uint32_t kCapsLock = 0x14;
constexpr uint32_t kPadPoint = 0x6E;

void AddPress(ScriptKey& key, uint32_t virtualKey, uint32_t character) {
    key.Messages.push_back({kKeyDown, virtualKey, 1, {}});
    if (character) key.Messages.push_back({kImeCharacter, character, 1, {}});
    // The up message uses the usual Windows keystroke bits: a repeat count of 1, previous state
    // down and releasing.
    key.Messages.push_back({kKeyUp, virtualKey, 0xC0000001u, {}});
}

ScriptKey Press(uint32_t virtualKey, uint32_t character) {
    ScriptKey key;
    AddPress(key, virtualKey, character);
    return key;
}

// The character a virtual key types without Shift.
uint32_t CharacterOf(uint32_t vk) {
    // Backspace, Enter, Esc, space and digits type their own code; letters type their lower-case
    // form; every other key types nothing.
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
        // Base 0 accepts hex, octal or decimal; "VK:0x41" gives key 0x41, which types 'a'.
        unsigned long value = std::strtoul(name.c_str() + 3, &end, 0);
        if (*end || value > 0xFF) return false;
        key = Press(uint32_t(value), CharacterOf(uint32_t(value)));
        return true;
    }
    int x = 0, y = 0, used = 0;
    // %n records how much was read, so trailing text is rejected; "CLICK:10,20" packs to
    // 0x0014000A.
    if (std::sscanf(name.c_str(), "CLICK:%d,%d%n", &x, &y, &used) == 2 &&
        size_t(used) == name.size() && x >= 0 && y >= 0 && x < 65536 && y < 32768) {
        const uint32_t at = uint32_t(y) << 16 | uint32_t(x);
        key.Messages = {{kLeftButtonDown, 1, at, {}}, {kLeftButtonUp, 0, at, {}}};
        return true;
    }
    unsigned ms = 0;
    // The size check demands digits after "WAIT:", and the cap is 600000 ms.
    if (std::sscanf(name.c_str(), "WAIT:%u%n", &ms, &used) == 1 && size_t(used) == name.size() &&
        name.size() > 5 && ms <= 600000) {
        key.WaitMs = ms;
        return true;
    }
    unsigned ticks = 0;
    if (std::sscanf(name.c_str(), "TICKS:%u%n", &ticks, &used) == 1 &&
        size_t(used) == name.size() && name[6] >= '0' && name[6] <= '9' && ticks <= 86400000) {
        key.TicksStep = true;
        key.Ticks = ticks;
        return true;
    }
    return false;
}

} // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptKey>& keys, std::string& error) {
    std::vector<KeyScriptItem> items;
    if (!split_key_script(script, items, error)) return false;
    for (const KeyScriptItem& item : items) {
        // An empty plain item reads as byte 0 and falls through to the error below.
        const unsigned char c = static_cast<unsigned char>(item.text.empty() ? 0 : item.text[0]);
        ScriptKey key;
        if (item.named) {
            if (!Named(item.text, key)) {
                error = "unknown key {" + item.text + "}";
                return false;
            }
        } else if (c >= 'a' && c <= 'z') {
            // A lower-case letter is sent as the upper-case virtual key and types itself.
            key = Press(c - 'a' + 'A', c);
        } else if (c >= 'A' && c <= 'Z') {
            // Caps Lock is pressed before and after the letter, so its state is restored.
            AddPress(key, kCapsLock, 0);
            AddPress(key, c, c);
            AddPress(key, kCapsLock, 0);
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            key = Press(c, c);
        } else if (c == '.') {
            key = Press(kPadPoint, c);
        } else if (c == '+') {
            // 0xBB and 0xBD are the Windows virtual keys for the plus and minus keys.
            key = Press(0xBB, c);
        } else if (c == '-') {
            key = Press(0xBD, c);
        } else if (c >= 0x80) {
            // An input method types the character's GB2312 bytes.
            std::string gb;
            if (!utf8_to_gb2312(item.text, gb) || gb.empty()) {
                error = "no GB2312 character for '" + item.text + "'";
                return false;
            }
            // Each GB2312 byte goes as its own character message, with no key down or up.
            for (unsigned char byte : gb)
                key.Messages.push_back({kImeCharacter, byte, 1, {}});
        } else {
            error = "no key for '" + item.text + "'";
            return false;
        }
        keys.push_back(std::move(key));
    }
    return true;
}

bool CountsTicks(const std::vector<ScriptKey>& keys) {
    for (const ScriptKey& key : keys)
        if (key.TicksStep) return true;
    return false;
}
