#include "core/status_port.h"

#include "core/sock.h"

// The report is not written yet: a connection is accepted and closed at once.
void gateway_status_request(int fd, int32_t data)
{
    (void)data;
    int32_t s = accept_socket(fd);
    if (s >= 0)
        close_socket(s);
}
