/*
 * Resolves hand-to-hand attacks by players on monsters and on other players. attack_grid reads the
 * occupant's sign and picks the monster or the player path; each path checks whether the fight is
 * allowed, pays for a single blow, then runs a loop of blows that share one state struct. A blow
 * rolls to hit, builds damage, applies it, then adds side effects, and it returns BLOW_END when
 * the loop must stop. Since damage, auras and teleports can remove either side, both are checked
 * again after such steps. The rest deals with fire, lightning and cold auras, weapons broken on
 * RF7_NAZGUL monsters, and the spread of the Black Breath.
 */
#include "cmd/melee.h"

#include "player/combat.h"
#include "cmd/move.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "magic/area.h"
#include "magic/effects.h"
#include "magic/item_damage.h"
#include "magic/project.h"
#include "magic/project_monster.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/visibility.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/pack.h"
#include "object/store.h"
#include "object/tval.h"
#include "player/dm_commands.h"
#include "player/hostility.h"
#include "player/monster_damage.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Row 0 must stay the plain punch, because draw_martial_arts_row falls back to index 0. The last
// number is the effect: MA_KNEE and MA_ANKLE have their own handling against monsters, and other
// non-zero values set the size of a stun, so 12 gives 7 to 12.
const martial_arts_type ma_blows[MARTIAL_ARTS_ROWS] = {
    {"You punch %s.", 1, 0, 1, 4, 0},
    {"You kick %s.", 2, 0, 1, 6, 0},
    {"You strike %s.", 3, 0, 1, 7, 0},
    {"You hit %s with your knee.", 5, 5, 2, 3, MA_KNEE},
    {"You hit %s with your elbow.", 7, 5, 1, 8, 0},
    {"You butt %s.", 9, 10, 2, 5, 0},
    {"You kick %s.", 11, 10, 2, 5, MA_ANKLE},
    {"You uppercut %s.", 13, 12, 4, 3, 4},
    {"You double-kick %s.", 16, 15, 4, 4, 0},
    {"You hit %s with a Cat's Claw.", 20, 20, 6, 3, 0},
    {"You hit %s with a jump kick.", 25, 25, 3, 9, 6},
    {"You hit %s with an Eagle's Claw.", 29, 25, 7, 4, 0},
    {"You hit %s with a circle kick.", 33, 30, 4, 9, 0},
    {"You hit %s with an Iron Fist.", 37, 35, 6, 6, 8},
    {"You hit %s with a flying kick.", 41, 35, 5, 8, 0},
    {"You hit %s with a Dragon Fist.", 45, 35, 6, 8, 10},
    {"You hit %s with a Crushing Blow.", 48, 35, 8, 7, 12},
};

namespace {

// Draws of one technique before the punch is taken instead.
constexpr int MA_DRAW_BOUND = 1000;
// The brand text a blow builds and throws away.
constexpr size_t BRAND_TEXT_SIZE = 80;
// The symbols of races that cannot be kicked in the ankle.
constexpr const char *NO_ANKLE_SYMBOLS = "UjmeEv$,DdsbBFIJQSXclnw!=?";
// The drain budget of a whole attack.
constexpr int DRAIN_BUDGET = 50;
// Chance in percent that a vampiric item's drain comes up.
constexpr int VAMPIRIC_ITEM_CHANCE = 67;
// The update bits of a swap with a pet.
constexpr uint32_t UPDATE_AFTER_SWAP =
    PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS | PU_VIEW_HOOK;

// Null means the player fights in his own body; an index outside the race table is treated the
// same way.
const monster_race_type *form_race(const player_type *p)
{
    if (!r_info || p->body_monster <= 0 || p->body_monster >= MAX_R_IDX)
        return nullptr;
    return &r_info[p->body_monster];
}

// All five words are cleared first, so for a null or empty object callers can test the bits
// without a check of their own. The sixth set of flags is dropped.
void object_flags_of(const object_type *o, uint32_t f[5])
{
    uint32_t esp = 0;
    f[0] = f[1] = f[2] = f[3] = f[4] = 0;
    if (o && o->k_idx)
        get_object_flags(o, &f[0], &f[1], &f[2], &f[3], &f[4], &esp);
}

// The weapon in the hand, null when none is wielded.
const object_type *wielded(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_WIELD];
    return o->k_idx ? o : nullptr;
}

// A counter of a monster's state grows, stopping at 255.
void raise_counter(uint8_t *c, int add)
{
    // The sum is made in int: 250 + 20 stored straight into a byte would wrap to 14 instead of
    // stopping at 255. A negative add leaves the counter as it was.
    int v = (int)*c + std::max(add, 0);
    *c = (uint8_t)std::min(v, 255);
}

// An earthquake earned by an impact blow of k on dd x ds dice. A die of one
// side has no spread to measure, so it earns none.
bool impact_earns_quake(int k, int dd, int ds)
{
    // The spread is the number of different totals the dice can give. With 3d6 it is 16: a roll of
    // 18 gives x = 15 * 18 / 16 = 16, and 500 / 26 = 19, so 16 of 35 draws earn a quake. The
    // lowest roll, 3, gives 500 / 10 = 50, which no draw can beat.
    int64_t spread = (int64_t)dd * (ds - 1) + 1;
    if (dd <= 0 || ds <= 1 || spread <= 0)
        return false;
    int64_t x = (int64_t)(k - dd) * dd * ds / spread;
    // A k below the number of dice makes x negative; this keeps the divisor below above zero.
    if (x + 10 <= 0)
        return false;
    return rand_int(35) + 1 > 500 / (x + 10);
}

// The drain chance of a blow from race and form, or a vampiric item (-1).
bool vampiric_chance(const player_type *p)
{
    // The value -1 is a marker and not a percentage. Zero and other negative values give no drain.
    int chance = p->vampiric_melee == -1 ? VAMPIRIC_ITEM_CHANCE : p->vampiric_melee;
    return chance > 0 && rand_int(100) < chance;
}

bool race_drainable(const monster_race_type *r)
{
    // The caller applies this after the drain roll, so a vampiric weapon or chaos result also
    // gains nothing from these races.
    if (r->flags3 & (RF3_UNDEAD | RF3_NONLIVING))
        return false;
    return r->d_char != 'E' && r->d_char != 'g' && r->d_char != 'v';
}

// One of the form's blows that has dice, drawn at random, allowed only when
// the form has weapon hands or no weapon is wielded; 0 for none.
int form_blow_effect(const player_type *p)
{
    const monster_race_type *form = form_race(p);
    if (!form)
        return 0;
    int effects[MONSTER_BLOWS];
    int count = 0;
    for (const monster_blow_type &b : form->blow)
        if (b.d_dice > 0)
            effects[count++] = b.effect;
    if (count == 0)
        return 0;
    int effect = effects[rand_int(count)];
    if (form->body_parts[0] == 0 && wielded(p))
        return 0;
    return effect;
}

// The martial-arts value: the skill scaled to 50.
int martial_value(const player_type *p) { return player_skill_scaled(p, SKILL_MARTIAL_ARTS, 50); }

// Takes more than bare hands: the skill must be above zero, and the weapon, INVEN_ARM and
// INVEN_BOW slots must all be empty.
bool fights_with_martial_arts(const player_type *p)
{
    return p->s_info[SKILL_MARTIAL_ARTS].value > 0 && !wielded(p) &&
           !p->inventory[INVEN_ARM].k_idx && !p->inventory[INVEN_BOW].k_idx;
}

// The stun value of a technique's effect (other than the knee).
int stun_value(int effect) { return effect ? rand_int(effect / 2) + effect / 2 + 1 : 0; }

