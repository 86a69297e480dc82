/*
 * Makes monsters that belong to a player, and also casts a random element and heals lost sanity. A
 * pet is started from the shared race table, chosen by the owner's level, and marked with his id;
 * a golem gets a race record of its own, filled in from parts and inscribed objects in the pack.
 * Both need a free grid before a monster slot is taken, and write the slot into the grid's
 * occupant at once. Pack stacks burnt for a golem keep their slots, with a count of zero, until
 * one sweep removes them.
 */
#include "magic/pets.h"

#include "core/intern.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/rand.h"
#include "magic/directed.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/visibility.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const int random_element_types[RANDOM_ELEMENT_COUNT] = {
    GF_ELEC,   GF_POIS,    GF_ACID,   GF_COLD,       GF_FIRE,      GF_MISSILE,   GF_ARROW,
    GF_PLASMA, GF_WATER,   GF_LITE,   GF_DARK,       GF_FORCE,     GF_INERTIA,   GF_MANA,
    GF_METEOR, GF_ICE,     GF_CHAOS,  GF_NETHER,     GF_DISENCHANT, GF_SHARDS,   GF_SOUND,
    GF_NEXUS,  GF_CONFUSION, GF_TIME, GF_GRAVITY,    GF_ROCKET,    GF_NUKE,      GF_DISINTEGRATE,
    GF_HELL_FIRE,
};

namespace {

// Pet races by the owner's level: below 5 one of two, then one per band.
struct pet_band {
    int below_level;
    int races[2];
};
// The search in create_pet_by_level has no end check, so the bands must rise and the last limit
// must stay above any player level. Bands with a single race hold it twice because the race is
// picked by rand_int(2).
constexpr pet_band pet_bands[] = {
    {5, {60, 62}}, {10, {127, 127}}, {15, {277, 277}}, {20, {963, 963}}, {1000000, {964, 964}},
};

// Hit-dice sides and armour of the golem materials (the body's sval).
struct golem_material {
    uint16_t hside;
    int16_t ac;
};
// Indexed by the body's sval: sval 2 gives hit dice of 40 sides and armour 70, and the golem
// becomes race 3, since r_idx ends as material + 1.
constexpr golem_material golem_materials[GOLEM_MATERIALS] = {
    {10, 20}, {20, 40}, {40, 70}, {60, 90}, {70, 100}, {80, 130}, {100, 160}, {150, 210},
};

// A golem's parts: the body's material, the legs' and arms' bonuses.
constexpr int GOLEM_LEGS_MAX = 30;
constexpr int GOLEM_ARMS_MAX = 4;
constexpr int GOLEM_HDICE = 10;

// Summon kind and level of the swarm of summon_cyber.
constexpr int CYBER_SUMMON_KIND = 39;
constexpr int CYBER_SUMMON_LEVEL = 100;

// A grid a new monster may take: inside the grid array, floor other than a
// glyph, nobody on it.
bool grid_takes_new_monster(level_cave cave, int y, int x)
{
    if (!gen_in_array(y, x))
        return false;
    int feat = cave[y][x].feature;
    return feature_has_flag(feat, FF_FLOOR) && feat != FEAT_GLYPH && !cave[y][x].occupant;
}

// Every connected player forgets having seen or viewed the monster slot.
void forget_monster_slot(int m_idx)
{
    // Slots are reused, so a player's flags at this index may still describe the monster that held
    // it before; without the reset the new one could count as seen.
    monster_marks_changed(m_idx);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (q && q->conn != -1) {
            q->mon_vis[m_idx] = 0;
            q->mon_los[m_idx] = 0;
        }
    }
}

// Uses up the whole stack in the pack slot; the emptied slot goes later.
void use_up(int Ind, int slot)
{
    // Only the count drops to zero. Removing the slot here could shift later objects under the
    // loops of golem_creation, which walk the pack by index and skip zero counts.
    change_inventory_count(Ind, slot, -(int)Players_real[Ind]->inventory[slot].number);
}

void remove_emptied_slots(int Ind)
{
    // Downward, so that if a removal moves later objects down by one, they come from slots already
    // looked at.
    for (int i = INVEN_PACK; i >= 0; i--) {
        player_type *p = player_at_index(Ind);
        if (p && p->inventory[i].k_idx && p->inventory[i].number == 0)
            remove_empty_inventory_item(Ind, i);
    }
}

