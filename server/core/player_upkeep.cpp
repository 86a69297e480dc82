/*
 * Runs one player's share of a server tick. player_upkeep reads his queued commands, lets him
 * strike back at neighbours, spends energy on running and settles notices, the pack and the ball
 * game. When the turn counter reaches a multiple of a period taken from the level's speed,
 * world_step follows with the slow effects: damage, hunger, recovery, timers, curses, recharging
 * and recall. The steps share the player record, and the commands or a blow may end a player, so
 * index and id are looked up again where that matters.
 */
#include "core/player_upkeep.h"

#include "cmd/run.h"

#include "cmd/melee.h"
#include "cmd/player_commands.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/level_change.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "core/runlevel.h"
#include "core/speed_tables.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/effects.h"
#include "magic/mimic.h"
#include "magic/item_damage.h"
#include "magic/teleport.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/object_flag_bits.h"
#include "object/pack.h"
#include "object/store.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/form_bonuses.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/timed.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/area_effect.h"
#include "world/worldpos.h"

#include <cstring>


// The constitution's share of recovery from poison, stun and cuts.
static const uint8_t con_recovery_table[38] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    2, 3, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9,
};
// Strength and constitution against water and air.
static const uint8_t swim_strength_table[38] = {
    5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 26,
    28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
};

// The clamp to 0 to 37 matches the 38 entries of the two tables above, so the result can index
// either of them.
static int stat_index_of(const player_type *p, int stat)
{
    int i = p->stat_ind[stat];
    return i < 0 ? 0 : (i > 37 ? 37 : i);
}

// A period of 0 or less counts as due on each turn, which also keeps the modulo away from zero.
// With period 6 the turns 6, 12 and 18 are due.
static bool turn_multiple(int32_t period)
{
    if (period <= 0)
        return true;
    int32_t m = turn % period;
    return m == 0;
}

static int level_depth(const worldpos *wpos)
{
    return wpos->wz == 0 ? 0 : worldpos_depth(wpos);
}

// The outermost ring of cells is left out, so a cell that passes has its eight neighbours inside
// the array as well.
static bool grid_inside(int y, int x)
{
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

// Adds in 64 bits and stops at the ends of the 16-bit range instead of wrapping: 32760 + 100 gives
// 32767.
static int16_t add_clamped16(int16_t v, int64_t add)
{
    int64_t r = (int64_t)v + add;
    return (int16_t)(r > INT16_MAX ? INT16_MAX : (r < INT16_MIN ? INT16_MIN : r));
}

// The running factor of step 1; kept at least 1, since the running cost
// divides by it.
// Lower proportion of hit points left: a < b when a.hp / a.max < b.hp / b.max.
static int compare_health(int64_t hp_a, int64_t max_a, int64_t hp_b, int64_t max_b)
{
    // Multiplying crosswise avoids rounding in a division: 30 of 100 against 20 of 50 compares
    // 1500 with 2000, so the first is worse off. A maximum of 0 or less counts as 1.
    int64_t l = hp_a * (max_b > 0 ? max_b : 1), r = hp_b * (max_a > 0 ? max_a : 1);
    return l < r ? -1 : (l > r ? 1 : 0);
}

// Picks the foe to strike first. Symbol Q wins outright, then a lead of 20 levels, then the lower
// share of hit points; on a tie the higher level, and last the fewer hit points. The level rule
// works one way: a candidate 20 levels below can still win on health.
static bool better_monster(const monster_type *cand, const monster_type *cur)
{
    const monster_race_type *rc = monster_race_of(cand), *ru = monster_race_of(cur);
    if (rc->d_char == 'Q')
        return true;
    if (rc->level >= ru->level + 20)
        return true;
    int c = compare_health(cand->hp, cand->max_hp, cur->hp, cur->max_hp);
    if (c < 0)
        return true;
    if (c == 0)
        return rc->level > ru->level || (rc->level == ru->level && cand->hp < cur->hp);
    return false;
}

// Unlike better_monster, the level gap of 15 decides in both directions: level 30 beats level 15
// whatever their health, and level 15 loses to level 30. Health counts only in between.
static bool better_player(const player_type *cand, const player_type *cur)
{
    if (cand->lev >= cur->lev + 15)
        return true;
    if (cand->lev + 15 <= cur->lev)
        return false;
    int c = compare_health(cand->chp, cand->mhp, cur->chp, cur->mhp);
    if (c < 0)
        return true;
    if (c == 0)
        return cand->lev > cur->lev || (cand->lev == cur->lev && cand->chp < cur->chp);
    return false;
}

// The slot of the retaliation item and the text after its @O.
static int retaliation_item(const player_type *p, const char **text)
{
    // The first inscribed slot in index order wins, so of two @O items the one with the lower slot
    // is used.
    for (int i = 0; i < INVEN_TOTAL; i++) {
        const object_type *o = &p->inventory[i];
        if (!o->k_idx || !o->note)
            continue;
        const char *s = std::strstr(interned_string(o->note), "@O");
        if (!s)
            continue;
        // @Ox, which forbids retaliation, counts on worn items only; in the pack it is passed over
        // and the search goes on.
        if (s[2] == 'x' && i <= INVEN_PACK)
            continue;
        *text = s + 2;
        return i;
    }
    *text = "";
    return -1;
}

// Index 0 is no monster, and an r_idx of 0 marks an empty slot. The same test later shows whether
// the blow killed the target.
static bool monster_alive(int m_idx)
{
    return m_idx > 0 && m_idx < MAX_M_IDX && monster_list[m_idx].r_idx;
}

// The automatic retaliation: 0 nothing done, 1 struck, 2 the last foe died.
static int auto_retaliate(int Ind)
{
    player_type *p = Players_real[Ind];
    level_cave cave = find_level_cave(&p->wpos);
    // mon and ply are the best targets so far. mon2 and ply2 only tell that a further foe stands
    // near, which decides between the results 1 and 2. A beaten best target moves to second place.
    int mon = 0, mon2 = 0, ply = 0, ply2 = 0;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            int y = p->py + dy, x = p->px + dx;
            if ((!dy && !dx) || !grid_inside(y, x))
                continue;
            // The sign tells who stands there: positive is an index into monster_list, negative
            // the index of a player, 0 nobody.
            int occ = cave[y][x].occupant;
            if (occ > 0 && occ < MAX_M_IDX && monster_alive(occ)) {
                const monster_type *m = &monster_list[occ];
                if (!p->mon_vis[occ])
                    continue;
                // His own pets are spared unless he attacks everything.
                if (m->owner == p->id && m->pet && !p->attack_all)
                    continue;
                if (!mon || better_monster(m, &monster_list[mon])) {
                    mon2 = mon;
                    mon = occ;
                } else if (!mon2) {
                    mon2 = occ;
                }
            } else if (occ < 0 && -occ <= NumPlayers && cfg.use_pk_rules != 2) {
                int q = -occ;
                player_type *o = Players_real[q];
                if (!o || o->conn == -1 || !p->play_vis[q])
                    continue;
                // Other players are struck only when hostile, again unless attack_all is set.
                if (!is_hostile_to(Ind, q) && !p->attack_all)
                    continue;
                if (!ply || better_player(o, Players_real[ply])) {
                    ply2 = ply;
                    ply = q;
                } else if (!ply2) {
                    ply2 = q;
                }
            }
        }
    }

    const char *text;
    int item = retaliation_item(p, &text);
    // A player as foe comes before any monster; when one was found the monster is not struck in
    // this call.
    if (ply) {
        player_type *o = Players_real[ply];
        // The id is kept because after the blow the slot may be empty or belong to someone else.
        int32_t id = o->id;
        // Stored before auto_retaliate_item runs, since that function checks target_who. Players
        // are stored as negative indexes, as in the cells.
        p->target_who = (int16_t)-ply;
        // With attack_all the inscription and his fear are both ignored. Otherwise he strikes by
        // hand only if the item left the blow to him and he is not afraid.
        if (p->attack_all || (!auto_retaliate_item(Ind, item, text) && !p->afraid))
            attack_grid(Ind, o->py, o->px, 0);
        bool died = find_player_by_id(id) == 0 || o->death;
        return (died && !ply2 && !mon) ? 2 : 1;
    }
    if (mon && !p->admin_dm) {
        p->target_who = (int16_t)mon;
        if (!auto_retaliate_item(Ind, item, text) && !p->afraid)
            attack_grid(Ind, monster_list[mon].my, monster_list[mon].mx, 0);
        return (!monster_alive(mon) && !mon2) ? 2 : 1;
    }
    return 0;
}

