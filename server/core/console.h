// The administrator's console port.
#pragma once

#include <cstdint>

// Creates the console's buffer on the listening socket; false when memory is
// short ("No memory for console buffer.\n").
bool console_buffer_init(int fd);
// Input handler of the console's listener and of its connection.
void console_request(int fd, int32_t data);