// BLOW_END stops the caller's loop. It is also the normal result of a single blow, so it does not
// by itself mean that the target died.
enum blow_outcome { BLOW_ON, BLOW_END };

// What one attack on a monster carries from blow to blow.
struct monster_attack {
    int Ind;
    player_type *p;
    worldpos wpos;
    int y, x;
    // Changes during the attack when chaos_polymorph puts another monster on the grid; desc is
    // then rewritten with it.
    int m_idx;
    char desc[MONSTER_DESC_SIZE];
    // Hit points that draining may still give back during this attack.
    int budget;
    // Bonuses for the attack's opening; each is cleared once it has been used on a hit.
    bool sleeping_bonus, backstab_bonus;
    // Noted during the blows, but acted on by after_blows once they are over.
    bool quake;
    bool drain_told;
    bool fear;
    // Decided once before the first blow, so a weapon lost midway leads to plain bare-handed blows
    // and not to martial arts.
    bool martial;
};

// Looks the target up anew by index. Null tells the caller that the monster has gone, so use this
// instead of a saved pointer after anything that may remove it.
monster_type *target_monster(const monster_attack &a)
{
    if (a.m_idx <= 0 || a.m_idx >= MAX_M_IDX || !monster_list[a.m_idx].r_idx)
        return nullptr;
    return &monster_list[a.m_idx];
}

// The attacker is gone from the fight: dead, or off the level.
bool attacker_gone(int Ind, const worldpos &wpos)
{
    player_type *p = player_at_index(Ind);
    return !p || p->death || !(p->wpos == wpos);
}

// Adds to the monster's lore just when the player can see it; an unseen monster teaches nothing.
void learn3(const monster_attack &a, const monster_type *m, uint32_t flag)
{
    monster_race_type *lore = monster_lore_of(m);
    if (lore && a.p->mon_vis[a.m_idx])
        lore->known_flags3 |= flag;
}

// The monster's immunity (learned when seen) and its level stand against an
// effect: true when the effect takes hold.
bool effect_takes_hold(monster_attack &a, monster_type *m, const monster_race_type *r,
                       uint32_t immunity, int roll)
{
    if (r->flags3 & immunity) {
        learn3(a, m, immunity);
        msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        return false;
    }
    // The level is weighed against a roll of the given size. With roll 100 a level 30 monster
    // resists 30 times in 100 and one of level 100 resists each time; with roll 115 the latter
    // still fails 15 times in 115.
    if (rand_int(roll) < r->level) {
        msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
        return false;
    }
    return true;
}

void confuse_monster(monster_attack &a, monster_type *m, const monster_race_type *r)
{
    if (!effect_takes_hold(a, m, r, RF3_NO_CONF, 100))
        return;
    msg_print_formatted(a.Ind, "%^s appears confused.", a.desc);
    // At player level 50 this adds 10 to 19 turns to the counter.
    raise_counter(&m->confusion, rand_int(a.p->lev) / 5 + 10);
}

void terrify_monster(monster_attack &a, monster_type *m, const monster_race_type *r)
{
    if (r->flags3 & RF3_NO_FEAR)
        return;
    // Equal levels give 50 in 100, and each level of difference shifts it by 5: ten levels above
    // the monster it cannot fail, ten below it cannot work.
    if (rand_int(100) < (a.p->lev - r->level) * 5 + 50) {
        msg_print_formatted(a.Ind, "%^s appears afraid.", a.desc);
        raise_counter(&m->fear, rand_int(a.p->lev) / 5 + 4);
    }
}

void paralyze_monster(monster_attack &a, monster_type *m, const monster_race_type *r)
{
    if (!effect_takes_hold(a, m, r, RF3_NO_STUN, 115))
        return;
    // The old stun decides the wording, so it must be read before raise_counter changes it.
    if (m->stun)
        msg_print_formatted(a.Ind, "\xffo%^s appears more stunned.", a.desc);
    else
        msg_print_formatted(a.Ind, "\xffo%^s appears stuned.", a.desc);
    raise_counter(&m->stun, rand_int(a.p->lev) / 5 + 20);
}

// The element of a monster the weapon touches: water, acid and fire, each
// cut by the player's protection.
void element_contact(monster_attack &a, const monster_race_type *r)
{
    const player_type *p = a.p;
    const char *name = r_name ? r_name + r->name : "";
    // The name is searched with regard to case, so just "Water" with a capital letter counts.
    int water = std::strstr(name, "Water") ? 4 : 0;
    int acid = 0, fire = 0;
    for (const monster_blow_type &b : r->blow) {
        if (b.effect == RBE_ACID)
            acid++;
        if (b.effect == RBE_FIRE)
            fire++;
    }
    if (r->flags4 & RF4_BR_ACID)
        acid += 2;
    if (r->flags4 & RF4_BR_FIRE)
        fire += 2;
    // A matching name sets the weight to 4 and replaces what the blows and breath added up to.
    if (std::strstr(name, "Acid"))
        acid = 4;
    if (std::strstr(name, "Fire"))
        fire = 4;
    // Resistance halves in whole numbers, so a weight of 1 drops to 0. Immunity comes after it and
    // clears the weight altogether.
    if (p->resist_water)
        water /= 2;
    if (p->immune_water)
        water = 0;
    if (p->resist_acid || p->oppose_acid)
        acid /= 2;
    if (p->immune_acid)
        acid = 0;
    if (p->resist_fire || p->oppose_fire)
        fire /= 2;
    if (p->immune_fire)
        fire = 0;
    int t = water + acid + fire;
    // The weights added up are the chance in percent, held to 5 at most. The draw below then
    // shares it by weight: with water 4 and fire 4 there are 5 chances in 100, and r2 of 0 to 3
    // means water, 4 to 7 fire.
    if (t <= 0 || rand_int(100) >= std::min(t, 5))
        return;
    int r2 = rand_int(t);
    int typ = r2 < water ? GF_WATER : r2 < water + acid ? GF_ACID : GF_FIRE;
    weapon_takes_damage(a.Ind, typ);
}

// The chaos effect of a CHAOTIC weapon, drawn on a hit.
enum chaos_effect { CHAOS_NONE, CHAOS_VAMPIRIC, CHAOS_CONFUSE, CHAOS_TELEPORT, CHAOS_POLYMORPH };

// The rolls are nested, so the chances multiply: half the hits give nothing, 20 in 100 are
// vampiric, about 27 in 100 confuse, and teleport and polymorph get about 1.5 each. The rare quake
// is noted in the attack and reported as CHAOS_NONE.
chaos_effect roll_chaos(monster_attack &a)
{
    if (rand_int(2) != 0)
        return CHAOS_NONE;
    if (rand_int(5) + 1 <= 2)
        return CHAOS_VAMPIRIC;
    if (rand_int(250) == 0) {
        a.quake = true;
        return CHAOS_NONE;
    }
    if (rand_int(10) != 0)
        return CHAOS_CONFUSE;
    return rand_int(2) == 0 ? CHAOS_TELEPORT : CHAOS_POLYMORPH;
}

