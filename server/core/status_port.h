// The status port: a short plain-text report for each connection, then the
// connection is closed. Nothing is read from the client.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t STATUS_REPLY_SIZE = 4096;

// Writes the report (key=value lines, whole lines only) into out, at most
// size - 1 bytes and a NUL; the length written.
size_t build_status_report(char *out, size_t size);
// Input handler of the status port's listener.
void gateway_status_request(int fd, int32_t data);
