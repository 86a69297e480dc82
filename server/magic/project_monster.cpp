/*
 * Applies one projection to the monster standing on a grid, as damage, status changes, healing,
 * potion effects, polymorph and teleport. project_on_monster fills a monster_hit record, and
 * apply_type with its helpers turns the projection type into a new damage, a note and requested
 * status amounts in that record. project_on_monster then carries the requests out in a fixed
 * order. Some types act on the monster at once, so its slot and grid are read again afterwards.
 * Polymorph and teleport come before the counters and the loss of hit points, because they may
 * change the slot or grid that later steps use.
 */
#include "magic/project_monster.h"

#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "magic/area.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "monster/visibility.h"
#include "player/monster_damage.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// A status counter of a monster never goes past this.
constexpr int MONSTER_STATUS_MAX = 200;
// The fastest a spell makes a monster, and the slowest.
constexpr int SPEED_UP_LIMIT = 149;
constexpr int SLOW_DOWN_LIMIT = 60;
// The damage that asks a drain to heal its caster.
constexpr int DRAIN_MARKER = 9999;
// Beyond this distance a player's projection on a monster he does not see
// is quiet.
constexpr int QUIET_DISTANCE = 20;

namespace {

// Race names live in one shared text block, and r->name is the offset into it. The match is case
// sensitive and covers just the prefix, so "Plasma" matches any race name that starts with it.
// Without the text block no race matches.
bool name_begins(const monster_race_type *r, const char *prefix)
{
    if (!r_name)
        return false;
    return std::strncmp(r_name + r->name, prefix, std::strlen(prefix)) == 0;
}

// Everything the stage works with on one grid.
struct monster_hit {
    // Above 0 this is the index of a casting monster, and -1 to -999 is a casting player stored as
    // the negated player index. Any other value has no player and no monster behind it.
    int who;
    int Ind;                  // the casting player, 0 for any other caster
    // Null for any caster that is not a player. Code that dereferences it first tests either p
    // itself or quiet, since quiet is set whenever p is null.
    player_type *p;
    int m_idx;
    monster_type *m;
    monster_race_type *r;
    bool seen;                // the casting player sees the monster
    // Does more than silence messages: the player's branch at the end deals damage only when this
    // is false, and the types that act on the caster, such as GF_TIME and GF_TELE_TO, skip that
    // part when it is true.
    bool quiet;
    int caster_level;
    int dist;                 // the ring distance
    const worldpos *wpos;
    int y, x;
    // Also carries the power of spells that do no harm, such as sleep or teleport. Those types
    // must read it before they call no_damage, which sets it to 0.
    int dam = 0;
    // Printed directly after the monster's name, so each text starts with a space. A later step
    // overwrites an earlier note, so the player reads the last one set.
    const char *note = nullptr;
    const char *note_dies = nullptr;
    bool obvious = false;
    bool poly = false;
    int teleport = 0;
    bool teleport_immune = false;   // the teleport moves even an immune race
    // Requested amounts, not counters of the monster. project_on_monster checks the race's
    // protections and adds them to the monster after any polymorph or teleport.
    int stun = 0, conf = 0, blind = 0, fear = 0, sleep = 0;
    char name[MONSTER_DESC_SIZE] = "it";