static bool sector_is_town(const worldpos *wpos)
{
    return wpos->wz == 0 && worldpos_in_world(wpos) &&
           wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN;
}

// Four dangers of the ground in turn: the feature's own effects, deep water, air for water
// creatures, and solid walls. A death in one stage ends the function before the next can hit him
// again.
static void terrain_damage(int Ind, level_cave cave)
{
    player_type *p = Players_real[Ind];
    int feat = cave[p->py][p->px].feature;
    if (f_info && feat >= 0 && feat < MAX_F_IDX) {
        const feature_kind_type *f = &f_info[feat];
        for (int i = 0; i < FEATURE_EFFECTS && !p->death; i++) {
            // A frequency of n means a chance of 1 in n per step; 0 marks an unused entry.
            int freq = f->effect_frequency[i];
            if (!freq || rand_int(freq) != 0)
                continue;
            int dice = f->effect_dice[i], sides = f->effect_sides[i];
            if (!dice && !sides)
                continue;
            // -1 stands for his level, in the dice as in the sides: 2 dice with sides -1 at level
            // 30 roll 2d30.
            if (dice == -1)
                dice = p->lev;
            if (sides == -1)
                sides = p->lev;
            project(PROJECTOR_TERRAIN, 0, &p->wpos, p->py, p->px, damroll(dice, sides),
                    f->effect_type[i], PROJECT_JUMP | PROJECT_KILL | PROJECT_HIDE, "");
        }
    }
    if (p->death)
        return;

    bool aquatic = form_has_flag(p, 7, "AQUATIC");
    bool undead = form_has_flag(p, 3, "UNDEAD");
    if (feat == FEAT_DEEP_WATER && !p->fly && !p->can_swim && !aquatic && !undead &&
        !form_has_flag(p, 7, "CAN_SWIM")) {
        int h = player_skill_scaled(p, SKILL_SWIM, 90);
        // With 320 hit points at most this is 6 to 15: a roll of 0 to 9, plus 5, plus 1.
        int x = rand_int(p->mhp / 32) + p->mhp / 64 + 1;
        int64_t load = (int64_t)p->wt + p->total_weight / 10;
        // Swimming skill raises the load he can carry: 170 without skill, 350 when h is 90. At or
        // below the limit nothing in this block happens.
        if (load > 2 * h + 170) {
            int64_t u = load - 2 * h - 150;
            // Light overloads may be shaken off with a chance of 19 in u: 19 percent at u = 100.
            // From 300 on there is no such luck. u is at least 21 here, because the load exceeds
            // the limit above.
            if (u <= 299 && !(rand_int((int32_t)u) + 1 > 19))
                x = 0;
            // Half the table value is a percentage, so strength saves him from the damage in at
            // most 15 of 100 cases.
            if (rand_int(100) < swim_strength_table[stat_index_of(p, A_STR)] / 2)
                x = 0;
            else
                (void)rand_int(100);
            if (rand_int(100) < h)
                x = 0;
            else if (x)
                msg_print(Ind, "\xffrYou're drowning!");
            const object_type *tool = &p->inventory[INVEN_TOOL];
            // A pack cover in the tool slot keeps the water out. Otherwise the goods are at risk
            // in 3 of 100 steps, and water resistance halves that.
            if (!(tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_PACK_COVER) &&
                rand_int(100) <= 2 && !p->fly && !p->immune_water &&
                (!p->resist_water || rand_int(100) <= 49)) {
                inven_damage(Ind, set_water_destroy, 1);
                equip_damage(Ind, GF_WATER);
            }
            // The divisor shrinks as the overload grows: 9 in 900 at u = 100, 9 in 450 at u = 550.
            int64_t span = 1000 - u;
            if (span >= 1 && rand_int((int32_t)(span > INT32_MAX ? INT32_MAX : span)) + 1 <= 9) {
                msg_print(Ind, "\xffrYou are weakened by the exertion of swimming!");
                dec_stat(Ind, A_STR, 10, 2);
            }
            take_hit(Ind, x, "drowning", 0);
        }
    }
    if (p->death)
        return;

    // A water creature's form suffocates out of water.
    if (feat != FEAT_SHAL_WATER && feat != FEAT_DEEP_WATER && aquatic && !undead) {
        int x = rand_int(p->chp / 32) + p->mhp / 64 + 1;
        // Constitution lowers the damage to between the full amount and two thirds: the table
        // value 5 gives 75/75, the value 30 gives 50/75, so 9 becomes 6.
        x = (80 - swim_strength_table[stat_index_of(p, A_CON)]) * x / 75;
        if (x)
            msg_print(Ind, "\xffrYou cannot breathe air!");
        if (rand_int(1000) + 1 <= 9) {
            msg_print(Ind, "\xffrYou find it hard to stir!");
            dec_stat(Ind, A_DEX, 10, 2);
        }
        take_hit(Ind, x, "anoxia", 0);
    }
    if (p->death)
        return;

    // Reached by someone standing in solid ground he has no means to pass; house doors, wraith
    // form and move_hook exempt him.
    if (!feature_has_flag(feat, FF_FLOOR) && !player_can_pass_feature(Ind, feat) &&
        feat != FEAT_HOUSE_DOOR && !p->tim_wraith && !p->move_hook) {
        int dmg = p->lev / 10 + p->mhp / 100 + 1;
        // The cap at one less than his present hit points keeps this damage from being the killing
        // blow. At 1 hit point nothing is dealt.
        if (dmg > p->chp - 1)
            dmg = p->chp - 1;
        if (dmg > 0)
            take_hit(Ind, dmg, " walls ...", 0);
    }
}

