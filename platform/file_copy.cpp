#include "platform/file_copy.h"

#include <cstdint>
#include <sys/stat.h>
#include <vector>

#include "platform/byte_file.h"

bool copy_file_over(const std::string& from, const std::string& to, SaveError* error) {
    if (error) *error = SaveError::cannot_write;
    // Only a plain file is copied: reading a FIFO would wait for a writer.
    struct stat source;
    if (stat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode)) return false;
    std::vector<uint8_t> bytes;
    if (!read_whole_file(from, bytes)) return false;
    SaveError saved = save_whole_file(to, bytes.data(), bytes.size());
    if (error) *error = saved;
    return saved == SaveError::none;
}
