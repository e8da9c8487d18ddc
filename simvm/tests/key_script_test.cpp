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

    // {TICKS:N} puts the run on counted time, as halden's does.
    EXPECT_FALSE(CountsTicks(keys));
    keys.clear();
    ASSERT_TRUE(ParseKeyScript("a{TICKS:0}{TICKS:12}", keys, error)) << error;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_TRUE(keys[1].TicksStep && keys[2].TicksStep);
    EXPECT_EQ(keys[2].Ticks, 12u);
    EXPECT_TRUE(CountsTicks(keys));

    const char* bad[] = {"{WAIT:}",  "{WAIT:x}",  "{WAIT:10x}", "{WAIT:-5}",  "{WAIT",
                         "{TICKS:}", "{TICKS:x}", "{TICKS:3 }", "{TICKS:-1}", "{TICKS:+1}"};
    for (const char* script : bad) {
        keys.clear();
        EXPECT_FALSE(ParseKeyScript(script, keys, error)) << script;
    }
}

} // namespace