static void digest_food(int Ind, int period)
{
    player_type *p = Players_real[Ind];
    // The same 3000 as in toggle_afk: an away player above it does not digest, one at or below it
    // does.
    if (p->ghost || (p->afk && p->food > 3000) || p->admin_dm)
        return;
    // In a town digestion rests below 10000 food, and so does the starvation damage. A fuller
    // player digests there until he drops below that mark.
    if (!(sector_is_town(&p->wpos) && p->food < 10000)) {
        // A gorged player loses 100 on each world step. Below that, food falls on every tenth step
        // by an amount built from his speed and active effects.
        if (p->food > 14999) {
            set_food(Ind, p->food - 100);
        } else if (turn_multiple(period * 10)) {
            int speed = p->pspeed < 0 ? 0 : (p->pspeed > 255 ? 255 : p->pspeed);
            // The base grows with speed: an energy value of 10 gives (30 + 10) / 2 = 20. The
            // multipliers come before the additions, so the later extras are not multiplied.
            int64_t t = ((int64_t)speed_energy_table[speed] * 3 + 10) / 2;
            if (p->adrenaline)
                t *= 5;
            if (p->biofeedback)
                t *= 2;
            if (p->regenerate)
                t += 30;
            if (p->tim_regen)
                t += p->tim_regen_arg / 10;
            // The table has no drider race; only the half-troll eats for two.
            if (p->prace == RACE_HALF_TROLL)
                t += 15;
            if (p->prace == RACE_VAMPIRE)
                t += 20;
            t += p->invis / 2;
            if (p->invuln)
                t += 40;
            if (p->tim_wraith)
                t += 30;
            t += 5 * (int64_t)p->life_bonus;
            // Slow digestion takes off 10 from small amounts and a quarter from 41 upwards: 40
            // becomes 30, 80 becomes 60.
            if (p->slow_digest)
                t -= t < 41 ? 10 : t / 4;
            if (t < 1)
                t = 1;
            set_food(Ind, (int)((int64_t)p->food - t));
        }
        // The damage grows as food runs out: 5 at 150 food, 20 at none. Between 191 and 199 the
        // division gives 0.
        if (p->food < 200)
            take_hit(Ind, (200 - p->food) / 10, "starvation", 0);
    }
    const object_type *neck = &p->inventory[INVEN_NECK];
    // Set last, so it overrides the digestion above. 14999 is the highest value that does not
    // count as gorged.
    if (neck->k_idx && neck->tval == TV_AMULET && neck->sval == SV_AMULET_HERMIT)
        p->food = 14999;
}

static void regenerate(int Ind, int healthy)
{
    player_type *p = Players_real[Ind];
    // The rate is in 65536ths of the maximum per step and falls with hunger, down to 0 below 200
    // food.
    int64_t e = p->food >= 2000 ? 197 : p->food >= 1000 ? 98 : p->food >= 200 ? 33 : 0;
    // Below 1000 food he faints in 10 of 100 steps, unless he is already paralyzed.
    if (p->food <= 999 && !p->ghost && !p->paralyzed && rand_int(100) <= 9) {
        msg_print(Ind, "You faint from the lack of food.");
        interrupt_player(Ind, false, false);
        set_paralyzed(Ind, p->paralyzed + rand_int(5) + 1);
    }
    if (p->resting && !p->searching)
        e *= cfg.resting_rate;

    if (p->csp < p->msp) {
        // Mana is worked out before the boosts below, so those for hit points do not speed it up.
        // Resting, applied above, helps both.
        int64_t g = e * 5 * (p->regen_mana ? 2 : 1) / 3;
        int64_t v = g * p->msp + 524;
        int16_t old = p->csp;
        // The low 16 bits are carried over to the next step. With 100 mana and e = 197, g is 328
        // and v is 33324, so a full point comes about every second step.
        int64_t frac = (int64_t)p->csp_frac + (v & 0xFFFF);
        int64_t gain = (v >> 16) + (frac > 0xFFFF ? 1 : 0);
        p->csp_frac = (uint16_t)(frac & 0xFFFF);
        p->csp = add_clamped16(p->csp, gain);
        if (p->csp >= p->msp) {
            p->csp = p->msp;
            p->csp_frac = 0;
        }
        if (p->csp != old) {
            p->redraw |= PR_MANA;
            p->window |= PW_PLAYER;
        }
    }

    if (p->regenerate)
        e *= 2;
    if (healthy)
        e = e * 3 / 2;
    int hcuring = player_skill_level(p, SKILL_HCURING);
    // Level 30 gives a factor of 20/20, hence no jump at the limit; level 50 doubles the rate.
    if (hcuring > 29)
        e = e * (hcuring - 10) / 20;
    if (p->tim_regen)
        e += p->tim_regen_arg;
    // Comes after the boosts and wipes them out. The 1542 added below remains, so a poisoned or
    // bleeding man still regains a point in about 43 steps.
    if (p->poisoned || p->cut)
        e = 0;
    // Placed after the zeroing on purpose of effect: biofeedback heals even while he is poisoned
    // or cut.
    if (p->biofeedback)
        e = rand_int(1024) + 2 * e + 1;
    if (p->chp < p->mhp) {
        int64_t v = e * p->mhp + 1542;
        int64_t heal = v >> 16;
        if (heal > INT16_MAX)
            heal = INT16_MAX;
        hp_player_quiet(Ind, (int)heal);
        int64_t frac = (int64_t)p->chp_frac + (v & 0xFFFF);
        p->chp_frac = (uint16_t)(frac & 0xFFFF);
        // The carry out of the fraction is the one extra point, as for mana above.
        if (frac > 0xFFFF)
            hp_player_quiet(Ind, 1);
    }
    // Rest ends by itself once hit points and mana are both full.
    if (p->resting && p->chp == p->mhp && p->csp == p->msp)
        interrupt_player(Ind, false, false);
}

static void strike_lightning(int Ind)
{
    player_type *p = Players_real[Ind];
    int dam = damroll(p->tim_thunder_arg1, p->tim_thunder_arg2);
    if (m_max <= 1)
        return;
    // Draws random monster slots until one is alive, on his level, in sight and within 15 cells.
    // There are 599 real tries; the 600th gives up, so a strike may find nobody.
    for (int tries = 1; tries <= 600; tries++) {
        int i = 1 + rand_int(m_max - 1);
        if (tries == 600)
            break;
        const monster_type *m = &monster_list[i];
        if (!m->r_idx || !(m->wpos == p->wpos))
            continue;
        if (!has_line_of_sight(&p->wpos, p->py, p->px, m->my, m->mx))
            continue;
        if (approx_distance(p->py, p->px, m->my, m->mx) > 15)
            continue;
        char name[80], text[120];
        describe_monster(Ind, name, i, 0);
        format_to_buffer(text, sizeof text, "Lightning strikes %s.", name);
        msg_print(Ind, text);
        // The position is copied because the first projection may kill the monster, and the next
        // two must still hit the same cell. Each carries a third of the roll: 50 gives 16 three
        // times.
        int y = m->my, x = m->mx;
        project(-Ind, 0, &p->wpos, y, x, dam / 3, GF_ELEC, PROJECT_ITEM | PROJECT_KILL, "");
        project(-Ind, 0, &p->wpos, y, x, dam / 3, GF_LITE, PROJECT_ITEM | PROJECT_KILL, "");
        project(-Ind, 0, &p->wpos, y, x, dam / 3, GF_SOUND, PROJECT_ITEM | PROJECT_KILL, "");
        break;
    }
}

