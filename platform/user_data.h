// The per-user data folder of an installed suite. The install keeps a read-only
// template under PREFIX/share/quillo; each user works in a copy of it, made on
// first use and never overwritten, so a user's settings and data survive upgrades.
#pragma once

#include <string>
#include <string_view>

// $XDG_DATA_HOME when it names an absolute path, otherwise ~/.local/share (the
// home directory from $HOME, or from the password database when unset); empty
// when neither is known.
std::string user_data_home();

// The folder of this suite under user_data_home(): ".../quillo"; empty when
// there is no home.
std::string user_data_folder();

// The install's template folder PREFIX/share/quillo, PREFIX being the executable's
// directory followed by up_to_prefix ("..", "../../.."); empty when it holds no
// simulator folder, as when the program runs from a build tree.
std::string installed_template_folder(std::string_view up_to_prefix);

// Copies into destination every folder and file of template_folder that it does
// not hold yet; what is there already is left as it is. Copied files are
// writable by their owner. Each file appears whole or not at all, also when two
// programs make the copy at the same time. False when a missing piece could not
// be made.
bool provide_user_copy(const std::string& template_folder, const std::string& destination);
