/*
 * Gives an object the quality that a level and a depth allow. apply_magic rolls a power from -2 to
 * 2, tries for an artifact, and otherwise hands the object to the routine for its class, which may
 * pick egos; the ego record and the level requirement come after that. Artifact and ego picks draw
 * from lists made by kind_reach, which keeps them while the game data holds still. The order and
 * number of random draws shape every later result, so moving a roll changes what a given random
 * sequence produces.
 */
#include "object/object_magic.h"

#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/init.h"
#include "magic/project.h"
#include "object/artifact.h"
#include "object/class_magic.h"
#include "object/ego.h"
#include "object/ego_powers.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "world/towns.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

// weapon_magic picks an index at random and stores the entry in the pval of ammunition. Each
// effect stands here once, so all have the same odds; listing one twice would double its share.
const int16_t ammo_explosion_table[AMMO_EXPLOSION_COUNT] = {
    GF_ELEC,   GF_POIS,    GF_ACID,     GF_COLD,     GF_FIRE,    GF_PLASMA,   GF_LITE,
    GF_DARK,   GF_SHARDS,  GF_SOUND,    GF_CONFUSION, GF_FORCE,  GF_INERTIA,  GF_MANA,
    GF_METEOR, GF_ICE,     GF_CHAOS,    GF_NETHER,   GF_NEXUS,   GF_TIME,     GF_GRAVITY,
    GF_KILL_WALL, GF_AWAY_ALL, GF_TURN_ALL, GF_NUKE,  GF_STUN,   GF_DISINTEGRATE, GF_HELL_FIRE,
};

// Rolls a bonus from 0 to max around a mean of max * level / 128. The remainders of the mean and
// of the deviation are rounded up by chance, so small values of max still grow smoothly with
// level. For max 10 and level 50, b is 500: the mean is 3, or 4 in 116 cases of 128, and the
// deviation is 2 or 3 with even odds.
int16_t roll_magic_bonus(int max, int level)
{
    // Kept below 128 so that the mean cannot pass max; at 127 it comes close to max.
    if (level > 127)
        level = 127;
    if (level < 0)
        level = 0;
    int b = max * level;
    int mean = b / 128;
    if (rand_int(128) < b % 128)
        mean++;
    int deviation = max / 4;
    if (rand_int(4) < max % 4)
        deviation++;
    int value = rand_normal((int16_t)mean, deviation);
    // The normal roll has tails on both sides. What falls outside is moved to the nearer end, so 0
    // is common at low levels and max at high ones.
    if (value < 0)
        value = 0;
    if (value > max)
        value = max;
    return (int16_t)value;
}

// Joins two draws into one 32-bit seed. They are separate statements because C++ does not fix the
// order of calls inside one expression, and the first draw must be the high half.
uint32_t draw_object_seed()
{
    uint32_t high = (uint32_t)rand_int(65535);
    uint32_t low = (uint32_t)rand_int(65535);
    return high * 65536u + low;
}

// A range test on class numbers, as in the two functions below: a new class numbered between the
// ends joins the group without a change here.
static bool is_missile(int tval)
{
    return tval >= TV_SHOT && tval <= TV_BOLT;
}

static bool is_weapon_class(int tval)
{
    return tval == TV_MSTAFF || (tval >= TV_BOOMERANG && tval <= TV_AXE);
}

static bool is_armour_class(int tval)
{
    return tval >= TV_BOOTS && tval <= TV_DRAG_ARMOR;
}

// Null when the kind data is not loaded, or when the kind is 0, negative or past the last one
// read; callers have to test for it.
static const object_kind_type *kind_of(const object_type *o_ptr)
{
    if (!k_info || o_ptr->k_idx <= 0 || o_ptr->k_idx >= max_k_idx)
        return nullptr;
    return &k_info[o_ptr->k_idx];
}

// What the object's kind reaches in the artifact and ego tables, in table
// order: the artifacts of its class and type that an artifact roll may make,
// and the egos that may go on it (the good ones, which have a cost, and the
// others). Which they are follows from the game data alone, so while the
// data holds still (a floor being made) each list of a kind is made once,
// when first asked for; otherwise it is made for the call.
struct kind_reach_type {
    // Zero means not made yet, since a serial of 0 from game_data_fixed_serial never marks a kept
    // list.
    uint32_t serial[2];     // of the artifact list, of the ego lists
    // The class and type each list was made for, held beside the serial because the lists depend
    // on the object's own tval and sval and not on its k_idx.
    uint8_t tval[2], sval[2];
    std::vector<int16_t> artifacts;
    // Indexed by the good argument of choose_ego_type: [0] holds egos with cost 0, [1] those with
    // a cost.
    std::vector<int16_t> egos[2];
};

