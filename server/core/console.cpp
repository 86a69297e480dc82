#include "core/console.h"

#include "core/log.h"
#include "core/sched.h"
#include "core/sock.h"

static int console_listener = -1;

bool console_buffer_init(int fd)
{
    console_listener = fd;
    return true;
}

// The console's requests are not served yet: an incoming connection is
// accepted and closed at once, so it neither hangs nor fills the backlog.
void console_request(int fd, int32_t data)
{
    (void)data;
    if (fd != console_listener) {
        remove_input_handler(fd);
        close_socket(fd);
        return;
    }
    int32_t s = accept_socket(fd);
    if (s >= 0)
        close_socket(s);
}