// The chaos polymorph: the old monster goes and one of the new race takes
// its grid with its clone counters. BLOW_END when nothing stands there
// afterwards.
blow_outcome chaos_polymorph(monster_attack &a)
{
    monster_type *m = target_monster(a);
    level_cave cave = find_level_cave(&a.wpos);
    if (!m || !cave)
        return BLOW_END;
    const monster_race_type *r = monster_race_of(m);
    // A higher level protects: level 45 stays unchanged on half the rolls, and from level 90 on
    // the roll cannot exceed it. The grid must also be of an FF_FLOOR feature.
    if (!feature_has_flag(cave[a.y][a.x].feature, FF_FLOOR) || m->level >= rand_int(90) + 1)
        return BLOW_ON;
    if ((r->flags1 & RF1_UNIQUE) || (r->flags4 & RF4_BR_CHAO)) {
        msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        return BLOW_ON;
    }
    // Drawing the same race or an index outside the table leaves the old monster in place, and the
    // attack goes on against it.
    int new_r = poly_r_idx(m->r_idx);
    if (new_r == m->r_idx || new_r <= 0 || new_r >= MAX_R_IDX)
        return BLOW_ON;
    msg_print_formatted(a.Ind, "%^s changes!", a.desc);
    // Copied out before erase_monster, since the old record must not be read once it has been
    // erased.
    int clone = m->clone, clone_summon = m->clone_summon;
    erase_monster(a.m_idx, true);
    place_monster_with_company(&a.wpos, a.y, a.x, new_r, false, false, clone, clone_summon);
    // Placement may fail, so the grid itself is asked who stands there now.
    int occ = cave[a.y][a.x].occupant;
    if (occ <= 0 || occ >= MAX_M_IDX || !monster_list[occ].r_idx)
        return BLOW_END;
    // The remaining blows go to the new monster, so index, description and health tracking all
    // have to follow.
    a.m_idx = occ;
    describe_monster(a.Ind, a.desc, a.m_idx, 0);
    if (a.p->mon_vis[a.m_idx])
        track_monster_health(a.Ind, a.m_idx);
    return BLOW_ON;
}

// The martial-arts damage of one blow against a monster, effects included.
int martial_blow_monster(monster_attack &a, monster_type *m, const monster_race_type *r)
{
    player_type *p = a.p;
    int s = martial_value(p);
    // A stunned or confused attacker is held to the punch in row 0.
    const martial_arts_type &ma = ma_blows[draw_martial_arts_row(s, p->stun || p->confused)];
    int k = damroll(ma.dd, ma.ds);
    if (ma.effect == MA_KNEE && (r->flags1 & RF1_MALE))
        msg_print_formatted(a.Ind, "You hit %s in the groin with your knee!", a.desc);
    else if (ma.effect == MA_ANKLE && !(r->flags1 & RF1_NEVER_MOVE) && r->d_char &&
             !std::strchr(NO_ANKLE_SYMBOLS, r->d_char))
        msg_print_formatted(a.Ind, "You kick %s in the ankle.", a.desc);
    else
        msg_print_formatted(a.Ind, ma.desc, a.desc);
    char text[BRAND_TEXT_SIZE];
    k = slay_multiplier_monster(a.Ind, nullptr, k, a.m_idx, text, sizeof text, false);
    // There is no weapon to weigh, so the value times 1 to 10 goes in where monster_blow passes
    // the weapon's weight, and the row's min_level where it passes the to-hit bonus. A value of 50
    // gives 50 to 500.
    k = melee_critical(a.Ind, s * (rand_int(10) + 1), ma.min_level, k, false);

    // The points add up: a unique undead monster reaches 88 + 88 = 176. They widen the range of
    // the stun roll below.
    int resist = 0;
    if (r->flags1 & RF1_UNIQUE)
        resist += 88;
    if (r->flags3 & RF3_NO_CONF)
        resist += 44;
    if (r->flags3 & RF3_NO_SLEEP)
        resist += 44;
    if (r->flags3 & RF3_UNDEAD)
        resist += 88;

    // The player's damage bonuses are added here, so the caller must not add them again for a
    // martial blow.
    int64_t d = (int64_t)k + p->to_d + p->to_d_melee;
    // Stun and slowing are worked out just for a monster this damage would leave alive.
    if (d < m->hp) {
        int stun = 0;
        if (ma.effect == MA_KNEE) {
            msg_print_formatted(a.Ind, "%^s moans in agony!", a.desc);
            stun = 8 + rand_int(13);
            resist /= 3;
        } else if (ma.effect == MA_ANKLE) {
            // With value 50 the roll is 1 to 100, so a level 30 monster is slowed 70 times in 100.
            // The floor on speed keeps it above 50 after 10 is taken off.
            if (!(r->flags1 & RF1_UNIQUE) && r->level < rand_int(2 * s) + 1 && m->speed > 60) {
                msg_print_formatted(a.Ind, "\xffo%^s starts limping slower.", a.desc);
                m->speed = (uint8_t)(m->speed - 10);
            }
        } else {
            stun = stun_value(ma.effect);
        }
        // With value 50 against level 30 and no resistance the roll is 1 to 40 and the stun takes
        // hold each time; a unique of that level widens it to 128, leaving 49 chances in 128.
        if (stun && !(r->flags3 & RF3_NO_STUN) && rand_int(r->level + resist + 10) + 1 < s) {
            raise_counter(&m->stun, stun);
            // Here the counter is read after the raise, so the wording fits the new total.
            if (m->stun > 100)
                msg_print_formatted(a.Ind, "\xffo%^s is knocked out.", a.desc);
            else if (m->stun > 50)
                msg_print_formatted(a.Ind, "\xffo%^s is heavily stunned.", a.desc);
            else
                msg_print_formatted(a.Ind, "\xffo%^s is stunned.", a.desc);
        }
    }
    return clamp_damage(d);
}

