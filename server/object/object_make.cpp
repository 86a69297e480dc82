/*
 * Turns a wish for loot at a grid into one finished object lying on the floor. Luck first shifts
 * the good and great wishes; then either an artifact is found or a kind is picked, and
 * apply_magic, the stack size, the inscription and the drop follow in that order. Callers steer
 * the work through shared globals, so object_generation_level and the kind filter must hold the
 * wanted values before a call. An artifact is counted as made as soon as it is chosen, which is
 * why a failed drop has to release it again.
 */
#include "object/object_make.h"

#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/object_alloc.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_magic.h"
#include "object/tval.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/towns.h"
#include "world/view.h"

#include <algorithm>

int16_t object_generation_level;
// Each byte is 0x14, that is 20, so no class is favoured over another.
uint32_t default_item_theme = 0x14141414u;
int32_t global_luck;
int32_t generation_kind_filter;
int16_t forced_inscription;

// Picks of one great kind before a small-stack missile is taken after all.
constexpr int GREAT_PICKS = 20;
// Attempts of the level-generation filter before its pick stands.
constexpr int FILTER_ATTEMPTS = 10;

void apply_object_luck(int l, bool *good, bool *great)
{
    if (l < 0) {
        l = std::max(l, -10);
        // B grows as luck worsens: 200 - 181 = 19 at -1 and 200 - 100 = 100 at -10. At -10 a great
        // wish falls to good in 33 of 100 cases and a good one to plain in 50 of 100. The else
        // keeps one call from taking both steps down.
        int B = 200 - 2000 / (10 - l);
        if (*great && rand_int(100) < B / 3) {
            *great = false;
            *good = true;
        } else if (*good && !*great && rand_int(100) < B / 2) {
            *good = false;
        }
    } else if (l > 0) {
        l = std::min(l, 40);
        // G is 5 at luck 1, where both divisions below give 0 and nothing changes. At luck 40 it
        // is 100: a plain wish turns good in 16 of 100 cases and a good one great in 5.
        int G = 200 - 8000 / (l + 40);
        if (!*good && !*great && rand_int(100) < G / 6) {
            *good = true;
        } else if (*good && !*great && rand_int(100) < G / 20) {
            *great = true;
            *good = true;
        }
    }
}

static bool filtered_out_by_level_gen(int k_idx)
{
    const object_kind_type *k = &k_info[k_idx];
    if (k->tval != TV_DRAG_ARMOR)
        return false;
    for (uint8_t sv : SV_DRAG_ARMOR_LEVEL_GEN)
        if (k->sval == sv)
            return false;
    return true;
}

static bool is_small_stack_missile(int k_idx)
{
    const object_kind_type *k = &k_info[k_idx];
    return (k->tval == TV_SHOT || k->tval == TV_ARROW || k->tval == TV_BOLT) &&
           k->sval == SV_AMMO_GLOWING;
}

// A special artifact for the object, or false when the roll gives none.
static bool make_special_artifact(const worldpos *wpos, object_type *o)
{
    if (!a_info || !k_info)
        return false;
    int depth = worldpos_depth(wpos);
    int limit = std::min<int>(max_a_idx, MAX_A_IDX);
    for (int i = 0; i < limit; i++) {
        artifact_type *a = &a_info[i];
        if (!a->name_offset || a->existing)
            continue;
        if (!(a->flags3 & TR3_INSTA_ART) || (a->flags4 & TR4_SPECIAL_GENE))
            continue;
        // An artifact from deeper than this floor passes once in twice the gap: level 10 at depth
        // 7 passes 1 time in 6.
        if (a->level > depth && rand_int(2 * (a->level - depth)) != 0)
            continue;
        // A missed rarity roll ends the whole search, while the other misses only move on to the
        // next index. Low indexes therefore get the first chance.
        if (rand_int(a->rarity) != 0)
            return false;
        int k = find_kind_index(a->tval, a->sval);
        // A row whose kind is missing from the object data cannot be made.
        if (!k)
            continue;
        int klev = k_info[k].level;
        // The kind has its own depth test against the generation level, not the floor: a kind 2
        // levels too deep passes 1 time in 10.
        if (klev > object_generation_level &&
            rand_int(5 * (klev - object_generation_level)) != 0)
            continue;
        prepare_object(o, k);
        o->name1 = (uint8_t)i;
        count_artifact_created(i);
        return true;
    }
    return false;
}