// Counts down the running effects by calling their setters with a smaller value, so that the
// setter handles the ending. d is 1 plus his scaled antimagic skill and wears many effects down
// faster; b is 0 or 3 from the health skill and shortens ailments.
static void run_timed_effects(int Ind, int d, int b)
{
    player_type *p = Players_real[Ind];
    int cr = con_recovery_table[stat_index_of(p, A_CON)];

    if (p->adrenaline) set_adrenaline(Ind, p->adrenaline - 1);
    if (p->biofeedback) set_biofeedback(Ind, p->biofeedback - 1);
    if (p->bow_brand) set_bow_brand(Ind, p->bow_brand - d, p->bow_brand_t, p->bow_brand_d);
    if (p->brand) set_brand(Ind, p->brand - d, p->brand_t, p->brand_d);
    if (p->tim_esp) set_tim_esp(Ind, p->tim_esp - d);
    if (p->st_anchor) set_st_anchor(Ind, p->st_anchor - d);
    if (p->prob_travel) set_prob_travel(Ind, p->prob_travel - d);
    if (p->tim_traps) set_tim_traps(Ind, p->tim_traps - d);
    if (p->tim_mimic) set_mimic(Ind, p->tim_mimic - 1, p->tim_mimic_what);
    if (p->tim_manashield) {
        set_tim_manashield(Ind, p->tim_manashield - d);
        if (p->tim_manashield == 10)
            msg_print(Ind, "\xffvThe disruption shield starts to flicker and fade...");
    }
    // This timer runs only under rule 1. The change takes place on the step that finds it at 1:
    // the wish bit decides between being allowed to kill and having the switch bit cleared.
    if (p->tim_pkill && cfg.use_pk_rules == 1) {
        if (p->tim_pkill == 1) {
            if (p->pkill & PKILL_WISH) {
                msg_print(Ind, "You may now kill other players");
                p->pkill |= PKILL_ALLOWED;
            } else {
                msg_print(Ind, "You are now protected from other players");
                p->pkill &= (uint16_t)~PKILL_SWITCHED;
            }
        }
        p->tim_pkill--;
    }
    // The sentence is served only while he is on the surface; in a dungeon or tower the timer
    // stands still.
    if (p->tim_jail && p->wpos.wz == 0) {
        if (p->tim_jail == 1) {
            msg_print(Ind, "\xffGYou are free to go!");
            level_cave cave = find_level_cave(&p->wpos);
            int y = p->py, x = p->px;
            if (cave && grid_inside(y, x)) {
                // The jail mark is lifted for the teleport and put back afterwards. y and x were
                // saved beforehand, since he stands elsewhere when the mark returns to the old
                // cell.
                cave[y][x].info &= (uint16_t)~CELL_JAIL;
                teleport_player_force(Ind, 1);
                cave[y][x].info |= CELL_JAIL;
            }
        }
        p->tim_jail--;
    }
    if (p->tim_meditation) set_tim_meditation(Ind, p->tim_meditation - d);
    if (p->tim_wraith) set_tim_wraith(Ind, p->tim_wraith - d);
    if (p->image) set_image(Ind, p->image - b - 1);
    if (p->blind) set_blind(Ind, p->blind - b - 1);
    if (p->tim_invis) set_tim_invis(Ind, p->tim_invis - d);
    // Aggravation ends a timed invisibility at once instead of letting it run down.
    if (p->tim_invisibility) {
        if (p->aggravate) {
            msg_print(Ind, "Your invisibility shield is broken by your aggravation.");
            set_invis(Ind, 0, 0);
        } else {
            set_invis(Ind, p->tim_invisibility - d, p->tim_invis_power);
        }
    }
    if (p->tim_infra) set_tim_infra(Ind, p->tim_infra - d);
    if (p->paralyzed) set_paralyzed(Ind, p->paralyzed - b - 1);
    if (p->confused) set_confused(Ind, p->confused - d - b);
    if (p->afraid) set_afraid(Ind, p->afraid - d);
    if (p->fast) set_fast(Ind, p->fast - d, p->fast_amount);
    if (p->slow) set_slow(Ind, p->slow - d - b);
    // The focus stores half its power: passing it back doubled keeps the
    // bonus the same while the duration runs down. The boost's bonus is
    // fixed when it starts, so the power passed on is not read.
    if (p->focus_time) do_focus_shot(Ind, p->focus_time - d, p->focus_val * 2);
    if (p->xtrastat) do_xtra_stats(Ind, p->xtrastat - d, 0);
    if (p->protevil) set_protevil(Ind, p->protevil - 1);
    if (p->zeal) set_zeal(Ind, p->zeal_power, p->zeal - 1);
    if (p->res_fear_temp) p->res_fear_temp--;
    if (p->martyr) set_martyr(Ind, p->martyr - 1);
    if (p->martyr_timeout) {
        if (p->martyr_timeout == 1)
            msg_print(Ind, "The heavens are ready to accept your martyrium.");
        p->martyr_timeout--;
    }
    // A negative invulnerability is a dungeon master's lasting one.
    if (p->invuln > 0) {
        set_invuln(Ind, p->invuln - d);
        if (p->invuln == 5)
            msg_print(Ind, "\xffvThe invulnerability shield starts to flicker and fade...");
    }
    if (p->hero) set_hero(Ind, p->hero - 1);
    if (p->shero) set_shero(Ind, p->shero - 1);
    if (p->fury) set_fury(Ind, p->fury - 1);
    if (p->blessed) set_blessed(Ind, p->blessed - 1);
    if (p->shield)
        set_shield(Ind, p->shield - 1, p->shield_power, p->shield_opt, p->shield_opt2,
                   p->shield_opt3);
    if (p->tim_ffall) set_tim_ffall(Ind, p->tim_ffall - 1);
    if (p->tim_fly) set_tim_fly(Ind, p->tim_fly - 1);
    if (p->tim_regen) set_tim_regen(Ind, p->tim_regen - 1, p->tim_regen_arg);
    if (p->tim_thunder) {
        // The strike comes before the countdown, so the last step of the effect still has its
        // lightning.
        strike_lightning(Ind);
        set_tim_thunder(Ind, p->tim_thunder - 1, p->tim_thunder_arg1, p->tim_thunder_arg2);
    }
    if (p->oppose_acid) set_oppose_acid(Ind, p->oppose_acid - 1);
    if (p->oppose_elec) set_oppose_elec(Ind, p->oppose_elec - 1);
    if (p->oppose_fire) set_oppose_fire(Ind, p->oppose_fire - 1);
    if (p->oppose_cold) set_oppose_cold(Ind, p->oppose_cold - 1);
    if (p->oppose_pois) set_oppose_pois(Ind, p->oppose_pois - 1);
    // With d = 1 and a table value of 2 the poison falls by 3 per step; when the health roll
    // succeeds, b = 3 makes it 4 * 6 = 24. Stun works the same way.
    if (p->poisoned) set_poisoned(Ind, p->poisoned - (b + 1) * (d + cr + b));
    if (p->stun) set_stun(Ind, p->stun - (b + 1) * (d + cr + b));
    if (p->cut) {
        // A cut above 1000 gets no natural healing: k is 0, so it closes only through biofeedback
        // or a successful health roll.
        int k = p->cut <= 1000 ? d + cr : 0;
        if (p->biofeedback)
            k = 2 * k + 10;
        set_cut(Ind, p->cut - (b + 1) * (k + b));
    }
    // The supporter is forgotten on the last step, just before the timer reaches 0.
    if (p->support_timer) {
        if (p->support_timer == 1)
            p->supported_by = 0;
        p->support_timer--;
    }
}

// Burns one unit of fuel per world step from a light that has the fuel flag. Other lights, and an
// empty one, are left alone.
static void burn_light(int Ind)
{
    player_type *p = Players_real[Ind];
    object_type *o = &p->inventory[INVEN_LITE];
    if (!o->k_idx || o->tval != TV_LITE || o->timeout <= 0)
        return;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    if (!(f4 & TR4_FUEL_LITE))
        return;
    o->timeout--;
    // The display is refreshed at each full hundred, and on each step once fewer than 100 units
    // are left.
    if (o->timeout <= 99 || o->timeout % 100 == 0)
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
    // A blind man's light never goes out: he could not see to mend it.
    if (p->blind) {
        if (o->timeout < 1)
            o->timeout = 1;
        return;
    }
    // The warning comes at 90, 80 and so on down to 10.
    if (o->timeout > 0 && o->timeout < 100 && o->timeout % 10 == 0) {
        if (p->disturb_minor)
            interrupt_player(Ind, false, false);
        msg_print(Ind, "Your light is growing faint.");
    } else if (o->timeout == 0) {
        interrupt_player(Ind, false, false);
        const object_type *tool = &p->inventory[INVEN_TOOL];
        // A flint in the tool slot lets him refuel on the spot. Success returns early, so neither
        // the message nor the recalculation of light below happens.
        if (tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_FLINT &&
            !p->paralyzed) {
            msg_print(Ind, "You prepare a flint...");
            if (auto_refuel_light(Ind))
                return;
            msg_print(Ind, "Oops, you're out of fuel!");
        }
        msg_print(Ind, "Your light has gone out!");
        p->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS;
    }
}

