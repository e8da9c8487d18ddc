// The folder the window bus keeps its sockets in: one only the user can enter,
// so that nobody else can take a window's name first or listen in its place.
//
//   $XDG_RUNTIME_DIR/quillo/NAMESPACE       when that folder is usable
//   /tmp/quillo-UID/NAMESPACE               otherwise
//
// NAMESPACE is QUILLO_NAMESPACE made safe as one folder name ("default" when
// unset). Every folder on the way is made when missing (mode 0700) and must be
// a real folder, not a link, owned by the user and closed to everyone else; a
// folder that is not is refused, never repaired or followed: a folder of ours
// left open may hold what others planted.
#pragma once

#include <string>

struct BusFolder {
    std::string path;    // the namespace's folder; empty when refused
    std::string problem; // why it was refused (a sentence for the user)
};

// The folder of the environment's namespace, made when missing. Without
// make, a missing folder is neither made nor a problem: the path is empty.
BusFolder bus_folder(bool make = true);
// The same with the places given: runtime_dir stands for XDG_RUNTIME_DIR
// (nullptr when unset), fallback_parent for "/tmp", space for QUILLO_NAMESPACE.
BusFolder bus_folder_in(const char* runtime_dir, const std::string& fallback_parent,
                        const char* space, bool make = true);

// QUILLO_NAMESPACE as one folder name: no "/", never "." or "..", at most 64
// bytes; names that had to be changed keep a hash of the original, so that two
// namespaces stay two folders.
std::string bus_namespace_name(const char* space);
