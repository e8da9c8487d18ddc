/*
 * Splits a --keys text into named items, written between braces, and single characters, taking a
 * UTF-8 sequence as one character by its lead byte.
 */
#include "platform/key_script_items.h"

bool split_key_script(const std::string& script, std::vector<KeyScriptItem>& items,
                      std::string& error) {
    for (size_t i = 0; i < script.size();) {
        if (script[i] == '{') {
            // Braces do not nest: "{a{b}" names "a{b", and "{}" gives a named item with empty
            // text.
            size_t close = script.find('}', i);
            if (close == std::string::npos) {
                error = "unclosed { in the keys";
                return false;
            }
            items.push_back({true, script.substr(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(script[i]);
        // The lead byte sets the length: 0xE4 starts 3 bytes, and a stray continuation byte such
        // as 0x80 counts as 1.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end keeps only the bytes that are there.
        if (length > script.size() - i) length = script.size() - i;
        items.push_back({false, script.substr(i, length)});
        i += length;
    }
    return true;
}
