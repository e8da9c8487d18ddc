// The example programs compile cleanly.
#include <filesystem>

#include "compiler/tests/compile_fixture.h"
#include "platform/byte_file.h"

namespace {

TEST(Examples, EveryProgramCompiles) {
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUILLO_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".bas") continue;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(read_whole_file(entry.path().string(), bytes));
        CompileOutcome out = compile_source(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(out.message, "编译成功!") << entry.path();
        ++programs;
    }
    EXPECT_GE(programs, 3);
}

} // namespace
