/*
 * Weighs hit points and rolls dice to settle whether a monster enters a lasting effect, picks an
 * object up, or is stopped by a player beside it. The three decisions are independent and keep no
 * state between calls. The effect test reduces the damage by the race's resistances before
 * comparing it with hit points. An interception passes from the slot and level checks to a walk
 * over the level's players, where each one able to try gets a value and a roll.
 */
#include "monster/step_tests.h"

#include "core/message.h"
#include "core/rand.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/area_effect.h"
#include "world/cave.h"
#include "world/level_util.h"

#include <cstdlib>

// What a monster takes from a lasting effect of the type: the full damage, a
// share of it, or nothing.
static int64_t effect_damage_for(int typ, int64_t dam, const monster_race_type *r)
{
    switch (typ) {
    case GF_ELEC:
        if (r->flags3 & RF3_IM_ELEC)
            return 0;
        return (r->flags9 & RF9_RES_ELEC) ? dam / 4 : dam;
    case GF_POIS:
        // Undead, nonliving races and those drawn as 'A' count as immune even without the poison
        // immunity flag.
        if ((r->flags3 & (RF3_IM_POIS | RF3_UNDEAD | RF3_NONLIVING)) || r->d_char == 'A')
            return 0;
        return (r->flags9 & RF9_RES_POIS) ? dam / 4 : dam;
    case GF_ACID:
        if (r->flags3 & RF3_IM_ACID)
            return 0;
        return (r->flags9 & RF9_RES_ACID) ? dam / 4 : dam;
    case GF_COLD:
        if (r->flags3 & (RF3_IM_COLD | RF3_UNDEAD))
            return 0;
        return (r->flags9 & RF9_RES_COLD) ? dam / 4 : dam;
    case GF_FIRE:
        if (r->flags3 & RF3_IM_FIRE)
            return 0;
        return (r->flags9 & RF9_RES_FIRE) ? dam / 4 : dam;
    case GF_WATER:
        if (r->flags9 & RF9_IM_WATER)
            return 0;
        // Tested before the resistance, so an aquatic race that also resists water takes a ninth,
        // not a quarter.
        if (r->flags7 & RF7_AQUATIC)
            return dam / 9;
        return (r->flags3 & RF3_RES_WATE) ? dam / 4 : dam;
    // These types look at no resistance, the two poison mixtures and ice included. A harmful type
    // missing from the list falls to the default and keeps no monster out, so a new one has to be
    // added here.
    case GF_PLASMA: case GF_HOLY_ORB: case GF_LITE: case GF_DARK: case GF_LITE_WEAK:
    case GF_DARK_WEAK: case GF_SHARDS: case GF_SOUND: case GF_CONFUSION: case GF_FORCE:
    case GF_INERTIA: case GF_MANA: case GF_METEOR: case GF_ICE: case GF_CHAOS: case GF_NETHER:
    case GF_DISENCHANT: case GF_NEXUS: case GF_TIME: case GF_GRAVITY: case GF_KILL_WALL:
    case GF_OLD_POLY: case GF_OLD_SLOW: case GF_OLD_CONF: case GF_OLD_SLEEP: case GF_OLD_DRAIN:
    case GF_AWAY_UNDEAD: case GF_AWAY_EVIL: case GF_AWAY_ALL: case GF_TURN_UNDEAD:
    case GF_TURN_EVIL: case GF_TURN_ALL: case GF_DISP_UNDEAD: case GF_DISP_EVIL: case GF_DISP_ALL:
    case GF_EARTHQUAKE: case GF_STUN: case GF_PSI: case GF_HOLY_FIRE: case GF_DISINTEGRATE:
    case GF_HELL_FIRE: case GF_MAKE_GLYPH: case GF_ROCKET: case GF_WEAKEN_BLOWS:
    case GF_WEAKEN_ARMOUR: case GF_WEAKEN_HEALTH: case GF_WEAKEN_ALL: case GF_NUKE: case GF_BLIND:
    case GF_HOLD: case GF_UNBREATH: case GF_WAVE: case GF_DISP_DEMON: case GF_STASIS: case GF_CURSE:
    case GF_WATERPOISON: case GF_ICEPOISON:
        return dam;
    default:
        // Healing, the player buffs and the like never keep a monster out.
        return 0;
    }
}

bool monster_can_bear_effect(int m_idx, const monster_type *m, const monster_race_type *r,
                             const grid_cell_type *g)
{
    if (!g || !g->effect || (r->flags2 & RF2_STUPID))
        return true;
    int e = g->effect;
    // The index must be checked before it is used on the table; one past the end counts as no
    // effect.
    if (e >= MAX_EFFECTS)
        return true;
    const area_effect_type *effect = &area_effects[e];
    // A free slot left on a grid harms nobody.
    if (!effect->time || effect->who == m_idx)
        return true;
    int64_t dam = effect_damage_for(effect->typ, effect->dam, r);
    // An immune race has a damage of 0, so any hit points from 0 up suffice. Fire of damage 40
    // needs 1200 hit points, or 300 from a race that resists it (40 / 4 = 10). The product is
    // taken in 64 bits so that a large damage cannot overflow.
    return (int64_t)m->hp >= 30 * dam;
}

