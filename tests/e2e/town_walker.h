// A client's view of the real server for tests that walk a character: the
// screen model that applies the map rows, single grids and overview rows as
// the client would draw them, the start town's template, and a walker that
// enters the game, finds its level position from the overview and walks to
// a grid over what the panel shows; an administrator's account for a
// dungeon master, and the descent by the town's staircase.
//
// The client only sees the panel (22 rows by 66 columns of the level) and the
// overview (one cell for three by three grids). The overview gives the level
// position within three grids, and the panel's fixed alignment (rows in steps
// of 11, columns in steps of 33) fixes it exactly; from then on every step
// that moves the player's symbol moves the position by the step.
#pragma once

#include "e2e/road_client.h"
#include "player/account.h"
#include "support/game_server_process.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

inline constexpr int MAP_TOP = 1, MAP_BOTTOM = 22, MAP_LEFT = 13, MAP_RIGHT = 78;
inline constexpr int OVERVIEW_ROWS = 24;
inline const int DY[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
inline const int DX[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};


// What the client would draw: the map rows (41), the single grids (47) and
// the overview rows (55), applied in the order they came.
struct screen_model {
    static constexpr int SCREEN_ROWS_MAX = 67;
    char c[SCREEN_ROWS_MAX][80] = {};
    uint8_t a[SCREEN_ROWS_MAX][80] = {};
    char ov[OVERVIEW_ROWS][80] = {};
    bool ov_seen[OVERVIEW_ROWS] = {};
    size_t pos = 0;
    // His own grid on the panel, -1 while unknown: the single grid that ends
    // every full redraw, or where a step of his own was seen to take him
    // (walker::step). Another character of his class on the panel looks
    // the same; this one is him.
    int own_y = -1, own_x = -1;
    // The full redraws of the panel applied so far.
    int redraws = 0;
    bool rows_since_grid = false;

    // 1 when a whole row stood at at (its length in *len), 0 when the bytes
    // end inside it, -1 when these bytes are no row.
    static int decode_row(const std::string &s, size_t at, int *row, char *cells, uint8_t *attrs,
                          size_t *len)
    {
        if (at + 3 > s.size())
            return 0;
        *row = be16(s, at + 1);
        if (*row >= SCREEN_ROWS_MAX)
            return -1;
        int col = 0;
        size_t i = at + 3;
        while (col < 80) {
            if (i + 2 > s.size())
                return 0;
            char ch = s[i];
            uint8_t at_ = (uint8_t)s[i + 1];
            int run = 1;
            if (at_ & 0x40) {
                if (i + 3 > s.size())
                    return 0;
                run = (uint8_t)s[i + 2];
                if (run < 2 || col + run > 80)
                    return -1;
                i += 3;
            } else {
                i += 2;
            }
            for (int k = 0; k < run; k++) {
                cells[col + k] = ch;
                attrs[col + k] = at_ & ~0x40;
            }
            col += run;
        }
        *len = i - at;
        return 1;
    }

    // Applies what has come since the last call, packet by packet, so that
    // bytes inside other packets (numbers, names) are never taken for map
    // cells; stops before a packet whose bytes have not all arrived. A byte
    // that starts no packet the client knows is stepped over.
    void feed(const std::string &s)
    {
        while (pos < s.size()) {
            long n = server_packet_length(s, pos);
            if (n == 0)
                return;
            if (n < 0) {
                pos++;
                continue;
            }
            uint8_t type = (uint8_t)s[pos];
            int row;
            char cells[80];
            uint8_t attrs[80];
            size_t len;
            if ((type == PKT_LINE_INFO || type == PKT_MINIMAP) &&
                decode_row(s, pos, &row, cells, attrs, &len) == 1) {
                if (type == PKT_LINE_INFO) {
                    std::memcpy(c[row], cells, 80);
                    std::memcpy(a[row], attrs, 80);
                    rows_since_grid = true;
                } else if (row < OVERVIEW_ROWS) {
                    std::memcpy(ov[row], cells, 80);
                    ov_seen[row] = true;
                }
            } else if (type == PKT_MAP_GRID && n >= 5) {
                int x = (uint8_t)s[pos + 1], y = (uint8_t)s[pos + 2];
                char ch = s[pos + 4];
                if (x >= MAP_LEFT && x <= MAP_RIGHT && y >= MAP_TOP && y <= MAP_BOTTOM &&
                    ch >= 32 && ch <= 126) {
                    c[y][x] = ch;
                    a[y][x] = (uint8_t)s[pos + 3];
                    if (rows_since_grid) {
                        // The redraw's own grid: a hurt character's is a
                        // digit, and then where he stands is not known.
                        rows_since_grid = false;
                        own_y = ch == '@' ? y : -1;
                        own_x = ch == '@' ? x : -1;
                        redraws++;
                    }
                }
            }
            pos += (size_t)n;
        }
    }

    // The colour of the own '@' once known (-1: any '@'), so that another
    // character of another class on the panel is not taken for oneself.
    int own_attr = -1;

    bool is_own_symbol(int y, int x) const
    {
        return y >= MAP_TOP && y <= MAP_BOTTOM && x >= MAP_LEFT && x <= MAP_RIGHT && c[y][x] == '@' &&
               (own_attr < 0 || a[y][x] == own_attr);
    }

    // His grid on the panel: the one known to be his while it still shows
    // him, else the first '@' of his colour.
    bool player(int *sy, int *sx) const
    {
        if (own_y >= 0 && is_own_symbol(own_y, own_x)) {
            *sy = own_y;
            *sx = own_x;
            return true;
        }
        for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
            for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
                if (c[y][x] == '@' && (own_attr < 0 || a[y][x] == own_attr)) {
                    *sy = y;
                    *sx = x;
                    return true;
                }
        return false;
    }

    bool find(char ch, int *sy, int *sx) const
    {
        for (int y = MAP_TOP; y <= MAP_BOTTOM; y++)
            for (int x = MAP_LEFT; x <= MAP_RIGHT; x++)
                if (c[y][x] == ch) {
                    *sy = y;
                    *sx = x;
                    return true;
                }
        return false;
    }
};

// The floors a walker may plan over: every '.' (floor, grass, dirt, road),
// the staircases and open doors. Walls, trees, water, doors, store
// entrances and monsters are kept out of the way.
inline bool walkable(char ch)
{
    return ch == '.' || ch == '<' || ch == '>' || ch == '\'';
}

// The start town's template rows, as drawn from the level's top-left corner.
inline std::vector<std::string> town_rows()
{
    std::vector<std::string> rows;
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + "/lib/game/t_bree.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("D:", 0) == 0)
            rows.push_back(line.substr(2));
    return rows;
}

// The first grid of the template whose symbol is ch and whose west
// neighbour is west (any neighbour when west is 0).
inline bool template_find(const std::vector<std::string> &rows, char ch, char west, int *y, int *x)
{
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 1; c < rows[r].size(); c++)
            if (rows[r][c] == ch && (!west || rows[r][c - 1] == west)) {
                *y = (int)r;
                *x = (int)c;
                return true;
            }
    return false;
}

