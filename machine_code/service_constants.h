// The services' numbers as device assembly names them: the text of the include
// file "services.inc", one `.equ SVA_<name>, <number>` or `.equ SVB_<name>,
// <number>` a service, made from the lists in services.h.
#pragma once

#include <string>

inline constexpr const char* kServicesIncludeName = "services.inc";

std::string services_include_text();