// Whether the object's inscription holds the token.
bool inscribed_with(const object_type *o, const char *token)
{
    const char *note = o->note ? interned_string(o->note) : nullptr;
    return note && std::strstr(note, token);
}

uint8_t byte_of(int64_t v)
{
    return (uint8_t)std::clamp<int64_t>(v, 0, 255);
}

} // namespace

// Places the monster on exactly this grid, with no search for another. Bad grids, uniques and
// multiplying races are refused before a slot is allocated, so those refusals leave nothing to
// undo. has_pet is left to the caller.
bool place_pet_monster(int Ind, const worldpos *wpos, int y, int x, int r_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || !wpos)
        return false;
    level_cave cave = find_level_cave(wpos);
    if (!cave || !grid_takes_new_monster(cave, y, x))
        return false;
    if (r_idx <= 0 || r_idx >= MAX_R_IDX || !r_info || !r_info[r_idx].name)
        return false;
    monster_race_type *r = &r_info[r_idx];
    if ((r->flags1 & RF1_UNIQUE) || (r->flags7 & RF7_MULTIPLY))
        return false;
    int m_idx = alloc_monster_slot();
    if (!m_idx)
        return false;
    cave[y][x].occupant = (int16_t)m_idx;
    monster_type *m = start_monster_record(m_idx, wpos, y, x, r_idx, r);
    m->energy = (int16_t)rand_int(100);
    m->pet = 1;
    m->owner = p->id;
    settle_new_monster(m_idx);
    m->sleep = 0;
    // The blows, armour and hit points at birth are kept beside the current ones. They are copied
    // after settle_new_monster so that they match the settled record.
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        m->blow[b].made_dice = m->blow[b].d_dice;
        m->blow[b].made_side = m->blow[b].d_side;
    }
    m->made_ac = m->ac;
    m->made_max_hp = m->max_hp;
    return true;
}

// Only the grid right of the owner is tried. If it is taken, no pet is made and has_pet stays
// clear, so he may try again.
bool create_pet_by_level(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->has_pet)
        return false;
    const pet_band *band = &pet_bands[0];
    // Level 12 passes the limits 5 and 10 and stops at 15, which gives race 277.
    while (p->lev >= band->below_level)
        band++;
    int r_idx = band->races[rand_int(2)];
    if (!place_pet_monster(Ind, &p->wpos, p->py, p->px + 1, r_idx))
        return false;
    p->has_pet = 1;
    return true;
}