    // For a caster who is not a player, seen stays false, so obvious stays false too and
    // project_on_monster returns false for every such caster.
    void obv()
    {
        if (seen)
            obvious = true;
    }
    // The race's lore learns a flag of word 1 or 3 when the caster sees the
    // monster.
    void lore1(uint32_t bit)
    {
        // The flags are written to the shared r_info entry of the race index, so a monster marked
        // own_race teaches nothing, and an index outside the table is never used.
        if (seen && !m->own_race && m->r_idx > 0 && m->r_idx < MAX_R_IDX)
            r_info[m->r_idx].known_flags1 |= bit;
    }
    void lore3(uint32_t bit)
    {
        if (seen && !m->own_race && m->r_idx > 0 && m->r_idx < MAX_R_IDX)
            r_info[m->r_idx].known_flags3 |= bit;
    }
    bool unique() const { return r->flags1 & RF1_UNIQUE; }
    // D * k / (7..12).
    int resisted(int k) const { return dam * k / (rand_int(6) + 7); }
    // Whether a spell of power x gets past the race's level.
    bool level_test(int x) const { return r->level <= rand_int(std::max(1, x - 10)) + 11; }
    // Thins a status amount with the distance from the centre: a base of 25 gives 25 at distance
    // 0, 12 at distance 1 and 8 at distance 2.
    int ring_amount(int base) const { return base / (dist + 1); }
    void no_damage() { dam = 0; }
    void tell(const char *text)
    {
        if (!quiet)
            msg_print(Ind, text);
    }
};

// The resistance of a race with RES_TELE: true when it stays.
bool resists_teleport(monster_hit &h)
{
    // Call this only for a race that has RF3_RES_TELE, because it does not test the flag itself.
    // Uniques stay without a roll; others stay when a roll of 1 to 100 falls below the monster's
    // own level, so level 40 resists 39 times in 100.
    if (h.unique()) {
        h.note = " is unaffected!";
        h.lore3(RF3_RES_TELE);
        return true;
    }
    if (rand_int(100) + 1 < h.m->level) {
        h.note = " resists!";
        h.lore3(RF3_RES_TELE);
        return true;
    }
    return false;
}

// The first matching flag decides and the reductions do not stack: a damage of 90 on an aquatic
// race that also has RF3_RES_WATE becomes 10, not 22 or 2.
void water_rules(monster_hit &h)
{
    if (h.r->flags9 & RF9_IM_WATER) {
        h.note = " is immune.";
        h.no_damage();
    } else if (h.r->flags7 & RF7_AQUATIC) {
        h.note = " resists a lot.";
        h.dam /= 9;
    } else if (h.r->flags3 & RF3_RES_WATE) {
        h.note = " resists.";
        h.dam /= 4;
    }
}

// Immunity comes from the flag, from being nonliving or undead, or from the race's symbol. It is
// tested before resistance and susceptibility, so just one of the three outcomes applies: no
// damage, a quarter, or double.
void poison_rules(monster_hit &h)
{
    const monster_race_type *r = h.r;
    char sym = (char)r->d_char;
    if ((r->flags3 & (RF3_IM_POIS | RF3_NONLIVING | RF3_UNDEAD)) || sym == 'A' ||
        (sym == 'U' && (r->flags3 & RF3_DEMON))) {
        h.note = " is immune.";
        h.no_damage();
        h.lore3(RF3_IM_POIS);
    } else if (r->flags9 & RF9_RES_POIS) {
        h.note = " resists.";
        h.dam /= 4;
    } else if (r->flags9 & RF9_SUSCEP_POIS) {
        h.note = " is hit hard.";
        h.dam *= 2;
    }
}

// Either the breath or the resistance flag is enough, and having both reduces no further. A damage
// of 70 falls to between 30 and 17, depending on the roll in resisted.
void shard_rules(monster_hit &h)
{
    if ((h.r->flags4 & RF4_BR_SHAR) || (h.r->flags9 & RF9_RES_SHARDS)) {
        h.note = " resists.";
        h.dam = h.resisted(3);
    }
}

// An element with an immunity and a resistance of word 3 or 9 and a
// susceptibility; lore_suscep teaches the susceptibility too.
void element_rules(monster_hit &h, bool immune, uint32_t im_bit, bool resist, bool suscep,
                   uint32_t suscep_bit)
{
    // Immunity beats resistance and resistance beats susceptibility, so a race that both resists
    // and is susceptible takes a quarter. With a damage of 80 the outcomes are 0, 20 and 160.
    if (immune) {
        h.note = " is immune.";
        h.no_damage();
        h.lore3(im_bit);
    } else if (resist) {
        h.note = " resists.";
        h.dam /= 4;
    } else if (suscep) {
        h.note = " is hit hard.";
        h.dam *= 2;
        // lore3 writes to flag word 3, so callers whose susceptibility flag lives in word 9 pass 0
        // here and nothing is learned.
        if (suscep_bit)
            h.lore3(suscep_bit);
    }
}

// The confusion of GF_OLD_CONF and of the curse, with the level test of power x.
void confusion_spell(monster_hit &h, int x)
{
    h.obv();
    // The length comes from the full damage even when the curse passes a smaller x for the level
    // test. A damage of 40 gives 3d20 + 1, which is 4 to 61 turns.
    h.conf = damroll(3, h.dam / 2) + 1;
    const monster_race_type *r = h.r;
    // level_test compares the race level with a roll of 11 up to x, for x above 10. At x = 40 a
    // level 11 race is always affected, a level 40 race once in 30 casts and a level 41 race
    // never.
    if (h.unique() || (r->flags3 & RF3_NO_CONF) || !h.level_test(x)) {
        if (r->flags3 & RF3_NO_CONF)
            h.lore3(RF3_NO_CONF);
        // Taking the amount back here keeps the later status step from confusing a monster that
        // was just reported as unaffected.
        h.conf = 0;
        h.obvious = false;
        h.note = (h.unique() || (r->flags3 & RF3_NO_CONF)) ? " is unaffected!" : " resists.";
    }
    h.no_damage();
}

// Collects a resist verdict from several independent rolls, lets existing confusion overrule it,
// and only then settles the damage and the side effects. The order matters, because each roll
// reads the verdict the earlier ones left.
void psi_rules(monster_hit &h)
{
    const monster_race_type *r = h.r;
    monster_type *m = h.m;
    h.obv();
    h.note_dies = " collapses, a mindless husk.";
    bool resist = false;
    if ((r->flags9 & RF9_RES_PSI) && rand_int(3))
        resist = true;
    // Leaves before the confusion and stun rolls, so these races get no side effects. An earlier
    // resist roll has no effect on them.
    if ((r->flags9 & RF9_IM_PSI) || (r->flags2 & RF2_EMPTY_MIND)) {
        h.note = " is unaffected.";
        h.no_damage();
        return;
    }
    if (rand_int(100) + 1 < r->level)
        resist = true;
    if (h.unique() && rand_int(3))
        resist = true;
    // The half extra is added only if nothing has resisted up to here. A resistance rolled below
    // for a weird mind does not take it away again.
    if ((r->flags2 & RF2_SMART) && !resist)
        h.dam += h.dam / 2;
    if (r->flags2 & RF2_WEIRD_MIND) {
        // A weird mind resists 79 times in 100; in the other 21 it still takes only three quarters
        // of the damage.
        if (rand_int(100) < 79)
            resist = true;
        else
            h.dam = h.dam * 3 / 4;
    }
    if (r->flags2 & RF2_STUPID) {
        h.note = " is too stupid to be hurt.";
        h.dam /= 4;
    } else if (r->flags3 & RF3_ANIMAL) {
        h.note = " is too stupid to be hurt.";
        h.dam /= 4;
    }
    bool crushed = false;
    // Each floor the monster's confusion lies above gives one more chance of 1 in 3 to be crushed.
    // Confusion 30 passes two floors, so the chance is 5 in 9; above 50 it is 19 in 27.
    static const int confusion_floor[3] = {0, 20, 50};
    for (int i = 0; i < 3 && !crushed; i++)
        if (m->confusion > confusion_floor[i] && !rand_int(3))
            crushed = true;
    if (crushed) {
        // The factor runs from 4/4 to 10/4, so a damage of 100 becomes 100 to 250. Clearing resist
        // also opens the way to the side effects below.
        h.dam = h.dam * (rand_int(7) + 4) / 4;
        resist = false;
    } else if (resist) {
        h.note = " resists.";
        h.dam /= 3;
        // Even a resisted attack has 9 chances in 100 of confusing the monster, for 1 to 8.
        if (rand_int(100) < 9)
            h.conf = rand_int(8) + 1;
    }
    // The damage counts up to 20 in this contest, so against a race of high level extra damage
    // does not raise the chance of side effects.
    if (!resist && rand_int(std::min(h.dam, 20)) + 1 > rand_int(std::max<int>(r->level, 1)) + 1) {
        h.stun = rand_int(6) + 1;
        h.conf = rand_int(20) + 1;
        h.fear = rand_int(15) + 1;
        if (!rand_int(2))
            h.sleep = rand_int(rand_int(90) + 1) + 1;
    }
}

// The blow steps of the potions; true for each blow changed, counted.
int weaken_blows(monster_type *m)
{
    int n = 0;
    for (monster_blow_type &b : m->blow) {
        if (!b.method)
            continue;
        // The loss is tested before the step, so a blow loses at most three dice and then three
        // sides below what it was created with, one step per call. A 5d8 blow goes down to 2d8 and
        // from there to 2d5. Neither number drops below 1.
        if (b.d_dice >= 2 && b.made_dice - b.d_dice < 3) {
            b.d_dice--;
            n++;
        } else if (b.d_side >= 2 && b.made_side - b.d_side < 3) {
            b.d_side--;
            n++;
        }
    }
    return n;
}

// The dice and sides a monster was created with come back.
bool restore_blow(monster_blow_type &b)
{
    bool rose = false;
    // Only raises values, so dice or sides that a strengthening potion put above the created ones
    // are kept.
    if (b.d_dice < b.made_dice) {
        b.d_dice = b.made_dice;
        rose = true;
    }
    if (b.d_side < b.made_side) {
        b.d_side = b.made_side;
        rose = true;
    }
    return rose;
}

int restore_blows(monster_type *m)
{
    int n = 0;
    for (monster_blow_type &b : m->blow)
        if (b.method && restore_blow(b))
            n++;
    return n;
}

// Restores a blow first and then adds one step on top, and only that step is counted. The larger
// number grows, with sides winning a tie: 2d6 becomes 2d7 and 5d4 becomes 6d4. The UINT8_MAX tests
// stop the value from wrapping round to 0.
int strengthen_blows(monster_type *m)
{
    int n = 0;
    for (monster_blow_type &b : m->blow) {
        if (!b.method)
            continue;
        restore_blow(b);
        if (b.d_side < b.d_dice) {
            if (b.d_dice < UINT8_MAX) {
                b.d_dice++;
                n++;
            }
        } else if (b.d_dice > 0 && b.d_side > 0 && b.d_side < UINT8_MAX) {
            b.d_side++;
            n++;
        }
    }
    return n;
}

bool weaken_armour(monster_type *m)
{
    // Negative when the armour stands above its created value, in which case both loss limits
    // pass. With a created armour of 20 the steps are 17, 14, 11 and 8, and there the loss of 12
    // has reached the half of 10 and it stops.
    int lost = m->made_ac - m->ac;
    if (m->ac == 0 || lost >= m->made_ac / 2 || lost >= 30)
        return false;
    m->ac = (int16_t)std::max(0, m->ac - 3);
    return true;
}

bool restore_armour(monster_type *m)
{
    if (m->ac >= m->made_ac)
        return false;
    m->ac = m->made_ac;
    return true;
}

// The band by which a potion lowers hit points.
int health_band(int32_t hp)
{
    // Each band is smaller than the lowest value it applies to, so one step cannot bring hit
    // points from 1 or more down to 0. For example 51 falls to 41, 11 to 8, 2 to 1, and 1 stays.
    if (hp >= 51)
        return 10;
    if (hp >= 31)
        return 6;
    if (hp >= 11)
        return 3;
    if (hp >= 2)
        return 1;
    return 0;
}

bool restore_health(monster_type *m)
{
    if (m->max_hp >= m->made_max_hp)
        return false;
    // Current hit points rise by as much as the maximum does, so the wounds stay the same size: 50
    // of 80 with a created maximum of 100 becomes 70 of 100. This line must run before the maximum
    // is overwritten.
    m->hp += m->made_max_hp - m->max_hp;
    m->max_hp = m->made_max_hp;
    return true;
}

void grow_health(monster_type *m, const monster_race_type *r)
{
    // Derived from the race and not from the monster's present health: a race of 10d10 gains 12.
    // The growth may go beyond made_max_hp, and restore_health leaves such a surplus alone.
    int32_t gain = (int32_t)r->hdice * r->hside / 10 + 2;
    m->max_hp += gain;
    m->hp += gain;
}

// The unnamed potion types 95 to 106: true when the type was one of them.
bool potion_rules(monster_hit &h, int typ)
{
    monster_type *m = h.m;
    const monster_race_type *r = h.r;
    int m_idx = h.m_idx;
    // Uniques are exempt from the four weakening types alone; the restoring and strengthening
    // types work on them as on others.
    bool weakening = typ == GF_WEAKEN_BLOWS || typ == GF_WEAKEN_ARMOUR ||
                     typ == GF_WEAKEN_HEALTH || typ == GF_WEAKEN_ALL;
    if (weakening && h.unique()) {
        msg_about_monster(m_idx, "is unaffected");
        h.no_damage();
        return true;
    }
    switch (typ) {
    case GF_WEAKEN_BLOWS:
        // One message for each blow that changed, so a monster with three weakened blows is
        // reported three times.
        for (int n = weaken_blows(m); n > 0; n--)
            msg_about_monster(m_idx, "appears weaker");
        break;
    case GF_WEAKEN_ARMOUR:
        if (weaken_armour(m))
            msg_about_monster(m_idx, "appears clumsy");
        break;
    case GF_WEAKEN_HEALTH: {
        int32_t lost = m->made_max_hp - m->max_hp;
        // The limit is tested before the step, so the total loss can pass it: 19 lost points out
        // of 100 still allow one more step of 10.
        if (lost < m->made_max_hp / 2 && lost < 20) {
            // A maximum below 2 has a band of 0 and does not change, so no message is given for
            // it.
            if (m->max_hp >= 2)
                msg_about_monster(m_idx, "appears less healthy");
            m->max_hp -= health_band(m->max_hp);
            // Lowering the maximum may leave current hit points above it, and this brings them
            // back within range.
            m->hp = std::min(m->hp, m->max_hp);
        }
        break;
    }
    case GF_RESTORE_BLOWS:
        if (restore_blows(m))
            msg_about_monster(m_idx, "appears less weak");
        break;
    case GF_RESTORE_ARMOUR:
        if (restore_armour(m))
            msg_about_monster(m_idx, "appears less clumsy");
        break;
    case GF_RESTORE_HEALTH:
        if (restore_health(m))
            msg_about_monster(m_idx, "appears less sick");
        break;
    case GF_STRENGTHEN_BLOWS:
        for (int n = strengthen_blows(m); n > 0; n--)
            msg_about_monster(m_idx, "appears stronger");
        break;
    case GF_STRENGTHEN_ARMOUR:
        restore_armour(m);
        // The sum is computed as int and capped before the cast, so armour near the 16-bit limit
        // does not turn negative.
        m->ac = (int16_t)std::min(INT16_MAX, m->ac + 5);
        msg_about_monster(m_idx, "appears more dextrous");
        break;
    case GF_STRENGTHEN_HEALTH:
        restore_health(m);
        grow_health(m, r);
        msg_about_monster(m_idx, "appears healthier");
        break;
    case GF_STRENGTHEN_ALL:
        msg_about_monster(m_idx, "appears more powerful!");
        strengthen_blows(m);
        restore_armour(m);
        m->ac = (int16_t)std::min(INT16_MAX, m->ac + 5);
        restore_health(m);
        grow_health(m, r);
        break;
    case GF_WEAKEN_ALL:
        msg_about_monster(m_idx, "appears less powerful");
        weaken_blows(m);
        weaken_armour(m);
        m->hp = std::min(m->hp - health_band(m->hp), m->max_hp);
        break;
    case GF_POTION_EXPERIENCE:
        if (m->level < MONSTER_LEVEL_MAX) {
            msg_about_monster(m_idx, "appears more experienced");
            // The projection's damage is the number of levels. Distance may have reduced it to 0,
            // so at least one level is granted, and the target stops at MONSTER_LEVEL_MAX.
            int32_t lev = std::min(m->level + std::max(h.dam, 1), MONSTER_LEVEL_MAX);
            // Experience is set to the cube formula for the target level, for example 9000 for
            // level 10, before monster_level_up is called to act on it.
            m->exp = 9 * lev * lev * lev;
            monster_level_up(m_idx);
        }
        break;
    default:
        return false;
    }
    // Comes after the switch because GF_POTION_EXPERIENCE still needs the amount.
    h.no_damage();
    return true;
}

// The type switch: the damage, the note and the amounts of the status
// changes for one monster.
void apply_type(monster_hit &h, int typ)
{
    // Each case edits the record, and some also change the monster directly. Types that do no harm
    // end with no_damage, so the later steps take no hit points. The flag words are copied once
    // here, so they describe the race as it was before the case ran.
    monster_type *m = h.m;
    const monster_race_type *r = h.r;
    const uint32_t f1 = r->flags1, f2 = r->flags2, f3 = r->flags3, f4 = r->flags4,
                   f9 = r->flags9;
    (void)f2;
    switch (typ) {
    case GF_ELEC:
        h.obv();
        // The 0 says that this susceptibility is a word 9 flag. Cold and fire keep theirs in word
        // 3 and pass the bit instead, so that it can be learned.
        element_rules(h, f3 & RF3_IM_ELEC, RF3_IM_ELEC, f9 & RF9_RES_ELEC, f9 & RF9_SUSCEP_ELEC, 0);
        break;
    case GF_POIS:
        h.obv();
        poison_rules(h);
        break;
    case GF_ACID:
        h.obv();
        element_rules(h, f3 & RF3_IM_ACID, RF3_IM_ACID, f9 & RF9_RES_ACID, f9 & RF9_SUSCEP_ACID, 0);
        break;
    case GF_COLD:
        h.obv();
        element_rules(h, f3 & RF3_IM_COLD, RF3_IM_COLD, f9 & RF9_RES_COLD, f3 & RF3_SUSCEP_COLD,
                      RF3_SUSCEP_COLD);
        break;
    case GF_FIRE:
        h.obv();
        element_rules(h, f3 & RF3_IM_FIRE, RF3_IM_FIRE, f9 & RF9_RES_FIRE, f3 & RF3_SUSCEP_FIRE,
                      RF3_SUSCEP_FIRE);
        break;
    case GF_MISSILE:
    case GF_ARROW:
    case GF_METEOR:
        h.obv();
        break;
    case GF_PLASMA:
        h.obv();
        // Tested first, so a race immune to fire takes a fifth even if it also has a plasma
        // resistance, which would leave it more.
        if (f3 & RF3_IM_FIRE) {
            h.note = " resists a lot.";
            h.dam /= 5;
        } else if (name_begins(r, "Plasma") || (f4 & RF4_BR_PLAS) || (f3 & RF3_RES_PLAS)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        } else if (f9 & RF9_RES_FIRE) {
            h.note = " resists somewhat.";
            h.dam = h.dam * 3 / 5;
        }
        break;
    case GF_HOLY_ORB:
        h.obv();
        if (f3 & RF3_GOOD) {
            h.note = " is immune.";
            h.no_damage();
            h.lore3(RF3_GOOD);
        }
        if (f3 & RF3_EVIL) {
            h.dam *= 2;
            h.note = " is hit hard.";
            h.lore3(RF3_EVIL);
        }
        break;
    case GF_WATER:
        h.obv();
        water_rules(h);
        break;
    case GF_LITE:
        h.obv();
        // Rolled from the damage before any resistance: 100 gives 3d5 + 1, which is 4 to 16. A
        // race that resists has it set back to 0 below.
        h.blind = damroll(3, h.dam / 20) + 1;
        if ((f4 & RF4_BR_LITE) || (f9 & RF9_RES_LITE)) {
            h.note = " resists.";
            h.dam = h.resisted(2);
            h.blind = 0;
        } else if (f3 & RF3_HURT_LITE) {
            h.lore3(RF3_HURT_LITE);
            h.note = " cringes from the light!";
            h.note_dies = " shrivels away in the light!";
            h.dam *= 2;
        }
        break;
    case GF_DARK:
        h.obv();
        h.blind = damroll(3, h.dam / 20) + 1;
        if ((f4 & RF4_BR_DARK) || (f9 & RF9_RES_DARK)) {
            h.note = " resists.";
            h.dam = h.resisted(2);
            h.blind = 0;
        }
        break;
    case GF_LITE_WEAK:
        // Weak light harms only races with RF3_HURT_LITE, and at plain damage without the doubling
        // that GF_LITE gives.
        if (f3 & RF3_HURT_LITE) {
            h.obv();
            h.lore3(RF3_HURT_LITE);
            h.note = " cringes from the light!";
            h.note_dies = " shrivels away in the light!";
        } else {
            h.no_damage();
        }
        break;
    case GF_SHARDS:
        h.obv();
        shard_rules(h);
        break;
    case GF_SOUND:
        h.obv();
        // The base is 11 to 25 before the distance is taken off, while GF_FORCE, GF_ICE and
        // GF_WAVE use 1 to 15.
        h.stun = h.ring_amount(rand_int(15) + 11);
        if ((f4 & RF4_BR_SOUN) || (f9 & RF9_RES_SOUND)) {
            h.note = " resists.";
            h.dam = h.resisted(2);
            h.stun = 0;
        }
        break;
    case GF_CONFUSION:
        h.obv();
        h.conf = h.ring_amount(rand_int(15) + 11);
        if ((f4 & (RF4_BR_CONF | RF4_BR_CHAO)) || (f9 & RF9_RES_CHAOS)) {
            h.note = " resists.";
            h.dam = h.resisted(2);
        } else if (f3 & RF3_NO_CONF) {
            h.note = " resists somewhat.";
            h.dam /= 2;
        }
        break;
    case GF_FORCE:
        h.obv();
        h.stun = h.ring_amount(rand_int(15) + 1);
        if (f4 & RF4_BR_WALL) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        }
        break;
    case GF_INERTIA:
        h.obv();
        if (f4 & RF4_BR_INER) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        }
        break;
    case GF_MANA:
        h.obv();
        if (f9 & RF9_RES_MANA) {
            h.note = " resists.";
            h.dam /= 3;
        } else if (f4 & RF4_BR_MANA) {
            h.note = " resists somewhat.";
            h.dam /= 2;
        }
        break;
    case GF_ICE: {
        h.obv();
        h.stun = h.ring_amount(rand_int(15) + 1);
        // The damage splits into a cold part and a shard part that are resisted separately. From
        // 100 they are 60 and 40: immunity to cold leaves 40 in total, resistance 55 and
        // susceptibility 160. Both divisions round down, so a point may be lost.
        int cold = h.dam * 3 / 5, shard = h.dam * 2 / 5;
        if (f3 & RF3_IM_COLD) {
            h.note = " is immune to cold.";
            cold = 0;
            h.lore3(RF3_IM_COLD);
        } else if (f9 & RF9_RES_COLD) {
            h.note = " resists cold.";
            cold /= 4;
        } else if (f3 & RF3_SUSCEP_COLD) {
            h.note = " is hit hard by cold.";
            cold *= 2;
            h.lore3(RF3_SUSCEP_COLD);
        }
        if ((f4 & RF4_BR_SHAR) || (f9 & RF9_RES_SHARDS))
            shard = shard * 3 / (rand_int(6) + 7);
        h.dam = cold + shard;
        break;
    }
    case GF_CHAOS:
        h.obv();
        // Only a request. project_on_monster drops it for uniques and rolls against the race level
        // before anything changes.
        h.poly = true;
        h.conf = h.ring_amount(rand_int(11) + 6);
        if ((f4 & RF4_BR_CHAO) || (f9 & RF9_RES_CHAOS)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
            h.poly = false;
        }
        break;
    case GF_NETHER:
        h.obv();
        if (f3 & RF3_UNDEAD) {
            h.note = " is immune.";
            h.no_damage();
            h.lore3(RF3_UNDEAD);
        } else if ((f4 & RF4_BR_NETH) || (f3 & RF3_RES_NETH)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        } else if (f3 & RF3_EVIL) {
            h.dam /= 2;
            h.note = " resists somewhat.";
            h.lore3(RF3_EVIL);
        }
        break;
    case GF_DISENCHANT:
        h.obv();
        if ((f4 & RF4_BR_DISE) || name_begins(r, "Disen") || (f3 & RF3_RES_DISE)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        }
        break;
    case GF_NEXUS:
        h.obv();
        if ((f4 & RF4_BR_NEXU) || name_begins(r, "Nexus") || (f3 & RF3_RES_NEXU)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        }
        break;
    case GF_TIME:
        h.obv();
        if ((f4 & RF4_BR_TIME) || (f9 & RF9_RES_TIME)) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        } else if (!h.quiet) {
            // This runs only when the hit is not quiet, which guarantees that h.p is set for the
            // lines below.
            m->energy = 0;
            msg_print(h.Ind, "You gain some precious seconds of time.");
            // Clamped so that the depth is a valid index into the speed table, whatever level the
            // player is on.
            int depth = std::clamp(worldpos_depth(&h.p->wpos), 0, LEVEL_SPEED_TABLE_SIZE - 1);
            // The product is formed in 64 bits, and the sum is capped at INT16_MAX before it goes
            // back into the 16-bit energy field.
            int64_t gain = (int64_t)level_speed_table[depth] * damroll(2, h.caster_level) / 20;
            h.p->energy = (int16_t)std::min<int64_t>(INT16_MAX, h.p->energy + gain);
            h.note = " loses some precious seconds.";
        }
        break;
    case GF_GRAVITY:
        h.obv();
        if ((f3 & RF3_RES_TELE) || (f9 & RF9_IM_TELE)) {
            // Uniques and RF9_IM_TELE races stay put without a roll. The others may resist by
            // their own level, and whoever fails is moved with a teleport distance of 10.
            if ((f1 & RF1_UNIQUE) || (f9 & RF9_IM_TELE)) {
                h.lore3(RF3_RES_TELE);
                h.note = " is unaffected!";
            } else if (rand_int(100) + 1 < m->level) {
                h.lore3(RF3_RES_TELE);
                h.note = " resists!";
            } else {
                h.teleport = 10;
            }
        } else {
            h.teleport = 10;
        }
        // Comes after the teleport decision so that a gravity breather has its teleport cancelled,
        // whatever was rolled above.
        if (f4 & RF4_BR_GRAV) {
            h.note = " resists.";
            h.dam = h.resisted(3);
            h.teleport = 0;
        }
        break;
    case GF_KILL_WALL:
        if (f3 & RF3_HURT_ROCK) {
            h.obv();
            h.lore3(RF3_HURT_ROCK);
            h.note = " loses some skin!";
            h.note_dies = " dissolves!";
        } else {
            h.no_damage();
        }
        break;
    case GF_OLD_CLONE:
        h.obv();
        m->hp = m->max_hp;
        // The limit is tested before the step: a speed of 149 still rises to 159, while 150 stays.
        // The result therefore fits the 8-bit field.
        if (m->speed <= SPEED_UP_LIMIT)
            m->speed = (uint8_t)(m->speed + 10);
        if (breed_monster(h.m_idx))
            h.note = " spawns!";
        h.no_damage();
        break;
    case GF_OLD_POLY:
        h.obv();
        h.poly = true;
        // Here the damage is the power of the spell. Passing this test does not finish the matter,
        // since project_on_monster rolls once more against the race level.
        if (h.unique() || !h.level_test(h.dam)) {
            h.note = " is unaffected!";
            h.poly = false;
            h.obvious = false;
        }
        h.no_damage();
        break;
    case GF_OLD_HEAL:
    case GF_POTION_HEAL:
        h.obv();
        // Healing wakes the monster.
        m->sleep = 0;
        m->hp = std::min(m->max_hp, m->hp + h.dam);
        refresh_monster_health(h.m_idx);
        h.note = " looks healthier.";
        if (typ == GF_POTION_HEAL && m->fear) {
            m->fear = 0;
            h.note = " recovers the courage.";
        }
        h.no_damage();
        break;
    case GF_POTION_COURAGE:
        if (m->fear) {
            h.obv();
            m->fear = 0;
            h.note = " recovers the courage.";
        }
        h.no_damage();
        break;
    case GF_OLD_SPEED:
        h.obv();
        if (m->speed <= SPEED_UP_LIMIT)
            m->speed = (uint8_t)(m->speed + 10);
        h.note = " starts moving faster.";
        h.no_damage();
        break;
    case GF_OLD_SLOW:
        h.obv();
        if (h.unique()) {
            h.note = " is unaffected!";
            h.obvious = false;
        } else if (!h.level_test(h.dam)) {
            h.note = " resists.";
            h.obvious = false;
        } else {
            // Tested before the step, as with speeding up: 61 falls to 51, while 60 and below
            // stay. The note is the same in both cases.
            if (m->speed > SLOW_DOWN_LIMIT)
                m->speed = (uint8_t)(m->speed - 10);
            h.note = " starts moving slower.";
        }
        h.no_damage();
        break;
    case GF_OLD_CONF:
        confusion_spell(h, h.dam);
        break;
    case GF_OLD_SLEEP:
        h.obv();
        if (h.unique() || (f3 & RF3_NO_SLEEP) || !h.level_test(h.dam)) {
            if (f3 & RF3_NO_SLEEP)
                h.lore3(RF3_NO_SLEEP);
            h.note = (h.unique() || (f3 & RF3_NO_SLEEP)) ? " is unaffected!" : " resists.";
            h.obvious = false;
        } else {
            h.note = " falls asleep!";
            // Written to the monster at the very end by project_on_monster, after the damage step,
            // so that the waking there does not undo it.
            h.sleep = 500;
        }
        h.no_damage();
        break;
    case GF_OLD_DRAIN: {
        h.obv();
        int64_t hp = std::max<int32_t>(m->hp, 0);
        int64_t d;
        // The damage is a percentage of current hit points here, and larger totals are divided
        // earlier, which rounds a little more. With 2 percent, 500 hit points give 10 and 5000
        // give 100. The result is cut to what an int holds.
        if (hp > 9362)
            d = (hp / 100) * h.dam;
        else if (hp <= 936)
            d = hp * h.dam / 100;
        else
            d = (hp / 10) * h.dam / 10;
        h.dam = (int)std::min<int64_t>(d, INT32_MAX);
        break;
    }
    case GF_AWAY_UNDEAD:
    case GF_AWAY_EVIL: {
        uint32_t kind = typ == GF_AWAY_UNDEAD ? RF3_UNDEAD : RF3_EVIL;
        if ((f3 & kind) && !(f9 & RF9_IM_TELE)) {
            // The order of the two tests matters: resists_teleport rolls, sets a note and teaches
            // lore, so it may run only for a race that has the flag.
            if (!(f3 & RF3_RES_TELE) || !resists_teleport(h)) {
                h.obv();
                h.lore3(kind);
                h.teleport = h.dam;
            }
        }
        h.no_damage();
        break;
    }
    case GF_AWAY_ALL:
        // An immune race is moved without a resistance roll, and teleport_immune makes the caller
        // use the teleport function that accepts such races.
        if (f9 & RF9_IM_TELE) {
            h.obv();
            h.teleport = h.dam;
            h.teleport_immune = true;
        } else if (!(f3 & RF3_RES_TELE) || !resists_teleport(h)) {
            h.obv();
            h.teleport = h.dam;
        }
        h.no_damage();
        break;
    case GF_TURN_UNDEAD:
    case GF_TURN_EVIL: {
        uint32_t kind = typ == GF_TURN_UNDEAD ? RF3_UNDEAD : RF3_EVIL;
        if (f3 & kind) {
            h.obv();
            h.lore3(kind);
            // Rolled before the level test and cleared again if the test fails. The damage sets
            // both the length and the power, so it must stay intact until both are done.
            h.fear = damroll(3, h.dam / 2) + 1;
            if (!h.level_test(h.dam)) {
                h.note = " is unaffected!";
                h.obvious = false;
                h.fear = 0;
            }
        }
        h.no_damage();
        break;
    }
    case GF_TURN_ALL:
        h.obv();
        h.fear = damroll(3, h.dam / 2) + 1;
        if (h.unique() || (f3 & RF3_NO_FEAR) || !h.level_test(h.dam)) {
            h.note = " is unaffected!";
            h.obvious = false;
            h.fear = 0;
        }
        h.no_damage();
        break;
    case GF_DISP_UNDEAD:
    case GF_DISP_EVIL:
    case GF_DISP_DEMON: {
        uint32_t kind = typ == GF_DISP_UNDEAD ? RF3_UNDEAD
                        : typ == GF_DISP_EVIL ? RF3_EVIL
                                              : RF3_DEMON;
        if (f3 & kind) {
            h.obv();
            h.lore3(kind);
            h.note = " shudders.";
            h.note_dies = " dissolves!";
        } else {
            h.no_damage();
        }
        break;
    }
    case GF_DISP_ALL:
        h.obv();
        h.note = " shudders.";
        h.note_dies = " dissolves!";
        break;
    case GF_EARTHQUAKE:
        h.obv();
        // The quake gets the damage as its size. It can move or remove this monster, which is one
        // reason why project_on_monster looks the slot up again after this function.
        earthquake(h.wpos, h.y, h.x, h.dam);
        h.no_damage();
        break;
    case GF_STUN:
        h.stun = h.ring_amount(rand_int(15) + 11);
        // Resistance cuts the stun to a quarter and leaves the damage as it is.
        if (f9 & RF9_RES_SOUND)
            h.stun /= 4;
        break;
    case GF_PSI:
        psi_rules(h);
        break;
    case GF_HOLY_FIRE:
        h.obv();
        // From a damage of 120 an evil race takes 160 if immune to fire, 180 if resistant and 240
        // otherwise. A race neither good nor evil takes 80, 90 or 120 in the same order.
        if (f3 & RF3_GOOD) {
            h.note = " is immune.";
            h.no_damage();
            h.lore3(RF3_GOOD);
        } else if (f3 & RF3_EVIL) {
            h.lore3(RF3_EVIL);
            if (f3 & RF3_IM_FIRE) {
                h.note = " resists.";
                h.dam = h.dam * 4 / 3;
                h.lore3(RF3_IM_FIRE);
            } else if (f9 & RF9_RES_FIRE) {
                h.note = " is hit.";
                h.dam = h.dam * 6 / 4;
            } else {
                h.note = " is hit hard.";
                h.dam *= 2;
            }
        } else if (f3 & RF3_IM_FIRE) {
            h.note = " resists a lot.";
            h.dam = h.dam * 2 / 3;
            h.lore3(RF3_IM_FIRE);
        } else if (f9 & RF9_RES_FIRE) {
            h.note = " resists.";
            h.dam = h.dam * 3 / 4;
        } else {
            h.note = " resists somewhat.";
        }
        break;
    case GF_HELL_FIRE:
        h.obv();
        // From a damage of 120 a good race takes 120 if immune to fire, 180 if resistant and 240
        // otherwise; other races take 60, 90 or 120 before the cut for evil ones.
        if (f3 & RF3_GOOD) {
            h.lore3(RF3_GOOD);
            if (f3 & RF3_IM_FIRE) {
                h.note = " resists.";
                h.lore3(RF3_IM_FIRE);
            } else if (f9 & RF9_RES_FIRE) {
                h.note = " is hit.";
                h.dam = h.dam * 3 / 2;
            } else {
                h.note = " is hit hard.";
                h.dam *= 2;
            }
        } else if (f3 & RF3_IM_FIRE) {
            h.note = " resists a lot.";
            h.dam /= 2;
            h.lore3(RF3_IM_FIRE);
        } else {
            h.note = " is hit.";
            if (f9 & RF9_RES_FIRE) {
                h.note = " resists.";
                h.dam = h.dam * 3 / 4;
            }
        }
        // A separate step on top of the fire rules: an evil race immune to fire goes from 120 to
        // 60 and then to 40.
        if (f3 & RF3_EVIL)
            h.dam = h.dam * 2 / 3;
        break;
    case GF_DISINTEGRATE:
        h.obv();
        if (f3 & RF3_HURT_ROCK) {
            h.lore3(RF3_HURT_ROCK);
            h.note = " loses some skin!";
            h.note_dies = " evaporates!";
            h.dam *= 2;
        }
        // The reduction to an eighth comes after the doubling, so a unique with RF3_HURT_ROCK that
        // resists takes 25 from 100. The roll uses the monster's own level against the caster's.
        if (h.unique() && rand_int(m->level + 10) > rand_int(std::max(h.caster_level, 1))) {
            h.note = " resists.";
            h.dam >>= 3;
        }
        break;
    case GF_ROCKET:
        h.obv();
        if ((f4 & (RF4_BR_SHAR | RF4_BR_PLAS)) || (f9 & (RF9_RES_SHARDS | RF9_RES_FIRE)) ||
            (f3 & (RF3_IM_FIRE | RF3_RES_PLAS)) || name_begins(r, "Plasma")) {
            h.note = " resists somewhat.";
            h.dam /= 2;
        }
        break;
    case GF_NUKE:
        h.obv();
        if (f9 & RF9_RES_POIS) {
            h.note = " resists.";
            h.dam = h.resisted(3);
        } else if (f3 & RF3_IM_POIS) {
            h.note = " is immune.";
            h.no_damage();
            h.lore3(RF3_IM_POIS);
        } else if (!rand_int(3)) {
            h.poly = true;
        }
        break;
    case GF_BLIND:
        h.obv();
        h.blind = h.dam;
        h.no_damage();
        break;
    case GF_HOLD:
    case GF_DOMINATE:
        // Not quiet means there is a casting player, so h.p can be read for the admin flags and
        // the id. An admin takes ownership even of the exempt races.
        if (!h.quiet) {
            bool exempt = h.unique() || (f1 & RF1_NEVER_MOVE) || (f9 & RF9_IM_PSI) ||
                          (r->flags7 & RF7_MULTIPLY);
            if (!exempt || h.p->admin_wiz || h.p->admin_dm)
                m->owner = h.p->id;
            h.note = " starts following you.";
        }
        h.no_damage();
        break;
    case GF_UNBREATH: {
        h.obv();
        char sym = (char)r->d_char;
        if ((f3 & (RF3_NONLIVING | RF3_UNDEAD)) || sym == 'A' ||
            (sym == 'U' && (f3 & RF3_DEMON)) || m->r_idx == R_IDX_MORGOTH) {
            h.note = " is immune.";
            h.no_damage();
        } else if (f3 & RF3_IM_POIS) {
            h.note = " resists.";
            h.dam /= 2;
            h.lore3(RF3_IM_POIS);
        } else if (f9 & RF9_RES_POIS) {
            h.note = " resists slightly.";
            h.dam = h.dam * 3 / 4;
        }
        break;
    }
    case GF_WAVE:
        h.obv();
        water_rules(h);
        // The stun is left out for a race with any water protection, even one that only reduces
        // the damage.
        if (!(f9 & RF9_IM_WATER) && !(r->flags7 & RF7_AQUATIC) && !(f3 & RF3_RES_WATE))
            h.stun = h.ring_amount(rand_int(15) + 1);
        break;
    case GF_TELE_TO:
        if (!h.quiet) {
            // The resistance roll is made only for a race with RF3_RES_TELE and without
            // RF9_IM_TELE; all others are pulled. The move changes the grid, which the caller
            // reads afresh.
            bool stays = (f3 & RF3_RES_TELE) && !(f9 & RF9_IM_TELE) && resists_teleport(h);
            if (!stays) {
                h.obv();
                teleport_monster_near_player(h.Ind, h.m_idx);
            }
        }
        h.no_damage();
        break;
    case GF_HAND_DOOM: {
        // Takes 66 to 90 percent of current hit points, so 200 gives 132 to 180. The next two
        // lines keep it at least one point short of the total and not below 0.
        int64_t d = (int64_t)m->hp * (rand_int(25) + 66) / 100;
        d = std::min<int64_t>(d, (int64_t)m->hp - 1);
        h.dam = (int)std::max<int64_t>(d, 0);
        break;
    }
    case GF_STASIS:
        h.obv();
        // The same form of roll as level_test, but against the level of this monster, not of its
        // race.
        if (h.unique() || m->level > rand_int(std::max(1, h.dam - 10)) + 11) {
            h.note = " is unaffected!";
            h.obvious = false;
        } else {
            h.note = " is suspended!";
            h.sleep = 500;
        }
        h.no_damage();
        break;
    case GF_CURSE:
        h.obv();
        // One of three equally likely effects: slowing, confusion or blindness. The first two test
        // the level with a third of the damage as power and do no harm, while the third keeps the
        // full damage as well.
        switch (rand_int(3)) {
        case 0:
            if (h.unique())
                h.note = " is unaffected.";
            else if (!h.level_test(h.dam / 3))
                h.note = " resists.";
            else if (m->speed > SLOW_DOWN_LIMIT) {
                m->speed = (uint8_t)(m->speed - 10);
                h.note = " starts moving slower.";
            } else {
                h.note = " is unaffected.";
            }
            h.no_damage();
            break;
        case 1:
            confusion_spell(h, h.dam / 3);
            break;
        default:
            h.blind = h.dam;
            break;
        }
        break;
    case GF_HEALINGCLOUD:
        if (f3 & RF3_UNDEAD) {
            h.obv();
            h.lore3(RF3_UNDEAD);
            h.note = " crackles in the light.";
            h.note_dies = " evaporates into thin air!";
        } else {
            h.no_damage();
        }
        break;
    case GF_WATERPOISON:
        h.obv();
        if (rand_int(2))
            water_rules(h);
        else
            poison_rules(h);
        break;
    case GF_ICEPOISON:
        h.obv();
        // Water and poison each come up once in five, shards three times in five. The whole damage
        // goes through the one set of rules chosen.
        switch (rand_int(5)) {
        case 1: water_rules(h); break;
        case 3: poison_rules(h); break;
        default: shard_rules(h); break;
        }
        break;
    default:
        // Potion types are tried last, and a type that is not known there either does nothing to
        // the monster.
        if (!potion_rules(h, typ))
            h.no_damage();
        break;
    }
}

