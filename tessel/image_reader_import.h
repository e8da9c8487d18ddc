// Picture import with Qt's image readers for what the core cannot read itself
// (GIF, JPEG).
#pragma once

#include "tessel/picture_import.h"

ImportResult import_with_image_reader(const std::string& path, ImportedPicture& picture);