// A kind for an ordinary object; 0 when none qualifies.
static int pick_kind(uint32_t theme, bool good, bool great, int pick_level)
{
    int attempts = generation_kind_filter == 1 ? FILTER_ATTEMPTS : 1;
    int k = 0;
    for (int a = 0; a < attempts; a++) {
        // A good pick is limited by its own hook and ignores the theme.
        if (!good) {
            set_item_theme(theme);
            object_kind_hook = kind_fits_theme;
        } else {
            object_kind_hook = kind_is_good;
        }
        prepare_object_allocation_on_demand();
        if (great) {
            for (int i = 0; i < GREAT_PICKS; i++) {
                k = pick_object_kind(pick_level);
                if (!k || !is_small_stack_missile(k))
                    break;
            }
        } else {
            k = pick_object_kind(pick_level);
        }
        if (!k || generation_kind_filter != 1 || !filtered_out_by_level_gen(k))
            break;
    }
    return k;
}

void place_random_object(const worldpos *wpos, int y, int x, bool good, bool great,
                         bool verygreat, bool nonwinner, uint32_t theme, int luck, int keep)
{
    if (!wpos || !find_level_cave(wpos) || !k_info)
        return;
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    if (worldpos_depth(wpos) == 200 && wpos->wz == 1)
        return;
    if (!cfg.winners_find_randarts)
        nonwinner = true;

    // Added in 64 bits so that two large values cannot overflow before the clamp.
    int64_t l64 = (int64_t)luck + global_luck;
    int l = (int)std::clamp<int64_t>(l64, -10, 40);
    apply_object_luck(l, &good, &great);

    // The extra 10 levels count for the pick of a kind only; apply_magic below gets the plain
    // generation level.
    int pick_level = object_generation_level + ((good || great) ? 10 : 0);

    object_type o;
    clear_object(&o);
    bool special = false;
    bool roll = (good || great) ? rand_int(10) == 0 : rand_int(1000) == 0;
    if (roll && !cfg.arts_disabled && !town_sector_surface(wpos) && nonwinner)
        special = make_special_artifact(wpos, &o);
    if (!special) {
        int k = pick_kind(theme, good, great, pick_level);
        if (!k)
            return;
        prepare_object(&o, k);
    }

    apply_magic(wpos, &o, object_generation_level, true, good, great, verygreat, nonwinner);
    if (!o.k_idx)
        return;

    if (!o.name1) {
        if (o.tval == TV_SPIKE) {
            o.number = (uint8_t)damroll(6, 7);
        } else if (o.tval == TV_SHOT || o.tval == TV_ARROW || o.tval == TV_BOLT) {
            // n is the number of sides on the six dice. At luck -10 it runs from 10 * 7 / 20 = 3
            // to 19 * 7 / 20 = 6, at luck 40 from 287 / 40 = 7 to 560 / 40 = 14, so good luck
            // gives bigger stacks.
            int n;
            if (o.sval == SV_AMMO_GLOWING)
                n = 2;
            else if (l < 0)
                n = (19 - rand_int(-l)) * 7 / 20;
            else
                n = (7 * rand_int(l) + 287) / 40;
            int number = damroll(6, n);
            if (verygreat)
                number *= 2;
            o.number = (uint8_t)std::clamp(number, 1, 255);
        }
    }

    if (forced_inscription)
        o.note = (uint16_t)forced_inscription;
    o.keep_on_floor = (uint8_t)keep;

    // An artifact that found no place may be made again.
    if (drop_object_near(&o, -1, wpos, y, x) == 0 && o.name1 >= 1 && o.name1 <= 254)
        release_artifact(o.name1);
}

void place_random_objects(const worldpos *wpos, int y, int x, int count, bool great,
                          bool verygreat, bool nonwinner)
{
    if (!wpos || !find_level_cave(wpos))
        return;
    for (int i = 0; i < count; i++) {
        // Cleared on each pass, so gifts and rewards may be of any dragon armour kind; it stays 0
        // after the loop.
        generation_kind_filter = 0;
        place_random_object(wpos, y, x, true, great, verygreat, nonwinner, default_item_theme, 0,
                            0);
        remember_grid_for_level(wpos, y, x);
        redraw_grid_for_level(wpos, y, x);
    }
}
