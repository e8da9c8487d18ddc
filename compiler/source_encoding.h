// Sources written by today's editors come as UTF-8; the compiler reads GB2312.
// A source is taken as UTF-8 when it starts with the byte-order mark EF BB BF, or
// when it is valid UTF-8, holds at least one multi-byte character and is not
// valid GB2312 text; every other source is GB2312 and is compiled as it stands.
// A GB2312 source is therefore never converted.
#pragma once

#include <string>
#include <string_view>

enum class SourceEncoding { gb2312, utf8 };

SourceEncoding source_encoding(std::string_view bytes);

// Why a UTF-8 source could not be converted: the line (counted as the compiler
// counts them, from 1) and the offending character, empty when the bytes there
// are not UTF-8 at all.
struct SourceProblem {
    int line = 0;
    std::string character; // UTF-8
};

// The UTF-8 source (its byte-order mark dropped) as GB2312, line for line, so
// that the compiler's line numbers stay those the user sees. False, with the
// first problem, when a character has no GB2312 form or the bytes are not UTF-8.
bool utf8_source_to_gb2312(std::string_view utf8, std::string& gb2312, SourceProblem& problem);

// The message line's text for a problem: "第N行:" and what is wrong.
std::string source_problem_text(const SourceProblem& problem);