// Copies the shipped library into lib with the start town's template
// changed: legend lines go before its first F: line, and edit_row sees each
// map row (counted from 0, "D:" prefix included) to change in place. False
// when the copy fails, the file cannot be written back or no row was seen.
inline bool write_town_copy(const std::string &lib, const std::vector<std::string> &legend,
                            const std::function<void(int row, std::string &line)> &edit_row)
{
    std::string copy = "cp -r '" + std::string(QUORVEX_SOURCE_DIR) + "/lib' '" + lib + "'";
    if (std::system(copy.c_str()) != 0)
        return false;
    std::string path = lib + "/game/t_bree.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    int row = 0;
    bool legend_put = legend.empty();
    while (std::getline(in, line)) {
        if (!legend_put && line.rfind("F:", 0) == 0) {
            lines.insert(lines.end(), legend.begin(), legend.end());
            legend_put = true;
        }
        if (line.rfind("D:", 0) == 0)
            edit_row(row++, line);
        lines.push_back(line);
    }
    in.close();
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return legend_put && row > 0 && out.good();
}

struct walker {
    game_server_process &server;
    proto_client c;
    std::string seen;
    screen_model m;
    // The player's level position and the panel's print offset (level
    // position minus screen position), once the overview has fixed them.
    int py = -1, px = -1, prt_y = 0, prt_x = 0;

