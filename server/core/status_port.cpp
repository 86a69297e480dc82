/*
 * Answers each connection with a text report of the running game and closes it. The handler
 * accepts the connection and sends what build_status_report has written into a static buffer.
 * Lines go through add_line, which keeps the text ended by a NUL, so a buffer that fills up ends
 * the report after its last whole line.
 */
#include "core/status_port.h"

#include "core/calendar.h"
#include "core/log.h"
#include "core/sock.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/scores.h"
#include "player/player.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/socket.h>
#include <sys/time.h>

// A monitor that stops reading may hold the game this long.
static const int STATUS_SEND_TIMEOUT_SECONDS = 2;

// Appends one line when it fits whole; false when it does not, which ends
// the report there.
static bool add_line(char *out, size_t size, size_t *len, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

static bool add_line(char *out, size_t size, size_t *len, const char *fmt, ...)
{
    if (*len + 1 >= size)
        return false;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(out + *len, size - *len, fmt, ap);
    va_end(ap);
    // vsnprintf gives the length the whole line wanted. With size 10 and *len 6, "ab\n" fits the 4
    // bytes left, but "abc\n" needs 5 with its NUL, so the part written is cut off again at
    // out[6].
    if (n < 0 || (size_t)n >= size - *len) {
        out[*len] = '\0';
        return false;
    }
    *len += (size_t)n;
    return true;
}

size_t build_status_report(char *out, size_t size)
{
    if (!out || size == 0)
        return 0;
    size_t len = 0;
    out[0] = '\0';
    if (!add_line(out, size, &len, "runtime=%ld\n", (long)(std::time(nullptr) - cfg.runtime)) ||
        !add_line(out, size, &len, "turn=%ld\n", (long)turn) ||
        !add_line(out, size, &len, "day=%d\n", (int)game_time_part(23040, turn)) ||
        !add_line(out, size, &len, "year=%ld\n", (long)game_time_part(8409600, turn) + 2890))
        return len;

    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        const player_type *p = Players_real[i];
        if (!p)
            continue;
        if (is_hidden_dm(p))
            continue;
        const char *race = p->prace <= MAX_RACE && race_table[p->prace].title
                               ? race_table[p->prace].title
                               : "";
        if (!add_line(out, size, &len, "player=%s\n", p->name) ||
            !add_line(out, size, &len, "level=%d\n", (int)p->lev) ||
            !add_line(out, size, &len, "race=%s\n", race) ||
            !add_line(out, size, &len, "born=%ld\n", (long)p->birth_turn))
            return len;
    }
    // len is below size here, so at least one byte of room is passed on. The NUL below stays
    // inside out only while the count returned is smaller than that room.
    len += dump_scores_text(out + len, size - len);
    out[len] = '\0';
    return len;
}

void gateway_status_request(int fd, int32_t data)
{
    (void)data;
    int32_t s = accept_socket(fd);
    if (s < 0) {
        server_log("Web server request failed: %d\n", errno);
        return;
    }
    // The send timeout has a meaning only on a blocking socket, so the mode is set before it.
    set_non_blocking(s, 0);
    struct timeval tv = {STATUS_SEND_TIMEOUT_SECONDS, 0};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    static char reply[STATUS_REPLY_SIZE + 1];
    size_t len = build_status_report(reply, sizeof reply);
    if (len > 0)
        socket_send(s, reply, (int32_t)len);
    close_socket(s);
}