// The drain's own rules, after the percentage: the heal of the casting
// player and who is unaffected.
void drain_rules(monster_hit &h, bool marker)
{
    const monster_race_type *r = h.r;
    player_type *p = h.p;
    if (marker && p) {
        // The caster gains 15 percent of the drained amount, so 100 heals 15, up to the maximum.
        // The sum is made in 64 bits because the hit point field is narrow.
        int64_t healed = (int64_t)p->chp + (int64_t)h.dam * 15 / 100;
        p->chp = (int16_t)std::min<int64_t>(healed, p->mhp);
        p->redraw |= PR_HP;
    }
    bool unaffected = false;
    for (uint32_t kind : {RF3_UNDEAD, RF3_NONLIVING})
        if (r->flags3 & kind) {
            h.lore3(kind);
            unaffected = true;
        }
    if (h.unique()) {
        h.lore1(RF1_UNIQUE);
        unaffected = true;
    }
    // ret_dam hands the drained amount back through the player record. It ends up 0 for every
    // monster that counts as unaffected, including those the symbol test below adds.
    if (p)
        p->ret_dam = unaffected ? 0 : h.dam;
    // The test of d_char against 0 is needed because strchr finds the closing zero of the string
    // too, so a race without a symbol would match.
    if (!unaffected && r->d_char && std::strchr("Egv", (char)r->d_char))
        unaffected = true;
    if (unaffected) {
        h.note = " is unaffected!";
        h.obvious = false;
        h.no_damage();
        if (p)
            p->ret_dam = 0;
    }
}

