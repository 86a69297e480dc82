#include "core/message.h"

#include "core/format.h"
#include "core/server_packets.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdarg>
#include <string>

uint8_t suppress_messages = 0;

constexpr int FORMATTED_MESSAGE_SIZE = 1024;

static bool is_word_byte(uint8_t b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
}

static player_type *receiver(int Ind)
{
    if (Ind < 1 || Ind > NumPlayers || Ind >= MAX_PLAYERS)
        return nullptr;
    player_type *p = Players_real[Ind];
    return (p && p->conn != -1) ? p : nullptr;
}

void msg_print(int Ind, const char *msg)
{
    if (!msg || !*msg || suppress_messages)
        return;
    const uint8_t *text = (const uint8_t *)msg;
    // Chat lines begin with a colour code and "[": their continuation lines
    // are marked with '~' so the reader sees they belong together.
    char indent_char = (text[0] && text[1] && text[2] == '[') ? '~' : ' ';
    int indent_count = 0;
    uint8_t carry = 0;
    size_t pos = 0;
    std::string line;

    while (text[pos]) {
        line.clear();
        int cols = 0;
        line.append((size_t)indent_count, indent_char);
        cols += indent_count;
        if (carry) {
            line.push_back((char)0xFF);
            line.push_back((char)carry);
            carry = 0;
        }
        size_t prefix = line.size();
        size_t line_start = pos;
        int next_indent = indent_count;
        bool first_text = true;

        while (cols < MESSAGE_COLUMNS) {
            uint8_t b = text[pos];
            if (b == 0xFF) {
                if (!text[pos + 1]) {
                    pos++;   // a colour code without its letter is dropped
                    break;
                }
                line.push_back((char)0xFF);
                line.push_back((char)text[pos + 1]);
                pos += 2;
                continue;
            }
            if (!b)
                break;
            if (first_text) {
                next_indent = (b == '*') ? 2 : 1;
                first_text = false;
            }
            // The plain bytes up to the next colour code, the end or the width
            // go in at once.
            size_t run = 1;
            while (cols + (int)run < MESSAGE_COLUMNS && text[pos + run] && text[pos + run] != 0xFF)
                run++;
            line.append((const char *)text + pos, run);
            cols += (int)run;
            pos += run;
        }

        // A word that would be split at the width moves whole to the next
        // line, unless it began on this one's first byte (it could never fit).
        if (cols == MESSAGE_COLUMNS && text[pos] && pos > 0 && is_word_byte(text[pos - 1]) &&
            is_word_byte(text[pos])) {
            size_t w = pos - 1;
            while (w > 0 && (is_word_byte(text[w - 1]) || text[w - 1] == 0xFF))
                w--;
            if (w != 0 && w > line_start) {
                line.resize(line.size() - (pos - w));
                pos = w;
            }
        }

        // The last colour of what was sent opens the next line.
        for (size_t i = prefix; i + 1 < line.size(); i++)
            if ((uint8_t)line[i] == 0xFF) {
                carry = (uint8_t)line[i + 1];
                i++;
            }

        send_message(Ind, line.c_str());
        indent_count = next_indent;
    }
}

void msg_print_formatted(int Ind, const char *fmt, ...)
{
    char buf[FORMATTED_MESSAGE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_print(Ind, buf);
}

void msg_print_players(const char *msg, message_rule wants, const void *arg)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = receiver(i);
        if (p && wants(i, p, arg))
            msg_print(i, msg);
    }
}

void msg_broadcast(int skip_ind, const char *msg)
{
    msg_print_players(
        msg, [](int i, const player_type *, const void *skip) { return i != *(const int *)skip; },
        &skip_ind);
}

void msg_broadcast_format(int skip_ind, const char *fmt, ...)
{
    char buf[FORMATTED_MESSAGE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_broadcast(skip_ind, buf);
}

void msg_admin(const char *fmt, ...)
{
    char buf[FORMATTED_MESSAGE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_print_players(buf, [](int, const player_type *p, const void *) { return is_admin(p); },
                      nullptr);
}

// A grid on a level, and whether one player (by id) is not told of it. The
// caller's own position may move as messages go out: this is a copy.
struct watched_grid {
    worldpos where;
    int y, x;
    bool except;
    int32_t except_id;
};

// Whether the player is on the grid's level with the grid in his view.
static bool watches_grid(int, const player_type *p, const void *arg)
{
    const watched_grid *g = (const watched_grid *)arg;
    if (g->except && p->id == g->except_id)
        return false;
    if (!(p->wpos == g->where) || g->y < 0 || g->y >= MAX_HGT || g->x < 0 || g->x >= MAX_WID)
        return false;
    return (p->cave_flag[g->y][g->x] & GRID_IN_VIEW) != 0;
}

void msg_print_grid_viewers(int y, int x, const worldpos *wpos, const char *msg)
{
    if (!wpos)
        return;
    watched_grid g = {*wpos, y, x, false, 0};
    msg_print_players(msg, watches_grid, &g);
}

void msg_format_grid_viewers(int y, int x, const worldpos *wpos, const char *fmt, ...)
{
    char buf[FORMATTED_MESSAGE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_print_grid_viewers(y, x, wpos, buf);
}

void msg_print_near(int Ind, const char *msg)
{
    if (Ind < 1 || Ind > NumPlayers || !Players_real[Ind])
        return;
    player_type *p = Players_real[Ind];
    // What a dungeon master does is not reported to onlookers.
    if (p->admin_dm)
        return;
    watched_grid g = {p->wpos, p->py, p->px, true, p->id};
    msg_print_players(msg, watches_grid, &g);
}

void msg_print_formatted_near(int Ind, const char *fmt, ...)
{
    char buf[FORMATTED_MESSAGE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_print_near(Ind, buf);
}

void msg_about_monster(int m_idx, const char *text)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !text)
        return;
    const monster_type *m = &monster_list[m_idx];
    if (!m->r_idx || !find_level_cave(&m->wpos))
        return;
    worldpos where = m->wpos;
    // A message may end a connection and renumber the players, so the list
    // is copied before the first one is sent.
    int n;
    const int16_t *on_level = players_on_level(&where, &n);
    int16_t receivers[MAX_PLAYERS];
    std::copy(on_level, on_level + n, receivers);
    for (int k = 0; k < n; k++) {
        int i = receivers[k];
        player_type *p = receiver(i);
        if (!p || !(p->wpos == where) || !p->mon_vis[m_idx])
            continue;
        char desc[MONSTER_DESC_SIZE];
        describe_monster(i, desc, m_idx, 0);
        char buf[FORMATTED_MESSAGE_SIZE];
        format_to_buffer(buf, sizeof buf, "%^s %s", desc, text);
        msg_print(i, buf);
    }
}
