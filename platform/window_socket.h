// The sockets under the window bus: one per window, a file in the user's
// private bus folder (platform/bus_folder.h) named for the class and title.
// Both ends check who is on the other side (the user id the kernel gives
// for the peer), and nothing here waits on a peer longer than the bus's
// time-out: a peer that connects or listens and then never answers is
// given up on, with a message on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// The socket file of a window, its folder made when missing; empty when the
// bus folder is refused (the reason is reported).
std::string window_socket_path(const std::string& window_class, const std::string& title);

// How long a connect, a send or a wait for an answer may take; 10 s unless set.
int window_bus_timeout_ms();
void set_window_bus_timeout_ms(int milliseconds);

// The socket file a window made, to be removed when it closes.
struct WindowSocketFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t maker = 0;
};

// Binds and listens on the window's socket. A socket file left by a process
// that died, or one of another user, is replaced; a live window of ours keeps
// its name (-1). Returns the listening socket (non-blocking).
int listen_window_socket(const std::string& window_class, const std::string& title,
                         WindowSocketFile& file);
// Removes the file, in the process that made it and only while it is still
// the one made (a child after fork, or a file replaced since, is left alone).
void remove_window_socket(WindowSocketFile& file);

// A connection to the window (non-blocking), or -1: no such window, its
// process has died, it is another user's, or it accepts nobody in time.
int connect_window_socket(const std::string& window_class, const std::string& title);

// The peer of a connected socket runs as our user.
bool peer_is_same_user(int fd);

enum class Transfer { done, closed, timed_out };
// Write or read all of the bytes before the deadline (steady clock, ms).
// closed: the peer went away; *moved tells how many bytes got through.
Transfer write_before(int fd, const uint8_t* bytes, size_t size, int64_t deadline_ms,
                      size_t* moved = nullptr);
Transfer read_before(int fd, uint8_t* bytes, size_t size, int64_t deadline_ms);
int64_t steady_ms();

// Writes "program: text" to standard error, once per text and process.
void report_bus_trouble(const std::string& text);