    explicit walker(game_server_process &s) : server(s) {}

    // The map rows as drawn, for a failure's message.
    std::string screen() const
    {
        std::string out;
        for (int r = 0; r <= MAP_BOTTOM; r++) {
            std::string row(m.c[r], 80);
            for (char &ch : row)
                if (!ch)
                    ch = ' ';   // never drawn
            out += row + "\n";
        }
        return out;
    }

    bool read_for(const std::function<bool()> &done, int timeout_ms)
    {
        return read_until(
            c, &seen,
            [&](const std::string &all) {
                m.feed(all);
                return done();
            },
            timeout_ms);
    }

    bool depth(depth_info *d) const { return last_depth(seen, d); }

    // As read_for, with a keep-alive every second as a waiting client sends
    // (a silent client is dropped after a while).
    bool read_waiting(const std::function<bool()> &done, int timeout_ms)
    {
        for (int waited = 0; waited < timeout_ms; waited += 1000) {
            if (read_for(done, std::min(1000, timeout_ms - waited)))
                return true;
            packet_builder k;
            k.u8(PKT_KEEPALIVE);
            if (!c.send(k.bytes))
                return false;
        }
        return done();
    }

    // Enters the game as a new character; true once a depth packet and the
    // map with him on it have come.
    bool enter(const std::string &user, const std::string &nick, const std::string &name,
               int pclass = 0, int race = 0, const int *stats = nullptr)
    {
        uint8_t choice = 0;
        if (!enter_game_as(c, server.game_port, user, nick, name, &choice, pclass, race, stats))
            return false;
        return read_for(
            [&] {
                depth_info d;
                int y, x;
                return depth(&d) && m.player(&y, &x);
            },
            REPLY_WAIT_MS);
    }

    // Asks for the overview and a full redraw of the panel, and works out
    // the level position from both once both have come. The redraw makes the
    // panel current: without it a map still to come (after a level change,
    // a store left, a step the server took late) would be read as the
    // present one. A position the two do not agree on (a move between them)
    // is asked for again, a few times.
    bool locate()
    {
        for (int attempt = 0; attempt < 3; attempt++) {
            for (bool &b : m.ov_seen)
                b = false;
            int redraws = m.redraws;
            packet_builder p;
            p.u8(PKT_MAP).u8(0).u8(PKT_REDRAW_FLAGS).u8(0);
            if (!c.send(p.bytes))
                return false;
            bool all = read_for(
                [&] {
                    for (bool b : m.ov_seen)
                        if (!b)
                            return false;
                    return m.redraws > redraws;
                },
                REPLY_WAIT_MS);
            int sy, sx;
            if (!all || !m.player(&sy, &sx))
                return false;
            if (place_from_overview(sy, sx))
                return true;
        }
        return false;
    }

    // The level position from the overview's '@' cells and his grid (sy, sx)
    // on the panel, whose fixed alignment picks one grid of the cell.
    bool place_from_overview(int sy, int sx)
    {
        for (int r = 1; r < OVERVIEW_ROWS - 1; r++)
            for (int j = 1; j < 67; j++) {
                if (m.ov[r][j] != '@')
                    continue;
                for (int y = 3 * (r - 1); y < 3 * r; y++)
                    for (int x = 3 * (j - 1); x < 3 * j; x++)
                        if ((y - sy + 1) % 11 == 0 && (x - sx + 13) % 33 == 0) {
                            py = y;
                            px = x;
                            prt_y = y - sy;
                            prt_x = x - sx;
                            return true;
                        }
            }
        return false;
    }

