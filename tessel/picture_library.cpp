/*
 * Holds the library's entries and path, and edits, opens, saves and exports them, reporting each
 * failure in a message box. Names arrive as UTF-8 and are stored as GB2312; they go back to UTF-8
 * for list lines and export paths. open clears the entries and takes the new path before reading,
 * so a failed open leaves the entries as read_library left them, under the new path. save writes
 * to whatever path is current.
 */
#include "tessel/picture_library.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/byte_file.h"
#include "platform/gb2312.h"
#include "platform/message_box.h"
#include "platform/replacing_file.h"
#include "tessel/rlb_file.h"
#include "tessel/tessel_messages.h"

namespace {
bool gb2312_name(const std::string& utf8_name, std::string& name) {
    if (utf8_to_gb2312(utf8_name, name)) return true;
    // The message shows the UTF-8 name that has no GB2312 spelling.
    show_message_box(MSG_NAME_NOT_GB2312 + utf8_name);
    return false;
}

// The same file under another spelling: "./", "..", a link, or a hard link.
bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    // equivalent fails when either file does not exist; the lexical comparison still catches one
    // path spelled two ways.
    if (fs::equivalent(a, b, error)) return true;
    const fs::path left = fs::absolute(a, error).lexically_normal();
    if (error) return false;
    const fs::path right = fs::absolute(b, error).lexically_normal();
    return !error && left == right;
}
} // namespace

std::string file_name_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PictureLibrary::AddResult PictureLibrary::add_picture(const std::string& utf8_name,
                                                      std::vector<uint8_t> data) {
    // The count is checked before the name, so a full library reports full even for a bad name.
    if (m_entries.size() >= kMaxPictures) {
        show_message_box(MSG_NO_ROOM);
        return AddResult::full;
    }
    PictureEntry entry;
    if (!gb2312_name(utf8_name, entry.name)) return AddResult::bad_name;
    entry.data = std::move(data);
    // A failed allocation is also reported as full.
    try {
        m_entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        show_message_box(MSG_NO_ROOM);
        return AddResult::full;
    }
    return AddResult::added;
}

PictureLibrary::AddResult PictureLibrary::replace_picture(size_t index,
                                                          const std::string& utf8_name,
                                                          std::vector<uint8_t> data) {
    // An out-of-range index reports full and changes nothing.
    if (index >= m_entries.size()) return AddResult::full;
    PictureEntry entry;
    if (!gb2312_name(utf8_name, entry.name)) return AddResult::bad_name;
    entry.data = std::move(data);
    // The new entry's tile sizes are 0, so replacing a picture also ends its split.
    m_entries[index] = std::move(entry);
    return AddResult::added;
}

void PictureLibrary::delete_picture(size_t index) {
    if (index >= m_entries.size()) return;
    // The last entry moves into the gap, so order is not kept: deleting index 1 of [A, B, C, D]
    // gives [A, D, C].
    if (index + 1 != m_entries.size()) m_entries[index] = std::move(m_entries.back());
    m_entries.pop_back();
}

void PictureLibrary::set_tile_size(size_t index, int tile_height, int tile_width) {
    if (index >= m_entries.size()) return;
    m_entries[index].tile_height = tile_height;
    m_entries[index].tile_width = tile_width;
}

PictureLibrary::OpenResult PictureLibrary::open(const std::string& path) {
    m_entries.clear();
    m_path = path;
    std::string reason;
    switch (read_library(path, m_entries, reason)) {
    case RlbReader::Status::ok:
        return OpenResult::opened;
    case RlbReader::Status::cannot_open:
        return OpenResult::cannot_open;
    // Too many pictures shows the no-room message and reports malformed, without the malformed
    // message.
    case RlbReader::Status::too_many:
        show_message_box(MSG_NO_ROOM);
        return OpenResult::malformed;
    case RlbReader::Status::malformed:
        break;
    }
    show_message_box(MSG_MALFORMED + reason);
    return OpenResult::malformed;
}

bool PictureLibrary::save() {
    // Starts as cannot_write in case write_library fails without setting it.
    SaveError error = SaveError::cannot_write;
    if (write_library(m_path, m_entries, &error)) return true;
    show_message_box(MSG_FILE + m_path +
                     (error == SaveError::not_a_file ? MSG_NOT_PLAIN_FILE : MSG_CREATE_FAILED));
    return false;
}

std::string PictureLibrary::export_path(size_t index) const {
    if (index >= m_entries.size()) return {};
    std::string name = file_name_of(gb2312_to_utf8_lossy(m_entries[index].name));
    // A name from a library made elsewhere may carry a Windows directory too.
    size_t backslash = name.find_last_of('\\');
    if (backslash != std::string::npos) name.erase(0, backslash + 1);
    // A name that is empty, or that would step out of the directory, gives no path.
    if (name.empty() || name == "." || name == "..") return {};
    size_t slash = m_path.find_last_of('/');
    // Example: library /a/lib.rlb and name x.bmp give /a/x.bmp; a library path without a slash
    // gives the bare name.
    return (slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1)) + name;
}

bool PictureLibrary::export_picture(size_t index, const std::string& target) const {
    if (index >= m_entries.size()) return false;
    // Refuses to export over the library file itself, even when it is spelled another way.
    if (!target.empty() && !m_path.empty() && same_file(target, m_path)) {
        show_message_box(MSG_FILE + target + MSG_IS_THE_LIBRARY);
        return false;
    }
    const std::vector<uint8_t>& data = m_entries[index].data;
    ReplacingFile file;
    // Each step runs only if the one before succeeded; an empty target fails before any file is
    // opened.
    if (target.empty() || !file.open(target) || !file.write(data.data(), data.size()) ||
        !file.commit()) {
        show_message_box(
            MSG_FILE + target +
            (file.error() == SaveError::not_a_file ? MSG_NOT_PLAIN_FILE : MSG_CREATE_FAILED));
        return false;
    }
    show_message_box(MSG_FILE + target + MSG_EXPORTED);
    return true;
}

std::string PictureLibrary::list_line(size_t index) const {
    char number[16];
    // Lines are numbered from 1 with four digits: index 0 gives "0001 ".
    std::snprintf(number, sizeof number, "%04d ", int(index + 1));
    return number + gb2312_to_utf8_lossy(m_entries[index].name);
}