// Goes over the pack twice: first to burn parts and collect material, legs, arms and orders, then
// to burn objects inscribed @G for their powers. The monster slot is taken before the parts are
// counted, so the failure path must erase the monster again. Too many owned monsters or no free
// grid refuse before anything is burnt.
void golem_creation(int Ind, int max)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    int owned = 0;
    for (int i = 1; i < m_max; i++)
        if (monster_list[i].r_idx && monster_list[i].owner == p->id)
            owned++;
    if (owned >= max) {
        msg_print(Ind, "You cannot create more golems.");
        return;
    }
    // Up-left, left and up of him; the last free one is taken.
    int gy = -1, gx = -1;
    // The order is up-left, left, up, and a later hit overwrites an earlier one, so the grid above
    // him wins when it is free.
    for (int x = p->px - 1; x <= p->px; x++)
        for (int y = p->py - 1; y <= p->py; y++)
            if ((y != p->py || x != p->px) && grid_takes_new_monster(cave, y, x)) {
                gy = y;
                gx = x;
            }
    if (gy < 0) {
        msg_print(Ind, "You don't have sufficient space to create a golem.");
        return;
    }
    int m_idx = alloc_monster_slot();
    if (!m_idx)
        return;
    cave[gy][gx].occupant = (int16_t)m_idx;
    monster_type *m = &monster_list[m_idx];
    std::memset((void *)m, 0, sizeof *m);
    m->my = (uint8_t)gy;
    m->mx = (uint8_t)gx;
    m->wpos = p->wpos;
    m->r_idx = 1;   // a material until the parts say which
    m->own_race = 1;
    m->race_record = (monster_race_type *)mem_allocate((int32_t)sizeof(monster_race_type));
    std::memset(m->race_record, 0, sizeof(monster_race_type));
    monster_race_type *r = m->race_record;
    msg_print(Ind, "Some of your items begins to consume in roaring flames.");

    int material = -1;
    int legs[GOLEM_LEGS_MAX], leg_count = 0;
    int arms[GOLEM_ARMS_MAX], arm_count = 0;
    uint32_t commands = 0;
    for (int i = 0; i <= INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->tval != TV_GOLEM || !o->number)
            continue;
        if (o->sval < GOLEM_MATERIALS) {
            material = o->sval;
            use_up(Ind, i);
        } else if (o->sval == SV_GOLEM_LEG) {
            // Each leg of a stack counts on its own: two legs of pval 5 raise the speed from 110
            // to 120. The whole stack is burnt even when the limit cuts the count short.
            for (int n = 0; n < o->number && leg_count < GOLEM_LEGS_MAX; n++)
                legs[leg_count++] = o->pval;
            use_up(Ind, i);
        } else if (o->sval == SV_GOLEM_ARM) {
            for (int n = 0; n < o->number && arm_count < GOLEM_ARMS_MAX; n++)
                arms[arm_count++] = o->pval;
            use_up(Ind, i);
        } else if (o->sval >= SV_GOLEM_COMMAND_FIRST) {
            // Command pieces give orders and stay in the pack.
            commands |= 1u << ((o->sval - SV_GOLEM_COMMAND_FIRST) % 32);
        }
    }
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;

    // A body and two legs are the minimum. Arms are optional; without them the golem has no blows.
    if (material < 0 || leg_count < 2) {
        msg_print(Ind, "The spell fails! You lose all your material.");
        remove_emptied_slots(Ind);
        erase_monster(m_idx, false);
        return;
    }

    int64_t speed = 110;
    for (int i = 0; i < leg_count; i++)
        speed += legs[i];
    r->sleep = 0;
    r->vision = 20;
    r->d_attr = r->x_attr = 11;
    r->d_char = r->x_char = 'g';
    r->flags1 = RF1_FORCE_MAXHP;
    r->flags2 = RF2_STUPID | RF2_EMPTY_MIND | RF2_REGENERATE | RF2_POWERFUL | RF2_BASH_DOOR |
                RF2_MOVE_BODY;
    r->flags3 = RF3_HURT_ROCK | RF3_IM_ELEC | RF3_IM_COLD | RF3_IM_POIS | RF3_NO_FEAR |
                RF3_NO_STUN | RF3_NO_CONF | RF3_NO_SLEEP;
    r->mexp = 1;
    int64_t hdice = GOLEM_HDICE;
    r->hside = golem_materials[material].hside;
    r->ac = golem_materials[material].ac;
    // The order word; only its low 16 bits fit the record.
    r->extra = (uint16_t)commands;

    // Infusions: objects inscribed @G lend the golem their powers.
    for (int i = 0; i <= INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || !o->number || !inscribed_with(o, "@G"))
            continue;
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        // The pval counts once per stack, though the whole stack is burnt. A pval of 4 adds 4 hit
        // dice for life, but 4 * 2 / 3 = 2 points for speed.
        if (f1 & TR1_LIFE)
            hdice += o->pval;
        if (f1 & TR1_SPEED)
            speed += o->pval * 2 / 3;
        if (f1 & TR1_TUNNEL)
            r->flags2 |= RF2_KILL_WALL;
        if (f2 & TR2_RES_FIRE)
            r->flags3 |= RF3_IM_FIRE;
        if (f2 & TR2_RES_ACID)
            r->flags3 |= RF3_IM_ACID;
        if (f2 & TR2_RES_NETHER)
            r->flags3 |= RF3_RES_NETH;
        if (f2 & TR2_RES_NEXUS)
            r->flags3 |= RF3_RES_NEXU;
        if (f2 & TR2_RES_DISEN)
            r->flags3 |= RF3_RES_DISE;
        use_up(Ind, i);
    }
    remove_emptied_slots(Ind);
    r->hdice = byte_of(hdice);
    r->speed = byte_of(speed);

    m->base_speed = m->speed = r->speed;
    m->ac = r->ac;
    m->hp = m->max_hp = maxroll(r->hdice, r->hside);
    m->clone = 100;
    // One blow per arm, the same in the race record and the monster. Material 2 with an arm of
    // pval 5 gives 3 * 2 + 3 = 9 dice of 5 + 3 = 8 sides.
    for (int b = 0; b < arm_count; b++) {
        monster_blow_type blow{};
        blow.method = 1;
        blow.effect = 1;
        blow.d_dice = byte_of(3 * (int64_t)material + 3);
        blow.d_side = byte_of((int64_t)arms[b] + 3);
        r->blow[b] = blow;
        m->blow[b] = blow;
    }
    m->r_idx = (int16_t)(material + 1);
    m->owner = p->id;
    m->level = (int16_t)std::clamp<int>(p->lev, 0, MONSTER_LEVEL_MAX);
    m->exp = monster_exp_for_level(m->level);
    m->sleep = 0;
    m->pet = 0;
    m->pet_mode = 0;
    // The old marks go first; forgetting after the refresh could wipe marks it had just set.
    forget_monster_slot(m_idx);
    refresh_monster_visibility(m_idx, true);
}