static void polymorph_rings(int Ind)
{
    player_type *p = Players_real[Ind];
    for (int slot = INVEN_LEFT; slot <= INVEN_RIGHT; slot++) {
        object_type *o = &p->inventory[slot];
        // The ring wears down only while he wears the form stored in its pval; in another shape
        // its time stands still.
        if (!o->k_idx || o->tval != TV_RING || o->sval != SV_RING_POLYMORPH || o->timeout <= 0 ||
            p->body_monster != o->pval)
            continue;
        o->timeout--;
        if (o->timeout <= 99 || o->timeout % 100 == 0)
            p->window |= PW_INVENTORY | PW_EQUIPMENT;
        if (o->timeout >= 1 && o->timeout <= 99 && o->timeout % 10 == 0) {
            if (p->disturb_minor)
                interrupt_player(Ind, false, false);
            msg_print(Ind, "Your ring flickers and fades, flashes of light run over its surface.");
        } else if (o->timeout == 0) {
            interrupt_player(Ind, false, false);
            msg_print(Ind, "Your ring disintegrates!");
            int form = o->pval;
            int race_level = (r_info && form > 0 && form < MAX_R_IDX) ? r_info[form].level : 0;
            int killed = (form > 0 && form < MAX_R_IDX) ? p->r_killed[form] : 0;
            // He keeps the form without the ring only if both his kills of that race and his
            // scaled mimicry reach its level: for a level 30 race, 30 kills and a skill of 30.
            if (p->body_monster == form &&
                (killed < race_level || player_skill_scaled(p, SKILL_MIMIC, 100) < race_level)) {
                msg_print(Ind, "You polymorph back to your normal form.");
                polymorph_into_form(Ind, 0, true);
            }
            // The ring is removed last, because the lines above still read its form.
            change_inventory_count(Ind, slot, -1);
            remove_empty_inventory_item(Ind, slot);
        }
    }
}

static void dizziness(int Ind)
{
    player_type *p = Players_real[Ind];
    if (!p->corner_turn)
        return;
    // The count falls by 2 per world step, and 1 or 2 goes straight to 0. He turns dizzy when more
    // than 25 is left: 27 becomes 25 and passes, 28 leaves 26 and strikes.
    int v = p->corner_turn < 3 ? 0 : p->corner_turn - 2;
    if (v <= 25) {
        p->corner_turn = (int16_t)v;
        return;
    }
    char text[120];
    p->corner_turn = 0;
    interrupt_player(Ind, false, false);
    msg_print(Ind, "\xffoYour head feels dizzy!");
    format_to_buffer(text, sizeof text, "%s looks dizzy!", p->name);
    msg_print_near(Ind, text);
    set_confused(Ind, rand_int(5) + 10);
    if (rand_int(100) <= 49) {
        msg_print(Ind, "\xffoYou vomit!");
        format_to_buffer(text, sizeof text, "%s vomits!", p->name);
        msg_print_near(Ind, text);
        take_hit(Ind, 1, "circulation collapse", 0);
        if (!p->sensible_life) {
            // Vomiting empties him to 999 food, which is already in the range where regenerate
            // makes him faint.
            if (p->chp < p->mhp && p->food > 999)
                set_food(Ind, 999);
            set_poisoned(Ind, 0);
            if (!p->free_act && !p->slow_digest)
                set_paralyzed(Ind, p->paralyzed + rand_int(10) + 10);
        }
    }
}

static void drains_and_curses(int Ind)
{
    player_type *p = Players_real[Ind];
    // Two rolls must succeed: 50 percent below or above ground, 25 on the surface, and then one
    // that grows with the drain. A drain of 1 gives 30 - 20 = 10 percent, a drain of 4 gives 20.
    if (p->drain_exp && rand_int(100) < (p->wpos.wz ? 50 : 25) &&
        rand_int(100) < 30 - 60 / (p->drain_exp + 2)) {
        int64_t v = p->lev + p->max_exp / 2000 + 1;
        // The loss is cut so that his experience stops at player_exp[lev - 2]: with 1000 points
        // and a mark of 990, a loss of 20 shrinks to 10.
        if (p->lev > 1 && p->lev <= PY_MAX_LEVEL && p->exp - v < player_exp[p->lev - 2])
            v = p->exp - player_exp[p->lev - 2];
        if (v > 0)
            take_xp_hit(Ind, (int32_t)v, "Draining", true, false);
    }
    int hsupport = player_skill_level(p, SKILL_HSUPPORT);
    // A support skill of 50 or more shuts out both curses, this one and the summoning below.
    if (p->ty_curse && rand_int(30) == 0 && hsupport <= 49) {
        msg_print(Ind, "An ancient foul curse shakes your body!");
        do_dec_stat(Ind, rand_int(6), 2);
    }
    if (p->dg_curse && rand_int(60) == 0 && hsupport <= 49) {
        msg_print(Ind, "An ancient morgothian curse calls out!");
        summon_monster_kind(&p->wpos, p->py, p->px, 2 * p->lev, 100, 0, 1, 0);
    }
    if (p->black_breath) {
        // The chance is 5 in 150, or 5 in 250 with a curing skill of 50. A hobbit has 2 in place
        // of 5, so at worst 1 in 75.
        int r = player_skill_level(p, SKILL_HCURING) >= 50 ? rand_int(250) : rand_int(150);
        if (r < (p->prace == RACE_HOBBIT ? 2 : 5)) {
            reduce_stat_by_mode(Ind, rand_int(6), 2, 25, 0, 1);
            take_xp_hit(Ind, 3 * p->lev + p->max_exp / 5000 + 1, "Black Breath", true, true);
        }
    }
    if (p->drain_mana && p->csp) {
        // In 30 of 100 steps the drain counts twice. Mana stops at 0.
        int v = p->csp - p->drain_mana;
        if (rand_int(100) <= 29)
            v -= p->drain_mana;
        p->csp = (int16_t)(v < 0 ? 0 : v);
        p->redraw |= PR_MANA;
        p->window |= PW_PLAYER;
    }
    if (p->drain_hp) {
        int dmg = rand_int(p->mhp / 100) + p->drain_hp;
        // The cap is his full hit points, not one less, so this drain can take the last of them.
        take_hit(Ind, dmg < p->chp ? dmg : p->chp, "life draining", 0);
    }
}

static void recharge_items(int Ind)
{
    player_type *p = Players_real[Ind];
    bool done = false;
    for (int i = INVEN_WIELD; i < INVEN_TOTAL; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->timeout <= 0)
            continue;
        // This ring's timeout is its life span, counted in polymorph_rings, and a plain light's
        // timeout is its fuel, counted in burn_light. Counting them here too would wear them out
        // twice as fast.
        if (o->tval == TV_RING && o->sval == SV_RING_POLYMORPH)
            continue;
        if (o->tval == TV_LITE && !o->name1)
            continue;
        if (--o->timeout == 0)
            done = true;
    }
    for (int i = 0; i < INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->tval != TV_ROD || o->pval <= 0)
            continue;
        o->pval--;
        // Device skill is the percent chance of a second point of recharge in the same step. The
        // test for a positive pval keeps it from going below 0.
        if (o->pval > 0 && rand_int(100) < p->skill_dev)
            o->pval--;
        if (o->pval == 0)
            done = true;
    }
    // Notices are raised only when something finished, so an ordinary step does not rearrange the
    // pack.
    if (done) {
        p->notice |= PN_COMBINE_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
    }
}

