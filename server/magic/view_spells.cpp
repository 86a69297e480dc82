/*
 * Applies an effect to the monsters picked out by a walk over the monster slots. Most spells keep
 * those on the caster's level through monster_on, then narrow them by view, distance, kinship or
 * symbol. The simple view spells differ only in the type and power they give project_los. Both
 * genocides end in genocide_sweep, which needs genocide_forbidden to have passed first, since it
 * uses the level's cave untested, and which charges the caster through genocide_strain and
 * genocide_final_cost.
 */
#include "magic/view_spells.h"

#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "magic/effects.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <cstdio>
#include <cstring>

// How far the noise of a bursting potion or an aggravation carries.
constexpr int WAKE_DISTANCE = 40;
// How near to the caster a mass genocide reaches.
constexpr int MASS_GENOCIDE_REACH = 20;
// The death cause of a genocide's strain.
constexpr const char *GENOCIDE_STRAIN = "the strain of casting Genocide";

namespace {

// The live monster of slot m when it stands on the level, else null.
monster_type *monster_on(int m, const worldpos *wpos)
{
    // The slot number is not checked, so callers keep it from 1 to below both m_max and MAX_M_IDX.
    // An r_idx of 0 marks an empty slot.
    monster_type *m_ptr = &monster_list[m];
    return m_ptr->r_idx && m_ptr->wpos == *wpos ? m_ptr : nullptr;
}

bool in_view_of(const player_type *p, const monster_type *m_ptr)
{
    // The flags are indexed by grid alone and describe the player's own level, so the monster must
    // already have passed monster_on for his position.
    return p->cave_flag[m_ptr->my][m_ptr->mx] & GRID_IN_VIEW;
}

// Sets bypass_invuln for as long as it lives and gives the earlier value
// back on every way out.
struct bypass_invuln_guard {
    // This initializer runs before the constructor body, so it catches the value from before the 1
    // is written. Nested guards therefore unwind correctly, each giving back what it found.
    uint8_t saved = bypass_invuln;
    bypass_invuln_guard() { bypass_invuln = 1; }
    ~bypass_invuln_guard() { bypass_invuln = saved; }
    // Copying is barred because a copy's destructor would write the saved value back a second
    // time, possibly while the first guard should still hold.
    bypass_invuln_guard(const bypass_invuln_guard &) = delete;
    bypass_invuln_guard &operator=(const bypass_invuln_guard &) = delete;
};

// A level whose floor forbids genocide, or one not in memory.
bool genocide_forbidden(const worldpos *wpos)
{
    if (!find_level_cave(wpos))
        return true;
    // The surface has no floor to look up, so a surface level in memory allows genocide, as does a
    // level whose floor is not found.
    const stack_floor_type *floor = wpos->wz ? find_stack_floor(wpos) : nullptr;
    return floor && (floor->flags & LF_NO_GENO);
}

// The caster of a genocide: a player in play, null for a trap or a monster
// (index 0 or less).
player_type *genocide_caster(int Ind) { return Ind > 0 ? player_at_index(Ind) : nullptr; }

// One monster removed by a genocide: the caster feels the strain of it at
// once.
void genocide_strain(int Ind, player_type *p, int m_level, int base)
{
    if (!p)
        return;
    // Level 40 with base 4 rolls 1 to 40 / 8 + 4 = 9 points; the mass form's base 3 makes that 1
    // to 8. An admin_dm caster loses nothing but still gets the redraw and flush below.
    if (!p->admin_dm)
        take_hit(Ind, rand_int(m_level / 8 + base) + 1, GENOCIDE_STRAIN, 0);
    p->redraw |= PR_HP;
    flush_player_state(Ind);
    send_flush(Ind);
}

// The final cost of a genocide that removed anything: half what is left.
void genocide_final_cost(int Ind, player_type *p)
{
    // The strain may already have killed him during the sweep, so death is tested before the last
    // hit is taken.
    if (!p || p->death || p->admin_dm)
        return;
    // The division rounds down: 75 hit points lose 37, and a caster with 1 left loses none.
    take_hit(Ind, p->chp / 2, GENOCIDE_STRAIN, 0);
    p->redraw |= PR_HP;
    flush_player_state(Ind);
}

// Whether a candidate of a genocide shrugs it off: its race level against
// a roll of 1 .. 250.
bool resists_genocide(const monster_race_type *r) { return rand_int(250) + 1 < r->level; }

}  // namespace

