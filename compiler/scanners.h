// Text scanners shared by the statement handlers and the expression compiler.
// Every scanner stops at the text's NUL.
#pragma once

#include <string>
#include <vector>

struct CompilerContext;

inline bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
inline char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// An identifier, upper-cased: a letter, then letters, digits, '_' and '.', and a
// final '$' that ends it. Gives its length, 0 when the text starts none.
int scan_name(const char* text, std::string& name);
// A parenthesised group, '(' to its matching ')', nested parentheses and quoted
// strings respected. Gives its length, 0 when the text starts none or it is not closed.
int extract_group(const char* text, std::string& group);
// The text up to the first delimiter outside double quotes (with ')' in the set,
// parentheses are counted), trailing blanks trimmed. Gives the trimmed length.
int extract_item(const char* text, std::string& out, const char* delimiters);
// Commas at parenthesis depth 1 outside quotes of a group that starts with '('.
int count_commas(const char* group);
// The arguments of a group "(a, b, ...)", each trimmed of blanks; "()" gives one
// empty argument.
std::vector<std::string> split_arguments(const std::string& group);
// Position behind the spaces and tabs from pos.
int skip_blanks(const char* text, int pos);
// Blanks, any one character (never the NUL), blanks; gives the count skipped.
int skip_separator(const char* text, int pos);
// Upper-cased text up to the word, matched case-insensitively outside quotes and
// ended by a word-end character; trailing blanks trimmed. False when the text
// ends first.
bool copy_until_word(const char* text, const char* word, std::string& out);
// The same, giving the word's place in the text, -1 when it is not found.
int copy_until_word_at(const char* text, const char* word, std::string& out);
// 1 numeric, 2 string, 0 cannot tell, judged by the first character.
int argument_type(CompilerContext* ctx, const char* text);
// Whether the character may follow a keyword.
bool is_word_end(char c);
// Reads a number literal as the C library would: leading digits, saturated to
// 32 bits; the caller keeps the low 16 bits.
long read_decimal(const char* text);