// One blow against the monster.
blow_outcome monster_blow(monster_attack &a, int blow, bool all_blows)
{
    player_type *p = a.p;
    int Ind = a.Ind;
    monster_type *m = target_monster(a);
    if (!m)
        return BLOW_END;
    const monster_race_type *r = monster_race_of(m);
    // weapon_disintegrates can remove the weapon from the pack in mid-blow. The blow works on this
    // copy, so its weight, type and bonuses can still be read afterwards.
    object_type weapon_copy{};
    const object_type *in_hand = a.martial ? nullptr : wielded(p);
    if (in_hand)
        weapon_copy = *in_hand;
    const object_type *o = in_hand ? &weapon_copy : nullptr;
    uint32_t f[5];
    // With no weapon all the words are zero, so the flag tests below simply fail.
    object_flags_of(o, f);

    if (o && (f[3] & TR4_NEVER_BLOW)) {
        msg_print(Ind, "You can't attack with that weapon.");
        return BLOW_END;
    }

    // Each point of to-hit counts three times: skill 60 with bonuses of 5 and 7 gives 60 + 36 =
    // 96.
    int chance = p->skill_thn + 3 * (p->to_h + (o ? o->to_h : 0) + p->to_h_melee);
    if (!test_missile_hit(chance, m->ac, p->mon_vis[a.m_idx] != 0)) {
        play_sound(Ind, SOUND_MISS);
        msg_print_formatted(Ind, "You miss %s.", a.desc);
        // A miss spends the bonus against a sleeper, but the one against a fleeing monster waits
        // for the next hit.
        a.sleeping_bonus = false;
        return all_blows ? BLOW_ON : BLOW_END;
    }
    play_sound(Ind, SOUND_HIT);

    bool stabbed = false, backstabbed = false;
    bool drain = false;
    chaos_effect chaos = CHAOS_NONE;
    int64_t k;
    if (o) {
        k = damroll(o->dd, o->ds);
        // Judged on the bare dice, before slays and bonuses raise k beyond what the dice can give.
        if ((p->impact || (f[4] & TR5_IMPACT)) && impact_earns_quake((int)k, o->dd, o->ds))
            a.quake = true;
        char text[BRAND_TEXT_SIZE];
        k = slay_multiplier_monster(Ind, o, (int)k, a.m_idx, text, sizeof text, false);
        if (a.sleeping_bonus) {
            // With skill 50 against level 30, extra is 6 to 75, a percentage of the monster's
            // present hit points, and the skill itself is added on top.
            int l = player_skill_level(p, SKILL_BACKSTAB);
            int64_t extra = std::max<int64_t>(0, rand_int(2 * l - m->level) + l / 10 + 1);
            k += l + extra * m->hp / 100;
            a.sleeping_bonus = false;
            stabbed = true;
        } else if (a.backstab_bonus) {
            // The scaled skill is a percentage to add: at 105 a damage of 20 becomes 41.
            k += k * player_skill_scaled(p, SKILL_BACKSTAB, 210) / 100;
            a.backstab_bonus = false;
            backstabbed = true;
        }
        k = clamp_damage(k);
        // Rolled before drain is decided, because one of the results is a vampiric hit.
        if (f[4] & TR5_CHAOTIC)
            chaos = roll_chaos(a);
        drain = (f[0] & TR1_VAMPIRIC) || chaos == CHAOS_VAMPIRIC || vampiric_chance(p);
        // One hit in six is doubled, and each further doubling has one chance in four. The bound
        // in the loop stops the growth of k before the clamp.
        if ((f[4] & TR5_VORPAL) && rand_int(6) == 0) {
            msg_print_formatted(Ind, "Your weapon cuts deep into %s!", a.desc);
            k += k;
            while (k < INT16_MAX && rand_int(4) == 0)
                k += k;
            k = clamp_damage(k);
        }
        // Added after the slays and the vorpal doubling, so the weapon's flat bonus is not
        // multiplied by them.
        k += o->to_d;
        element_contact(a, r);
        if ((f[3] & TR4_CLONE) && rand_int(100) < 30) {
            msg_print_formatted(Ind, "Oh no ! Your weapon clones %^s!", a.desc);
            breed_monster(a.m_idx);
        }
        // The callee may set kk to 0 for a weapon that cannot hurt this race. The player's own
        // bonuses are added after that and so still count.
        int kk = clamp_damage(k);
        weapon_disintegrates(Ind, &kk, blow, r, o);
        k = (int64_t)kk + p->to_d + p->to_d_melee;
        k = melee_critical(Ind, o->weight, o->to_h + p->to_h_melee, clamp_damage(k),
                           o->tval == TV_SWORD && o->weight <= 100);
    } else if (a.martial) {
        // Already includes the player's damage bonuses and the critical roll.
        k = martial_blow_monster(a, m, r);
        drain = vampiric_chance(p);
    } else {
        char text[BRAND_TEXT_SIZE];
        // Bare hands without the skill start from a damage of 1, which brands may multiply, with
        // no critical roll.
        k = (int64_t)slay_multiplier_monster(Ind, nullptr, 1, a.m_idx, text, sizeof text, false) +
            p->to_d + p->to_d_melee;
        drain = vampiric_chance(p);
    }
    drain = drain && race_drainable(r);
    int dam = std::max<int>(0, clamp_damage(k));

    bool unique = (r->flags1 & RF1_UNIQUE) != 0;
    // Told before the damage is dealt, while the monster's record and name are certain to exist.
    if (stabbed)
        msg_print_formatted(Ind, unique ? "You stab the helpless, sleeping %s for \xff" "e%d \xffwdamage."
                                        : "You stab the helpless, sleeping %s for \xffp%d \xffwdamage.",
                            monster_full_name(m), dam);
    else if (backstabbed)
        msg_print_formatted(Ind, unique ? "You backstab the fleeing %s for \xff" "e%d \xffwdamage."
                                        : "You backstab the fleeing %s for \xffg%d \xffwdamage.",
                            monster_full_name(m), dam);
    else
        msg_print_formatted(Ind, unique ? "You hit %s for \xff" "e%d \xffwdamage."
                                        : "You hit %s for \xffg%d \xffwdamage.",
                            a.desc, dam);

    // Taken before the hit: the hit points to measure the drain, and the maximum because the
    // record may be gone after a kill.
    int32_t hp_before = m->hp, max_hp = m->max_hp;
    bool demon = (r->flags3 & RF3_DEMON) != 0;
    char symbol = (char)r->d_char;
    // A true result means the monster is dead, and m must not be used after it. The call also
    // notes in a.fear whether the monster took fright.
    if (hurt_monster_by_player(Ind, a.m_idx, dam, &a.fear, nullptr)) {
        if (p->prace == RACE_VAMPIRE && drain) {
            // Bigger prey feeds better, in whole steps: a maximum of 50 gives (6 - 2) * 100 = 400,
            // 200 gives 500, and anything above 200 gives 600.
            int64_t feed = (6 - 300 / ((int64_t)max_hp + 100)) * 100;
            if (demon)
                feed /= 2;
            if (symbol == 'A')
                feed /= 3;
            // Feeding stops at 14999, and a player already there gets nothing.
            if (p->food < 14999)
                set_food(Ind, (int)std::min<int64_t>((int64_t)p->food + std::max<int64_t>(feed, 0), 14999));
        }
        return BLOW_END;
    }
    if (attacker_gone(Ind, a.wpos))
        return BLOW_END;

    // The aura can kill the attacker, so both sides are checked again before p or m is used
    // further.
    monster_aura_hits(Ind, a.m_idx);
    if (attacker_gone(Ind, a.wpos) || !target_monster(a))
        return BLOW_END;
    m = target_monster(a);

    // Monsters have no blindness or hallucination here, so RBE_BLIND and RBE_HALLU turn into
    // confusion.
    switch (form_blow_effect(p)) {
    case RBE_BLIND:
        if (!(r->flags3 & (RF3_NO_SLEEP | RF3_NO_CONF)))
            confuse_monster(a, m, r);
        break;
    case RBE_CONFUSE:
        // When the hands already glow, the block further down confuses the monster; skipping it
        // here avoids doing so twice in one blow. The stunning test below has the same purpose.
        if (!p->confusing)
            confuse_monster(a, m, r);
        break;
    case RBE_TERRIFY: terrify_monster(a, m, r); break;
    case RBE_PARALYZE:
        if (!p->stunning)
            paralyze_monster(a, m, r);
        break;
    case RBE_HALLU:
        if (!(r->flags3 & RF3_NO_CONF))
            confuse_monster(a, m, r);
        break;
    default: break;
    }

    if (drain && a.budget > 0) {
        // Uses the hit points really lost, not the rolled damage. A loss of 80 heals 2d5 plus 1 or
        // 2, so 3 to 12, and never more than what is left of the budget.
        int lost = hp_before - m->hp;
        if (lost > 0) {
            int heal = rand_int(2) + damroll(2, lost / 16) + 1;
            heal = std::min(heal, a.budget);
            a.budget -= heal;
            hp_player_quiet(Ind, heal);
            if (!a.drain_told) {
                // The message comes once per attack, though later blows may go on draining.
                a.drain_told = true;
                bool hits = a.martial || !o;
                if (is_admin(p))
                    msg_print_formatted(Ind, hits ? "Your hits drain \xffo%d\xffw life from %s!"
                                                  : "Your weapon drains \xffo%d\xffw life from %s!",
                                        heal, a.desc);
                else
                    msg_print_formatted(Ind, hits ? "Your hits drain life from %s!"
                                                  : "Your weapon drains life from %s!",
                                        a.desc);
            }
        }
    }

    if (p->confusing || chaos == CHAOS_CONFUSE) {
        // The glow is spent on this hit even if the monster resists; confusion from a chaotic
        // weapon leaves it alone.
        if (p->confusing) {
            p->confusing = 0;
            msg_print(Ind, "Your hands stop glowing.");
        }
        confuse_monster(a, m, r);
    }

    if (chaos == CHAOS_TELEPORT) {
        // Once moved away the monster is out of reach and the attack ends. If the teleport fails,
        // the blow carries on.
        if (teleport_away(a.m_idx, 50)) {
            msg_print_formatted(Ind, "%^s disappears!", a.desc);
            return BLOW_END;
        }
    } else if (chaos == CHAOS_POLYMORPH) {
        if (chaos_polymorph(a) == BLOW_END)
            return BLOW_END;
        // The grid now may hold another monster, so both pointers are read again for the effects
        // below. BLOW_ON guarantees that there is one.
        m = target_monster(a);
        r = monster_race_of(m);
    }

    if (p->stunning) {
        p->stunning = 0;
        msg_print(Ind, "Your hands feel less heavy.");
        paralyze_monster(a, m, r);
    }
    if (p->ghost)
        terrify_monster(a, m, r);
    if (p->fruit_bat && !p->body_monster) {
        // A tenth of the damage or of the monster's remaining hit points, whichever is less: 60
        // dealt with 45 left gives a bite of 4 and heals 0 to 3.
        int bite = std::min<int64_t>(dam, m->hp) / 10;
        hp_player(Ind, rand_int(bite));
    }
    return all_blows ? BLOW_ON : BLOW_END;
}

