/*
 * Decides whether an anti-magic field near a player spoils his attempt at magic. The check finds
 * the player and his level's cave, then rolls the players' fields and, only if none of those
 * succeeds, the monsters'. Each field gets its own percentage roll, so several weak fields add up
 * to more risk than one. The first success sends its message and ends the search, and nothing is
 * stored between calls.
 */
#include "magic/antimagic.h"

#include "core/message.h"
#include "core/rand.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "player/party.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/wilderness.h"
#include "world/worldpos.h"

// A grid the search may look at: inside the level's outer wall, the outer
// rows and columns of a town's surface included.
static bool search_grid_inside(const worldpos *wpos, int y, int x)
{
    // The world check must come before wild_grid is indexed with the same coordinates.
    bool town = wpos->wz == 0 && worldpos_in_world(wpos) &&
                wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN;
    int low = town ? 0 : 1;
    return y >= low && y <= MAX_HGT - 1 && x >= low && x <= MAX_WID - 1;
}

// The fields of the players on the caster's level, his own included.
static bool player_fields_disrupt(int Ind, const player_type *p)
{
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = player_at_index(i);
        if (!q || q->conn == -1 || !(q->wpos == p->wpos))
            continue;
        if (approx_distance(p->py, p->px, q->py, q->px) > q->antimagic_dis)
            continue;
        // The cap comes before the party quartering: a field of 100 against a level 20 caster
        // gives 90, is capped to 75, and drops to 18 for a friend. A chance of 0 or less cannot
        // succeed.
        int chance = q->antimagic;
        if (i != Ind)
            chance -= p->lev / 2;
        if (chance > ANTIMAGIC_MAX_CHANCE)
            chance = ANTIMAGIC_MAX_CHANCE;
        // A party member's field is a quarter as strong against his friends.
        if (i != Ind && is_party_member(i, p->party))
            chance >>= 2;
        if (rand_int(100) >= chance)
            continue;
        if (i == Ind)
            msg_print(Ind, "Your own anti-magic field disrupts your attempts.");
        else
            msg_print_formatted(Ind, "%s's anti-magic field disrupts your attempts.", q->name);
        return true;
    }
    return false;
}

// The fields of the DISBELIEVE monsters about the caster, nearest first.
static bool monster_fields_disrupt(int Ind, const player_type *p, level_cave cave)
{
    for (int k = 1; k < dist_count[ANTIMAGIC_MONSTER_REACH]; k++) {
        int y = p->py + dist_offset_y[k], x = p->px + dist_offset_x[k];
        // Offsets near the edge can point outside the cave array, so this must precede the lookup.
        if (!search_grid_inside(&p->wpos, y, x))
            continue;
        int m_idx = cave[y][x].occupant;
        // A negative occupant is a player, 0 is an empty grid, and a monster slot without a race
        // is not in use.
        if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
            continue;
        const monster_race_type *r = monster_race_of(&monster_list[m_idx]);
        if (!r || !(r->flags7 & RF7_DISBELIEVE))
            continue;
        int d = approx_distance(0, 0, dist_offset_y[k], dist_offset_x[k]);
        // Reach grows with level: 30 gives 5 grids and 75 gives 8, where the search itself ends.
        if (d > r->level / 15 + 3)
            continue;
        // Level 30 gives 35 percent; from level 110 on the cap holds.
        int chance = r->level / 2 + 20;
        if (chance > ANTIMAGIC_MAX_CHANCE)
            chance = ANTIMAGIC_MAX_CHANCE;
        if (rand_int(100) >= chance)
            continue;
        // A monster the caster cannot see is not named, so the message does not give it away.
        if (p->mon_vis[m_idx]) {
            char desc[MONSTER_DESC_SIZE];
            describe_monster(Ind, desc, m_idx, 0);
            msg_print_formatted(Ind, "%^s's anti-magic field disrupts your attempts.", desc);
        } else {
            msg_print(Ind, "An anti-magic field disrupts your attempts.");
        }
        return true;
    }
    return false;
}

bool check_antimagic(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    return player_fields_disrupt(Ind, p) || monster_fields_disrupt(Ind, p, cave);
}