// Plain grading of an object that is neither artifact nor ego item.
static const char *plain_grade(const object_type *o, const object_kind_type *k)
{
    bool weapon_or_armour = (o->tval >= TV_BOOMERANG && o->tval <= TV_AXE) ||
                            (o->tval >= TV_BOOTS && o->tval <= TV_DRAG_ARMOR);
    if (weapon_or_armour) {
        if (o->to_a > k->to_a && o->to_a >= 1)
            return "good";
        // Compares the bonuses with those of the kind, and one of them must also be above zero. A
        // kind with -2 to hit and an item with 0 is 2 better, yet still average.
        int beyond = o->to_h + o->to_d - k->to_h - k->to_d;
        if (beyond < 1 || (o->to_h <= 0 && o->to_d <= 0))
            return "average";
        return "good";
    }
    return (o->to_a <= 0 && o->to_h + o->to_d <= 0) ? "average" : "good";
}

// The word for an object of the weapon, armour and magic-device groups.
static const char *equipment_feeling(int Ind, const object_type *o, const object_kind_type *k,
                                     bool strong)
{
    bool art = o->name1 != 0, ego = o->name2 || o->name2b;
    bool cursed = o->ident & IDENT_CURSED, broken = o->ident & IDENT_BROKEN;
    // A strong sense tells artifacts and ego items apart and also names the average ones. A weak
    // sense knows only cursed, broken and good, and stays silent on the average.
    if (strong) {
        if (art)
            return (cursed || broken) ? "terrible" : "special";
        if (ego) {
            if (cursed || broken)
                return "worthless";
            // Ego ammunition with a pval counts as excellent without asking for its value.
            if (o->tval >= TV_SHOT && o->tval <= TV_BOLT && o->pval)
                return "excellent";
            return get_object_value(Ind, o) < 4000 ? "good" : "excellent";
        }
        if (cursed)
            return "cursed";
        if (broken)
            return "broken";
        return plain_grade(o, k);
    }
    if (cursed)
        return "cursed";
    if (broken || (!art && k->cost == 0))
        return "broken";
    // Null means nothing is said, and item_feelings then leaves the item unmarked, so it can be
    // sensed again later.
    if (!art && !ego && !std::strcmp(plain_grade(o, k), "average"))
        return nullptr;
    return "good";
}

// The word for a potion, scroll, device or food whose kind he does not know.
static const char *consumable_feeling(const object_type *o, const object_kind_type *k, bool strong)
{
    bool art = o->name1 != 0;
    // A worthless kind is bad for weak and strong senses alike, and this comes before the artifact
    // test.
    if (k->cost == 0)
        return "bad";
    if (art)
        return strong ? "special" : "good";
    if (o->tval == TV_FOOD)
        return k->cost <= 10 ? "average" : "good";
    if (!strong)
        return k->cost <= 99 ? "average" : "good";
    if (k->cost < 3)
        return "worthless";
    if (k->cost < 100)
        return "average";
    return k->cost < 4000 ? "good" : "excellent";
}

// Rolls once per skill, then goes through the slots and gives unsensed items a word. An item that
// gets one is marked, so it is not announced again.
void item_feelings(int Ind)
{
    player_type *p = Players_real[Ind];
    if (p->confused || !k_info)
        return;
    // The chance is 1 in 133 without skill and 1 in 3 when the scaled skill reaches 130.
    auto chance = [&](int skill) { return rand_int(133 - player_skill_scaled(p, skill, 130)) == 0; };
    bool combat = chance(SKILL_COMBAT), archery = chance(SKILL_ARCHERY), magic = chance(SKILL_MAGIC),
         prayer = chance(SKILL_PRAY);
    if (!combat && !archery && !magic)
        return;
    bool strong_combat = player_skill_level(p, SKILL_COMBAT) > 10;
    bool strong_magic = player_skill_level(p, SKILL_MAGIC) > 10 || player_skill_level(p, SKILL_COMBAT) > 40;
    bool strong_archery =
        player_skill_level(p, SKILL_ARCHERY) > 10 || player_skill_level(p, SKILL_COMBAT) > 30;

    for (int slot = 0; slot < INVEN_TOTAL; slot++) {
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || o->k_idx >= max_k_idx || (o->ident & (IDENT_SENSED | IDENT_KNOWN)))
            continue;
        const object_kind_type *k = &k_info[o->k_idx];
        bool art = o->name1 != 0, ego = o->name2 || o->name2b;
        // An item whose kind he knows at sight and which has no artifact or ego part has nothing
        // left to sense.
        if (k->easy_known && p->obj_aware[o->k_idx] && !art && !ego)
            continue;
        bool in_pack = slot < 24;
        // Worn items are looked at on each pass, pack items in one of five, and not while he is
        // paralyzed, stunned, hallucinating or blind.
        if (in_pack && (rand_int(100) < 80 || p->paralyzed || p->stun || p->image || p->blind))
            continue;

        const char *word = nullptr;
        if (prayer && (o->ident & IDENT_CURSED))
            word = art ? "terrible" : ego ? "worthless" : "cursed";
        int tv = o->tval;
        if (tv == 6 && magic)
            word = equipment_feeling(Ind, o, k, strong_magic);
        else if (((tv >= 20 && tv <= 24) || (tv >= 30 && tv <= 38) || tv == 46) && combat)
            word = equipment_feeling(Ind, o, k, strong_combat);
        else if (tv >= 15 && tv <= 19 && (archery || (combat && rand_int(100) <= 32)))
            word = equipment_feeling(Ind, o, k, archery ? strong_archery : strong_combat);
        else if ((tv == 55 || tv == 65 || tv == 66 || (tv >= 70 && tv <= 72) || tv == 80) && magic &&
                 !p->obj_aware[o->k_idx])
            word = consumable_feeling(o, k, strong_magic);
        if (!word)
            continue;

        if (p->disturb_minor)
            interrupt_player(Ind, false);
        char name[160];
        describe_object(Ind, name, o, 0, 0);
        // suppress_messages is a global, so the old value is kept and put back before the next
        // item.
        uint8_t quiet = suppress_messages;
        if (p->taciturn_messages)
            suppress_messages = 1;
        const char *verb = o->number == 1 ? "is" : "are";
        if (in_pack)
            msg_print_formatted(Ind, "You feel the %s (%c) in your pack %s %s...", name,
                                index_to_label(slot), verb, word);
        else
            msg_print_formatted(Ind, "You feel the %s (%c) you are %s %s %s...", name,
                                index_to_label(slot), describe_slot_use(Ind, slot), verb, word);
        suppress_messages = quiet;
        o->ident |= IDENT_SENSED;
        // The word is written only on a blank inscription, so his own notes, such as an @O,
        // survive.
        if (!o->note)
            o->note = (uint16_t)intern_string(word);
        p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
    }
}

// A link held with a timer breaks when the timer runs out.
static void end_mind_link(int Ind)
{
    player_type *p = Players_real[Ind];
    if (!p->esp_link_end)
        return;
    // The comparison sees the value before the decrement, so the link breaks on the step that
    // takes the timer from 1 to 0.
    if (p->esp_link_end-- != 1 || !p->esp_link_type)
        return;
    break_mind_link_with(Ind, find_player_by_id(p->esp_link));
}