static bool ego_fits(const ego_item_type *e, const object_type *o_ptr);

// The artifacts an artifact roll may make and the egos with a kind range,
// each by class (tval), in table order: one pass over each table serves
// every kind while the data holds still.
struct reach_by_class_type {
    // One serial for each table, so asking for artifacts does not build the ego lists as well.
    uint32_t serial[2];
    std::vector<int16_t> of_class[2][256];
};

static void list_by_class(reach_by_class_type *c, int which)
{
    for (auto &v : c->of_class[which])
        v.clear();
    if (which == 0) {
        for (int i = 0; a_info && i < max_a_idx && i < MAX_A_IDX; i++) {
            const artifact_type *a = &a_info[i];
            if (a->name_offset && !(a->flags3 & TR3_INSTA_ART) && !(a->flags4 & TR4_SPECIAL_GENE))
                c->of_class[0][a->tval].push_back((int16_t)i);
        }
        return;
    }
    for (int i = 0; e_info && i < max_e_idx && i < MAX_E_IDX; i++) {
        const ego_item_type *e = &e_info[i];
        if (!e->name_offset)
            continue;
        for (int k = 0; k < EGO_KIND_RANGES; k++) {
            int tval = e->kind_tval[k];
            bool listed = false;
            // An ego with two ranges in the same class must enter that class once; a second entry
            // would double its odds in choose_ego_type.
            for (int j = 0; j < k; j++)
                listed |= e->kind_tval[j] == tval;
            // 255 marks an unused range.
            if (tval != 255 && !listed)
                c->of_class[1][tval].push_back((int16_t)i);
        }
    }
}

// Fills one list of r, from the class list when given and from the whole table otherwise. Both
// ways must give the same entries in the same order, because the picks draw by position and walk
// the list in turn.
static void list_kind_reach(const object_type *o_ptr, kind_reach_type *r, int which,
                            const std::vector<int16_t> *of_class)
{
    if (which == 0) {
        r->artifacts.clear();
        if (of_class) {
            for (int i : *of_class)
                if (a_info[i].sval == o_ptr->sval)
                    r->artifacts.push_back((int16_t)i);
            return;
        }
        for (int i = 0; a_info && i < max_a_idx && i < MAX_A_IDX; i++) {
            const artifact_type *a = &a_info[i];
            if (a->name_offset && !(a->flags3 & TR3_INSTA_ART) &&
                !(a->flags4 & TR4_SPECIAL_GENE) && a->tval == o_ptr->tval &&
                a->sval == o_ptr->sval)
                r->artifacts.push_back((int16_t)i);
        }
        return;
    }
    r->egos[0].clear();
    r->egos[1].clear();
    auto offer = [&](int i) {
        const ego_item_type *e = &e_info[i];
        // The comparison gives 0 or 1 and so chooses the list. ego_fits is still needed for a
        // class list, which says nothing about subtypes.
        if (e->name_offset && ego_fits(e, o_ptr))
            r->egos[e->cost != 0].push_back((int16_t)i);
    };
    if (of_class) {
        for (int i : *of_class)
            offer(i);
        return;
    }
    for (int i = 0; e_info && i < max_e_idx && i < MAX_E_IDX; i++)
        offer(i);
}

// which: 0 for the artifacts, 1 for the egos.
static const kind_reach_type *kind_reach(const object_type *o_ptr, int which)
{
    static kind_reach_type kept[MAX_K_IDX];
    // Reused by each call that cannot keep its list, so such a result holds only until the next
    // call of kind_reach.
    static kind_reach_type scratch;
    static reach_by_class_type by_class;
    uint32_t serial = game_data_fixed_serial();
    // Serial 0 means the data may change, so nothing is kept. A kind number outside the array
    // takes the same way.
    if (!serial || o_ptr->k_idx <= 0 || o_ptr->k_idx >= MAX_K_IDX) {
        list_kind_reach(o_ptr, &scratch, which, nullptr);
        return &scratch;
    }
    kind_reach_type *r = &kept[o_ptr->k_idx];
    // A kept list is made again when the data has a new serial or when an object of this kind
    // comes with another class or type.
    if (r->serial[which] != serial || r->tval[which] != o_ptr->tval ||
        r->sval[which] != o_ptr->sval) {
        if (by_class.serial[which] != serial) {
            list_by_class(&by_class, which);
            by_class.serial[which] = serial;
        }
        list_kind_reach(o_ptr, r, which, &by_class.of_class[which][o_ptr->tval]);
        r->serial[which] = serial;
        r->tval[which] = o_ptr->tval;
        r->sval[which] = o_ptr->sval;
    }
    return r;
}