bool project_los(int Ind, int typ, int dam)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return false;
    bool noticed = false;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        // The slot is read afresh on each turn, so a monster that an earlier projection removed is
        // passed over.
        monster_type *m_ptr = monster_on(m, &p->wpos);
        if (!m_ptr || !in_view_of(p, m_ptr))
            continue;
        // The player goes in as a negative source number, the same sign convention as the occupant
        // marks. The call comes first in the condition, so monsters are hit even after one
        // projection has been noticed.
        if (project(-Ind, 0, &p->wpos, m_ptr->my, m_ptr->mx, dam, typ,
                    PROJECT_JUMP | PROJECT_KILL | PROJECT_HIDE, ""))
            noticed = true;
    }
    return noticed;
}

// The caster's level as the power of the plain view spells.
static int caster_level(int Ind)
{
    const player_type *p = player_at_index(Ind);
    // The fallback of 0 has no effect on the spells below, because project_los finds the same
    // missing player and returns false.
    return p ? p->lev : 0;
}

bool speed_monsters(int Ind) { return project_los(Ind, GF_OLD_SPEED, caster_level(Ind)); }
bool slow_monsters(int Ind) { return project_los(Ind, GF_OLD_SLOW, caster_level(Ind)); }
bool sleep_monsters(int Ind) { return project_los(Ind, GF_OLD_SLEEP, caster_level(Ind)); }
bool fear_monsters(int Ind) { return project_los(Ind, GF_TURN_ALL, caster_level(Ind)); }
bool stun_monsters(int Ind) { return project_los(Ind, GF_STUN, caster_level(Ind)); }
bool turn_undead(int Ind) { return project_los(Ind, GF_TURN_UNDEAD, caster_level(Ind)); }
// The distance travels in the damage argument, which is how this projection type receives its
// power.
bool banish_evil(int Ind, int dist) { return project_los(Ind, GF_AWAY_EVIL, dist); }
bool turn_all_monsters(int Ind, int dam) { return project_los(Ind, GF_TURN_ALL, dam); }
bool dispel_undead(int Ind, int dam) { return project_los(Ind, GF_DISP_UNDEAD, dam); }
bool dispel_evil(int Ind, int dam) { return project_los(Ind, GF_DISP_EVIL, dam); }
bool dispel_demons(int Ind, int dam) { return project_los(Ind, GF_DISP_DEMON, dam); }
bool dispel_monsters(int Ind, int dam) { return project_los(Ind, GF_DISP_ALL, dam); }

void aggravate_monsters(int Ind, int who)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    bool woke = false, sped = false;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        monster_type *m_ptr = monster_on(m, &p->wpos);
        // Slots start at 1, so a `who` of 0 leaves no monster out.
        if (!m_ptr || m == who)
            continue;
        // The comparison is strict: a sleeper at distance 39 wakes, one at 40 sleeps on. View
        // plays no part in waking, only in the speeding up below.
        if (approx_distance(p->py, p->px, m_ptr->my, m_ptr->mx) < WAKE_DISTANCE &&
            m_ptr->sleep) {
            m_ptr->sleep = 0;
            woke = true;
        }
        // The speed is stored in one byte, hence the cap: base 250 gives 255, not 260. It is
        // worked out from the base speed, so repeated calls do not add up: base 110 goes to 120
        // and stays there.
        int fast = m_ptr->base_speed + 10 > 255 ? 255 : m_ptr->base_speed + 10;
        if (in_view_of(p, m_ptr) && m_ptr->speed < fast) {
            m_ptr->speed = (uint8_t)fast;
            sped = true;
        }
    }
    // One message at most is sent, and speeding up outranks waking when both happened.
    const char *text = sped   ? "You feel a sudden stirring nearby!"
                       : woke ? "You hear a sudden stirring in the distance!"
                              : nullptr;
    if (text) {
        msg_print(Ind, text);
        msg_print_near(Ind, text);
    }
}