// The swap with a pet instead of a blow; false when the player cannot walk
// onto the pet's grid, and nothing is done.
void swap_with_pet(int Ind, int m_idx, const char *desc)
{
    player_type *p = player_at_index(Ind);
    monster_type *m = &monster_list[m_idx];
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    // Both positions are saved first, because the writes below overwrite the fields they come
    // from.
    int my = m->my, mx = m->mx, py = p->py, px = p->px;
    if (!player_can_pass_feature(Ind, cave[my][mx].feature))
        return;
    msg_print_formatted(Ind, "You swap positions with %s.", desc);
    // The occupants and the coordinates in both records must change together, or a grid would name
    // a creature that believes it stands elsewhere.
    cave[py][px].occupant = (int16_t)m_idx;
    cave[my][mx].occupant = (int16_t)-Ind;
    m->my = (uint8_t)py;
    m->mx = (uint8_t)px;
    p->py = (int16_t)my;
    p->px = (int16_t)mx;
    // Visibility and drawing depend on the new positions, so they come after all the moves.
    refresh_monster_visibility(m_idx, true);
    redraw_grid_for_level(&p->wpos, py, px);
    redraw_grid_for_level(&p->wpos, my, mx);
    recenter_panel(Ind);
    p->update |= UPDATE_AFTER_SWAP;
    flush_player_state(Ind);
}

// After the blows: a fleeing monster's message and an earned earthquake.
void after_blows(int Ind, bool fear, int m_idx, const char *desc, bool quake, bool all_blows)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The index is checked again because the monster may have gone since it took fright, and an
    // unseen one flees without a message.
    if (fear && m_idx > 0 && m_idx < MAX_M_IDX && monster_list[m_idx].r_idx && p->mon_vis[m_idx]) {
        play_sound(Ind, SOUND_FLEE);
        if (monster_list[m_idx].r_idx == R_IDX_MORGOTH)
            msg_print_formatted(Ind, "%^s retreats!", desc);
        else
            msg_print_formatted(Ind, "%^s flees in terror!", desc);
    }
    // Read afresh, so a weapon that broke during the blows causes no earthquake.
    const object_type *o = wielded(p);
    // A full attack uses the earned quake outright, unless the inscription forbids 'E'. A single
    // blow has 2 chances in num_blow, so 2 in 5 with five blows, and certainty with one or two.
    if (quake && o && !inscription_forbids_command(o->note, 'E') &&
        (all_blows || rand_int(p->num_blow) + 1 <= 2))
        earthquake(&p->wpos, p->py, p->px, 10);
}

// The occupant of the grid the player may strike at; 0 when the attack is
// refused (no player, no blows, a grid off the level, no level).
int attack_occupant(int Ind, int y, int x)
{
    // Refusing a num_blow of 0 here protects the divisions by num_blow in pay_single_blow and
    // attack_monster. A non-zero result also tells callers that the player exists.
    player_type *p = player_at_index(Ind);
    if (!p || p->num_blow <= 0 || !in_cave(y, x))
        return 0;
    level_cave cave = find_level_cave(&p->wpos);
    return cave ? cave[y][x].occupant : 0;
}

// The energy of one blow out of a turn's.
void pay_single_blow(player_type *p)
{
    int cost = level_action_cost(&p->wpos) / p->num_blow;
    // Worked out in int and held at the lowest 16-bit value before it is narrowed, so a large debt
    // cannot wrap into a gain.
    p->energy = (int16_t)std::max<int>(INT16_MIN, p->energy - cost);
}

} // namespace

// Draws several techniques and keeps the one with the highest min_level, so a higher value both
// opens more rows and gives more tries at a good one.
int draw_martial_arts_row(int s, bool stunned_or_confused)
{
    if (stunned_or_confused || s < 1)
        return 0;
    int best = 0;
    // A value of 50 gives 7 draws, and values below 14 give one.
    int draws = std::max(1, s / 7);
    for (int i = 0; i < draws; i++) {
        int row = 0;
        int tries = 0;
        for (;; tries++) {
            // The drawing repeats until a row fits; the bound makes sure that a blow cannot hang
            // the server.
            if (tries >= MA_DRAW_BOUND) {
                server_log("Martial arts: no technique drawn for value %d in %d tries; punching.\n",
                           s, MA_DRAW_BOUND);
                row = 0;
                break;
            }
            row = rand_int(MARTIAL_ARTS_ROWS);
            // A row needs both the level and luck: at value 50 a chance of 35 is met by rolls 35
            // to 50, so 16 times in 50.
            if (ma_blows[row].min_level <= s && rand_int(s) + 1 >= ma_blows[row].chance)
                break;
        }
        // Starts from the punch and takes strictly higher rows, so the result is a row the value
        // allows.
        if (ma_blows[row].min_level > ma_blows[best].min_level)
            best = row;
    }
    return best;
}

// A non-zero all_blows means the whole round; 0 means one blow, paid for by itself.
void attack_grid(int Ind, int y, int x, int all_blows)
{
    int occ = attack_occupant(Ind, y, x);
    if (!occ)
        return;
    const monster_race_type *form = form_race(player_at_index(Ind));
    // A form that cannot strike attacks nobody, and no energy is taken.
    if (form && (form->flags1 & RF1_NEVER_BLOW))
        return;
    if (occ > 0)
        attack_monster(Ind, y, x, all_blows);
    else if (occ < 0 && cfg.use_pk_rules != 2)
        attack_player(Ind, y, x, all_blows);
}

