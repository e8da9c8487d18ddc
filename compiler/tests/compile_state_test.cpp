// compile_reset_state puts the compiler's state back as the process started it.
#include <gtest/gtest.h>

#include "compiler/code_buffer.h"
#include "compiler/compile_detail.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_messages.h"
#include "compiler/line_table.h"
#include "compiler/tests/compile_fixture.h"

namespace {
TEST(CompileState, ResetGivesTheStateOfAFreshProcess) {
    // A compile that fails on its third line leaves a message, its detail and
    // a line table behind; the rest is set by hand.
    compile_source("A = 1\nB = 2\nDIM C(10, 20)\nEND\n");
    g_releaseTemps = 0;
    g_lineTable.bsc_size = 9;
    g_lineTable.source_path = "prog.bas";
    for (ByteBuffer* b : {&g_sourceBuffer, &g_codeBuffer, &g_dataBuffer}) {
        ASSERT_TRUE(allocate_buffer(*b, 16));
        b->position = b->high = 20;
        b->overflow = true;
    }
    ASSERT_NE(last_reported_message(), MSG_PARSE_ERROR);
    ASSERT_NE(g_errorCode, MSG_PARSE_ERROR);
    ASSERT_FALSE(last_compile_detail().empty());
    ASSERT_FALSE(g_lineTable.marks.empty());

    compile_reset_state();

    EXPECT_EQ(g_errorCode, MSG_PARSE_ERROR);
    EXPECT_EQ(last_reported_message(), MSG_PARSE_ERROR);
    EXPECT_EQ(last_compile_detail(), "");
    EXPECT_EQ(g_lineTable.marks.size(), 0u);
    EXPECT_EQ(g_lineTable.bsc_size, 0u);
    EXPECT_EQ(g_lineTable.source_path, "");
    EXPECT_EQ(g_releaseTemps, 1);
    for (const ByteBuffer* b : {&g_sourceBuffer, &g_codeBuffer, &g_dataBuffer}) {
        EXPECT_EQ(b->bytes, nullptr);
        EXPECT_EQ(b->capacity, 0u);
        EXPECT_EQ(b->position, 0u);
        EXPECT_EQ(b->high, 0u);
        EXPECT_FALSE(b->overflow);
    }
}
} // namespace
