/*
 * Keeps the part of the map a player sees around the character, and chooses whom or what the
 * player aims at. A target is one signed number: above 0 a monster, below 0 a player, with
 * TARGET_GRID for a bare grid, and its row and column are stored beside it. choose_target builds a
 * list sorted by distance on key 0, later keys move through it, and a choice empties it.
 * refresh_target checks a stored target again before it is used. The sort hooks and the automatic
 * targeting flag are global, so they are set just before the call that needs them.
 */
#include "player/target.h"

#include "core/client_packets.h"
#include "core/format.h"
#include "core/server_packets.h"
#include "player/hostility.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/panel_index.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Shared by all players, so it may be true only during the one choose_target call made by
// request_aim_direction.
bool auto_target_active = false;
// Both hooks must be set before sort_with_hooks is called; it leaves the data unsorted while
// either is null.
sort_compare_type sort_compare_hook = nullptr;
sort_swap_type sort_swap_hook = nullptr;

// Keypad steps: direction 0..9, 5 standing still.
static const int key_dy[10] = {0, 1, 1, 1, 0, 0, 0, -1, -1, -1};
// Direction 9, for example, reads -1 from the row table and 1 here: one row up and one column
// right.
static const int key_dx[10] = {0, -1, 0, 1, -1, 0, 1, -1, 0, 1};

void set_panel_bounds(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (p)
        set_player_panel_bounds(p);
}

void set_player_panel_bounds(player_type *p)
{
    // The old bounds are kept so that the viewers are reported as changed only when the panel
    // really moved.
    int16_t was[4] = {p->panel_row_min, p->panel_row_max, p->panel_col_min, p->panel_col_max};
    // A panel shows 22 rows and 66 columns but moves by half of that, so neighbours overlap. Panel
    // row 2 covers rows 22 to 43, and panel column 1 covers columns 33 to 98.
    p->panel_row_min = (int16_t)(p->panel_row * 11);
    p->panel_row_max = (int16_t)(p->panel_row_min + 21);
    p->panel_row_prt = (int16_t)(p->panel_row_min - 1);
    p->panel_col_min = (int16_t)(p->panel_col * 33);
    p->panel_col_max = (int16_t)(p->panel_col_min + 65);
    p->panel_col_prt = (int16_t)(p->panel_col_min - 13);
    if (was[0] != p->panel_row_min || was[1] != p->panel_row_max || was[2] != p->panel_col_min ||
        was[3] != p->panel_col_max)
        panel_viewers_changed();
}

static int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void recenter_panel(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The panel moves before the character reaches its edge. The wide margin, 5 rows and 16
    // columns, makes it move sooner.
    int mr = p->panel_wide_margin ? 5 : 2, mc = p->panel_wide_margin ? 16 : 4;
    int row = p->panel_row, col = p->panel_col;
    // With panel row 0 showing rows 0 to 21 and a margin of 2, a step to row 20 gives (20 - 5) /
    // 11 = 1, so the panel then shows rows 11 to 32. A negative maximum counts as 0 to keep the
    // range valid.
    if (p->py < p->panel_row_min + mr || p->py > p->panel_row_max - mr)
        row = clamp((p->py - 5) / 11, 0, p->max_panel_rows < 0 ? 0 : p->max_panel_rows);
    if (p->px < p->panel_col_min + mc || p->px > p->panel_col_max - mc)
        col = clamp((p->px - 16) / 33, 0, p->max_panel_cols < 0 ? 0 : p->max_panel_cols);
    // At the border of the level the margin is crossed but the clamp gives the same panel, so
    // nothing is interrupted or redrawn.
    if (row == p->panel_row && col == p->panel_col)
        return;
    if (p->disturb_panel)
        interrupt_player(Ind, false);
    p->panel_row = (int16_t)row;
    p->panel_col = (int16_t)col;
    p->update |= PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
    // Called after the new row and column are stored, because the bounds are computed from them.
    set_panel_bounds(Ind);
}

