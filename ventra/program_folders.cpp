/*
 * Uses the executable's own directory for both folders when no installed template or user data
 * folder is found; otherwise it provides the user's copy and pairs it with the install's
 * ../lib/quillo.
 */
#include "ventra/program_folders.h"

#include "platform/paths.h"
#include "platform/user_data.h"

ProgramFolders program_folders() {
    const std::string own = executable_directory();
    // ventra lies in PREFIX/bin.
    const std::string source = installed_template_folder("..");
    const std::string user = user_data_folder();
    if (source.empty() || user.empty()) return {own, own};
    provide_user_copy(source, user);
    return {user, join_path(own, "../lib/quillo")};
}