    // The level position of the first overview cell showing ch.
    bool overview_find(char ch, int *y, int *x) const
    {
        for (int r = 1; r < OVERVIEW_ROWS - 1; r++)
            for (int j = 1; j < 67; j++)
                if (m.ov[r][j] == ch) {
                    *y = 3 * (r - 1) + 1;
                    *x = 3 * (j - 1) + 1;
                    return true;
                }
        return false;
    }

    // One walk packet; true when the player's symbol moved. A move that
    // leaves the level (the sector edge) ends at the new depth packet.
    bool step(int dir, const std::string &or_text = "")
    {
        int sy0 = -1, sx0 = -1;
        m.player(&sy0, &sx0);
        int ty = sy0 + DY[dir], tx = sx0 + DX[dir];
        // Someone of his colour already on the grid ahead is not him.
        bool ahead_taken = m.is_own_symbol(ty, tx);
        int redraws = m.redraws;
        size_t mark = seen.size();
        depth_info before;
        depth(&before);
        packet_builder p;
        p.u8(PKT_WALK).u8(dir);
        if (!c.send(p.bytes))
            return false;
        // Moved: drawn on the grid ahead and gone from his old one, or put
        // elsewhere by a full redraw (the panel scrolled).
        auto moved = [&] {
            if (sy0 < 0)
                return false;
            if (m.redraws != redraws && m.own_y >= 0 && (m.own_y != sy0 || m.own_x != sx0))
                return true;
            if (!ahead_taken && m.is_own_symbol(ty, tx) && !m.is_own_symbol(sy0, sx0)) {
                m.own_y = ty;
                m.own_x = tx;
                return true;
            }
            return false;
        };
        read_for(
            [&] {
                depth_info d;
                if (moved())
                    return true;
                if (!or_text.empty() && seen.find(or_text, mark) != std::string::npos)
                    return true;
                return depth(&d) && (d.wx != before.wx || d.wy != before.wy || d.wz != before.wz);
            },
            3000);
        int sy, sx;
        if (!moved() || !m.player(&sy, &sx))
            return false;
        py += DY[dir];
        px += DX[dir];
        prt_y = py - sy;
        prt_x = px - sx;
        return true;
    }

    // The first step of a shortest walk over what the panel shows from his
    // grid towards the panel grid (gy, gx), itself walkable or not: towards
    // the shown grid nearest to it when no walk reaches it. 0 when no step
    // brings him nearer (or he is not shown).
    int direction_towards(int gy, int gx) const
    {
        int sy, sx;
        if (!m.player(&sy, &sx))
            return 0;
        int first[SCREEN_MAX_Y][81];
        bool reached[SCREEN_MAX_Y][81] = {};
        std::deque<std::pair<int, int>> q;
        q.push_back({sy, sx});
        reached[sy][sx] = true;
        first[sy][sx] = 0;
        int best_y = sy, best_x = sx;
        int best = std::max(std::abs(gy - sy), std::abs(gx - sx));
        while (!q.empty()) {
            auto [y, x] = q.front();
            q.pop_front();
            for (int d = 1; d <= 9; d++) {
                if (d == 5)
                    continue;
                int ny = y + DY[d], nx = x + DX[d];
                if (ny < MAP_TOP || ny > MAP_BOTTOM || nx < MAP_LEFT || nx > MAP_RIGHT ||
                    reached[ny][nx])
                    continue;
                if (!walkable(m.c[ny][nx]) && !(ny == gy && nx == gx))
                    continue;
                reached[ny][nx] = true;
                first[ny][nx] = first[y][x] ? first[y][x] : d;
                int dist = std::max(std::abs(gy - ny), std::abs(gx - nx));
                if (dist < best) {
                    best = dist;
                    best_y = ny;
                    best_x = nx;
                }
                if (ny != gy || nx != gx)
                    q.push_back({ny, nx});
            }
        }
        return best_y == sy && best_x == sx ? 0 : first[best_y][best_x];
    }