// One artifact roll: a free true artifact of the object's kind, else now and
// then a random artifact. True when the object became one.
static bool roll_artifact(const worldpos *wpos, object_type *o_ptr, int depth, bool nonwinner)
{
    // Leaves before any draw: no artifact is made on the surface of a town sector or out of a
    // stack.
    if (town_sector_surface(wpos) || o_ptr->number != 1)
        return false;
    if (!cfg.arts_disabled && a_info) {
        // Only the artifacts of the object's class and type can be made:
        // the others are passed over without a draw.
        for (int i : kind_reach(o_ptr, 0)->artifacts) {
            artifact_type *a = &a_info[i];
            if (a->existing)
                continue;
            // An artifact above the depth passes once in twice the gap: level 30 at depth 20
            // passes one time in 20. The rarity roll then comes on top.
            if (a->level > depth && rand_int(2 * (a->level - depth)) != 0)
                continue;
            if (rand_int(a->rarity) != 0)
                continue;
            // A winner does not take a true artifact from another player.
            if (!nonwinner)
                return false;
            o_ptr->name1 = (uint8_t)i;
            count_artifact_created(i);
            return true;
        }
    }
    // One roll in 80 goes on to a random artifact. Missiles must also pass a 5 in 100 roll, which
    // makes it one in 1600 for them.
    if (rand_int(80) != 0)
        return false;
    if (is_missile(o_ptr->tval) && rand_int(100) < 95)
        return false;
    o_ptr->name1 = ART_RANDART;
    // Looks for a seed whose record lacks TR1_LIFE when the finder is a nonwinner. If all ten have
    // it, the tenth stays.
    for (int seed = 0; seed < 10; seed++) {
        o_ptr->name3 = draw_object_seed();
        // Must come before the build, and again for each new seed.
        keep_random_artifact_inputs(o_ptr);
        artifact_type rec;
        if (!build_random_artifact(o_ptr, &rec)) {
            // Without a record the object goes back to being ordinary, with neither the artifact
            // mark nor the seed left behind.
            o_ptr->name1 = 0;
            o_ptr->name3 = 0;
            return false;
        }
        if (!nonwinner || !(rec.flags1 & TR1_LIFE))
            return true;
    }
    return true;
}

// The artifact branch: the object takes the record's values. False when the
// object's artifact has no record after all (it is then no artifact).
static void make_artifact_object(object_type *o_ptr, int level, int power)
{
    // Declared out here because a may point to it until the end of the function.
    artifact_type rec;
    const artifact_type *a = nullptr;
    if (o_ptr->name1 == ART_RANDART) {
        // A random artifact ring or amulet first gets the magic of ordinary jewellery. The inputs
        // are then kept again, since the object may have changed after roll_artifact kept them.
        if (o_ptr->tval == TV_AMULET || o_ptr->tval == TV_RING) {
            if (power == 0 && rand_int(100) < 50)
                power = -1;
            apply_jewellery_magic(o_ptr, level, power);
        }
        keep_random_artifact_inputs(o_ptr);
        bool clears_curse = false;
        if (build_random_artifact(o_ptr, &rec, &clears_curse)) {
            a = &rec;
            // The two changes the record stands for, made once: the bonus
            // moves into the record, and the ordinary build lifts the curse.
            if (!(o_ptr->tval == TV_RING && o_ptr->sval == SV_RING_POWER))
                o_ptr->bpval = 0;
            if (clears_curse)
                o_ptr->ident &= (uint8_t)~IDENT_CURSED;
        }
    } else if (a_info && o_ptr->name1 < max_a_idx && a_info[o_ptr->name1].name_offset) {
        a = &a_info[o_ptr->name1];
    }
    if (!a) {
        o_ptr->name1 = 0;
        return;
    }
    determine_level_req(level, o_ptr);
    // Clears the requirement just computed: for every artifact at setting 2 or more, and at 1 only
    // for those with TR4_SPECIAL_GENE.
    if (cfg.arts_level_req >= 2 || (cfg.arts_level_req == 1 && (a->flags4 & TR4_SPECIAL_GENE)))
        o_ptr->level = 0;
    // A true artifact from roll_artifact was counted there, but one whose name1 the caller had set
    // did not pass through that roll.
    ensure_artifact_counted(o_ptr->name1);
    take_artifact_values(o_ptr, a);
    o_ptr->timeout = 0;
    o_ptr->number = 1;
    if (a->cost == 0)
        o_ptr->ident |= IDENT_BROKEN;
}

