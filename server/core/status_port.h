// The status port: a short plain-text report for each connection.
#pragma once

#include <cstdint>

// Input handler of the status port's listener.
void gateway_status_request(int fd, int32_t data);