const char *monster_health_word(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return "";
    const monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    // Demons, undead and the symbols E, g and v are described as damaged, not wounded. A monster
    // without a race record counts as living.
    bool living = !(r && ((r->flags3 & (RF3_DEMON | RF3_UNDEAD)) || r->d_char == 'E' ||
                          r->d_char == 'g' || r->d_char == 'v'));
    if (m->hp >= m->max_hp)
        return living ? "unhurt" : "undamaged";
    // Multiplied in 64 bits so that large hit points do not overflow. The division rounds down, so
    // 599 of 1000 is 59 percent and reads as wounded, not somewhat wounded.
    int pct = m->max_hp > 0 ? (int)(100LL * m->hp / m->max_hp) : 0;
    if (pct >= 60)
        return living ? "somewhat wounded" : "somewhat damaged";
    if (pct >= 25)
        return living ? "wounded" : "damaged";
    if (pct >= 10)
        return living ? "badly wounded" : "badly damaged";
    return living ? "almost dead" : "almost destroyed";
}

// A hallucinating character has no valid target at all. Monsters must be visible, reachable by a
// clear path and not flagged against targeting; players must be connected, on the same level, in
// view and reachable.
bool is_valid_target(int Ind, int who)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->image || who == 0)
        return false;
    if (who > 0) {
        if (who >= MAX_M_IDX)
            return false;
        const monster_type *m = &monster_list[who];
        if (!m->r_idx || !p->mon_vis[who])
            return false;
        if (!path_is_clear(&p->wpos, p->py, p->px, m->my, m->mx))
            return false;
        const monster_race_type *r = monster_race_of(m);
        return !(r && (r->flags7 & RF7_NO_TARGET));
    }
    int other = -who;
    if (other == Ind)
        return false;
    player_type *q = player_at_index(other);
    if (!q || q->conn == -1) {
        // A player who has left also clears the stored target, whichever one was asked about. This
        // is the only change made by the check.
        p->target_who = 0;
        return false;
    }
    if (q->wpos.wx != p->wpos.wx || q->wpos.wy != p->wpos.wy || q->wpos.wz != p->wpos.wz)
        return false;
    if (!player_sees_grid(Ind, q->py, q->px))
        return false;
    return path_is_clear(&p->wpos, p->py, p->px, q->py, q->px);
}

// The current grid of a monster or player target.
static void grid_of(int who, int *y, int *x)
{
    // When who is 0 or names nobody, y and x keep their values, so callers load them with the last
    // known grid first.
    if (who > 0 && who < MAX_M_IDX) {
        *y = monster_list[who].my;
        *x = monster_list[who].mx;
    } else if (who < 0 && player_at_index(-who)) {
        *y = Players_real[-who]->py;
        *x = Players_real[-who]->px;
    }
}

bool refresh_target(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // Must come before the validity check, which would take such a number for a player index. The
    // stored row and column are used as they are.
    if (p->target_who < -1000)
        return true;
    if (p->target_who == 0 || !is_valid_target(Ind, p->target_who))
        return false;
    int y = p->target_row, x = p->target_col;
    // The target may have moved since it was chosen, so its present grid replaces the stored one.
    grid_of(p->target_who, &y, &x);
    p->target_row = (int16_t)y;
    p->target_col = (int16_t)x;
    return true;
}

int16_t pick_target_in_direction(int Ind, int y1, int x1, int dy, int dx)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return -1;
    int best = -1, best_weight = 0;
    for (int i = 0; i < p->target_n && i < VIEW_MAX; i++) {
        int x3 = p->target_x[i] - x1, y3 = p->target_y[i] - y1;
        // The entry must lie strictly on the wanted side. This also rules out the current entry,
        // whose offsets are 0, for every direction but 5.
        if (dx && dx * x3 <= 0)
            continue;
        if (dy && dy * y3 <= 0)
            continue;
        int x4 = std::abs(x3), y4 = std::abs(y3);
        // A straight direction accepts only entries at least as far along its own axis as across
        // it, a quarter of the map with the diagonals included. A diagonal direction takes the
        // whole quadrant.
        if (dy && !dx && x4 > y4)
            continue;
        if (dx && !dy && y4 > x4)
            continue;
        // Twice the longer offset plus the shorter: 4 across and 1 down weighs 9, as does 3 across
        // and 3 down. On a tie the earlier entry stays.
        int weight = x4 > y4 ? y4 + 2 * x4 : x4 + 2 * y4;
        if (best < 0 || weight < best_weight) {
            best = i;
            best_weight = weight;
        }
    }
    return (int16_t)best;
}