static void store_time(int Ind)
{
    player_type *p = Players_real[Ind];
    if (!p->store_timeout)
        return;
    if (p->store_num < 0) {
        p->store_timeout = 0;
        return;
    }
    if (p->store_timeout-- != 1)
        return;
    // He has to leave only if another connected player who is not away is at the same position.
    // With nobody waiting, his time starts afresh.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *o = Players_real[i];
        if (i == Ind || !o || o->conn == -1 || o->afk || !(o->wpos == p->wpos))
            continue;
        leave_store(Ind, true);
        return;
    }
    p->store_timeout = STORE_STAY_TURNS;
}

static void cool_downs(int Ind)
{
    player_type *p = Players_real[Ind];
    // The blacklist stands still while he is away; the watchlist runs on.
    if (p->tim_blacklist > 0 && !p->afk)
        p->tim_blacklist--;
    if (p->tim_watchlist > 0)
        p->tim_watchlist--;
    if (p->pstealing > 0) {
        if (p->pstealing == 1)
            msg_print(Ind, "You're calm enough to steal from another player.");
        p->pstealing--;
    }
}

// Accepts a null stack and falls back to a general phrase, so word_of_recall can pass on whatever
// its lookup returned.
static const char *stack_name(const level_stack_type *s)
{
    if (!s || !d_info || !d_name || s->kind == 0 || s->kind >= max_d_idx)
        return "the dungeon";
    return d_name + d_info[s->kind].name;
}

// Has to run before he is moved, so that the people near his old place see him go.
static void tell_yanked(int Ind, const char *way)
{
    player_type *p = Players_real[Ind];
    char text[120];
    format_to_buffer(text, sizeof text, "You feel yourself yanked %s!", way);
    msg_print(Ind, text);
    format_to_buffer(text, sizeof text, "%s is yanked %s!", p->name, way);
    msg_print_near(Ind, text);
}

// The map is a bit field counted row by row; bit 19, for example, is bit 3 of byte 2. The range
// test comes first because a sector off the map would index outside it.
static bool knows_sector(const player_type *p, const worldpos *w)
{
    if (!worldpos_in_world(w))
        return false;
    int bit = w->wy * MAX_WILD_X + w->wx;
    return p->wild_map[bit / 8] & (1u << (bit % 8));
}

// Where a recall from the surface takes him; false when it ends here.
static bool recall_from_surface(int Ind, worldpos *dest, int *method, const char **message)
{
    player_type *p = Players_real[Ind];
    bool admin = p->admin_wiz || p->admin_dm;
    wild_sector_type *w = &wild_grid[p->wpos.wy][p->wpos.wx];
    // The sign of the wanted floor picks the way: below 0 the sector's dungeon, above 0 its tower.
    // If that is absent, or 0 was asked for, the sideways branch is used.
    int wz = p->recall_pos.wz;
    level_stack_type *s = nullptr;
    if (wz < 0 && (w->flags & WILD_HAS_DUNGEON))
        s = w->dungeon;
    else if (wz > 0 && (w->flags & WILD_HAS_TOWER))
        s = w->tower;
    if (wz && s && cfg.runlevel >= 5 && cfg.runlevel <= RUNLEVEL_UPDATE) {
        bool refused = false;
        // A dungeon with a known kind asks for a minimum level. One without asks that its base
        // level be no more than 2 beyond his deepest floor so far.
        if (s->kind && s->kind < max_d_idx && d_info) {
            if (p->lev < d_info[s->kind].min_player_level)
                refused = true;
        } else if (s->base_level > p->max_dlv + 2) {
            refused = true;
        }
        if ((s->flags1 & (DF1_NO_RECALL | DF1_FORCE_DOWN | DF1_NO_UP)) ||
            (s->flags2 & (DF2_NO_DEATH | DF2_IRON | DF2_NO_RECALL_DOWN | DF2_NO_ENTRY_WOR)))
            refused = true;
        // A refused player goes on with floor 0, which word_of_recall turns into a random spot in
        // the same sector. An administrator is merely told and keeps his floor.
        if (refused) {
            if (admin)
                msg_print(Ind, "(You feel yourself yanked toward nowhere...)");
            else
                wz = 0;
        }
        if (wz < 0) {
            // Limits the depth to what he has reached. With base level 10 and a deepest floor of
            // 15, a wish for -20 becomes 10 - 15 - 1 = -6. With a deepest floor of 9 it becomes 0,
            // and the recall ends below.
            if (p->max_dlv < s->base_level - wz)
                wz = s->base_level - p->max_dlv - 1;
            if (s->floor_count < -wz)
                wz = -s->floor_count;
            if (p->inval && wz < -10)
                wz = -10;
            if (wz >= 0) {
                p->recall_pos.wz = 0;
                return false;
            }
        } else if (wz > 0) {
            // The same limit for towers with the sign turned round: base 10, reached 15, wish 20
            // gives 6.
            if (p->max_dlv < s->base_level + wz + 1)
                wz = p->max_dlv - s->base_level + 1;
            if (s->floor_count < wz)
                wz = s->floor_count;
            if (p->inval && wz > 10)
                wz = 10;
            if (wz < 1) {
                p->recall_pos.wz = 0;
                return false;
            }
        }
        char text[160];
        format_to_buffer(text, sizeof text, "\xffuYou are transported into %s..", stack_name(s));
        msg_print(Ind, text);
        tell_yanked(Ind, wz < 0 ? "downwards" : "upwards");
        *dest = p->wpos;
        dest->wz = (int16_t)wz;
        *method = ARRIVE_SPOT;
        *message = "";
        return true;
    }

    // Sideways, to a sector he knows (or is sent toward).
    worldpos target = p->recall_pos;
    target.wz = 0;
    // An unknown sector, or the one he is already in, is replaced by the stored recall sector.
    // Administrators may name unknown ones.
    if ((!knows_sector(p, &target) && !admin) || target == p->wpos) {
        target.wx = p->recall_sector_x;
        target.wy = p->recall_sector_y;
    }
    if (!worldpos_in_world(&target)) {
        target.wx = p->wpos.wx;
        target.wy = p->wpos.wy;
    }
    int dist = approx_distance(p->wpos.wy, p->wpos.wx, target.wy, target.wx);
    if (dist >= 25 && !admin) {
        // Long journeys are cut to 24 parts along the line: from x 10 to x 60 at a distance of 50
        // he lands at 10 + 50 * 24 / 50 = 34. The distance is at least 25 here, so the division is
        // sound.
        target.wx = (int16_t)(p->wpos.wx + (target.wx - p->wpos.wx) * 24 / dist);
        target.wy = (int16_t)(p->wpos.wy + (target.wy - p->wpos.wy) * 24 / dist);
    }
    tell_yanked(Ind, "sideways");
    *dest = target;
    *method = ARRIVE_RANDOM;
    *message = "";
    return true;
}

