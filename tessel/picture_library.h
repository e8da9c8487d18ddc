// The library being edited: its pictures in order, and the path it was opened
// from or saved to. Holds what the dialog and the command line do to a library;
// failures the user must see go through message boxes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tessel/picture_entry.h"

class PictureLibrary {
public:
    const std::vector<PictureEntry>& entries() const { return m_entries; }
    size_t count() const { return m_entries.size(); }
    const std::string& path() const { return m_path; }
    void set_path(const std::string& path) { m_path = path; }

    // Drops every picture; the path stays.
    void clear() { m_entries.clear(); }

    enum class AddResult { added, full, bad_name };
    // Appends a picture named by a file name (UTF-8, without directory), untiled.
    // "空间不足!" when the library is full; a name without GB2312 form is refused.
    AddResult add_picture(const std::string& utf8_name, std::vector<uint8_t> data);
    // Puts another file into picture index, untiled.
    AddResult replace_picture(size_t index, const std::string& utf8_name,
                              std::vector<uint8_t> data);
    // Removes picture index; the last picture takes its place.
    void delete_picture(size_t index);
    void set_tile_size(size_t index, int tile_height, int tile_width);
    // For undo and redo: the number of entries (new ones empty) and one entry
    // put back as it was.
    void resize_entries(size_t count) { m_entries.resize(count); }
    void put_entry(size_t index, PictureEntry entry) {
        if (index < m_entries.size()) m_entries[index] = std::move(entry);
    }

    // Discards the pictures and reads the library at path, which becomes the
    // library's path. A malformed library is reported and nothing of it is taken.
    enum class OpenResult { opened, cannot_open, malformed };
    OpenResult open(const std::string& path);
    // Writes the library to its path; on failure the old file stays and
    // "文件 <path>\n创建失败!" is shown.
    bool save();

    // Where the E key writes picture index: beside the library, under its name
    // (only the name's last path component counts); empty when the name cannot be
    // a file name.
    std::string export_path(size_t index) const;
    // Writes the picture's bitmap file to target and shows the outcome. The
    // library's own file is never the target.
    bool export_picture(size_t index, const std::string& target) const;

    // "%04d %s": the number from 1 and the name in UTF-8.
    std::string list_line(size_t index) const;

private:
    std::vector<PictureEntry> m_entries;
    std::string m_path;
};

// The part of a path after its last separator.
std::string file_name_of(const std::string& path);