// The sum is cut to 16 bits without a limit check, so callers must keep their bonuses small.
static void add16(int16_t &v, int add)
{
    v = (int16_t)(v + add);
}

// Power 0 leaves before any draw. Otherwise all four bonuses are rolled before the ego is chosen,
// used or not, so the draws up to that point do not depend on the power.
static void weapon_magic(object_type *o_ptr, int level, int power)
{
    if (power == 0)
        return;
    // h1 and d1 run from 1 to 10, h2 and d2 from 0 to 10, so a power of 2 or -2 moves each value
    // by 1 to 20 in all.
    int h1 = rand_int(5) + 1 + roll_magic_bonus(5, level);
    int d1 = rand_int(5) + 1 + roll_magic_bonus(5, level);
    int h2 = roll_magic_bonus(10, level);
    int d2 = roll_magic_bonus(10, level);
    if (power == 2)
        choose_ego_type(level, o_ptr, true);
    else if (power == -2)
        choose_ego_type(level, o_ptr, false);
    // A TV_MSTAFF can still get an ego above, but no hit or damage bonus.
    if (power > 0 && o_ptr->tval != TV_MSTAFF) {
        add16(o_ptr->to_h, h1);
        add16(o_ptr->to_d, d1);
        if (power == 2) {
            add16(o_ptr->to_h, h2);
            add16(o_ptr->to_d, d2);
        }
    } else if (power < 0) {
        add16(o_ptr->to_h, -h1);
        add16(o_ptr->to_d, -d1);
        if (power == -2) {
            add16(o_ptr->to_h, -h2);
            add16(o_ptr->to_d, -d2);
        }
        // The sum counts, so a weapon whose own bonus outweighs the loss stays uncursed. Digging
        // tools and TV_TOOL objects are never cursed here.
        if (o_ptr->tval != TV_DIGGING && o_ptr->tval != TV_TOOL && o_ptr->to_h + o_ptr->to_d < 0)
            o_ptr->ident |= IDENT_CURSED;
    }
    if (o_ptr->tval == TV_BOW) {
        // The ego may sit in either slot. These floors of 18 come before apply_ego_record, which
        // adds the ego's own bonus and caps the result at 30.
        auto has = [o_ptr](int e) { return o_ptr->name2 == e || o_ptr->name2b == e; };
        if (has(EGO_TRUE_AIM) && o_ptr->to_h < 18)
            o_ptr->to_h = 18;
        if (has(EGO_GREAT_FORCE) && o_ptr->to_d < 18)
            o_ptr->to_d = 18;
    } else if (is_missile(o_ptr->tval)) {
        // Undoes everything above for this type, ego included; with name2 back at 0, apply_magic
        // adds no ego record.
        if (o_ptr->sval == SV_AMMO_GLOWING) {
            o_ptr->name3 = 0;
            o_ptr->name2 = 0;
            o_ptr->name2b = 0;
            o_ptr->pval = 0;
            o_ptr->to_h = 0;
            o_ptr->to_d = 0;
        } else if (power == 1 && !o_ptr->name2 && rand_int(500) + 1 < level + 5) {
            // The chance grows with level: at level 50, 54 of the 500 rolls pass. Only power 1
            // without an ego qualifies, so pval never has to serve both an effect and an ego.
            o_ptr->pval = ammo_explosion_table[rand_int(AMMO_EXPLOSION_COUNT)];
        }
    }
}

