// The object stage of a projection, and the projections of shattered
// potions.
#include "magic/project.h"

#include "cmd/pickup.h"
#include "core/message.h"
#include "core/rand.h"
#include "magic/item_damage.h"
#include "magic/teleport.h"
#include "magic/view_spells.h"
#include "object/drop.h"
#include "object/ego.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>

// Tries to find the grid a nexus or gravity move sends an object to.
constexpr int MOVE_TRIES = 10;

namespace {

// The test reads the tval of the object's kind, not the object's own; a kind index outside the
// table counts as no potion.
bool is_potion(const object_type *o)
{
    const object_kind_type *k = (o->k_idx > 0 && o->k_idx < max_k_idx) ? &k_info[o->k_idx] : nullptr;
    return k && k->tval == TV_POTION;
}

bool object_is_cursed(const object_type *o)
{
    return o->ident & IDENT_CURSED;
}

bool fragile(const object_type *o)
{
    return object_kind_is_fragile(o);
}

bool electric(const object_type *o)
{
    return object_kind_conducts(o);
}

// A nexus or gravity move of the object up to `dist` grids away: true when
// it left the grid.
bool move_object(int o_idx, const worldpos *wpos, int y, int x, int dist, level_cave cave,
                 const char *name, bool plural, bool player_caster)
{
    // An anchor around the object's own grid blocks the move before a target is picked.
    if (check_st_anchor(wpos, y, x))
        return false;
    for (int t = 0; t < MOVE_TRIES; t++) {
        // With rand_int(n) running from 0 to n - 1, the offset lies between 1 - dist and dist: for
        // a dist of 15 that is -14 to 15. Picks off the level or on unsuitable ground use up a
        // try, so the move can fail altogether.
        int ny = y + dist - rand_int(2 * dist);
        int nx = x + dist - rand_int(2 * dist);
        if (ny < 1 || ny > MAX_HGT - 2 || nx < 1 || nx > MAX_WID - 2)
            continue;
        int feat = cave[ny][nx].feature;
        if (!feature_has_flag(feat, FF_FLOOR) || feature_is_permanent(feat))
            continue;
        // The list is full: nothing was placed, and the object stays.
        if (drop_object_near(&o_list[o_idx], 0, wpos, ny, nx) == 0)
            return false;
        if (player_caster)
            msg_format_grid_viewers(y, x, wpos, "\xffoThe %s%s", name,
                                    plural ? " disappear!" : " disappears!");
        // The drop placed a copy and left this record alone, so it has to go now, or the object
        // would lie on both grids.
        delete_object_index(o_idx, false);
        return true;
    }
    return false;
}

} // namespace