static void word_of_recall(int Ind, level_cave cave)
{
    player_type *p = Players_real[Ind];
    if (!p->word_recall)
        return;
    // Due when the value before the decrement was 1; the timer is then 0, and the returns further
    // down leave the recall used up.
    if (p->word_recall-- != 1)
        return;
    bool admin = p->admin_wiz || p->admin_dm;
    bool jailed = grid_inside(p->py, p->px) && (cave[p->py][p->px].info & CELL_JAIL);
    if (p->store_num > 0 || p->no_tele ||
        (check_st_anchor(&p->wpos, p->py, p->px) && !p->admin_dm) || jailed) {
        // In a store, in jail, near an anchor or barred from teleporting, the recall is put off,
        // not lost: at 1 it is due again on the next step.
        p->word_recall = 1;
        return;
    }
    interrupt_player(Ind, false, false);
    // Crossing into or out of sector 0,0 needs a pass, which is used up by one recall. Without it
    // the recall fades away.
    if (sector00separation && !admin &&
        ((p->recall_pos.wx == 0 && p->recall_pos.wy == 0) ||
         (p->wpos.wx == 0 && p->wpos.wy == 0))) {
        if (p->event_flags & EVENT_RECALL_PASS) {
            p->event_flags &= ~EVENT_RECALL_PASS;
        } else {
            msg_print(Ind, "A tension leaves the air around you...");
            p->redraw |= PR_DEPTH;
            return;
        }
    }

    worldpos dest;
    int method;
    const char *message = "";
    if (p->wpos.wz != 0) {
        level_stack_type *s = find_level_stack(&p->wpos);
        bool allowed;
        int floor = p->wpos.wz < 0 ? -p->wpos.wz : p->wpos.wz;
        // In an iron or downward-only stack he may leave from the last floor or beyond, provided
        // recall is not forbidden there. Elsewhere only the no-recall flag holds him.
        if (s && ((s->flags2 & DF2_IRON) || (s->flags1 & DF1_FORCE_DOWN)))
            allowed = floor >= s->floor_count && !(s->flags1 & DF1_NO_RECALL);
        else
            allowed = !(s && (s->flags1 & DF1_NO_RECALL));
        if (!allowed) {
            // A mark on the single floor can grant what the stack as a whole refuses.
            stack_floor_type *f = find_stack_floor(&p->wpos);
            if (f && (f->flags & LF_IRON_MARK))
                allowed = true;
        }
        if (!allowed) {
            msg_print(Ind, "You feel yourself being pulled toward the surface!");
            if (!admin) {
                p->redraw |= PR_DEPTH;
                return;
            }
        }
        char text[160];
        format_to_buffer(text, sizeof text, "\xffuYou are transported out of %s..", stack_name(s));
        msg_print(Ind, text);
        tell_yanked(Ind, p->wpos.wz > 0 ? "downwards" : "upwards");
        dest = p->wpos;
        dest.wz = 0;
        method = p->wpos.wz > 0 ? ARRIVE_OUT_OF_TOWER : ARRIVE_OUT_OF_DUNGEON;
    } else if (!recall_from_surface(Ind, &dest, &method, &message)) {
        return;
    }
    // Arriving on floor 0 by this method is what a refused recall from the surface leaves behind,
    // so he gets a random place and a message that says so.
    if (dest.wz == 0 && method == ARRIVE_SPOT) {
        method = ARRIVE_RANDOM;
        message = "You feel yourself yanked toward nowhere...";
    }
    // recall_player takes its target from recall_pos, so the result must be stored before the
    // call.
    p->recall_pos = dest;
    p->new_level_method = (uint8_t)method;
    recall_player(Ind, message);
}

static void world_step(int Ind, int period)
{
    player_type *p = Players_real[Ind];
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || !grid_inside(p->py, p->px))
        return;
    // Set for the whole step and cleared on its last line. A return added in between would leave
    // this global switched on for whatever runs next.
    bypass_invuln = 1;
    int d = player_skill_scaled(p, SKILL_ANTIMAGIC, 3) + 1;
    int b = rand_int(100) < player_skill_scaled(p, SKILL_HEALTH, 100) ? 3 : 0;

    if (p->poisoned)
        take_hit(Ind, 1, "poison", 0);
    if (!p->ghost)
        terrain_damage(Ind, cave);
    // A cut costs 1 hit point up to 100, 2 up to 200 and 3 above.
    if (p->cut)
        take_hit(Ind, p->cut > 200 ? 3 : (p->cut <= 100 ? 1 : 2), "a fatal wound", 0);
    digest_food(Ind, period);
    regenerate(Ind, b);
    for (int s = 0; s < STAT_COUNT; s++) {
        if (p->stat_drain_time[s] <= 0)
            continue;
        // A successful health roll makes the drained time pass four times as fast, 4 instead of 1,
        // and the stat comes back when it reaches 0 or less.
        p->stat_drain_time[s] -= b + 1;
        if (p->stat_drain_time[s] <= 0)
            undo_timed_stat_drain(Ind, s);
    }
    run_timed_effects(Ind, d, b);
    polymorph_rings(Ind);
    burn_light(Ind);
    dizziness(Ind);
    drains_and_curses(Ind);
    recharge_items(Ind);
    item_feelings(Ind);
    end_mind_link(Ind);
    store_time(Ind);
    cool_downs(Ind);
    // Comes after the other effects because it can change his position, while those above work on
    // the level he has stood on so far.
    word_of_recall(Ind, cave);

    if (p->tim_wraith) {
        stack_floor_type *f = p->wpos.wz ? find_stack_floor(&p->wpos) : nullptr;
        if ((cave[p->py][p->px].info & CELL_JAIL) || (f && (f->flags & LF_NO_WRAITH)))
            p->tim_wraith = 0;
    }
    bypass_invuln = 0;
}

// The order is commands, retaliation, running, notices, pack and ball, then the world step. Energy
// is compared with the cost of an action at this depth, five times the level's speed value.
void player_upkeep(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->conn == -1 || !find_level_cave(&p->wpos))
        return;
    // Kept so that after the commands a slot now held by another player is recognised by its
    // different id.
    int32_t id = p->id;
    int entry = level_speed(level_depth(&p->wpos));
    int action = 5 * entry;
    // The running speed is taken from the grid he runs from; it is looked up
    // only for a runner (after the commands, for a run they began).
    bool was_running = p->running != 0;
    int r = was_running ? effective_running_speed(Ind) : 1;

    // A slot outside the connection table has no queue to read.
    if (connections && p->conn >= 0 && p->conn < max_connections)
        process_packets(p->conn);
    // The commands may have ended the connection and moved the table.
    p = player_at_index(Ind);
    if (!p || p->id != id || p->conn == -1 || !find_level_cave(&p->wpos))
        return;
    // With an active link that carries his actions, the rest of the upkeep is skipped, the world
    // step included.
    if (p->esp_link && p->esp_link_type && (p->esp_link_flags & LINKF_ACTION))
        return;

    // Retaliation needs the energy of a full action and a clear head, and waits while a change of
    // level is pending.
    if (p->energy >= action && !p->confused && (!p->no_invuln_retaliation || !p->invuln) &&
        !p->new_level_flag)
        p->auto_retaliating = (uint8_t)(auto_retaliate(Ind) != 0);

    // A run begun by this tick's commands had no speed yet, so it is looked up now, before the
    // divisions.
    if (p->running && !was_running)
        r = effective_running_speed(Ind);
    int step_cost = action / r;
    if (step_cost < 1)
        step_cost = 1;
    // He runs on only if a full action remains after the step: with action 500 and r = 5 a step
    // costs 100 and needs 600. A run is also held to 100 steps per tick.
    int64_t run_need = (int64_t)(r + 1) * action / r;
    for (int steps = 0; p->running && p->energy >= run_need && steps < 100; steps++) {
        advance_run(Ind, 0);
        p->energy = (int16_t)(p->energy - step_cost);
    }

    if (p->notice)
        process_player_notices(Ind);
    // Both have nothing to do for nearly everyone: an empty overflow slot,
    // no rugby game.
    if (p->inventory[INVEN_PACK].k_idx)
        pack_overflow(Ind);
    if (ball_game_state == BALL_GAME_RUGBY)
        ball_goal_check(Ind);

    // A speed value of 100 gives a period of 41 turns. Values below 3 give 0, which turn_multiple
    // treats as due each turn, and world_step then receives 1.
    int period = entry * 5 / 12;
    if (turn_multiple(period))
        world_step(Ind, period < 1 ? 1 : period);

    // Looked at a second time because the world step raises notices of its own, for example when a
    // rod is recharged or an item is sensed.
    if (p->notice)
        process_player_notices(Ind);
    process_player_passes(Ind);
}