// Unlike weapon_magic it goes on at power 0, because the bonuses tied to certain types at the end
// are due to plain pieces too. a1 is 1 to 10 and a2 is 0 to 10.
static void armour_magic(object_type *o_ptr, int level, int power)
{
    int a1 = rand_int(5) + 1 + roll_magic_bonus(5, level);
    int a2 = roll_magic_bonus(10, level);
    if (power == 2)
        choose_ego_type(level, o_ptr, true);
    else if (power == -2)
        choose_ego_type(level, o_ptr, false);
    if (power > 0) {
        add16(o_ptr->to_a, a1);
        if (power == 2)
            add16(o_ptr->to_a, a2);
    } else if (power < 0) {
        add16(o_ptr->to_a, -a1);
        if (power == -2)
            add16(o_ptr->to_a, -a2);
        if (o_ptr->to_a < 0)
            o_ptr->ident |= IDENT_CURSED;
    }
    // Kinds whose bonus comes with the piece itself.
    int t = o_ptr->tval, s = o_ptr->sval;
    if (t == TV_SHIELD && s == 7) {
        o_ptr->bpval = rand_int(2) + 1;
        if (power < 0)
            o_ptr->bpval = -o_ptr->bpval;
    } else if ((t == TV_SHIELD && s == 8) || (t == TV_BOOTS && s == 8)) {
        o_ptr->bpval = -2;
    } else if (t == TV_CLOAK && s == 2) {
        o_ptr->bpval = rand_int(4) + 1;
    } else if (t == TV_CLOAK && s == 7) {
        o_ptr->bpval = rand_int(2) + 1;
    } else if (t == TV_DRAG_ARMOR && s == 6) {
        // Two different breaths of the five.
        int set = 0;
        // Bits already set on the object are skipped without counting, and the limit of 100 tries
        // ends the loop if too few are free.
        for (int tries = 0; tries < 100 && set < 2; tries++) {
            uint8_t bit = (uint8_t)(1 << rand_int(5));
            if (o_ptr->xtra2 & bit)
                continue;
            o_ptr->xtra2 |= bit;
            set++;
        }
    }
}

// Adds the built ego record to the object. It must run once for each object, since a second run
// would add everything again; apply_magic starts each attempt from a clean copy for that reason.
static void apply_ego_record(object_type *o_ptr)
{
    artifact_type e;
    build_ego_powers(o_ptr, &e);
    o_ptr->pval += e.pval;
    add16(o_ptr->ac, e.ac);
    o_ptr->dd = (uint8_t)(o_ptr->dd + e.dd);
    o_ptr->ds = (uint8_t)(o_ptr->ds + e.ds);
    add16(o_ptr->to_a, e.to_a);
    add16(o_ptr->to_h, e.to_h);
    add16(o_ptr->to_d, e.to_d);
    // The halving comes before the cap: 50 becomes 25, not 15. It applies only when both bonuses
    // are positive.
    if (o_ptr->tval == TV_SWORD && o_ptr->sval == SV_SWORD_SPELLBANE && o_ptr->to_h > 0 &&
        o_ptr->to_d > 0) {
        o_ptr->to_h = (int16_t)(o_ptr->to_h / 2);
        o_ptr->to_d = (int16_t)(o_ptr->to_d / 2);
    }
    if (e.flags3 & TR3_CURSED)
        o_ptr->ident |= IDENT_CURSED;
    // No ego makes an object hit or wound by more than 30.
    if (o_ptr->to_h > 30)
        o_ptr->to_h = 30;
    if (o_ptr->to_d > 30)
        o_ptr->to_d = 30;
}

