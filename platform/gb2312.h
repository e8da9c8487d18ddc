// GB2312 (EUC-CN) text, as files hold it, and UTF-8, as terminals, file names and
// the user interface use it. Conversion happens at those edges only.
#pragma once

#include <string>
#include <string_view>

// Both return false, and leave out empty, when the input is not valid in its code.
bool gb2312_to_utf8(std::string_view gb2312, std::string& utf8);
bool utf8_to_gb2312(std::string_view utf8, std::string& gb2312);

// For display: invalid bytes become U+FFFD instead of failing.
std::string gb2312_to_utf8_lossy(std::string_view gb2312);