bool compare_target_distance(int Ind, void *first, void *second, int a, int b)
{
    player_type *p = player_at_index(Ind);
    const uint8_t *xs = (const uint8_t *)first, *ys = (const uint8_t *)second;
    auto dist = [&](int i) {
        int dy = std::abs(ys[i] - p->py), dx = std::abs(xs[i] - p->px);
        return 2 * (dy > dx ? dy : dx) + (dy > dx ? dx : dy);
    };
    // Ties count as in order. The sort relies on this, because it also compares an entry with
    // itself and must stop there.
    return dist(a) <= dist(b);
}

void swap_target_grids(int Ind, void *first, void *second, int a, int b)
{
    (void)Ind;
    // Only the coordinates change places. The list's target_idx does not follow, so choose_target
    // fills it again after sorting.
    uint8_t *xs = (uint8_t *)first, *ys = (uint8_t *)second;
    uint8_t t = xs[a];
    xs[a] = xs[b], xs[b] = t;
    t = ys[a];
    ys[a] = ys[b], ys[b] = t;
}

void sort_range_with_hooks(int Ind, void *first, void *second, int lo, int hi)
{
    // Bounded by the entries: each pass of the outer loop moves lo past j.
    while (lo < hi) {
        int i = lo, j = hi;
        for (;;) {
            // Position lo serves as the pivot. For distances 5, 9, 2 the scans stop at both ends
            // and the swap gives 2, 9, 5; the left part is then sorted by recursion and the rest
            // by the outer loop.
            while (j > lo && !sort_compare_hook(Ind, first, second, j, lo))
                j--;
            while (i < hi && !sort_compare_hook(Ind, first, second, lo, i))
                i++;
            if (i >= j)
                break;
            sort_swap_hook(Ind, first, second, i, j);
            i++;
            j--;
        }
        sort_range_with_hooks(Ind, first, second, lo, j);
        lo = j + 1;
    }
}

void sort_with_hooks(int Ind, void *first, void *second, int count)
{
    if (count < 2 || !sort_compare_hook || !sort_swap_hook)
        return;
    sort_range_with_hooks(Ind, first, second, 0, count - 1);
}

static void append_entry(player_type *p, int y, int x, int16_t idx)
{
    // A full list drops further entries silently. Since choose_target adds monsters first, in
    // index order, they can leave no room for players.
    if (p->target_n >= VIEW_MAX)
        return;
    p->target_y[p->target_n] = (uint8_t)y;
    p->target_x[p->target_n] = (uint8_t)x;
    p->target_idx[p->target_n] = idx;
    p->target_n++;
}

// The cursor of grid targeting stays on the level.
static void clamp_to_level(player_type *p)
{
    // A level without a recorded size falls back to the largest map.
    int h = p->cur_hgt > 0 ? p->cur_hgt : MAX_HGT, w = p->cur_wid > 0 ? p->cur_wid : MAX_WID;
    p->target_row = (int16_t)clamp(p->target_row, 0, h - 1);
    p->target_col = (int16_t)clamp(p->target_col, 0, w - 1);
}

static void show_entry(int Ind, player_type *p)
{
    int i = p->look_index;
    if (i < 0 || i >= p->target_n)
        return;
    int who = p->target_idx[i];
    // Turns the map grid into a screen position, as the client expects for its cursor.
    int sx = p->target_x[i] - p->panel_col_prt, sy = p->target_y[i] - p->panel_row_prt;
    char text[161];
    if (who > 0 && who < MAX_M_IDX && monster_list[who].r_idx) {
        track_monster_health(Ind, who);
        flush_player_state(Ind);
        const monster_race_type *r = monster_race_of(&monster_list[who]);
        std::snprintf(text, sizeof text, "%s{%d} (%s) [<dir>, q, t] ",
                      monster_full_name(&monster_list[who]), r ? r->level : 0,
                      monster_health_word(who));
    } else if (who < 0 && player_at_index(-who)) {
        track_monster_health(Ind, who);
        std::snprintf(text, sizeof text, "%s [<dir>, q, t] ", Players_real[-who]->name);
    } else {
        return;
    }
    send_target_info(Ind, sx, sy, text);
}