// Lets 64-bit values go to the %d places of the log line.
static int clamp_int(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// Makes the object plain, good, bad, ego or artifact. good forces at least power 1, great forces
// power 2 once the object is good and gives four artifact rolls, okay permits those rolls, and
// verygreat repeats the whole making until the result is worth enough. Artifacts return early,
// without that repetition.
void apply_magic(const worldpos *wpos, object_type *o_ptr, int level, bool okay, bool good,
                 bool great, bool verygreat, bool nonwinner)
{
    if (!wpos || !o_ptr)
        return;
    const object_kind_type *k = kind_of(o_ptr);
    if (!k)
        return;
    // The absolute value makes towers and dungeons count alike. Artifact rolls use this depth, not
    // level.
    int d = std::abs(worldpos_depth(wpos));
    if (!cfg.winners_find_randarts)
        nonwinner = true;
    // The marker has to be recognised before the clamps, which could turn it into an ordinary
    // level.
    if (level == MAGIC_LEVEL_OF_DEPTH)
        level = d;
    if (level > 127)
        level = 127;
    if (level < 0)
        level = 0;

    // Chances in percent. Level 20 gives f1 30 and f2 15: without good or great, 30% are good and
    // 4.5% reach power 2, while 21% are bad and about 3% reach -2.
    int f1 = level + 10 < 75 ? level + 10 : 75;
    int f2 = f1 / 2 < 20 ? f1 / 2 : 20;
    int power = 0;
    if (good || rand_int(100) < f1) {
        power = 1;
        if (great || rand_int(100) < f2)
            power = 2;
    } else if (rand_int(100) < f1) {
        power = -1;
        if (rand_int(100) < f2)
            power = -2;
    }

    int rolls = power == 2 ? 1 : 0;
    if (great)
        rolls = 4;
    // An object that already has an artifact number must not be rolled over with another.
    if (!okay || o_ptr->name1)
        rolls = 0;
    for (int i = 0; i < rolls; i++)
        if (roll_artifact(wpos, o_ptr, d, nonwinner))
            break;

    o_ptr->owner = 0;
    if (o_ptr->name1) {
        make_artifact_object(o_ptr, level, power);
        return;
    }

    if (verygreat)
        server_log("verygreat apply_magic:\n");
    // Each attempt below starts again from this state, so a rejected ego or bonus leaves nothing
    // behind.
    object_type copy = *o_ptr;
    // Drawn once, so all attempts face the same target: at depth 30 it lies between 4600 and 7500.
    // The draw happens even without verygreat.
    int64_t target = d < 60 ? 150 * d + 100 * rand_int(d) + 100 : 100 * rand_int(d) + 9100;
    // At depth 30 this gives 6 attempts, or 10 for missiles. It is at least 2, so the loop body
    // runs; if no attempt is accepted, the last one stays.
    int attempts = is_missile(o_ptr->tval) ? d / 5 + 4 : d / 7 + 2;
    for (int attempt = 0; attempt < attempts; attempt++) {
        *o_ptr = copy;
        int tval = o_ptr->tval;
        if (is_weapon_class(tval)) {
            weapon_magic(o_ptr, level, power);
        } else if (tval == TV_CHEST) {
            determine_level_req(level, o_ptr);
            apply_misc_magic(o_ptr, level, power);
            // A chest leaves here, past the ego record, the cost and curse checks and the worth
            // test.
            return;
        } else if (is_armour_class(tval)) {
            armour_magic(o_ptr, level, power);
        } else if (tval == TV_AMULET || tval == TV_RING) {
            // Half of the jewellery that rolled power 0 is made bad. The copy p keeps power
            // unchanged for the next attempt.
            int p = power;
            if (p == 0 && rand_int(100) < 50)
                p = -1;
            apply_jewellery_magic(o_ptr, level, p);
        } else {
            apply_misc_magic(o_ptr, level, power);
        }
        if (o_ptr->name2 && !o_ptr->name1)
            apply_ego_record(o_ptr);
        determine_level_req(level, o_ptr);
        if (k->cost == 0)
            o_ptr->ident |= IDENT_BROKEN;
        if (k->flags3 & TR3_CURSED)
            o_ptr->ident |= IDENT_CURSED;
        if (!verygreat)
            return;

        int64_t e1 = o_ptr->name2 && e_info && o_ptr->name2 < max_e_idx ? e_info[o_ptr->name2].cost : 0;
        int64_t e2 = o_ptr->name2b && e_info && o_ptr->name2b < max_e_idx ? e_info[o_ptr->name2b].cost : 0;
        char name[OBJECT_NAME_LEN];
        describe_object(0, name, o_ptr, 1, 3);
        int64_t real = compute_real_value(0, o_ptr);
        server_log("dpt %d, dptval %d, egoval %d / %d, realval %d, flags %d (%s)\n", d,
                   clamp_int(target), clamp_int(e1), clamp_int(e2), clamp_int(real),
                   compute_flags_value(o_ptr), name);
        // Missiles are judged by value alone. For the rest one ego cost at the target is enough,
        // or a real value of 300 for each level of depth, which is 9000 at depth 30.
        bool accepted = is_missile(o_ptr->tval) ? real >= d + 150
                                                : e1 >= target || e2 >= target || real >= 300 * (int64_t)d;
        if (accepted)
            break;
    }
    if (verygreat)
        server_log("taken\n");
}

// Stands in for a place when only a depth is known: the town's map square with a third coordinate
// of minus depth, so 12 and -12 both give -12.
void apply_magic_at_depth(int depth, object_type *o_ptr, int level, bool okay, bool good,
                          bool great, bool verygreat, bool nonwinner)
{
    worldpos w{cfg.town_x, cfg.town_y, (int16_t)-std::abs(depth)};
    apply_magic(&w, o_ptr, level, okay, good, great, verygreat, nonwinner);
}

// Both ends of a subtype range count, and one matching range is enough.
static bool ego_fits(const ego_item_type *e, const object_type *o_ptr)
{
    for (int i = 0; i < EGO_KIND_RANGES; i++)
        if (e->kind_tval[i] != 255 && e->kind_tval[i] == o_ptr->tval &&
            o_ptr->sval >= e->kind_min_sval[i] && o_ptr->sval <= e->kind_max_sval[i])
            return true;
    return false;
}

// The level and rarity tests a drawn ego must pass.
static bool ego_passes(const ego_item_type *e, int level)
{
    // An ego above the level passes once in the gap: level 40 at 30 passes one time in 10.
    if (e->level > level && rand_int(e->level - level) != 0)
        return false;
    if (e->rarity_max == 255)
        return false;
    // The comparison includes rarity itself: with rarity 1 and rarity_max 4, the rolls 0 and 1
    // pass, which is half of them.
    return rand_int(e->rarity_max) <= e->rarity;
}

static bool is_warding(int e)
{
    return e >= EGO_WARDING_FIRST && e <= EGO_WARDING_LAST;
}

// Draws fitting egos evenly and keeps the first that passes ego_passes, so an ego's share follows
// its chance to pass. False means that the object stays without one, either because none fits or
// because the tries ran out.
bool choose_ego_type(int level, object_type *o_ptr, bool good)
{
    if (!o_ptr || o_ptr->name1 || o_ptr->name2 || !e_info)
        return false;
    // The egos that fit the object: the good ones (with a cost) or the
    // others.
    const std::vector<int16_t> &candidates = kind_reach(o_ptr, 1)->egos[good];
    int n = (int)candidates.size();
    if (n == 0)
        return false;
    for (int tries = 0; tries < 10 * n; tries++) {
        int c = candidates[rand_int(n)];
        if (!ego_passes(&e_info[c], level))
            continue;
        o_ptr->name2 = (uint8_t)c;
        // The seed is stored with the object; egos marked EP_NO_SEED get 0 instead.
        o_ptr->name3 = (e_info[c].group_powers[0] & EP_NO_SEED) ? 0 : draw_object_seed();
        break;
    }
    if (!o_ptr->name2)
        return false;
    // In 7 cases of 100 a second ego is looked for. Rejected picks use up tries too, and a search
    // without success leaves just the first.
    if (rand_int(100) < 7 && !o_ptr->name2b) {
        for (int tries = 0; tries < 10 * n; tries++) {
            int c = candidates[rand_int(n)];
            if (c == o_ptr->name2)
                continue;
            // A warding against one element gives way to the warding
            // against all four, never pairs with it.
            if (is_warding(o_ptr->name2) && c == EGO_WAYFARERS) {
                // The first ego is replaced without level or rarity tests and keeps its seed; the
                // search then goes on for a partner.
                o_ptr->name2 = (uint8_t)c;
                continue;
            }
            if (o_ptr->name2 == EGO_WAYFARERS && is_warding(c))
                continue;
            // The two egos of an object must differ in before.
            if (e_info[c].before == e_info[o_ptr->name2].before)
                continue;
            if (!ego_passes(&e_info[c], level))
                continue;
            o_ptr->name2b = (uint8_t)c;
            // Both egos share one seed, so a new one is drawn only when the first ego left it at
            // 0.
            if (!(e_info[c].group_powers[0] & EP_NO_SEED) && o_ptr->name3 == 0)
                o_ptr->name3 = draw_object_seed();
            break;
        }
    }
    return true;
}

// What each ego type adds to the level requirement besides its rating.
static int ego_level_addition(int e, int bpval)
{
    // The lists are searched before the special cases, so a number entered in one of them never
    // reaches the rules below. An ego found nowhere adds 15.
    static const uint8_t add5[] = {5, 6, 7, 8, 16, 17, 18, 19, 23, 25, 26, 31, 34, 35, 41, 42,
                                   54, 57, 58, 101, 133, 134, 137, 139, 140, 142, 179, 192};
    static const uint8_t add0[] = {12, 36, 37, 38, 39, 45, 46, 47, 53, 55, 56, 62, 63, 64, 103,
                                   104, 125, 126, 127, 145, 147, 148, 149, 150, 157, 164, 165,
                                   188, 189, 198};
    static const uint8_t add10[] = {49, 50, 51, 59, 135};
    static const uint8_t add30[] = {65, 90, 100};
    for (uint8_t x : add5)
        if (x == e)
            return 5;
    for (uint8_t x : add0)
        if (x == e)
            return 0;
    for (uint8_t x : add10)
        if (x == e)
            return 10;
    for (uint8_t x : add30)
        if (x == e)
            return 30;
    if (e == EGO_WAYFARERS || e == 60)
        return 15 + 2 * bpval;
    if (e == 33)
        return 25;
    return 15;
}

// Sums base and extras, halves the sum, pulls it towards level, then applies special rules. A kind
// of level 20 with an ego rated 10 that adds 15 gives 10 + 25 = 35, halved 17. At level 30 that
// becomes 17 + 13 / 6 = 19, and after the 95 to 105 percent roll 18 or 19.
int16_t determine_level_req(int level, object_type *o_ptr)
{
    if (!o_ptr)
        return 0;
    if (o_ptr->tval == TV_RING && o_ptr->sval == SV_RING_POLYMORPH)
        return o_ptr->level;
    const object_kind_type *k = kind_of(o_ptr);
    int64_t base = k ? k->level / 2 : 0;
    artifact_type rec;
    bool randart = o_ptr->name1 == ART_RANDART;
    if (randart) {
        // If the record cannot be built, the object loses its artifact mark here as well, so
        // callers may find name1 changed.
        if (!build_random_artifact(o_ptr, &rec)) {
            o_ptr->name1 = 0;
            o_ptr->level = 0;
            return 0;
        }
        base = rec.level;
    } else if (o_ptr->name1 && a_info && o_ptr->name1 < max_a_idx) {
        base = a_info[o_ptr->name1].level + 30;
    }
    if (o_ptr->tval == TV_CHEST) {
        // Chests skip the halving, the random factor and the limits.
        o_ptr->level = (int16_t)(base + level / 2);
        return o_ptr->level;
    }

    // What is added from here on is halved later: 70 for a potion raises the outcome by about 35.
    int64_t value = base;
    int t = o_ptr->tval, s = o_ptr->sval;
    int64_t bpval = o_ptr->bpval;
    if (t == TV_POTION) {
        if (s == 38)
            value += 25;
        else if (s >= SV_POTION_GAIN_FIRST && s <= SV_POTION_GAIN_LAST)
            value += 70;
        else if (s == 55 || s == SV_POTION_EXPERIENCE)
            value += 40;
        else if (s == 64)
            value += 20;
    } else if (t == TV_RING) {
        if (s == SV_RING_SPEED)
            value += 2 * bpval;
        else if (s == SV_RING_DUELLIST)
            value += 5 * bpval;
    } else if (t == TV_DRAG_ARMOR) {
        value += (s == 6 || s == 10 || s == 30 || s == 40) ? 20 : 5;
    } else if (t == TV_LITE) {
        if (s == 3)
            value += 35;
        else if (s == 4)
            value += 55;
        else if (o_ptr->name2 || o_ptr->name2b)
            value += 20;
    }
    if ((o_ptr->name2 || o_ptr->name2b) && e_info) {
        if (o_ptr->name2 < max_e_idx)
            value += e_info[o_ptr->name2].rating;
        if (o_ptr->name2b && o_ptr->name2b < max_e_idx)
            value += e_info[o_ptr->name2b].rating;
        value += ego_level_addition(o_ptr->name2, (int)bpval);
    }
    // A negative bpval can bring the sum below zero; the lower limit of 1 below catches that.
    value >>= 1;
    // Closes a sixth of the gap to level, then varies by 5 percent either way. LEVEL_REQ_UNSCALED
    // skips both, and with them the random draw.
    if (level != LEVEL_REQ_UNSCALED)
        value = ((level - value) / 6 + value) * (95 + rand_int(11)) / 100;
    if (value < 1)
        value = 1;
    if (value > 100)
        value = 100;

    // These cases come after the limits of 1 and 100 and may leave them: experience potions get 0,
    // and a speed ring with bpval 10 and a value of 25 gets 39 to 41.
    int64_t result = value;
    if (t == TV_POTION && s == SV_POTION_EXPERIENCE)
        result = 0;
    else if (t == TV_SCROLL && s == 7)
        result = value < 20 ? 20 : value;
    else if (t == TV_SCROLL && s >= 48 && s <= 50)
        result = value < 30 ? 30 : value;
    else if (t == TV_RING && s == SV_RING_SPEED && bpval > 0 && value < bpval + 29)
        result = bpval + 29 + rand_int(3);

    // Flattens high random artifacts: 81 becomes 30 / 3 + 51 = 61.
    if (randart && result > 51)
        result = (result - 51) / 3 + 51;
    // Each step tests the value already lowered by the one before: 57 goes to 56, 55, 54 and ends
    // at 53, while 41 only drops to 40.
    for (int step : {55, 50, 45, 40})
        if (result > step)
            result--;
    // Comes after the steps, which would otherwise take the floor of 51 down again.
    if (randart && (rec.flags1 & TR1_LIFE) && result < 51)
        result = 51 + rand_int(2);
    // A speed ring with a very large bpval can pass the 16-bit range of the level field.
    if (result > INT16_MAX)
        result = INT16_MAX;
    o_ptr->level = (int16_t)result;
    return o_ptr->level;
}