// Can be called directly, so it checks the occupant again. The refusals for pets and wraiths come
// before the energy is paid, the one for fear after it.
void attack_monster(int Ind, int y, int x, int all_blows)
{
    int m_idx = attack_occupant(Ind, y, x);
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    player_type *p = player_at_index(Ind);
    monster_type *m = &monster_list[m_idx];

    monster_attack a{};
    a.Ind = Ind;
    a.p = p;
    a.wpos = p->wpos;
    a.y = y;
    a.x = x;
    a.m_idx = m_idx;
    interrupt_player(Ind, false);
    describe_monster(Ind, a.desc, m_idx, 0);

    if (m->pet) {
        // Pets are not struck. The owner swaps places with his own pet only when he sees it and is
        // not confused; with another's pet the swap is tried in any case.
        bool own = m->owner == p->id;
        if (!own || (!p->confused && p->mon_vis[m_idx]))
            swap_with_pet(Ind, m_idx, a.desc);
        return;
    }

    // A local object, so the setting it makes lasts until the function returns, by whichever way.
    message_quiet quiet(p->taciturn_messages != 0);
    if (p->mon_vis[m_idx])
        track_monster_health(Ind, m_idx);

    const monster_race_type *r = monster_race_of(m);
    // A player in wraith form who is no admin can strike just those monsters that pass through
    // walls without destroying them.
    if (p->tim_wraith && !is_admin(p) &&
        !((r->flags2 & RF2_PASS_WALL) && !(r->flags2 & RF2_KILL_WALL)))
        return;

    if (!all_blows) {
        pay_single_blow(p);
        // One blow gets its share of the 50 points, and the remainder becomes a chance of one
        // more. With 4 blows that is 12, plus 1 half the time, an average of 12.5.
        a.budget = DRAIN_BUDGET / p->num_blow;
        if (rand_int(100) < (DRAIN_BUDGET % p->num_blow) * 100 / p->num_blow)
            a.budget++;
    } else {
        a.budget = DRAIN_BUDGET;
    }

    if (p->afraid) {
        msg_print_formatted(Ind, "You are too afraid to attack %s!", a.desc);
        return;
    }

    a.martial = fights_with_martial_arts(p);
    const object_type *o = wielded(p);
    // Both bonuses need a sword and some SKILL_BACKSTAB; sleep goes before fear when both apply.
    if (o && o->tval == TV_SWORD && player_skill_level(p, SKILL_BACKSTAB) > 0) {
        if (m->sleep)
            a.sleeping_bonus = true;
        else if (m->fear)
            a.backstab_bonus = true;
    }
    // Must follow the test above, or no monster would ever be found asleep.
    m->sleep = 0;

    int blows = all_blows ? p->num_blow : 1;
    for (int blow = 0; blow < blows; blow++) {
        if (monster_blow(a, blow, all_blows != 0) == BLOW_END)
            break;
    }
    if (attacker_gone(Ind, a.wpos))
        return;
    // Takes the index from the attack and not the one from the start, as a polymorph may have
    // changed it.
    after_blows(Ind, a.fear, a.m_idx, a.desc, a.quake, all_blows != 0);
}