// Follows the monster of the slot to wherever it stands now; false when the
// slot was freed.
bool follow_monster(monster_hit &h, int *y, int *x)
{
    // h.m points at a slot of the monster table, so it stays usable when the monster moves. A race
    // index of 0 marks the slot as free, and then y and x are left as they were.
    if (!h.m->r_idx)
        return false;
    *y = h.m->my;
    *x = h.m->mx;
    return true;
}

} // namespace

// Returns whether the player noticed an effect, not whether the monster was hurt. False also
// covers bad coordinates, an empty grid, the caster's own grid and a player's own pet.
bool project_on_monster(int who, int dist, const worldpos *wpos, int y, int x, int dam, int typ,
                        uint32_t flg)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    // Positive occupants are monster indexes. Values of 0 or below are not monsters and end the
    // call.
    int m_idx = cave[y][x].occupant;
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;

    bool drain_marker = dam == DRAIN_MARKER;
    // The marker is turned into 2 before the distance is applied, and GF_OLD_DRAIN reads that as a
    // percentage: 2 percent at distance 0 and 1 percent at distance 1.
    if (drain_marker)
        dam = 2;
    // Damage thins with distance: 100 becomes 50 at distance 1 and 33 at distance 2, rounded down.
    dam /= dist + 1;

    monster_hit h;
    h.who = who;
    h.m_idx = m_idx;
    h.m = &monster_list[m_idx];
    h.r = monster_race_of(h.m);
    h.dist = dist;
    h.wpos = wpos;
    h.y = y;
    h.x = x;
    h.dam = dam;
    bool player_caster = who <= -1 && who >= -999;
    h.p = player_caster ? player_at_index(-who) : nullptr;
    // A player index that no longer leads to a player stops the call, so below this point a null
    // h.p means the caster is not a player.
    if (player_caster && !h.p)
        return false;
    h.Ind = h.p ? -who : 0;

    if (who > 0 && who == m_idx)
        return false;
    // The owner is tested for being set first, because an id must not match a monster that nobody
    // owns.
    if (h.p && h.m->owner && h.m->owner == h.p->id)
        return false;

    h.seen = h.p && h.p->mon_vis[m_idx];
    h.quiet = !h.p;
    if (h.p && !h.seen && approx_distance(h.p->py, h.p->px, y, x) > QUIET_DISTANCE)
        h.quiet = true;
    // Casters who are not players count as level 25. GF_DISINTEGRATE uses this value when a unique
    // tries to resist.
    h.caster_level = h.p ? h.p->lev : 25;

    const monster_race_type *r = h.r;
    if ((r->flags3 & (RF3_DEMON | RF3_UNDEAD)) || (r->flags2 & RF2_STUPID) ||
        (r->d_char && std::strchr("Evg", (char)r->d_char)))
        h.note_dies = " is destroyed.";
    else
        h.note_dies = " dies.";

    // Half of the projections bounce off, except those flagged to hit the grid or to jump to the
    // target. This happens before the hit is counted and before any effect.
    if ((r->flags2 & RF2_REFLECTING) && rand_int(100) < 50 &&
        !(flg & (PROJECT_GRID | PROJECT_JUMP))) {
        if (h.seen)
            msg_print(h.Ind, "Your attack was deflected.");
        return !h.quiet;
    }

    monsters_hit_count++;
    last_monster_hit_y = y;
    last_monster_hit_x = x;
    // The name is fetched before the effects because polymorph may erase the monster, and its old
    // name is still needed for the message. Without this call it stays "it".
    if (!h.quiet)
        describe_monster(h.Ind, h.name, m_idx, 0);

    // The type is replaced here so that the switch treats it as an ordinary one. Undead burn with
    // the thrown damage; others are healed by 5000, which GF_OLD_HEAL cuts to their maximum.
    if (typ == GF_POTION_HOLY) {
        if (r->flags3 & RF3_UNDEAD) {
            typ = GF_HOLY_FIRE;
        } else {
            typ = GF_OLD_HEAL;
            h.dam = 5000;
        }
    }

    apply_type(h, typ);
    // Must follow apply_type, which has by now turned the percentage into an actual damage that
    // the healing is based on.
    if (typ == GF_OLD_DRAIN)
        drain_rules(h, drain_marker);
    // Some types move the monster; the stage goes on where it stands now.
    if (!follow_monster(h, &y, &x))
        return h.obvious;
    r = h.r = monster_race_of(h.m);

    if (h.unique()) {
        h.poly = false;
        // With this cap a unique can be brought to 0 by another monster but not below, and the
        // death test further down needs a value below 0. With 30 hit points and a damage of 50 it
        // loses 30 and lives.
        if (who > 0)
            h.dam = std::min<int>(h.dam, std::max<int32_t>(h.m->hp, 0));
    }
    // Set before polymorph and the status steps, so their notes replace it if they apply.
    if (h.dam > h.m->hp)
        h.note = h.note_dies;

    // The chance falls with the race level: level 30 changes 60 times in 90, and level 90 or more
    // never does.
    if (h.poly && rand_int(90) + 1 > r->level) {
        int old_race = h.m->r_idx;
        int new_race = poly_r_idx(old_race);
        h.note = " is unaffected!";
        // poly_r_idx answers with the same index when it finds no other race, and then the monster
        // stays as it is with the note set above.
        if (new_race != old_race) {
            h.obv();
            // The old monster must go first so that the grid is free for the new one.
            erase_monster(m_idx, true);
            place_monster_with_company(wpos, y, x, new_race, false, false, 0, 0);
            h.note = " changes!";
            // A changed monster takes no damage from this hit, but requested status changes still
            // reach the new one.
            h.dam = 0;
            // The new monster may have another slot, and placing it may have failed, so the grid
            // is asked again. Index, pointer and race are all replaced together below; mixing old
            // and new would act on the wrong monster.
            int now = cave[y][x].occupant;
            if (now <= 0 || now >= MAX_M_IDX || !monster_list[now].r_idx) {
                if (!h.quiet)
                    msg_print_formatted(h.Ind, "%^s disappears!", h.name);
                return false;
            }
            m_idx = h.m_idx = now;
            h.m = &monster_list[now];
            r = h.r = monster_race_of(h.m);
        }
    }

    if (h.teleport) {
        h.obv();
        if (h.teleport_immune)
            teleport_away_even_immune(m_idx, h.teleport);
        else
            teleport_away(m_idx, h.teleport);
        // Refreshes the coordinates so that the redraw at the end covers the grid the monster
        // landed on.
        follow_monster(h, &y, &x);
        h.note = " disappears!";
    }

    monster_type *m = h.m;
    // Protection is tested against the race the monster has now. A second dose adds half: 40 with
    // a new 25 becomes 52. The cap of 200 keeps the sum within the 8-bit counter.
    if (h.stun && !(r->flags4 & (RF4_BR_SOUN | RF4_BR_WALL)) && !(r->flags3 & RF3_NO_STUN)) {
        h.obv();
        int v;
        if (m->stun) {
            h.note = " is more dazed.";
            v = m->stun + h.stun / 2;
        } else {
            h.note = " is dazed.";
            v = h.stun;
        }
        m->stun = (uint8_t)std::min(v, MONSTER_STATUS_MAX);
    }
    // The protections are the ones that weaken GF_CONFUSION's damage. That case leaves its amount
    // set, and this test is what stops it.
    if (h.conf && !(r->flags3 & RF3_NO_CONF) && !(r->flags4 & (RF4_BR_CONF | RF4_BR_CHAO)) &&
        !(r->flags9 & RF9_RES_CHAOS)) {
        h.obv();
        int v;
        if (m->confusion) {
            h.note = " looks more confused.";
            v = m->confusion + h.conf / 2;
        } else {
            h.note = " looks confused.";
            v = h.conf;
        }
        m->confusion = (uint8_t)std::min(v, MONSTER_STATUS_MAX);
    }
    // Blindness has no counter of its own here and works through confusion. Breathing light or
    // dark alone does not protect in this test; a race needs both.
    if (h.blind) {
        bool both_breaths = (r->flags4 & RF4_BR_LITE) && (r->flags4 & RF4_BR_DARK);
        bool immune = (r->flags2 & (RF2_POWERFUL | RF2_PASS_WALL)) || both_breaths ||
                      (r->flags3 & (RF3_UNDEAD | RF3_NONLIVING | RF3_DEMON | RF3_DRAGON |
                                    RF3_DRAGONRIDER)) ||
                      h.unique() || m->level > 44;
        if (immune) {
            h.note = " is unaffected!";
            h.obvious = false;
        } else {
            h.obv();
            // Raises the counter to the blindness amount instead of adding to it, and leaves a
            // higher value alone. It sees what the confusion step above has just written.
            if (m->confusion < h.blind) {
                h.note = m->confusion > 0 ? " looks more confused." : " looks confused.";
                m->confusion = (uint8_t)std::min(h.blind, MONSTER_STATUS_MAX);
            }
        }
    }
    // Fear adds up in full, while stun and confusion add only half to a running counter.
    if (h.fear)
        m->fear = (uint8_t)std::min(m->fear + h.fear, MONSTER_STATUS_MAX);

    // A who of 0 does not come in here. It takes the other branch, where being quiet means no hit
    // points are lost and only sleep is applied.
    if (!h.p && who != 0) {
        // A monster, a trap, terrain or a lasting effect: no death handling.
        refresh_monster_health(m_idx);
        // Any such hit wakes the monster. A requested sleep is written after the damage, so it
        // survives this line.
        m->sleep = 0;
        if (!(r->flags7 & RF7_NO_DEATH))
            m->hp -= h.dam;
        // Exactly 0 hit points is still alive, which matches the test for the dying note above.
        if (m->hp < 0) {
            erase_monster(m_idx, true);
            return h.obvious;
        }
        if (h.sleep)
            m->sleep = (int16_t)h.sleep;
    } else {
        bool died = false;
        if (!h.quiet) {
            bool fear = false;
            // This call takes the hit points and handles the death, with note_dies as the text. It
            // also reports through fear whether the monster took fright from the wound.
            died = hurt_monster_by_player(h.Ind, m_idx, h.dam, &fear, h.note_dies);
            if (!died) {
                // The literals in the format are split after the \xff byte because a hex escape
                // takes in every hex digit that follows, and the letter e would become part of it.
                // The colour of the number differs for uniques.
                if (h.note && h.seen)
                    msg_print_formatted(h.Ind,
                                        h.unique() ? "%^s%s and takes \xff"
                                                     "e%d \xffwdamage."
                                                   : "%^s%s and takes \xff"
                                                     "g%d \xffwdamage.",
                                        h.name, h.note, h.dam);
                else if (h.dam > 0)
                    message_pain(h.Ind, m_idx, h.dam);
                // Fright counts from either source, the wound or the requested fear, and is shown
                // only for a monster the player sees.
                if ((fear || h.fear) && h.seen) {
                    play_sound(h.Ind, SOUND_FLEE);
                    if (std::strcmp(monster_full_name(m), "Morgoth, Lord of Darkness") == 0)
                        msg_print_formatted(h.Ind, "%^s retreats!", h.name);
                    else
                        msg_print_formatted(h.Ind, "%^s flees in terror!", h.name);
                }
            }
        }
        // The slot may be free by now even if died is false, and writing sleep or redrawing would
        // then touch a monster that is gone.
        if (died || !m->r_idx)
            return h.obvious;
        if (h.sleep)
            m->sleep = (int16_t)h.sleep;
    }

    refresh_monster_visibility(m_idx, false);
    if (!h.quiet)
        redraw_grid_for_level(wpos, y, x);
    return h.obvious;
}