void summon_cyber(int Ind, int s_clone, int clone_summoning)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Counts calls, not monsters: a depth of 120 gives 120 / 50 = 2 plus 1 to 6, so 3 to 8
    // summons.
    int n = worldpos_depth(&p->wpos) / 50 + rand_int(6) + 1;
    for (int i = 0; i < n; i++)
        summon_monster_kind(&p->wpos, p->py, p->px, CYBER_SUMMON_LEVEL, s_clone, CYBER_SUMMON_KIND,
                            1, clone_summoning);
}

// One cast in six goes out in all eight directions. Of the others, one in three is a ball of
// radius 8 with direction 0, and the rest follow dir. The bolt roll, one in four, picks beams over
// balls, except for the radius 8 ball, which ignores it.
bool cast_random_element(int Ind, int dir, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9)
        return false;
    int typ = random_element_types[rand_int(RANDOM_ELEMENT_COUNT)];
    bool bolt = rand_int(4) == 0;
    // The casters halve it in wraith form and put his name before the
    // suffix his caller left in his attacker buffer.
    int dam = power + RANDOM_ELEMENT_BASE_DAMAGE;
    const char *suffix = p->attacker;
    if (rand_int(6) == 0) {
        bool noticed = false;
        for (int d = 1; d <= 9; d++) {
            if (d != 5)
                noticed = bolt ? fire_beam(Ind, typ, d, dam, suffix)
                               : fire_ball(Ind, typ, d, dam, 2, suffix);
        }
        return noticed;
    }
    if (rand_int(3) == 0)
        return fire_ball(Ind, typ, 0, dam, 8, suffix);
    if (bolt)
        return fire_beam(Ind, typ, dir, dam, suffix);
    return fire_ball(Ind, typ, dir, dam, p->lev / 35 + 3, suffix);
}

// The message goes by val, not by what came back: with msane 100, val 30 at csane 95 restores 5
// points but reports much saner, as 30 lies from 25 up to 50.
bool heal_insanity(int Ind, int val)
{
    player_type *p = player_at_index(Ind);
    if (!p || val <= 0 || p->csane >= p->msane)
        return false;
    // Summed in 64 bits, so that a huge val cannot overflow before the cap is applied.
    int64_t sane = (int64_t)p->csane + val;
    if (sane >= p->msane) {
        p->csane = p->msane;
        p->csane_frac = 0;
    } else {
        p->csane = (int16_t)sane;
    }
    p->update |= PU_RECALC_SANITY;
    p->redraw |= PR_SANITY;
    p->window |= PW_PLAYER;
    if (val < p->msane / 8)
        msg_print(Ind, "You feel a little saner.");
    else if (val < p->msane / 4)
        msg_print(Ind, "You feel saner.");
    else if (val < p->msane / 2)
        msg_print(Ind, "You feel much saner.");
    else
        msg_print(Ind, "You feel very sane.");
    return true;
}
