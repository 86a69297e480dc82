// The administrator's console port: one request per read, the console
// password followed by one command byte (10 to 19) and its arguments, each
// command answered at once.
#pragma once

#include <cstdint>

constexpr int32_t CONSOLE_BUFFER_SIZE = 8192;
// The byte that answers a wrong password.
constexpr uint8_t CONSOLE_WRONG_PASSWORD = 100;
// Wrong passwords a peer may send before its requests are held off.
constexpr int CONSOLE_FREE_TRIES = 3;
// The hold-off after the free tries: 1 second, doubling with every further
// wrong password, at most this long.
constexpr int32_t CONSOLE_MAX_HOLD_MS = 60000;

// Creates the console's buffer on the listening socket; false when memory is
// short ("No memory for console buffer.\n").
bool console_buffer_init(int fd);
// Input handler of the console's listener and of its connections.
void console_request(int fd, int32_t data);