void wake_monsters_near(const worldpos *wpos, int y, int x)
{
    // This walks the list of live monsters instead of the slots, so the slot numbers it holds are
    // range-checked before use. It needs no player and sends no message.
    for (int i = 0; i < live_monster_count; i++) {
        int m = live_monster_list[i];
        if (m < 1 || m >= MAX_M_IDX)
            continue;
        monster_type *m_ptr = &monster_list[m];
        if (!m_ptr->r_idx || !(m_ptr->wpos == *wpos))
            continue;
        if (m_ptr->sleep && approx_distance(y, x, m_ptr->my, m_ptr->mx) < WAKE_DISTANCE)
            m_ptr->sleep = 0;
    }
}

void wake_minions(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx < 1 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    const monster_type *caller = &monster_list[m_idx];
    // The race is copied: the governing record of an ego monster is shared.
    const monster_race_type race = *monster_race_of(caller);
    char name[MONSTER_DESC_SIZE];
    describe_monster(Ind, name, m_idx, 0);
    bool friends = race.flags1 & (RF1_FRIEND | RF1_FRIENDS);
    bool unique = race.flags1 & RF1_UNIQUE;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        monster_type *m_ptr = monster_on(m, &p->wpos);
        if (!m_ptr || m == m_idx)
            continue;
        const monster_race_type *r = monster_race_of(m_ptr);
        bool kin;
        // The friends test comes first, so a unique that also has a friends flag calls only its
        // own race. Any other unique calls non-unique monsters of its symbol up to its own level:
        // at level 30 one of level 30 answers, one of level 31 does not. A caller with neither
        // flag wakes nobody.
        if (friends)
            kin = m_ptr->r_idx == caller->r_idx;
        else if (unique)
            kin = m_ptr->r_idx != caller->r_idx && r->d_char == race.d_char &&
                  r->level <= race.level && !(r->flags1 & RF1_UNIQUE);
        else
            kin = false;
        if (kin && approx_distance(caller->my, caller->mx, m_ptr->my, m_ptr->mx) <= race.vision)
            m_ptr->sleep = 0;
    }
    // The kin are already awake by now; a mindless or nonliving caller merely does so without a
    // message.
    if ((race.flags2 & RF2_EMPTY_MIND) || (race.flags3 & RF3_NONLIVING))
        return;
    const char *fmt = nullptr;
    // The first match wins, so an undead dragon roars. In the last test d_char must be nonzero
    // before strchr sees it, because strchr would find a zero in the string's own terminator.
    if (race.flags3 & RF3_DRAGON)
        fmt = "%s roars loudly!";
    else if (race.flags3 & RF3_UNDEAD)
        fmt = "%s moans loudly!";
    else if (race.flags3 & RF3_ANIMAL)
        fmt = "%s makes an alerting sound!";
    else if ((race.flags3 & (RF3_ORC | RF3_TROLL | RF3_GIANT | RF3_DEMON | RF3_DRAGONRIDER)) ||
             (race.d_char && std::strchr("AhHJkpPty", race.d_char)))
        fmt = "%s shouts a command!";
    if (fmt)
        msg_print_formatted(Ind, fmt, name);
}

// The sweep of the genocides: every live monster of the level for which
// `candidate` holds, that does not resist and is not spared by its vault
// grid, is erased; the caster pays for each, then half of what is left. The
// bypass of invulnerability holds for the whole sweep.
template <typename F>
static bool genocide_sweep(int Ind, player_type *p, const worldpos *wpos, int strain_base,
                           bool into_vaults, F &&candidate)
{
    level_cave cave = find_level_cave(wpos);
    // The guard is set before the loop and lives until the return, so it covers both the strain of
    // each removal and the final cost.
    bypass_invuln_guard guard;
    bool removed = false;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        monster_type *m_ptr = monster_on(m, wpos);
        if (!m_ptr)
            continue;
        const monster_race_type *r = monster_race_of(m_ptr);
        // Uniques and races immune to teleportation are dropped before the candidate test and the
        // resistance roll, so no random number is spent on them.
        if ((r->flags1 & RF1_UNIQUE) || (r->flags9 & RF9_IM_TELE) || !candidate(m_ptr, r))
            continue;
        // Resistance compares a roll of 1 to 250 with the race level: level 51 resists 50 rolls in
        // 250, or one in five, level 1 none, and level 251 or more every one.
        if (resists_genocide(r) || ((cave[m_ptr->my][m_ptr->mx].info & CELL_VAULT) && !into_vaults))
            continue;
        // The level is read before the erase, since the slot no longer holds the monster
        // afterwards. It is the monster's own level, whereas the resistance roll uses its race's.
        int level = m_ptr->level;
        erase_monster(m, true);
        removed = true;
        genocide_strain(Ind, p, level, strain_base);
    }
    // A sweep in which everything resisted or was spared costs the caster nothing.
    if (removed)
        genocide_final_cost(Ind, p);
    return removed;
}

