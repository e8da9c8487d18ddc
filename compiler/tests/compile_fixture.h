// Test helpers: whole compiles through compile_file, and a live compile in which
// single statements are compiled and their code read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compiler_context.h"
#include "platform/testing/temp_dir.h"

struct CompileOutcome {
    std::string message;      // the one text shown
    std::vector<uint8_t> bsc; // the output file
    int messages = 0;         // how many texts were shown
};

// Compiles the source text (written as prog.bas) into prog.bsc.
CompileOutcome compile_source(const std::string& source);

// The disassembly of a .bsc file's code and data, from the first instruction
// (0x4B) to the end: one line per instruction, with its address.
std::string listing_of(const CompileOutcome& out);

// Bytes as upper-case hex without blanks; expected texts may contain blanks.
std::string hex(const uint8_t* bytes, size_t count);
std::string squeeze(const std::string& spaced);

// A compile that stays open: statements go through compile_text, and the code
// each writes is read back from the code buffer.
class LiveCompile : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The hex of the code the statement wrote, or "fail:NAME" with its message.
    std::string code(const std::string& statement);
    // The disassembly of the code the statement wrote, its instructions joined
    // with " | ", or "fail:NAME" with its message.
    std::string listing(const std::string& statement);
    ArrayRecord* add_array(const std::string& name, int type, int bound1, int bound2 = -1,
                           int kind = 0);

    TempDir m_dir;
    CompilerContext m_ctx;
};