// Walks the pile once, judges each object against typ and destroys or alters it in place. The
// result turns true only for an effect on an object the casting player had in view.
bool project_on_objects(int Ind, int who, int r, const worldpos *wpos, int y, int x, int dam,
                        int typ)
{
    (void)r;
    (void)dam;
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    // Without a valid player Ind becomes 0 and the effects still happen; only the messages and the
    // player's knowledge are left out.
    player_type *p = (Ind >= 1 && Ind <= 999) ? player_at_index(Ind) : nullptr;
    if (!p)
        Ind = 0;
    bool obvious = false;

    // Bounded by the list's size: a pile can never hold more.
    int this_o = cave[y][x].first_object;
    for (int guard = 0; this_o && guard < MAX_O_IDX; guard++) {
        if (this_o < 1 || this_o >= MAX_O_IDX || !o_list[this_o].k_idx)
            break;
        object_type *o = &o_list[this_o];
        if (object_not_at(o, wpos, x, y))
            return false;
        // The link is read before the effect, since the record may be deleted below.
        int next_o = o->next_object;

        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        bool aware = p && p->obj_vis[this_o];
        char name[OBJECT_NAME_LEN] = "";
        // Without a player the name stays empty. That does no harm, because the messages using it
        // are sent only when aware or player_caster holds.
        if (p)
            describe_object(Ind, name, o, 0, 0);
        bool plural = o->number > 1;
        // Such an object can still be struck, but it is reported as unaffected instead of being
        // deleted.
        bool ignore = o->name1 != 0 || o->name2 == EGO_HOSTILE_TO_ALL;
        bool burns = object_kind_burns(o);
        bool potion = is_potion(o);
        const char *burn_note = potion ? (plural ? " evaporate!" : " evaporates!")
                                       : (plural ? " burn up!" : " burns up!");
        const char *destroyed = plural ? " are destroyed!" : " is destroyed!";
        const char *shatter = plural ? " shatter!" : " shatters!";

        bool affected = false;
        const char *note = nullptr;
        // The cases that destroy only set affected and note, and the deletion follows after the
        // switch. Those that change or move the object leave affected false, so the destruction
        // step passes them by.
        switch (typ) {
        case GF_ELEC:
            if (electric(o) && !(f3 & TR3_IGNORE_ELEC))
                affected = true, note = destroyed;
            break;
        case GF_ACID:
            if (object_kind_corrodes(o) && !(f3 & TR3_IGNORE_ACID))
                affected = true, note = plural ? " melt!" : " melts!";
            break;
        case GF_COLD:
            if (fragile(o) && !(f3 & TR3_IGNORE_COLD))
                affected = true, note = shatter;
            break;
        case GF_FIRE:
            if (burns && !(f3 & TR3_IGNORE_FIRE))
                affected = true, note = burn_note;
            break;
        // Fire is tried first and lightning second, so an object that burns but ignores fire can
        // still be lost if it conducts. GF_METEOR pairs fire and cold in the same way.
        case GF_PLASMA:
            if (burns && !(f3 & TR3_IGNORE_FIRE))
                affected = true, note = burn_note;
            else if (electric(o) && !(f3 & TR3_IGNORE_ELEC))
                affected = true, note = destroyed;
            break;
        case GF_METEOR:
            if (burns && !(f3 & TR3_IGNORE_FIRE))
                affected = true, note = burn_note;
            else if (fragile(o) && !(f3 & TR3_IGNORE_COLD))
                affected = true, note = shatter;
            break;
        case GF_HOLY_ORB:
        case GF_HOLY_FIRE:
            if (object_is_cursed(o))
                affected = true, note = destroyed;
            break;
        case GF_MANA:
            affected = true, note = destroyed;
            break;
        case GF_WATER:
        case GF_WATERPOISON:
            if (object_kind_soaks(o) && !(f5 & TR5_IGNORE_WATER))
                affected = true, note = plural ? " are soaked!" : " is soaked!";
            break;
        // No ignore flag is consulted here: a fragile object that withstands GF_COLD still
        // shatters.
        case GF_SHARDS:
        case GF_SOUND:
        case GF_FORCE:
        case GF_ICE:
        case GF_ICEPOISON:
            if (fragile(o))
                affected = true, note = shatter;
            break;
        case GF_DISINTEGRATE:
        case GF_ROCKET:
            affected = true;
            note = potion ? burn_note : " is pulverized!";
            break;
        case GF_HELL_FIRE:
            if (burns) {
                if (!(f3 & TR3_IGNORE_FIRE))
                    affected = true, note = burn_note;
            } else if (!object_is_cursed(o) && rand_int(100) <= 9) {
                affected = true, note = destroyed;
            }
            break;

        case GF_DISENCHANT: {
            if ((f2 & TR2_RES_DISEN) || o->name1)
                break;
            const object_kind_type *k = &k_info[o->k_idx];
            // Staves and wands lose their whole pval, rods keep it, and other objects with a pval
            // lose one point.
            o->timeout /= 2;
            if (o->tval == TV_STAFF || o->tval == TV_WAND)
                o->pval = 0;
            else if (o->tval != TV_ROD && o->pval)
                o->pval--;
            // The bonuses sink only as far as the kind's own value: with a kind at +2, an object
            // at +3 drops to +2 and stays there.
            if (o->to_h > k->to_h)
                o->to_h--;
            if (o->to_d > k->to_d)
                o->to_d--;
            if (o->to_a > k->to_a)
                o->to_a--;
            break;
        }
        case GF_NEXUS:
        case GF_GRAVITY:
            move_object(this_o, wpos, y, x, typ == GF_NEXUS ? 80 : 15, cave, name, plural,
                        p != nullptr);
            break;
        case GF_KILL_DOOR:
        case GF_KILL_TRAP:
            // Negating pval keeps its size and makes the case apply once: a chest already at zero
            // or below is passed over.
            if (o->tval == TV_CHEST && o->pval > 0) {
                o->pval = -o->pval;
                mark_object_known(o);
                if (aware) {
                    msg_print(Ind, "Click!");
                    obvious = true;
                }
            }
            break;
        case GF_IDENTIFY:
            // Learning the kind needs a player, while the object itself is marked known either
            // way.
            if (p)
                mark_kind_aware(Ind, o);
            mark_object_known(o);
            break;
        default:
            break;
        }

        if (affected) {
            if (aware)
                obvious = true;
            if (ignore) {
                if (aware)
                    msg_print_formatted(Ind, "The %s %s unaffected!", name, plural ? "are" : "is");
            } else {
                if (aware)
                    msg_print_formatted(Ind, "\xffoThe %s%s", name, note);
                // The sval is saved because the record is gone by the time the burst needs it.
                int sval = o->sval;
                // The potion must be deleted before its burst: that projection strikes objects
                // too, and would find the same potion on this grid again.
                delete_object_index(this_o, true);
                if (potion)
                    project_shattered_potion(who, wpos, y, x, sval);
                if (p)
                    redraw_grid_for_level(wpos, y, x);
            }
        }

        // A nested projection (a shattered potion) may have deleted the
        // objects after this one: go on only while the next one still lies
        // here.
        if (next_o && (next_o >= MAX_O_IDX || !o_list[next_o].k_idx ||
                       object_not_at(&o_list[next_o], wpos, x, y)))
            break;
        this_o = next_o;
    }
    return obvious;
}