bool choose_target(int Ind, int key)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return false;

    // Keys 128 to 137 move a free cursor. 128 puts it on the character, the others step by key
    // minus 128, and 133 is direction 5, which does not move but takes the grid as the target.
    if (key >= 128 && key <= 137) {
        if (key == 128) {
            p->target_row = p->py;
            p->target_col = p->px;
        } else {
            int d = key - 128;
            p->target_row = (int16_t)(p->target_row + key_dy[d]);
            p->target_col = (int16_t)(p->target_col + key_dx[d]);
            clamp_to_level(p);
        }
        send_target_info(Ind, p->target_col - p->panel_col_prt, p->target_row - p->panel_row_prt,
                         "[<dir>, q] ");
        if (key == 133) {
            p->target_who = TARGET_GRID;
            return true;
        }
        return false;
    }

    if (key == 0) {
        // Any earlier target is dropped first, so the test of target_who at the end sees only what
        // this call selects.
        p->target_who = 0;
        track_monster_health(Ind, 0);
        p->target_n = 0;
        for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
            const monster_type *m = &monster_list[i];
            if (!m->r_idx || m->wpos.wx != p->wpos.wx || m->wpos.wy != p->wpos.wy ||
                m->wpos.wz != p->wpos.wz)
                continue;
            if (is_valid_target(Ind, i))
                append_entry(p, m->my, m->mx, (int16_t)i);
        }
        for (int i = 1; i <= NumPlayers; i++) {
            if (i == Ind || !Players_real[i] || Players_real[i]->conn == -1)
                continue;
            // Players are stored with a negative index and only when hostile; friendly ones are
            // handled by target_friendly_player.
            if (is_hostile_to(Ind, i) && is_valid_target(Ind, -i))
                append_entry(p, Players_real[i]->py, Players_real[i]->px, (int16_t)-i);
        }
        sort_compare_hook = compare_target_distance;
        sort_swap_hook = swap_target_grids;
        sort_with_hooks(Ind, p->target_x, p->target_y, p->target_n);
        level_cave cave = find_level_cave(&p->wpos);
        for (int i = 0; i < p->target_n; i++) {
            int y = p->target_y[i], x = p->target_x[i];
            // Rebuilds the indexes from the occupant of each sorted grid, which is signed in the
            // same way as a target.
            p->target_idx[i] = (y < MAX_HGT && x < MAX_WID) ? cave[y][x].occupant : 0;
        }
        p->look_index = 0;
    } else if (key >= 1 && key <= 9) {
        for (int i = 0; i < p->target_n; i++) {
            int y = p->target_y[i], x = p->target_x[i];
            // Creatures may have moved between two key presses, so each entry is brought up to
            // date before directions are measured from it.
            grid_of(p->target_idx[i], &y, &x);
            p->target_y[i] = (uint8_t)y;
            p->target_x[i] = (uint8_t)x;
        }
        int cur = p->look_index;
        if (cur >= 0 && cur < p->target_n) {
            // Direction 5 has no step and excludes nothing, so the entry at weight 0, on the
            // current grid, wins and the selection stays where it is.
            int16_t pick = pick_target_in_direction(Ind, p->target_y[cur], p->target_x[cur],
                                                    key_dy[key], key_dx[key]);
            if (pick >= 0)
                p->look_index = pick;
        }
    } else {
        // No client sends other keys; they choose nothing.
        return false;
    }

    if (auto_target_active && p->target_n > 0)
        show_entry(Ind, p);
    int cur = p->look_index;
    // Key 5 confirms the current entry. In automatic mode key 0 is enough, and the nearest entry
    // is taken at once.
    if ((key == 5 || auto_target_active) && p->target_n > 0 && cur >= 0 && cur < p->target_n) {
        p->target_who = p->target_idx[cur];
        p->target_row = p->target_y[cur];
        p->target_col = p->target_x[cur];
        if (p->target_who)
            track_monster_health(Ind, p->target_who);
    }
    if (p->target_who) {
        // The list is finished once a target is set. Without one it is kept, so that the next key
        // can move through it.
        p->target_n = 0;
        return true;
    }
    return false;
}

