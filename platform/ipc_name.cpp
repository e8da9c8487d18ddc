/*
 * Builds the names processes meet by, and the hash used to shorten them. A name is assembled from
 * the user id, QUILLO_NAMESPACE, kind and name. When it is too long, it is replaced by the user id
 * and ipc_hash of the full name.
 */
#include "platform/ipc_name.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

std::string ipc_name(std::string_view kind, std::string_view name, size_t max_length) {
    const char* space = std::getenv("QUILLO_NAMESPACE");
    // With uid 1000, no namespace, kind "shm" and name "x", this gives "quillo-1000--shm-x".
    std::string full = "quillo-" + std::to_string(getuid()) + "-" + (space ? space : "") + "-";
    full += kind;
    full += "-";
    full += name;
    if (full.size() <= max_length) return full;
    char hashed[64];
    std::snprintf(hashed, sizeof hashed, "quillo-%u-%s", unsigned(getuid()),
                  ipc_hash(full).c_str());
    // The hashed form is at most 50 characters ("quillo-", up to 10 digits, "-", 32 hex digits).
    // It is cut further only when max_length is smaller.
    return std::string(hashed).substr(0, max_length);
}

std::string ipc_hash(std::string_view text) {
    // FNV-1a, twice with different seeds: 128 bits are plenty to keep names apart.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : text) {
        // Both lanes use the FNV prime and differ only in their seeds.
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ c) * 0x100000001b3ull;
    }
    char hashed[33];
    std::snprintf(hashed, sizeof hashed, "%016llx%016llx", (unsigned long long)a,
                  (unsigned long long)b);
    return hashed;
}