namespace {

struct potion_burst_type {
    int sval;
    int typ;
    int rad;
    int dice, sides;   // damroll(dice, sides); with sides 0 the damage is dice
};

// Each sval has one row, and a potion without a row breaks with no burst. The rows with typ 0
// still launch a projection, with zero damage.
const potion_burst_type potion_bursts[] = {
    {4, GF_OLD_SLOW, 1, 5, 0},
    {5, GF_OLD_CONF, 2, 10, 5},
    {13, GF_OLD_CONF, 2, 10, 5},
    {6, GF_POIS, 2, 7, 0},
    {7, GF_BLIND, 1, 3, 5},
    {9, GF_OLD_CONF, 1, 3, 5},
    {11, GF_OLD_SLEEP, 2, 3, 5},
    {15, GF_WEAKEN_ALL, 1, 1, 0},
    {16, GF_WEAKEN_BLOWS, 1, 1, 0},
    {17, 0, 2, 0, 0},
    {18, 0, 2, 0, 0},
    {21, 0, 2, 0, 0},
    {43, 0, 2, 0, 0},
    {44, 0, 2, 0, 0},
    {47, 0, 2, 0, 0},
    {49, 0, 2, 0, 0},
    {50, 0, 2, 0, 0},
    {53, 0, 2, 0, 0},
    {19, GF_WEAKEN_ARMOUR, 1, 1, 0},
    {20, GF_WEAKEN_HEALTH, 1, 1, 0},
    {22, GF_ROCKET, 3, 45, 25},
    {23, GF_NETHER, 1, 30, 30},
    {28, GF_POTION_COURAGE, 3, 1, 0},
    {29, GF_OLD_SPEED, 2, 5, 3},
    {32, GF_POTION_HEAL, 1, 2, 10},
    {33, GF_POTION_HEAL, 1, 2, 10},
    {34, GF_OLD_HEAL, 2, 2, 3},
    {35, GF_OLD_HEAL, 2, 4, 3},
    {36, GF_OLD_HEAL, 2, 6, 3},
    {37, GF_OLD_HEAL, 1, 30, 20},
    {38, GF_OLD_HEAL, 2, 10, 10},
    {39, GF_POTION_HOLY, 1, 50, 20},
    {42, GF_RESTORE_BLOWS, 1, 1, 0},
    {45, GF_RESTORE_ARMOUR, 1, 1, 0},
    {46, GF_RESTORE_HEALTH, 1, 1, 0},
    {48, GF_STRENGTHEN_BLOWS, 1, 1, 0},
    {51, GF_STRENGTHEN_ARMOUR, 1, 1, 0},
    {52, GF_STRENGTHEN_HEALTH, 1, 1, 0},
    {55, GF_STRENGTHEN_ALL, 1, 1, 0},
    {59, GF_POTION_EXPERIENCE, 2, 1, 0},
    {61, GF_OLD_HEAL, 2, 15, 10},
};

} // namespace

// The burst keeps the original who, so its results are credited to whoever broke the potion.
// PROJECT_HITS_CASTER lets it strike that player as well.
void project_shattered_potion(int who, const worldpos *wpos, int y, int x, int sval)
{
    for (const potion_burst_type &b : potion_bursts) {
        if (b.sval != sval)
            continue;
        // The monsters are woken ahead of the projection, before it can kill or move them.
        if (sval == SV_POTION_DETONATION)
            wake_monsters_near(wpos, y, x);
        // The rolled figure is doubled for the centre: the row of sval 5 rolls 10d5, so it strikes
        // for 20 to 100, and the fixed 7 of sval 6 becomes 14.
        int dam = b.sides ? damroll(b.dice, b.sides) : b.dice;
        project(who, b.rad, wpos, y, x, 2 * dam, b.typ,
                PROJECT_JUMP | PROJECT_ITEM | PROJECT_KILL | PROJECT_HITS_CASTER, "");
        return;
    }
}