// Most wounded first: a character at 0 hit points before anyone with some
// left; the key never divides by a current value of 0 or less.
static bool more_wounded(const player_type *a, const player_type *b)
{
    if (a->chp <= 0 || b->chp <= 0)
        return a->chp <= 0 && b->chp > 0;
    // The key grows as health falls: 25 of 100 gives 400 and 40 of 50 gives 125, so the first is
    // healed sooner. Equal keys give false, which keeps the order of the list.
    long ka = (long)a->mhp * 100 / a->chp, kb = (long)b->mhp * 100 / b->chp;
    return ka > kb;
}

bool target_friendly_player(int Ind, int unused, int r)
{
    (void)unused;
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return false;
    p->target_who = 0;
    track_monster_health(Ind, 0);
    p->target_n = 0;

    // An r within the player range asks for that one player. Any other value gathers everyone
    // suitable: party members for a character in a party, otherwise all who are not hostile.
    if (r >= 1 && r <= NumPlayers) {
        player_type *q = Players_real[r];
        if (!q || q->conn == -1 || !is_valid_target(Ind, -r))
            return false;
        append_entry(p, q->py, q->px, (int16_t)r);
    } else {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *q = Players_real[i];
            if (i == Ind || !q || q->conn == -1 || is_hostile_to(Ind, i))
                continue;
            if (p->party && !is_party_member(i, p->party))
                continue;
            // Entries here hold the plain positive player index, which the sort uses directly on
            // Players_real. The validity check and the final target need the negative form.
            if (is_valid_target(Ind, -i))
                append_entry(p, q->py, q->px, (int16_t)i);
        }
    }

    // A stable exchange sort on the wound key, falling.
    for (int i = 0; i < p->target_n; i++)
        for (int j = 0; j + 1 < p->target_n - i; j++) {
            player_type *a = Players_real[p->target_idx[j]], *b = Players_real[p->target_idx[j + 1]];
            if (more_wounded(b, a)) {
                // All three arrays are swapped together so that each index keeps its own grid.
                std::swap(p->target_idx[j], p->target_idx[j + 1]);
                std::swap(p->target_y[j], p->target_y[j + 1]);
                std::swap(p->target_x[j], p->target_x[j + 1]);
            }
        }

    if (p->target_n > 0) {
        int first = p->target_idx[0];
        track_monster_health(Ind, -first);
        flush_player_state(Ind);
        char text[161];
        std::snprintf(text, sizeof text, "%s targetted.", Players_real[first]->name);
        send_target_info(Ind, p->target_x[0] - p->panel_col_prt,
                         p->target_y[0] - p->panel_row_prt, text);
        p->look_index = 0;
        // The sign is turned here, making the friend an ordinary player target for refresh_target.
        // The list is emptied below, so its positive indexes are never read as monsters.
        p->target_who = (int16_t)-first;
        p->target_row = p->target_y[0];
        p->target_col = p->target_x[0];
    }
    p->look_index = 0;
    if (p->target_who) {
        p->target_n = 0;
        return true;
    }
    return false;
}

// Every path returns true, even without a player. The direction itself arrives later, from the
// client or through the pending command.
bool request_aim_direction(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return true;
    if (p->auto_target) {
        auto_target_active = true;
        choose_target(Ind, 0);
        // Cleared straight after the call; left on, it would make the next player's key 0 pick a
        // target without confirmation.
        auto_target_active = false;
    }
    if (!p->use_old_target) {
        send_direction_request(Ind);
        return true;
    }
    // Direction 5 stands for the current target, so a target that is still valid runs the waiting
    // command at once. If it is gone or out of reach, the client is asked instead.
    if (refresh_target(Ind))
        do_pending_direction_command(Ind, 5);
    else
        send_direction_request(Ind);
    return true;
}
