#include "companions/lcd/shortcut_keys.h"

#include "companions/lcd/lcd_frame.h"

#include <Qt>
#include <algorithm>

namespace {
constexpr uint32_t kPressLParam = 1;
constexpr uint32_t kReleaseLParam = 0xC0000001u;

bool IsModifier(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}
} // namespace

// An offered key whose press never reached the view was taken by a shortcut,
// and so were the modifiers still held back for it.
void ShortcutKeys::Settle() {
    if (!m_offered) return;
    m_taken.insert(m_offered);
    for (Held& held : m_held)
        if (!held.Sent) held.Taken = true;
    m_offered = 0;
}

// Ctrl and Alt begin the window's shortcuts; Shift may come between them and
// the key (Ctrl+Shift+=).
bool ShortcutKeys::Holds(int key) const {
    if (key == Qt::Key_Control || key == Qt::Key_Alt) return true;
    return key == Qt::Key_Shift && std::any_of(m_held.begin(), m_held.end(),
                                               [](const Held& h) { return !h.Sent && !h.Taken; });
}

void ShortcutKeys::Offered(PhysicalKey key, int qtKey) {
    if (IsModifier(qtKey)) return;
    Settle();
    m_offered = key;
}

std::vector<KeyMessage> ShortcutKeys::Pressed(PhysicalKey physical, int key, uint32_t vk) {
    if (physical == m_offered)
        m_offered = 0;
    else
        Settle();
    std::vector<KeyMessage> out;
    if (Holds(key)) {
        // Held down, a modifier repeats: it is held back once.
        if (std::none_of(m_held.begin(), m_held.end(),
                         [key](const Held& h) { return h.Key == key; }))
            m_held.push_back({key, vk, false, false});
        return out;
    }
    m_taken.erase(physical);
    for (Held& held : m_held) {
        if (held.Sent || held.Taken) continue;
        if (held.VirtualKey) out.push_back({kKeyDown, held.VirtualKey, kPressLParam});
        held.Sent = true;
    }
    if (vk) out.push_back({kKeyDown, vk, kPressLParam});
    return out;
}

std::vector<KeyMessage> ShortcutKeys::Released(PhysicalKey physical, int key, uint32_t vk) {
    Settle();
    std::vector<KeyMessage> out;
    auto held =
        std::find_if(m_held.begin(), m_held.end(), [key](const Held& h) { return h.Key == key; });
    if (held != m_held.end()) {
        const Held h = *held;
        m_held.erase(held);
        if (!h.VirtualKey || h.Taken) return out;
        if (!h.Sent) out.push_back({kKeyDown, h.VirtualKey, kPressLParam}); // a lone tap
        out.push_back({kKeyUp, h.VirtualKey, kReleaseLParam});
        return out;
    }
    if (m_taken.erase(physical)) return out;
    if (vk) out.push_back({kKeyUp, vk, kReleaseLParam});
    return out;
}

void ShortcutKeys::FocusLost() {
    m_held.clear();
    m_offered = 0;
    m_taken.clear();
}
