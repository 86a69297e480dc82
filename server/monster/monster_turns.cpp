#include "monster/monster_turns.h"

#include "core/message.h"
#include "core/speed_tables.h"
#include "core/tick.h"
#include "data/config.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/monster_act.h"
#include "player/player.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/los.h"

#include <algorithm>
#include <cstdlib>

uint32_t target_noise;
int16_t bolt_anim_round;
uint8_t shimmer_seen;

// Monsters on the start town's surface grid never raise their encounter
// level.
static bool on_start_surface(const worldpos *wpos)
{
    return wpos->wx == WILD_CENTRE_X && wpos->wy == WILD_CENTRE_Y && wpos->wz == 0;
}


int monster_action_cost(const worldpos *wpos)
{
    if (wpos->wz == 0)
        return 5 * level_speed_table[0];
    return 5 * level_speed(worldpos_depth(wpos));
}

// Stealth outside 0..30 would shift past the word; it is taken at the nearest
// end, so the quietest player still makes a sound of 1.
static uint32_t noise_of_stealth(int stealth)
{
    if (stealth < 0)
        stealth = 0;
    if (stealth > 30)
        stealth = 30;
    return 1u << (30 - stealth);
}

static player_type *player_at(int Ind)
{
    if (Ind < 1 || Ind > NumPlayers || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

static void raise_henc(monster_type *m, const player_type *p)
{
    if (p->max_lev > m->henc)
        m->henc = p->max_lev;
}

static bool owned_by(const monster_type *m, const player_type *p)
{
    return m->owner != 0 && m->owner == p->id;
}

static bool wears_hiding_amulet(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_NECK];
    return o->tval == TV_AMULET && o->sval == SV_AMULET_HERMIT;
}

// One player the monster may choose, with its place in the order of choice:
// nearer first, then fewer hit points, then the later index.
struct target_candidate {
    uint64_t order;
    int16_t Ind;
    int16_t distance;
};

static uint64_t choice_order(int d, int chp, int Ind)
{
    return ((uint64_t)(uint32_t)d << 27) | ((uint64_t)(uint32_t)(chp + 32768) << 11) |
           (uint64_t)(uint32_t)(2047 - Ind);
}

// A player in view beats any out of view; among equals the nearer wins, then
// the weaker, then the later index. Only the players on the monster's level
// are visited, and sight lines are traced in the order of choice until one
// is clear: the first player in view in that order wins, and when none is,
// the first of the order.
static int choose_monster_target(monster_type *m, const monster_race_type *r, int *distance, bool *in_view)
{
    static target_candidate candidates[MAX_PLAYERS];
    int count = 0;
    int n;
    const int16_t *on_level = players_on_level(&m->wpos, &n);
    bool raise = cfg.henc_strictness == 3 && !m->sleep && !on_start_surface(&m->wpos);
    for (int k = 0; k < n; k++) {
        int i = on_level[k];
        player_type *p = player_at(i);
        if (!p || p->conn == -1 || !(p->wpos == m->wpos))
            continue;
        if (p->wpos.wz == 0 && p->store_num != -1)
            continue;
        if (p->admin_dm && !owned_by(m, p))
            continue;
        int d = approx_distance(p->py, p->px, m->my, m->mx);
        if (raise && d <= r->vision)
            raise_henc(m, p);
        if (wears_hiding_amulet(p) && !owned_by(m, p))
            continue;
        candidates[count++] = {choice_order(d, p->chp, i), (int16_t)i, (int16_t)d};
    }
    *distance = 9999;
    *in_view = false;
    if (!count)
        return 0;

    int first = 0;
    for (int k = 1; k < count; k++)
        if (candidates[k].order < candidates[first].order)
            first = k;
    const target_candidate *best = &candidates[first];
    *distance = best->distance;
    level_cave cave = find_level_cave(&m->wpos);
    const player_type *bp = Players_real[best->Ind];
    if (player_line_of_sight(best->Ind, cave, bp->py, bp->px, m->my, m->mx)) {
        *in_view = true;
        return best->Ind;
    }
    // The first of the order is out of view: a player in view wins, so the
    // others are traced, each only while it would beat the best one in view
    // found so far.
    const target_candidate *seen = nullptr;
    for (int k = 0; k < count; k++) {
        const target_candidate *c = &candidates[k];
        if (k == first || (seen && c->order > seen->order))
            continue;
        const player_type *p = Players_real[c->Ind];
        if (player_line_of_sight(c->Ind, cave, p->py, p->px, m->my, m->mx))
            seen = c;
    }
    if (!seen)
        return best->Ind;
    *distance = seen->distance;
    *in_view = true;
    return seen->Ind;
}

// One monster's share of a pass; false when the pass must stop.
static bool run_one_monster(int m_idx)
{
    monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);

    int energy = m->energy;
    if (r->flags7 & RF7_NEVER_ACT)
        energy = 0;
    energy += 6 * speed_energy_table[m->speed];
    int cost = monster_action_cost(&m->wpos);
    if (energy < cost) {
        m->energy = (int16_t)energy;
        return true;
    }
    // Surplus energy is lost: a monster never stores more than one action.
    m->energy = (int16_t)cost;

    int d;
    bool los;
    int Ind = choose_monster_target(m, r, &d, &los);
    if (!Ind)
        return true;
    player_type *p = Players_real[Ind];

    m->target_distance = (uint8_t)(d > 255 ? 255 : d);
    m->target_player = (int16_t)Ind;
    target_noise = noise_of_stealth(p->skill_stl);

    if (m->target_distance > r->vision) {
        bool noticed = los && !m->sleep;
        bool aggravated = p->aggravate && m->target_distance <= 50;
        if (!noticed && !aggravated)
            return true;
    }

    if (!m->sleep && !on_start_surface(&m->wpos))
        raise_henc(m, p);

    if (!m->pet && !m->own_race) {
        if (p->taciturn_messages)
            suppress_messages = 1;
        monster_take_turn(Ind, m_idx);
        // The turn may have killed the monster or moved players about.
        p = player_at(Ind);
        if (p && m->r_idx && std::abs(m->my - p->py) <= 1 && std::abs(m->mx - p->px) <= 1)
            m->last_adjacent_id = (int16_t)p->id;
        suppress_messages = 0;
    } else if (m->pet) {
        pet_take_turn(m_idx);
        p = player_at(Ind);
    } else {
        golem_take_turn(m_idx);
        p = player_at(Ind);
    }

    // When the target died or left the level, the rest wait for a later pass.
    return p && p->alive && !p->death && !p->new_level_flag;
}

static void redraw_shimmering_monsters()
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx)
            continue;
        const monster_race_type *r = monster_race_of(m);
        if ((r->flags1 & (RF1_ATTR_MULTI | RF1_UNIQUE)) || m->ego)
            redraw_grid_for_level(&m->wpos, m->my, m->mx);
    }
}

void run_monster_turns()
{
    if (++bolt_anim_round > 2) {
        bolt_anim_count = 0;
        bolt_anim_round = 0;
    }

    if (live_monster_count > MAX_M_IDX)
        live_monster_count = MAX_M_IDX;
    for (int k = live_monster_count - 1; k >= 0; k--) {
        int m_idx = live_monster_list[k];
        if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx) {
            live_monster_list[k] = live_monster_list[live_monster_count - 1];
            live_monster_count--;
            continue;
        }
        if (!run_one_monster(m_idx))
            return;
    }

    if (shimmer_seen && turn % 12 == 0)
        redraw_shimmering_monsters();
}

void monster_tick_hook()
{
}