namespace {

// What one attack on a player carries from blow to blow.
struct player_attack {
    int Ind, Q;
    player_type *p, *q;
    worldpos wpos;
    // Where the target stood at the start; target_gone compares against it.
    int qy, qx;
    char desc[80];    // Q as the attacker sees him
    char me[80];      // the attacker as Q sees him
    bool quake;
};

// Besides death or leaving the level, a change of position ends the attack, so a target teleported
// by a blow is not struck from afar.
bool target_gone(const player_attack &a)
{
    player_type *q = player_at_index(a.Q);
    return q != a.q || q->death || !(q->wpos == a.wpos) || q->py != a.qy || q->px != a.qx;
}

void confuse_player(player_attack &a)
{
    player_type *q = a.q;
    if (q->resist_conf) {
        msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
    } else if (rand_int(100) < q->lev) {
        // The target's level is the percentage chance to resist.
        msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
    } else {
        msg_print_formatted(a.Ind, "%^s appears confused.", a.desc);
        // The set functions are given the full new value, so the present count is added by hand.
        // The strength comes from SKILL_COMBAT, whereas against monsters it comes from the
        // player's level.
        set_confused(a.Q, q->confused + rand_int(player_skill_level(a.p, SKILL_COMBAT)) / 5 + 10);
    }
}

// Each effect is stopped outright by its own protection and then by a roll, against skill_sav or
// the level depending on the effect. Effects without a case do nothing.
void form_effect_on_player(player_attack &a, int effect)
{
    player_type *p = a.p, *q = a.q;
    int Q = a.Q;
    switch (effect) {
    case RBE_BLIND:
        if (q->resist_blind)
            msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        else if (rand_int(100) < q->skill_sav)
            msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
        else
            set_blind(Q, q->blind + rand_int(p->lev) + 11);
        break;
    case RBE_CONFUSE:
        // Glowing hands confuse in player_blow after this call, so the form's blow leaves it to
        // them.
        if (!p->confusing)
            confuse_player(a);
        break;
    case RBE_TERRIFY:
        if (q->resist_fear) {
            msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        } else if (rand_int(100) < (p->lev - q->lev) * 5 + 50) {
            msg_print_formatted(a.Ind, "%^s appears afraid.", a.desc);
            set_afraid(Q, q->afraid + rand_int(player_skill_level(p, SKILL_COMBAT)) / 5 + 4);
        } else {
            msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
        }
        break;
    case RBE_PARALYZE:
        if (q->free_act)
            msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        else if (rand_int(100) >= q->skill_sav)
            set_paralyzed(Q, q->paralyzed + rand_int(p->lev) + 4);
        else
            msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
        break;
    case RBE_DISEASE:
        if (q->resist_pois || q->oppose_pois || q->immune_poison) {
            msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        } else if (rand_int(100) < q->skill_sav) {
            msg_print_formatted(a.Ind, "%^s resists the disease.", a.desc);
        } else {
            msg_print_formatted(a.Ind, "%^s suffers from disease.", a.desc);
            set_poisoned(Q, q->poisoned + rand_int(p->lev) + 6);
        }
        break;
    case RBE_HALLU:
        if (q->resist_chaos)
            msg_print_formatted(a.Ind, "%^s is unaffected.", a.desc);
        else if (rand_int(100) < q->lev)
            msg_print_formatted(a.Ind, "%^s resists the effect.", a.desc);
        else
            set_image(Q, q->image + rand_int(p->lev / 2) + 4);
        break;
    default: break;
    }
}

// The martial-arts damage of one blow against a player, stun included.
int martial_blow_player(player_attack &a)
{
    player_type *p = a.p, *q = a.q;
    int s = martial_value(p);
    const martial_arts_type &ma = ma_blows[draw_martial_arts_row(s, p->stun || p->confused)];
    int k = damroll(ma.dd, ma.ds);
    if (ma.effect == MA_KNEE && q->male)
        msg_print_formatted(a.Ind, "You hit %s in the groin with your knee!", a.desc);
    else
        msg_print_formatted(a.Ind, ma.desc, a.desc);
    char text[BRAND_TEXT_SIZE];
    k = slay_multiplier_player(a.Ind, nullptr, k, q, text, sizeof text, false);
    k = melee_critical(a.Ind, s * (rand_int(10) + 1), ma.min_level, k, false);
    // Confusion resistance and free action each add 44, making the stun roll below harder to win.
    int resist = (q->resist_conf ? 44 : 0) + (q->free_act ? 44 : 0);
    int64_t d = (int64_t)k + p->to_d + p->to_d_melee;
    // Compares the damage before player_blow lowers it for armour and divides it by three, so the
    // stun may be skipped for a blow he would survive.
    if (d < q->chp) {
        int stun;
        if (ma.effect == MA_KNEE) {
            msg_print_formatted(a.Ind, "%^s moans in agony!", a.desc);
            stun = 4 + rand_int(3);
            resist /= 3;
        } else {
            stun = stun_value(ma.effect);
        }
        // Against level 30 without resistances the roll is 1 to 70, so a value of 50 stuns 49
        // times in 70.
        if (stun && rand_int(resist + 2 * q->lev + 10) + 1 < s) {
            msg_print_formatted(a.Ind, "\xffo%^s is stunned.", a.desc);
            set_stun(a.Q, q->stun + stun);
        }
    }
    return clamp_damage(d);
}

blow_outcome player_blow(player_attack &a, bool all_blows)
{
    player_type *p = a.p, *q = a.q;
    int Ind = a.Ind, Q = a.Q;
    // Worked out afresh for each blow, unlike the attack on a monster, which settles it once.
    bool martial = fights_with_martial_arts(p);
    object_type weapon_copy{};
    const object_type *in_hand = martial ? nullptr : wielded(p);
    if (in_hand)
        weapon_copy = *in_hand;
    const object_type *o = in_hand ? &weapon_copy : nullptr;
    blow_outcome next = all_blows ? BLOW_ON : BLOW_END;

    int chance = p->skill_thn + 3 * (p->to_h + (o ? o->to_h : 0) + p->to_h_melee);
    if (!test_missile_hit(chance, q->ac + q->to_a, true)) {
        play_sound(Ind, SOUND_MISS);
        msg_print_formatted(Ind, "You miss %s.", a.desc);
        msg_print_formatted(Q, "%s misses you.", a.me);
        return next;
    }
    play_sound(Ind, SOUND_HIT);
    // The attacker's level counts against dodging: at level 50 it takes off 95, so a dodge_level
    // of 120 leaves 25 in 100. At most it is 80.
    int dodge = std::min(80, q->dodge_level - p->lev * 19 / 10);
    if (dodge > 0 && rand_int(100) < dodge) {
        msg_print_formatted(Ind, "%s dodges your attack!", a.desc);
        msg_print_formatted(Q, "You dodge %s's attack!", a.me);
        return next;
    }

    int64_t k;
    char text[BRAND_TEXT_SIZE];
    if (o) {
        k = damroll(o->dd, o->ds);
        // Looks at the flags of the object's kind alone, not at the full set object_flags_of
        // gathers for the fight with monsters.
        bool kind_impact = k_info && o->k_idx > 0 && o->k_idx < MAX_K_IDX &&
                           (k_info[o->k_idx].flags5 & TR5_IMPACT);
        if ((p->impact || kind_impact) && impact_earns_quake((int)k, o->dd, o->ds))
            a.quake = true;
        k = slay_multiplier_player(Ind, o, (int)k, q, text, sizeof text, false);
        k += (int64_t)o->to_d + p->to_d + p->to_d_melee;
        k = melee_critical(Ind, o->weight, o->to_h + p->to_h_melee, clamp_damage(k),
                           o->tval == TV_SWORD && o->weight <= 100);
    } else if (martial) {
        k = martial_blow_player(a);
    } else {
        k = (int64_t)slay_multiplier_player(Ind, nullptr, 1, q, text, sizeof text, false) +
            p->to_d + p->to_d_melee;
    }
    // Armour takes off up to 60 in 100, reached at 150. A damage of 100 against 100 points loses
    // 40, and the third taken next, rounded up, leaves 20.
    k -= k * std::min(q->ac + q->to_a, 150) / 250;
    int dam = (int)((std::max<int64_t>(k, 0) + 2) / 3);
    dam = clamp_damage(dam);

    level_cave cave = find_level_cave(&a.wpos);
    // One marked grid is enough, whether it is under the attacker or the target.
    bool marked = cave && ((cave[p->py][p->px].info & CELL_NO_PK) ||
                           (cave[q->py][q->px].info & CELL_NO_PK));
    if (marked && q->chp < dam)
        dam -= q->chp;
    // Players do not fight to the death here: a beating leaves him standing.
    if (marked)
        dam = std::max(0, std::min(dam, q->chp - 1));
    msg_print_formatted(Ind, "You hit %s for \xffy%d \xffwdamage.", a.desc, dam);
    msg_print_formatted(Q, "%s hits you for \xffR%d \xffwdamage.", a.me, dam);
    // Tests the hit points from before this blow. The teleport changes his position, which
    // target_gone then notices and ends the attack.
    if (marked && q->chp < 5) {
        msg_print_formatted(Ind, "You have beaten %s", a.desc);
        msg_print_formatted(Q, "%s has beaten you up!", a.me);
        teleport_player(Q, 400);
    }
    take_hit(Q, dam, p->name, Ind);
    // Must come before any further use of p or q, since the damage can have killed or moved him.
    if (target_gone(a) || attacker_gone(Ind, a.wpos))
        return BLOW_END;

    form_effect_on_player(a, form_blow_effect(p));
    if (p->confusing) {
        // Spent on the first hit, whether or not the target resists.
        p->confusing = 0;
        msg_print(Ind, "Your hands stop glowing.");
        confuse_player(a);
    }
    if (p->stunning) {
        p->stunning = 0;
        msg_print(Ind, "Your hands feel less heavy.");
        if (rand_int(100) < q->lev) {
            msg_print_formatted(Ind, "%^s resists the effect.", a.desc);
        } else {
            msg_print_formatted(Ind, "\xffo%^s appears stunned.", a.desc);
            set_stun(Q, q->stun + rand_int(player_skill_level(p, SKILL_COMBAT)) / 5 + 20);
        }
    }
    if (p->ghost) {
        if (rand_int(100) < (p->lev - q->lev) * 5 + 50) {
            msg_print_formatted(Ind, "%^s appears afraid.", a.desc);
            set_afraid(Q, q->afraid + rand_int(player_skill_level(p, SKILL_COMBAT)) / 5 + 4);
        } else {
            msg_print_formatted(Ind, "%^s resists the effect.", a.desc);
        }
    }
    if (p->fruit_bat) {
        int bite = std::min<int>(dam, q->chp) / 10;
        hp_player(Ind, rand_int(bite));
    }
    return next;
}

} // namespace

// Runs the checks in a fixed order: wraith form, hostility, the rules on killing, energy, fear,
// and the target's being at home. The steps before a refusal stay in force.
void attack_player(int Ind, int y, int x, int all_blows)
{
    // A monster's positive number turns negative here and an empty grid gives 0, so both fail the
    // Q > 0 test.
    int Q = -attack_occupant(Ind, y, x);
    player_type *p = player_at_index(Ind);
    player_type *q = Q > 0 ? player_at_index(Q) : nullptr;
    if (!q || Q == Ind)
        return;

    message_quiet quiet(p->taciturn_messages != 0);
    if (p->tim_wraith && !q->tim_wraith)
        return;

    player_attack a{};
    a.Ind = Ind;
    a.Q = Q;
    a.p = p;
    a.q = q;
    a.wpos = p->wpos;
    a.qy = q->py;
    a.qx = q->px;
    interrupt_player(Ind, false);
    interrupt_player(Q, false);
    describe_player_for(Ind, a.desc, Q, 0);
    describe_player_for(Q, a.me, Ind, 0);
    if (Q < MAX_PLAYERS && p->play_vis[Q])
        track_monster_health(Ind, -Q);

    // The target turns hostile at the attempt, before the attack can be refused below, unless he
    // already is or his pvpexception is above 1.
    if (!is_hostile_to(Q, Ind) && q->pvpexception <= 1)
        declare_hostility(Q, p->name);

    // Under rule 1 a target without PKILL_SWITCHED may not be attacked: the attacker goes to
    // prison for it and no blow falls.
    if (cfg.use_pk_rules == 1 && !(q->pkill & PKILL_SWITCHED)) {
        server_log("%s attacked defenceless %s\n", p->name, q->name);
        char reason[30];
        // "attacking " takes 10 characters, so at most 19 of the name and the closing zero fill
        // the 30 bytes exactly.
        snprintf(reason, sizeof reason, "attacking %.19s", q->name);
        if (!imprison(Ind, 500, reason)) {
            msg_print(Ind, "{yYou feel yourself bound hand and foot!");
            // Stands in for a prison that could not be used: 15 to 29 more turns of paralysis.
            set_paralyzed(Ind, p->paralyzed + rand_int(15) + 15);
        }
        return;
    }

    if (!all_blows)
        pay_single_blow(p);
    if (p->afraid) {
        msg_print_formatted(Ind, "You are too afraid to attack %s!", a.desc);
        return;
    }
    if (q->store_num == STORE_HOME)
        return;

    int blows = all_blows ? p->num_blow : 1;
    for (int blow = 0; blow < blows; blow++) {
        if (player_blow(a, all_blows != 0) == BLOW_END)
            break;
    }
    if (attacker_gone(Ind, a.wpos))
        return;
    // With fear false and index 0, just the earthquake part of after_blows can act.
    after_blows(Ind, false, 0, a.desc, a.quake, all_blows != 0);
}