bool genocide_aux(int Ind, const worldpos *wpos, int symbol)
{
    player_type *p = genocide_caster(Ind);
    // A positive index without a player is refused, while 0 or less goes on with a null caster,
    // for whom both cost functions return at once.
    if ((Ind > 0 && !p) || !wpos || genocide_forbidden(wpos))
        return false;
    return genocide_sweep(Ind, p, wpos, 4, false,
                          [&](const monster_type *, const monster_race_type *r) {
                              return r->d_char == symbol;
                          });
}

bool genocide(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || genocide_forbidden(&p->wpos))
        return false;
    // A best of 0 can stand for none found because slots start at 1. The strict comparison gives a
    // tie to the lower slot.
    int best = 0, best_d = 0;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        monster_type *m_ptr = monster_on(m, &p->wpos);
        // Only uniques are passed over here. The nearest monster may be out of view, on a vault
        // grid or immune to teleportation: its symbol is still the one chosen, though it may
        // itself survive the sweep.
        if (!m_ptr || (monster_race_of(m_ptr)->flags1 & RF1_UNIQUE))
            continue;
        int d = approx_distance(p->py, p->px, m_ptr->my, m_ptr->mx);
        if (!best || d < best_d) {
            best = m;
            best_d = d;
        }
    }
    if (!best)
        return false;
    return genocide_aux(Ind, &p->wpos, monster_race_of(&monster_list[best])->d_char);
}

bool mass_genocide(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || genocide_forbidden(&p->wpos))
        return false;
    // The distance is measured at each candidate and includes 20 itself. Vault grids are reached
    // only when the caster is an admin_dm.
    return genocide_sweep(Ind, p, &p->wpos, 3, p->admin_dm != 0,
                          [&](const monster_type *m_ptr, const monster_race_type *) {
                              return approx_distance(p->py, p->px, m_ptr->my, m_ptr->mx) <=
                                     MASS_GENOCIDE_REACH;
                          });
}

bool probing(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    bool probed = false;
    for (int m = 1; m < m_max && m < MAX_M_IDX; m++) {
        monster_type *m_ptr = monster_on(m, &p->wpos);
        // Being in view is not enough: mon_vis must also say that the player sees this monster, so
        // an unseen one is not given away.
        if (!m_ptr || !in_view_of(p, m_ptr) || !p->mon_vis[m])
            continue;
        // The heading waits for the first monster found, so a probe that finds none prints nothing
        // at all.
        if (!probed)
            msg_print(Ind, "Probing...");
        probed = true;
        char name[MONSTER_DESC_SIZE];
        describe_monster(Ind, name, m, DESC_INDEFINITE);
        // Blows with no dice are left out: dice of 1d8 and 2d6 give "blows 1d8 2d6", and a monster
        // without any shows the bare word. snprintf gets only the room that remains, so a long
        // list would be cut short and not run past the buffer.
        char blows[8 + MONSTER_BLOWS * 12] = "blows";
        for (const monster_blow_type &b : m_ptr->blow)
            if (b.d_dice) {
                size_t used = std::strlen(blows);
                std::snprintf(blows + used, sizeof blows - used, " %dd%d", b.d_dice, b.d_side);
            }
        // For an RF7_NO_DEATH race the hit points are withheld from the message.
        if (monster_race_of(m_ptr)->flags7 & RF7_NO_DEATH)
            msg_print_formatted(Ind, "%^s (%d) has unknown hp, %d ac, %d speed.", name,
                                m_ptr->level, m_ptr->ac, m_ptr->base_speed);
        else
            msg_print_formatted(Ind, "%^s (%d) has %d hp, %d ac, %d speed.", name, m_ptr->level,
                                (int)m_ptr->hp, m_ptr->ac, m_ptr->speed);
        msg_print_formatted(Ind, "%^s (%d) %s.", name, m_ptr->level, blows);
        reveal_race_flags(m);
    }
    if (probed)
        msg_print(Ind, "That's all.");
    return probed;
}
