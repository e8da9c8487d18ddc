// The --keys texts of halden and simvm share one syntax: "{NAME}" names a key,
// anything else is one character (a UTF-8 sequence counting as one). This splits
// a text into those items; each program gives them its own meaning.
#pragma once

#include <string>
#include <vector>

struct KeyScriptItem {
    bool named;       // {NAME}: text is NAME
    std::string text; // otherwise the character's bytes
};

// False with a message for an unclosed "{".
bool split_key_script(const std::string& script, std::vector<KeyScriptItem>& items,
                      std::string& error);
