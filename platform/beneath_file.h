// Opening a file by a name that came from outside (a device program, an
// assembly source) so that the file stays beneath a base folder: no symbolic
// link is followed on the way, and no ".." or absolute name leads out. The base
// folder itself is the caller's and may be reached through links.
#pragma once

#include <cstdio>
#include <string>

// Opens name ('/' between folders) beneath base with the open(2) flags given
// (O_RDONLY or O_RDWR, with O_CREAT and O_TRUNC; a created file gets mode 0666
// less the umask). The open never waits for a FIFO's peer, and only a plain
// file is taken. Returns a blocking, close-on-exec descriptor, or -1 with errno:
// ENOENT also for a name that would leave base or passes a link, ENXIO for what
// is no plain file (a directory, device, FIFO or socket).
int open_beneath(const std::string& base, const std::string& name, int flags);

// open_beneath as a binary stream; mode is one of fopen's "rb", "rb+", "wb"
// and "wb+". nullptr with errno as above.
std::FILE* fopen_beneath(const std::string& base, const std::string& name, const char* mode);

// For tests: walk the name a part at a time, as on a kernel without openat2.
void force_beneath_walk(bool forced);
