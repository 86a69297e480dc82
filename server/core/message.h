// Messages to players: every text a player is shown leaves through msg_print,
// which breaks it into lines of 73 columns and sends each line as one
// message packet. The other routines choose the receivers. Only players with
// a connection receive anything; the player count is read again after each
// message, since a send may end a connection.
#pragma once

#include <cstdint>

struct player_type;
struct worldpos;

// While non-zero msg_print sends nothing.
extern uint8_t suppress_messages;

// Silences messages while it lives when quiet is set, and puts the old state
// back on every way out of the scope.
struct message_quiet {
    uint8_t saved;
    explicit message_quiet(bool quiet) : saved(suppress_messages)
    {
        if (quiet)
            suppress_messages = 1;
    }
    ~message_quiet() { suppress_messages = saved; }
    message_quiet(const message_quiet &) = delete;
    message_quiet &operator=(const message_quiet &) = delete;
};

// Line width of a message in columns (colour codes take none).
constexpr int MESSAGE_COLUMNS = 73;

void msg_print(int Ind, const char *msg);
// The text formatted first (at most 1,023 bytes, cut there).
void msg_print_formatted(int Ind, const char *fmt, ...);
// Whether the player at Ind, in play with a connection, is one a message is for.
typedef bool (*message_rule)(int Ind, const player_type *p, const void *arg);
// The message to every player with a connection whom the rule lets through.
void msg_print_players(const char *msg, message_rule wants, const void *arg);
// The message to every player but skip_ind (0 or -1 skips nobody).
void msg_broadcast(int skip_ind, const char *msg);
void msg_broadcast_format(int skip_ind, const char *fmt, ...);
// Every player whose admin_wiz or admin_dm is set.
void msg_admin(const char *fmt, ...);
// Every other player on Ind's level whose view holds Ind's grid; nobody when
// Ind is a dungeon master.
void msg_print_near(int Ind, const char *msg);
void msg_print_formatted_near(int Ind, const char *fmt, ...);
// Every player on the level whose view holds grid (y, x).
void msg_print_grid_viewers(int y, int x, const worldpos *wpos, const char *msg);
void msg_format_grid_viewers(int y, int x, const worldpos *wpos, const char *fmt, ...);
// Every player on the monster's level who sees it gets "%^s %s" with the
// monster's description and the text.
void msg_about_monster(int m_idx, const char *text);
