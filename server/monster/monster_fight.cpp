/*
 * Rolls each of the attacker's blows against the defender's armour and passes the damage of those
 * that hurt to hurt_monster_by_monster, stopping at a kill, for which a pet then earns experience.
 */
#include "monster/monster_fight.h"

#include "core/maintenance.h"
#include "core/message.h"
#include "core/rand.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "player/monster_damage.h"

#include <algorithm>

bool monster_melee_monster(int defender, int attacker)
{
    if (defender <= 0 || defender >= MAX_M_IDX || attacker <= 0 || attacker >= MAX_M_IDX ||
        defender == attacker)
        return false;
    monster_type *m = &monster_list[attacker];
    monster_type *d = &monster_list[defender];
    if (!m->r_idx || !d->r_idx)
        return false;
    const monster_race_type *r = monster_race_of(m);
    if (r->flags1 & RF1_NEVER_BLOW)
        return false;
    int rlev = std::max<int>(r->level, 1);
    int ac = d->ac;
    // Taken before the blows, as a kill may clear the defender's record.
    int xp = monster_race_of(d)->level / 10;
    int16_t d_race = d->r_idx;
    bool died = false;

    for (int slot = 0; slot < MONSTER_BLOWS && !died; slot++) {
        const monster_blow_type &b = m->blow[slot];
        if (!b.method)
            break;
        int power = b.effect == RBE_HURT ? 60 : 0;
        bool hit;
        if (b.effect == RBE_ANY) {
            hit = true;
        } else {
            // Rolls 0 to 4 hit and 5 to 9 miss whatever the armour; otherwise a level 20 hurting
            // blow rolls 1 to 120, and armour 80 stops 60 or less.
            int x = rand_int(100);
            if (x < 5)
                hit = true;
            else if (x < 10)
                hit = false;
            else
                hit = power + 3 * rlev > 0 && 1 + rand_int(power + 3 * rlev) > ac * 3 / 4;
        }
        if (!hit)
            continue;
        int dam = damroll(b.d_dice, b.d_side);
        if (b.effect != RBE_HURT)
            continue;
        // Armour counts up to 150, so it absorbs at most 60%: 100 damage leaves 40.
        dam -= dam * std::min<int>(ac, 150) / 250;
        bool fear = false;
        // A changed race index also ends the round: the slot no longer holds this defender.
        died = hurt_monster_by_monster(attacker, defender, dam, &fear) || d->r_idx != d_race;
    }

    if (died && m->pet && m->r_idx) {
        int owner = find_player_by_id(m->owner);
        if (owner)
            msg_print(owner, "\xffyYour pet killed something!");
        // Noted first because the experience can raise the level at once.
        int before = m->level;
        give_monster_exp(attacker, xp);
        if (owner && m->level > before)
            msg_print(owner, "\xffGYour pet looks more experienced!");
    }
    return true;
}
