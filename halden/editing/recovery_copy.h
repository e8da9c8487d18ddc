// The editor's recovery copies: every few seconds the text of a window with
// unsaved changes is written to the per-user data folder, so that a crash
// loses nothing. A copy is named after the source it belongs to and the
// process that wrote it ("guess.bas-1f2e3d4c5b6a7980-4711.recovery"); a clean
// save or close removes it. When a source is opened, a copy of it left by a
// process that is gone, and holding other text than the file, is offered.
//
// A copy is a small text file: "quillo-recovery 1", the writer's process id,
// the source's absolute path (empty for a window without a file), a blank
// line, then the text in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// user_data_folder()/recovery: $XDG_DATA_HOME/quillo/recovery or
// ~/.local/share/quillo/recovery; empty without a home.
std::string recovery_folder();

// The copy's file name (no folder) for a source path (absolute; empty for a
// window without a file) and a process id.
std::string recovery_file_name(const std::string& source_path, long pid);

struct RecoveryCopy {
    std::string file;        // the copy's own path
    long pid = 0;            // the process that wrote it
    std::string source_path; // empty: a window without a file
    std::string text;        // UTF-8
};

// Writes (replaces) the copy; makes the folder when needed.
bool write_recovery_copy(const std::string& folder, const std::string& source_path, long pid,
                         std::string_view text);
void remove_recovery_copy(const std::string& folder, const std::string& source_path, long pid);
// False for a file that is no well-formed copy.
bool read_recovery_copy(const std::string& file, RecoveryCopy& copy);

// Whether the process that wrote a copy still runs.
using ProcessCheck = std::function<bool(long pid)>;
bool process_is_running(long pid);

// The copies of a source (empty path: of windows without a file) that a
// process now gone left behind, newest first. Copies that hold the same text
// as the file (file_text; ignored for windows without a file) offer nothing
// and are removed.
std::vector<RecoveryCopy> copies_to_offer(const std::string& folder, const std::string& source_path,
                                          std::string_view file_text,
                                          const ProcessCheck& running = process_is_running);
