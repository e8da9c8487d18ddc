// Names of the objects processes meet by (shared memory). Every name
// carries the user id and the namespace of the environment variable
// QUILLO_NAMESPACE, so that two users, or two test runs, never meet.
#pragma once

#include <string>
#include <string_view>

// "quillo-UID-NAMESPACE-KIND-NAME"; a name longer than max_length is replaced
// by a hash of itself (same input, same name).
std::string ipc_name(std::string_view kind, std::string_view name, size_t max_length);

// 32 hex digits of a 128-bit hash of the text: the same text, the same digits.
std::string ipc_hash(std::string_view text);
