#include "monster/monster_select.h"

#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_gen.h"

#include <cstring>

race_accept_hook race_hook = race_lives_in_dungeon;
race_accept_hook terrain_race_hook = nullptr;
int32_t escort_leader_race;
int32_t summon_kind;
uint8_t summon_kin_symbol;

static const monster_race_type *race_at(int r_idx)
{
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

race_hook_guard::race_hook_guard(race_accept_hook main_hook, race_accept_hook terrain_hook)
    : saved_main(race_hook), saved_terrain(terrain_race_hook)
{
    race_hook = main_hook;
    terrain_race_hook = terrain_hook;
    filter_monster_table();
}

race_hook_guard::~race_hook_guard()
{
    race_hook = saved_main;
    terrain_race_hook = saved_terrain;
    filter_monster_table();
}

void filter_monster_table()
{
    if (!monster_alloc_table)
        return;
    for (int i = 0; i < monster_alloc_count; i++) {
        monster_alloc_type *e = &monster_alloc_table[i];
        bool ok = (!race_hook || race_hook(e->index)) &&
                  (!terrain_race_hook || terrain_race_hook(e->index));
        e->filtered_chance = ok ? e->base_chance : 0;
    }
}

// The shares of the monster sets, in the order the draw tests them.
static bool shares_admit(const monster_race_type *r, int roll)
{
    struct set_share {
        const uint32_t *word;
        uint32_t bits;
        int8_t share;
    };
    const set_share sets[] = {
        {&r->flags7, RF7_PET | RF7_NEUTRAL, cfg.pet_monsters},
        {&r->flags8, RF8_VESKHOLD, cfg.vesk_monsters},
        {&r->flags8, RF8_JOKEOSTGARD, cfg.joke_monsters},
        {&r->flags8, RF8_MYROSTGARD, cfg.myr_monsters},
        {&r->flags8, RF8_VORNMERE, cfg.vorn_monsters},
        {&r->flags8, RF8_SARTHOSTGARD, cfg.sarth_monsters},
        {&r->flags8, RF8_BASEOSTGARD, cfg.vanilla_monsters},
    };
    for (const set_share &s : sets)
        if ((*s.word & s.bits) && s.share < roll)
            return false;
    return true;
}

bool monster_set_permitted(const monster_race_type *r)
{
    if (!r)
        return false;
    return shares_admit(r, 1 + rand_int(100));
}

bool monster_set_enabled(const monster_race_type *r)
{
    if (!r)
        return false;
    return shares_admit(r, 15);
}

// A dungeon kind's rule for one entry: one roll picks the rule, whose mode
// says whether the race must match every mask and symbol (1, 2), any of them
// (3, 4) or nothing (0); the even modes invert the answer.
static bool dungeon_rule_accepts(int kind, const monster_race_type *r)
{
    if (!d_info || kind <= 0 || kind >= max_d_idx)
        return true;
    const dungeon_kind_type *d = &d_info[kind];
    int rule_idx = d->rule_table[rand_int(100)];
    if (rule_idx < 0 || rule_idx >= DUNGEON_RULES)
        return false;
    const dungeon_rule_type *rule = &d->rules[rule_idx];
    const uint32_t masks[9] = {rule->flags1, rule->flags2, rule->flags3, rule->flags4, rule->flags5,
                               rule->flags6, rule->flags7, rule->flags8, rule->flags9};
    const uint32_t words[9] = {r->flags1, r->flags2, r->flags3, r->flags4, r->flags5,
                               r->flags6, r->flags7, r->flags8, r->flags9};
    bool ok;
    switch (rule->mode) {
    case 0:
        return true;
    case 1:
    case 2:
        ok = true;
        for (int w = 0; w < 9; w++)
            if (masks[w] && (words[w] & masks[w]) != masks[w])
                ok = false;
        for (int s = 0; s < RULE_SYMBOLS; s++)
            if (rule->r_char[s] && (uint8_t)rule->r_char[s] != r->d_char)
                ok = false;
        break;
    case 3:
    case 4:
        ok = false;
        for (int w = 0; w < 9; w++)
            if (words[w] & masks[w])
                ok = true;
        for (int s = 0; s < RULE_SYMBOLS; s++)
            if (rule->r_char[s] && (uint8_t)rule->r_char[s] == r->d_char)
                ok = true;
        break;
    default:
        return false;
    }
    if (rule->mode == 2 || rule->mode == 4)
        ok = !ok;
    return ok;
}

int pick_monster_race(int level, int dungeon_kind)
{
    if (!monster_alloc_table || monster_alloc_count <= 0 || !r_info)
        return 0;
    if (level > 0 && rand_int(50) == 0) {
        if (level < 15)
            level += level / 2 + rand_int(3) + 3;
        else
            level += level / 4 + rand_int(level / 4) + 11;
    }

    int32_t total = 0;
    int n = 0;
    for (; n < monster_alloc_count; n++) {
        monster_alloc_type *e = &monster_alloc_table[n];
        if (e->level > level)
            break;
        e->working_chance = 0;
        const monster_race_type *r = race_at(e->index);
        if (!r)
            continue;
        if (level > 0 && e->level <= 0)
            continue;
        if ((r->flags1 & RF1_FORCE_DEPTH) && r->level > level)
            continue;
        if ((r->flags9 & RF9_ONLY_DEPTH) && r->level != level)
            continue;
        if (!shares_admit(r, 1 + rand_int(100)))
            continue;
        if (dungeon_kind && !dungeon_rule_accepts(dungeon_kind, r))
            continue;
        e->working_chance = e->filtered_chance;
        total += e->working_chance;
    }
    if (total <= 0)
        return 0;

    int i = pick_alloc_entry(monster_alloc_table, n, total);
    return monster_alloc_table[i].index;
}

bool race_can_enter_feature(int feat, const monster_race_type *r)
{
    if (!r)
        return false;
    if (feat == FEAT_DEEP_WATER)
        return (r->flags7 & (RF7_AQUATIC | RF7_CAN_FLY | RF7_CAN_SWIM)) || (r->flags9 & RF9_IM_WATER);
    if (feat == FEAT_SHAL_WATER)
        return !(r->flags2 & RF2_AURA_FIRE);
    if ((r->flags7 & RF7_AQUATIC) && !(r->flags7 & RF7_CAN_FLY))
        return false;
    if (feat == FEAT_SHAL_LAVA || feat == FEAT_DEEP_LAVA)
        return (r->flags3 & (RF3_IM_FIRE | RF3_RES_PLAS)) || (r->flags9 & RF9_RES_FIRE) ||
               (r->flags7 & RF7_CAN_FLY);
    return true;
}

void set_terrain_race_hook(const worldpos *wpos, int y, int x)
{
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    switch (cave[y][x].feature) {
    case FEAT_SHAL_WATER:
        terrain_race_hook = race_fits_shallow_water;
        break;
    case FEAT_SHAL_LAVA:
    case FEAT_DEEP_LAVA:
        terrain_race_hook = race_fits_lava;
        break;
    case FEAT_DEEP_WATER:
        terrain_race_hook = race_fits_deep_water;
        break;
    default:
        terrain_race_hook = nullptr;
        break;
    }
}

bool race_lives_in_dungeon(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    return r && (r->flags8 & RF8_DUNGEON);
}

bool race_fits_deep_water(int r_idx)
{
    return race_lives_in_dungeon(r_idx) && (r_info[r_idx].flags7 & RF7_AQUATIC);
}

bool race_fits_shallow_water(int r_idx)
{
    return race_lives_in_dungeon(r_idx) && !(r_info[r_idx].flags2 & RF2_AURA_FIRE);
}

bool race_fits_lava(int r_idx)
{
    if (!race_lives_in_dungeon(r_idx))
        return false;
    const monster_race_type *r = &r_info[r_idx];
    bool fire_proof = (r->flags3 & (RF3_IM_FIRE | RF3_RES_PLAS)) || (r->flags9 & RF9_RES_FIRE) ||
                      (r->flags7 & RF7_CAN_FLY);
    return fire_proof && !(r->flags3 & RF3_AURA_COLD);
}

bool race_fits_escort(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    const monster_race_type *leader = race_at(escort_leader_race);
    if (!r || !leader)
        return false;
    return r->d_char == leader->d_char && r->level <= leader->level &&
           !(r->flags1 & RF1_UNIQUE) && r_idx != escort_leader_race;
}

static bool symbol_in(uint8_t c, const char *set)
{
    return c && std::strchr(set, (char)c) != nullptr;
}

static bool name_has(const monster_race_type *r, const char *part)
{
    return r_name && std::strstr(r_name + r->name, part) != nullptr;
}

static bool casts_nothing(const monster_race_type *r)
{
    return !r->flags4 && !r->flags5 && !r->flags6;
}

bool race_fits_summon_kind(int r_idx)
{
    const monster_race_type *r = race_at(r_idx);
    if (!r)
        return false;
    bool unique = (r->flags1 & RF1_UNIQUE) != 0;
    uint8_t c = r->d_char;
    switch (summon_kind) {
    case SUMMON_ANY:
        return true;
    case SUMMON_ANT:
        return c == 'a' && !unique;
    case SUMMON_SPIDER:
        return c == 'S' && !unique;
    case SUMMON_HOUND:
        return symbol_in(c, "CZ") && !unique;
    case SUMMON_HYDRA:
        return c == 'M' && !unique;
    case SUMMON_ANGEL:
        return c == 'A' && !unique;
    case SUMMON_DEMON:
        return (r->flags3 & RF3_DEMON) && !unique;
    case SUMMON_UNDEAD:
        return (r->flags3 & RF3_UNDEAD) && !unique;
    case SUMMON_DRAGON:
        return (r->flags3 & RF3_DRAGON) && !unique;
    case SUMMON_HI_UNDEAD:
        return symbol_in(c, "LVW");
    case SUMMON_HI_DRAGON:
        return c == 'D';
    case SUMMON_UNIQUE_WRAITH:
        return c == 'W' && unique;
    case SUMMON_UNIQUE:
        return unique;
    case SUMMON_MOLD:
        return c == 'm' && !unique;
    case SUMMON_BAT:
        return c == 'b' && !unique;
    case SUMMON_PULSER:
    case SUMMON_PULSER_TOO:
        return c == 'Q' && !unique;
    case SUMMON_VORTEX:
        return c == 'v' && !unique;
    case SUMMON_TREASURE:
        return c == '$' && !unique;
    case SUMMON_MIMIC:
        return (symbol_in(c, "!?=$|") || (r->flags9 & RF9_MIMIC)) && !unique;
    case SUMMON_HI_DEMON:
        return (r->flags3 & RF3_DEMON) && c == 'U' && !unique;
    case SUMMON_KIN:
        return c == summon_kin_symbol && !unique;
    case SUMMON_DAWN:
        return name_has(r, "the Dawn") && !unique;
    case SUMMON_ANIMAL:
        return (r->flags3 & RF3_ANIMAL) && !unique;
    case SUMMON_TAME_ANIMAL:
        return (r->flags3 & RF3_ANIMAL) && symbol_in(c, "abcflqrwBCIJKMRS") &&
               !(r->flags3 & (RF3_DRAGON | RF3_EVIL | RF3_UNDEAD | RF3_DEMON)) &&
               casts_nothing(r) && !unique;
    case SUMMON_HI_UNDEAD_COMMON:
        return symbol_in(c, "LVW") && !unique;
    case SUMMON_HI_DRAGON_COMMON:
        return c == 'D' && !unique;
    case SUMMON_COMMON:
        return !unique;
    case SUMMON_PHANTOM:
        return name_has(r, "Phantom") && !unique;
    case SUMMON_ELEMENTAL:
        return name_has(r, "lemental") && !unique;
    case SUMMON_DRAGONRIDER:
        return (r->flags3 & RF3_DRAGONRIDER) != 0;
    case SUMMON_BLUE_HORROR:
        return name_has(r, "lue horror") && !unique;
    case SUMMON_BUG:
        return name_has(r, "Software bug") && !unique;
    case SUMMON_RNG:
        return name_has(r, "Random Number Generator") && !unique;
    case SUMMON_IMMOBILE:
        return (r->flags1 & RF1_NEVER_MOVE) != 0;
    case SUMMON_HUMAN:
        return c == 'p' && !unique;
    case SUMMON_GHOST:
        return c == 'G' && !unique;
    case SUMMON_BREEDER:
        return (r->flags7 & RF7_MULTIPLY) != 0;
    case SUMMON_IMMOBILE_CASTER:
        return (r->flags1 & RF1_NEVER_MOVE) && (!r->flags4 || !r->flags5 || !r->flags6);
    default:
        return false;
    }
}
