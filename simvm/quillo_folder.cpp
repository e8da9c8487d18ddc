/*
 * Keeps the device program folder; when none is set, it is the native form of ..\Quillo\.
 */
#include "simvm/quillo_folder.h"

#include "platform/paths.h"

namespace {
std::string g_quilloFolder;
} // namespace

std::string QuilloFolder() {
    return g_quilloFolder.empty() ? native_path("..\\Quillo\\") : g_quilloFolder;
}

void SetQuilloFolder(const std::string& folder) {
    g_quilloFolder = folder;
}