    // Walks to the level grid (ty, tx) over what the panel shows, planning
    // again after every step; towards a grid off the panel it heads for the
    // shown grid nearest to it.
    bool walk_to(int ty, int tx, int max_steps)
    {
        int stuck = 0;
        for (int n = 0; n < max_steps; n++) {
            if (py == ty && px == tx)
                return true;
            int d = direction_towards(ty - prt_y, tx - prt_x);
            if (!d)
                return false;
            // A step that shows no move in time (a monster in the way, or a
            // server slow under load whose move comes later) leaves the
            // counted position in doubt: the overview fixes it again. A few
            // in a row (something unseen in the way) end the walk.
            if (step(d))
                stuck = 0;
            else if (!locate() || ++stuck >= 5)
                return false;
        }
        return py == ty && px == tx;
    }

    static constexpr int SCREEN_MAX_Y = screen_model::SCREEN_ROWS_MAX;
};

// The run directory's accounts file gets an administrator's account: its
// character of the same name is a dungeon master.
inline bool make_master_account(game_server_process &s, const char *name, const char *password)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || chdir(s.dir.path.c_str()) != 0)
        return false;
    bool ok = false;
    if (account_record_type *made = account_open(name, password, false)) {
        account_release(made);
        if (account_record_type *acc = account_find_by_name(name)) {
            acc->flags = ACC_ADMIN;
            ok = account_store_record(acc, false);
            account_release(acc);
        }
    }
    return chdir(cwd) == 0 && ok;
}

// The grid of the player's own '@': the full redraw of the panel ends with
// his own grid as a single-grid update after its map rows. False while that
// has not come.
inline bool own_grid_after_redraw(const std::string &seen, int *y, int *x)
{
    bool rows = false, found = false;
    for (const std::string &p : packets_of(seen)) {
        if ((uint8_t)p[0] == PKT_LINE_INFO) {
            rows = true;
            found = false;
        } else if (rows && !found && (uint8_t)p[0] == PKT_MAP_GRID && p.size() >= 5 && p[4] == '@') {
            *x = (uint8_t)p[1];
            *y = (uint8_t)p[2];
            found = *y >= MAP_TOP && *y <= MAP_BOTTOM && *x >= MAP_LEFT && *x <= MAP_RIGHT;
        }
    }
    return found;
}

// Enters as a new character. The colour of his own '@' on his first map
// marks him from then on (another character is drawn in his class's
// colour, and may already stand on that map).
inline bool enter_as(walker &w, const std::string &user, const std::string &nick,
                     const std::string &name, int pclass = 0)
{
    int y, x;
    if (!w.enter(user, nick, name, pclass) ||
        !w.read_for([&] { return own_grid_after_redraw(w.seen, &y, &x); }, REPLY_WAIT_MS))
        return false;
    w.m.own_attr = w.m.a[y][x];
    return w.m.c[y][x] == '@';
}

// Walks to the town's down staircase and takes it; true on the floor below.
inline bool go_down(walker &w, const std::vector<std::string> &rows)
{
    int ty, tx;
    if (!w.locate() || !template_find(rows, '>', 0, &ty, &tx) || !w.walk_to(ty, tx, 150))
        return false;
    size_t mark = w.seen.size();
    packet_builder p;
    p.u8(106);
    if (!w.c.send(p.bytes))
        return false;
    depth_info d;
    return w.read_for([&] { return last_depth(w.seen.substr(mark), &d) && d.wz == -1; },
                      REPLY_WAIT_MS) &&
           w.read_for([&] { int y, x; return w.m.player(&y, &x); }, REPLY_WAIT_MS) && w.locate();
}
