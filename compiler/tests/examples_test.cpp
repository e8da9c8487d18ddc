// The example programs compile cleanly, and their code disassembles whole.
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
        // Every byte of the code is an instruction or the zeros behind a page
        // break; every operand is one the interpreter reads.
        std::string listing = listing_of(out);
        for (const char* odd : {"  byte ", "cut short", "type?", "mark?", "routine?"})
            EXPECT_EQ(listing.find(odd), std::string::npos) << entry.path() << "\n" << listing;
        EXPECT_NE(listing.find("  ENDPROG\n"), std::string::npos) << entry.path();
        ++programs;
    }
    EXPECT_GE(programs, 3);
}

} // namespace