// Each aura strikes in turn and is lessened by its own protections. The attacker may be dead on
// return, so callers have to check him again.
void monster_aura_hits(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    const monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    monster_race_type *lore = monster_lore_of(m);
    char killer[MONSTER_DESC_SIZE];
    // Named before any damage, as take_hit needs the text as the cause of death.
    describe_monster(Ind, killer, m_idx, 0x88);

    struct aura {
        bool present;
        int8_t immune;
        int16_t oppose;
        int8_t resist, sensible;
        const char *message;
        // Says which lore word the flag belongs to, 2 or 3, because the auras are spread over
        // both.
        int word;
        uint32_t flag;
    } auras[] = {
        {(r->flags2 & RF2_AURA_FIRE) != 0, p->immune_fire, p->oppose_fire, p->resist_fire,
         p->sensible_fire, "You are enveloped in flames for \xffw%d\xffw damage!", 2, RF2_AURA_FIRE},
        {(r->flags2 & RF2_AURA_ELEC) != 0, p->immune_elec, p->oppose_elec, p->resist_elec,
         p->sensible_elec, "You get zapped for \xffw%d\xffw damage!", 2, RF2_AURA_ELEC},
        {(r->flags3 & RF3_AURA_COLD) != 0, p->immune_cold, p->oppose_cold, p->resist_cold,
         p->sensible_cold, "You are freezing for \xffw%d\xffw damage!", 3, RF3_AURA_COLD},
    };
    worldpos wpos = p->wpos;
    for (const aura &au : auras) {
        // An immune player feels nothing and therefore learns nothing about the aura.
        if (!au.present || au.immune)
            continue;
        // The dice grow with the monster's level: level 52 gives 3d4.
        int dam = damroll(1 + r->level / 26, 1 + r->level / 17);
        // Both protections stack, each leaving a third rounded up: 30 becomes 10, then 4.
        // Sensitivity is applied last, turning that 4 into 12.
        if (au.oppose)
            dam = (dam + 2) / 3;
        if (au.resist)
            dam = (dam + 2) / 3;
        if (au.sensible)
            dam = 2 * dam + 4;
        msg_print_formatted(Ind, au.message, dam);
        take_hit(Ind, dam, killer, 0);
        if (lore) {
            if (au.word == 2)
                lore->known_flags2 |= au.flag;
            else
                lore->known_flags3 |= au.flag;
        }
        flush_player_state(Ind);
        // A death or a change of level ends it, so the remaining auras do not strike and p is not
        // used again.
        if (attacker_gone(Ind, wpos))
            return;
    }
}

// Acts just on RF7_NAZGUL races. Damage and the weapon's fate are judged apart: a weapon without
// the right slays does nothing, while one that breaks still delivers the blow that broke it. o_ptr
// describes the weapon, but the one removed is whatever lies in the wield slot.
void weapon_disintegrates(int Ind, int *k, int blow, const monster_race_type *r_ptr,
                          const object_type *o_ptr)
{
    // Every blow is judged alone; the count is only the caller's.
    (void)blow;
    player_type *p = player_at_index(Ind);
    if (!p || !k || !r_ptr || !o_ptr || !o_ptr->k_idx || !(r_ptr->flags7 & RF7_NAZGUL))
        return;
    uint32_t f[5];
    object_flags_of(o_ptr, f);
    if (!(f[0] & (TR1_SLAY_EVIL | TR1_SLAY_UNDEAD | TR1_KILL_UNDEAD))) {
        msg_print(Ind, "The Ringwraith is IMPERVIOUS to the mundane weapon.");
        *k = 0;
    }
    bool spellbane = o_ptr->tval == TV_SWORD && o_ptr->sval == SV_SWORD_SPELLBANE;
    bool destroyed = false;
    // A plain weapon is lost for certain, though a Spellbane sword just 15 times in 100.
    if (!o_ptr->name1 && !o_ptr->name2) {
        if (!spellbane || rand_int(100) < 15) {
            msg_print(Ind, "\xffrYour weapon *DISINTEGRATES*!");
            destroyed = true;
        }
    } else if (!o_ptr->name1 && o_ptr->name2 != EGO_HOSTILE_TO_ALL) {
        // Ego weapons break 20 times in 100, or 3 for a Spellbane sword.
        if (rand_int(100) < (spellbane ? 3 : 20)) {
            msg_print(Ind, "\xffrYour weapon is destroyed !");
            destroyed = true;
        }
    } else if (rand_int(1000) == 0 && !(f[2] & TR3_PERMA_CURSE)) {
        msg_print(Ind, "\xffrYour weapon is destroyed !");
        // A fixed artifact is released when it is destroyed; random ones share the number
        // ART_RANDART and are left out.
        if (o_ptr->name1 && o_ptr->name1 != ART_RANDART)
            release_artifact(o_ptr->name1);
        destroyed = true;
    }
    if (destroyed && p->inventory[INVEN_WIELD].k_idx) {
        change_inventory_count(Ind, INVEN_WIELD, -1);
        remove_empty_inventory_item(Ind, INVEN_WIELD);
    }
    // Needs damage left over, so a weapon zeroed above cannot bring the Black Breath on its
    // wielder.
    if (*k > 0 && rand_int(100) < 25)
        infect_black_breath(Ind);
}

void infect_black_breath(int Ind)
{
    player_type *p = player_at_index(Ind);
    // Ghosts cannot catch it, and a second infection changes nothing and prints no message.
    if (!p || p->ghost || p->black_breath)
        return;
    msg_print(Ind, "Your foe calls upon your soul!");
    msg_print(Ind, "You feel the Black Breath slowly draining you of life...");
    p->black_breath = 1;
}

namespace {

// AFK in a town sector on the surface: the Black Breath does not pass.
bool breath_exempt(const player_type *p)
{
    // The world check must come before wild_grid is indexed, which takes wy first.
    return p->afk && p->wpos.wz == 0 && worldpos_in_world(&p->wpos) &&
           wild_grid[p->wpos.wy][p->wpos.wx].terrain == TERRAIN_TOWN;
}

void breath_passes(int from, int to)
{
    player_type *f = player_at_index(from), *t = player_at_index(to);
    // One chance in four, rolled only when the giver has it. The exemption is asked of the
    // receiver alone, so an AFK player in town can still pass it on.
    if (!f || !t || !f->black_breath || rand_int(100) >= 25 || breath_exempt(t))
        return;
    server_log("BLACK-BREATH: %s was infected by %s\n", t->name, f->name);
    infect_black_breath(to);
}

} // namespace

// The two directions are tried one after the other, so callers need not know which of the two is
// infected.
void pass_black_breath(int Ind, int other)
{
    if (Ind == other)
        return;
    breath_passes(Ind, other);
    breath_passes(other, Ind);
}