bool monster_may_take_object(const monster_race_type *r, const object_type *o)
{
    // The roll gives 0 to 149: a level 50 race refuses on 51 to 149, 99 times in 150, and from
    // level 149 on it never does.
    if (o->name1 && rand_int(150) > r->level)
        return false;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    static const struct {
        uint32_t slays;
        uint32_t kind;
    } slay_kinds[] = {
        {TR1_SLAY_DRAGON | TR1_KILL_DRAGON, RF3_DRAGON},
        {TR1_SLAY_TROLL, RF3_TROLL},
        {TR1_SLAY_GIANT, RF3_GIANT},
        {TR1_SLAY_ORC, RF3_ORC},
        {TR1_SLAY_DEMON | TR1_KILL_DEMON, RF3_DEMON},
        {TR1_SLAY_UNDEAD | TR1_KILL_UNDEAD, RF3_UNDEAD},
        {TR1_SLAY_ANIMAL, RF3_ANIMAL},
        {TR1_SLAY_EVIL, RF3_EVIL},
    };
    // The kinds are gathered first so that a race matching several slays still rolls once. An
    // artifact that slays the race must pass both this roll and the one above.
    uint32_t kinds = 0;
    for (const auto &s : slay_kinds)
        if (f1 & s.slays)
            kinds |= s.kind;
    if ((r->flags3 & kinds) && rand_int(150) > r->level)
        return false;
    return true;
}

// The worn pieces whose weight counts against fighting unarmed.
static const int martial_arts_worn[] = {INVEN_BODY, INVEN_OUTER, INVEN_ARM,
                                        INVEN_HEAD, INVEN_HANDS, INVEN_FEET};

// With a scaled skill of 60 against a level 30 race the value is 60 - 10 = 50; a chance of 50
// makes it 25, and blindness 8. It may come out negative, which the caller takes as no attempt.
static int interception_value(const player_type *p, const monster_race_type *r, int chance)
{
    int v = player_skill_scaled(p, SKILL_INTERCEPT, 100) - r->level / 3;
    if (player_skill_level(p, SKILL_MARTIAL_ARTS) >= 1) {
        int weight = 0;
        for (int slot : martial_arts_worn)
            if (p->inventory[slot].k_idx)
                weight += p->inventory[slot].weight;
        bool empty_handed = !p->inventory[INVEN_WIELD].k_idx && !p->inventory[INVEN_BOW].k_idx &&
                            !p->inventory[INVEN_ARM].k_idx;
        if (empty_handed && weight <= player_skill_scaled(p, SKILL_MARTIAL_ARTS, 200) + 50)
            v += player_skill_scaled(p, SKILL_MARTIAL_ARTS, 25);
    }
    v = v * chance / 100;
    if (p->blind)
        v /= 3;
    // The cap comes last, so even the best interceptor fails at least one roll in five.
    return v > 80 ? 80 : v;
}

bool try_intercept_monster(int m_idx, int chance, const char *verb)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !verb)
        return false;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx || !find_level_cave(&m->wpos))
        return false;
    int n;
    const level_player_copy *on_level = level_player_copies(&m->wpos, &n);
    return try_intercept_monster_in_turn(m_idx, m, on_level, n, chance, verb);
}

// A failed roll passes the attempt on to the next neighbour, so two players with a value of 40
// stop the monster 64 times in 100.
bool try_intercept_monster_in_turn(int m_idx, monster_type *m, const level_player_copy *on_level, int n,
                                   int chance, const char *verb)
{
    // The race is looked up only for a player who can try: most steps have
    // nobody next to the monster.
    const monster_race_type *r = nullptr;
    for (int k = 0; k < n; k++) {
        // Adding 1 and comparing without sign tests -1 to 1 in one step: a difference of -2
        // becomes -1, which wraps to a huge number and fails.
        const level_player_copy *c = &on_level[k];
        // Within a distance of 2 is on the monster's grid or next to it.
        if (!c->connected || (unsigned)(c->py - m->my + 1) > 2u || (unsigned)(c->px - m->mx + 1) > 2u)
            continue;
        int i = c->Ind;
        player_type *p = player_at_index(i);
        if (!p || !p->mon_vis[m_idx])
            continue;
        if (p->confused || p->stun || p->afraid || p->paralyzed)
            continue;
        if (!r)
            r = monster_race_of(m);
        int v = interception_value(p, r, chance);
        // A value of 0 or less is dropped before the roll, so it draws no random number.
        if (v <= 0 || rand_int(100) >= v)
            continue;
        char name[MONSTER_DESC_SIZE];
        describe_monster(i, name, m_idx, 0);
        msg_print_formatted(i, "\xffoYou intercept %s's attempt to %s!", name, verb);
        msg_print_formatted_near(i, "%s intercepts %s's attempt to %s!", p->name, name, verb);
        return true;
    }
    return false;
}
