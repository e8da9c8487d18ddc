#include "simvm/key_script.h"

#include "simvm/event_queue.h"

#include <gtest/gtest.h>

namespace {

// The key-downs of a script, in order; -1 marks a {WAIT}.
std::vector<int> key_downs(const std::vector<ScriptKey>& keys) {
    std::vector<int> downs;
    for (const ScriptKey& key : keys) {
        if (key.WaitMs) downs.push_back(-1);
        for (const WindowMessage& m : key.Messages)
            if (m.message == kKeyDown) downs.push_back(int(m.wparam));
    }
    return downs;
}

TEST(KeyScript, KeysAreTypedAsHaldenTakesThem) {
    std::vector<ScriptKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("aZ.{WAIT:250}{ENTER}", keys, error)) << error;
    // A capital is typed with Caps Lock on around it; "." is the pad's point.
    EXPECT_EQ(key_downs(keys), (std::vector<int>{'A', 0x14, 'Z', 0x14, 0x6E, -1, 0x0D}));
    EXPECT_EQ(keys[3].WaitMs, 250u);
    EXPECT_TRUE(keys[3].Messages.empty());

    const char* bad[] = {"{WAIT:}", "{WAIT:x}", "{WAIT:10x}", "{WAIT:-5}", "{WAIT"};
    for (const char* script : bad) {
        keys.clear();
        EXPECT_FALSE(ParseKeyScript(script, keys, error)) << script;
    }
}

} // namespace
