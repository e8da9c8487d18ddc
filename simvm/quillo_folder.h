// Where device programs keep their files and libraries: "../Quillo/", or the
// program's own folder in a headless run.
#pragma once

#include <string>

std::string QuilloFolder();
void SetQuilloFolder(const std::string& folder);
