#include "simvm/quillo_path.h"

#include "simvm/quillo_folder.h"

#include <string_view>

namespace {
constexpr size_t kQuilloPrefix = sizeof("..\\Quillo\\") - 1;
} // namespace

bool QuilloPath(const StringRef& name, std::string& path) {
    path.clear();
    if (!name || name.Length == 0 || kQuilloPrefix + name.Length + 1 > kQuilloPathBuffer)
        return false;
    std::string relative(reinterpret_cast<const char*>(name.Text), name.Length);
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (relative[0] == '/' || (relative.size() >= 2 && relative[1] == ':')) return false;
    // No part may climb out of the folder.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string_view part(relative.data() + start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    path = QuilloFolder() + relative;
    return true;
}
