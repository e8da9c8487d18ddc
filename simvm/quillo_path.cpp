/*
 * Checks the file names that device programs give and opens them beneath the Quillo folder.
 * QuilloName turns a machine string into a relative name separated by '/', and OpenInQuilloFolder
 * opens that name beneath the current folder.
 */
#include "simvm/quillo_path.h"

#include "simvm/quillo_folder.h"

#include "platform/beneath_file.h"

#include <string_view>
#include <utility>

namespace {
constexpr size_t kQuilloPrefix = sizeof("..\\Quillo\\") - 1;
} // namespace

bool QuilloName(const StringRef& name, std::string& relative) {
    relative.clear();
    // The prefix is 10 bytes, so a 117-byte name fits exactly: 10 + 117 + 1 = 128.
    if (!name || name.Length == 0 || kQuilloPrefix + name.Length + 1 > kQuilloPathBuffer)
        return false;
    std::string given(reinterpret_cast<const char*>(name.Text), name.Length);
    for (char& c : given)
        if (c == '\\') c = '/';
    if (given[0] == '/' || (given.size() >= 2 && given[1] == ':')) return false;
    // No part may climb out of the folder.
    size_t start = 0;
    // The test uses <= so the part after a final slash is checked as well.
    while (start <= given.size()) {
        size_t end = given.find('/', start);
        if (end == std::string::npos) end = given.size();
        std::string_view part(given.data() + start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    relative = std::move(given);
    return true;
}

FILE* OpenInQuilloFolder(const std::string& relative, const char* mode) {
    return fopen_beneath(QuilloFolder(), relative, mode);
}
