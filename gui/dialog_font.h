// The dialogs' font, "宋体" 9 point. Where the desktop has no face of that name,
// a serif face with the Chinese characters stands in for it.
#pragma once

#include <QFont>

QFont dialog_font();