// Looks for another race of similar level. Returning the index it was given means no change, which
// is what uniques and a failed search get.
int16_t poly_r_idx(int32_t r_idx)
{
    // An index outside the table gives 0. A valid index without a race table comes back unchanged.
    if (r_idx <= 0 || r_idx >= MAX_R_IDX || !r_info)
        return (int16_t)(r_idx > 0 && r_idx < MAX_R_IDX ? r_idx : 0);
    const monster_race_type *r = &r_info[r_idx];
    if (r->flags1 & RF1_UNIQUE)
        return (int16_t)r_idx;
    // Each side of the window is 1 to 21 levels wide, most often narrow because of the division.
    // For level 30 with rolls of 12 and 5 the quotient is 2, so the lower bound is 27.
    int low = r->level - (rand_int(20) + 1) / (rand_int(9) + 1) - 1;
    int high = r->level + (rand_int(20) + 1) / (rand_int(9) + 1) + 1;
    for (int tries = 0; tries < 1000; tries++) {
        // Races are picked for a level 5 higher, and the window below does the real limiting. The
        // cap on tries ends the search if few races fit, and a pick of 0 ends it at once.
        int i = pick_monster_race(r->level + 5, 0);
        if (!i)
            break;
        const monster_race_type *n = &r_info[i];
        if (!(n->flags1 & RF1_UNIQUE) && n->level >= low && n->level <= high)
            return (int16_t)i;
    }
    return (int16_t)r_idx;
}
