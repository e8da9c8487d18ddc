// The program's name with its version, as the caption and the About box show it.
#pragma once

constexpr const char* HALDEN_TITLE = "halden 1.0";
