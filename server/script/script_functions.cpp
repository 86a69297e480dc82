/*
 * Implements engine functions for scripts that define spells, work out casting levels and odds,
 * and mend players, items, artifacts and towns. Where an index is checked here, a bad one gives a
 * neutral answer (0, -1, 95 or null) or does nothing. spell and school are the bounds-checked
 * lookups that the definitions and the level formula build on. strippable_true_artifact picks the
 * items for the player and floor artifact routines, and swapped_sval does the same for the potion
 * migration. install_script_player_access hands the script host its callbacks for players and
 * messages.
 */
#include "script/script_functions.h"

#include "core/calendar.h"
#include "core/chat.h"
#include "core/enter_game.h"
#include "core/file_transfer.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/examine.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_magic.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/expiry.h"
#include "player/global_events.h"
#include "player/player.h"
#include "player/recall.h"
#include "player/skills.h"
#include "script/script_host.h"
#include "script/script_records.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/worldpos.h"

#include <cstring>
#include <string>

// The lowest failure chance a caster reaches, by his stat index.
static const uint8_t spell_min_fail[STAT_TABLE_SIZE] = {
    99, 99, 99, 99, 99, 50, 30, 20, 15, 12, 11, 10, 9, 8, 7, 6, 6, 5, 5,
    5,  4,  4,  4,  4,  3,  3,  2,  2,  2,  2,  1, 1, 1, 1, 1, 0, 0, 0,
};

// Re-rolls of the hit-point table before the last roll is kept.
constexpr int HP_ROLL_LIMIT = 299;

static int32_t clamp32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32_t)v;
}

static bool valid_slot(int slot)
{
    return slot >= 0 && slot < INVEN_TOTAL;
}

/* The host's view of the players */

static bool player_is_admin(int Ind)
{
    return is_admin(player_at_index(Ind));
}

static const char *player_name_of(int Ind)
{
    const player_type *p = player_at_index(Ind);
    return p ? p->name : nullptr;
}

static void print_to_admins(const char *text)
{
    // The fixed format keeps percent signs in the text from being read as conversions.
    msg_admin("%s", text);
}

void install_script_player_access()
{
    script_set_player_access({player_is_admin, player_name_of, msg_print, print_to_admins});
}

/* Schools and spells */

int16_t new_school(int index, const char *name, int skill)
{
    school_type *s = school(index);
    if (!s)
        return -1;
    script_set_owned_text(&s->name, name);
    s->skill = (int16_t)skill;
    return (int16_t)index;
}

int16_t new_spell(int index, const char *name)
{
    spell_type *s = spell(index);
    if (!s)
        return -1;
    script_set_owned_text(&s->name, name);
    // Only the name and the level are set; the record's other fields keep what they held.
    s->level = 0;
    return (int16_t)index;
}

spell_type *spell(int index)
{
    // A null table or an index outside 0 to max_spells - 1 gives null, which callers must test
    // for.
    return spells && index >= 0 && index < max_spells ? &spells[index] : nullptr;
}

school_type *school(int index)
{
    return schools && index >= 0 && index < max_schools ? &schools[index] : nullptr;
}

int32_t lua_get_level(int Ind, int s, int32_t v, int32_t hi, int32_t lo, int32_t b)
{
    const player_type *p = player_at_index(Ind);
    const spell_type *sp = spell(s);
    if (!p || !sp)
        return 0;
    // Example with skill_level 1, v 5000, hi 50, lo 1 and b 0: L is 5000 and e is 50. A scaled
    // spell skill of 20 then gives 50 * 120 / 100 = 60, so hi is no ceiling.
    int64_t L = (int64_t)v + 100 - 100 * (int64_t)sp->skill_level;
    int64_t e = (int64_t)hi * L / 5000;
    // lo is tested before b is added, so b can't lift a spell over this floor, and a negative b
    // can still bring the final result under lo.
    if (e < lo)
        return lo;
    if (e <= 0)
        return clamp32(e);
    int64_t S = (int16_t)player_skill_scaled(p, SKILL_SPELL, 40);
    return clamp32(((int64_t)hi * (L + b) / 5000) * (S + 100) / 100);
}

int32_t lua_spell_chance(int Ind, int32_t fail, int32_t level, int32_t spell_level, int32_t mana,
                         int32_t current_mana, int stat)
{
    const player_type *p = player_at_index(Ind);
    if (!p || stat < 0 || stat >= STAT_COUNT)
        return 95;
    int ind = p->stat_ind[stat];
    if (ind < 0)
        ind = 0;
    if (ind >= STAT_TABLE_SIZE)
        ind = STAT_TABLE_SIZE - 1;
    int64_t x = fail;
    // Values 156 to 255 are read as a signed byte, -100 to -1: 200 becomes -56.
    if (fail >= 156 && fail <= 255)
        x = fail - 256;
    // Example: fail 40, level 25, spell_level 20 and a stat bonus of 3 give 40 - (15 + 6) = 19.
    // With mana 12 and current_mana 10 the shortage adds 30, making 49, and a light stun makes it
    // 64.
    x -= 3 * ((int64_t)level - spell_level) + 3 * ((int64_t)spell_stat_bonus[ind] - 1);
    // Cut to 0 before the mana penalty, so spare levels can't pay for missing mana.
    if (x < 0)
        x = 0;
    if (mana > current_mana)
        x += 15 * ((int64_t)mana - current_mana);
    if (x < spell_min_fail[ind])
        x = spell_min_fail[ind];
    // Stun comes after the stat's floor and so adds to it: a stun of 50 costs 15, one of 51 costs
    // 25.
    if (p->stun > 50)
        x += 25;
    else if (p->stun)
        x += 15;
    return x > 95 ? 95 : (int32_t)x;
}

/* Messages, notes and files */

void remote_update_lua(int Ind, const char *name)
{
    const player_type *p = player_at_index(Ind);
    if (p && name)
        request_file_checksum(p->conn, name);
}

void lua_s_print(const char *text)
{
    server_log("%s", text ? text : "");
}

void lua_add_anote(const char *text)
{
    for (int i = 0; i < MAX_ADMIN_NOTES; i++) {
        if (admin_notes[i][0])
            continue;
        // The colour conversion edits its text in place, so it works on a copy of the caller's
        // constant string. When every slot is taken the loop ends and the note is dropped; an
        // empty text leaves its slot free.
        std::string copy = text ? text : "";
        convert_color_braces(copy.data());
        std::strncpy(admin_notes[i], copy.c_str(), NOTE_TEXT_SIZE - 1);
        admin_notes[i][NOTE_TEXT_SIZE - 1] = '\0';
        return;
    }
}

const char *lua_get_last_chat_line()
{
    return last_chat_line;
}

const char *lua_get_last_chat_owner()
{
    return last_chat_owner;
}

/* Players */

void lua_count_houses(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int n = 0;
    for (int i = 0; houses && i < num_houses; i++) {
        const house_owner_type *o = houses[i].owner_record;
        // Ids are compared only for player owners, since an owner of another type could hold the
        // same number.
        if (o && o->owner_type == OT_PLAYER && (int64_t)o->owner == p->id)
            n++;
    }
    p->houses_owned = (uint8_t)(n > 255 ? 255 : n);
}

void lua_recalc_char(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || !p->race_ptr || !p->class_ptr)
        return;
    uint8_t d = (uint8_t)(p->race_ptr->r_mhp + p->class_ptr->c_mhp);
    p->hitdie = d;
    p->player_hp[0] = d;
    // The last entry must land within these bounds, ends included: for d 17 they are 100 + 300 *
    // 16 / 8 = 700 and 100 + 500 * 16 / 8 = 1100.
    int64_t low = 100 + 300 * ((int64_t)d - 1) / 8;
    int64_t high = 100 + 500 * ((int64_t)d - 1) / 8;
    for (int roll = 0; roll < HP_ROLL_LIMIT; roll++) {
        // Each entry builds on the one before, starting from player_hp[0], so a new roll rewrites
        // the whole table after that entry.
        for (int i = 1; i < PLAYER_HP_ROLLS; i++)
            p->player_hp[i] = (int16_t)(p->player_hp[i - 1] + 1 + rand_int(d));
        int last = p->player_hp[PLAYER_HP_ROLLS - 1];
        if (last >= low && last <= high)
            return;
    }
    server_log("lua_recalc_char: no hit-point table within bounds after %d rolls; the last is kept\n",
               HP_ROLL_LIMIT);
}

void lua_examine_item(int Ind, const char *name, int slot)
{
    if (!player_at_index(Ind) || !valid_slot(slot) || !name)
        return;
    // The viewer is Ind but the item is the matched player's, hence q's inventory below. A match
    // of 0 or less shows nothing.
    int who = match_player_or_party_name(Ind, name, false);
    if (player_type *q = who > 0 ? player_at_index(who) : nullptr)
        examine_object(Ind, &q->inventory[slot]);
}

void lua_determine_level_req(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (p && valid_slot(slot))
        determine_level_req(-9999, &p->inventory[slot]);
}

/* True artifacts */

static bool strippable_true_artifact(const object_type *o)
{
    return o->k_idx && o->name1 >= 1 && o->name1 <= 254 && !is_spared_true_artifact(o);
}

void lua_strip_true_arts_from_present_player(int Ind, int keep)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Counting comes first because the message needs the total before any item goes; the removal
    // loop below applies the same test.
    int count = 0;
    for (int i = 0; i < INVEN_TOTAL; i++)
        if (strippable_true_artifact(&p->inventory[i]))
            count++;
    if (count == 1)
        msg_print(Ind, "\xffyYour true artifact vanishes into the air!");
    else if (count == 2)
        msg_print(Ind, "\xffyBoth of your true artifacts vanish into the air!");
    else if (count > 2)
        msg_print(Ind, "\xffyYour true artifacts all vanish into the air!");
    // Each pass takes one artifact out; a removed pack slot pulls the later
    // items down, so that slot is looked at again.
    for (int i = 0; i < INVEN_TOTAL; i++) {
        object_type *o = &p->inventory[i];
        if (!strippable_true_artifact(o))
            continue;
        // Done while the slot still holds the artifact: o points into the inventory, so after the
        // removal name1 may belong to another item. A nonzero keep skips the release.
        if (!keep)
            release_artifact(o->name1);
        change_inventory_count(Ind, i, -(int)o->number);
        report_inventory_item(Ind, i);
        bool removed = remove_empty_inventory_item(Ind, i);
        // At slot 0 this makes i -1, and the loop's increment brings it back to 0.
        if (removed && i < INVEN_PACK)
            i--;
    }
    if (count)
        server_log("True-art strip: %s loses %d artifact(s).\n", p->name, count);
}

void lua_check_player_for_true_arts(int)
{
}

void lua_strip_true_arts_from_absent_players()
{
    strip_true_artifacts();
}

void lua_strip_true_arts_from_floors()
{
    int scanned = 0, removed = 0;
    for (int i = 0; i < o_max && i < MAX_O_IDX; i++) {
        if (!o_list[i].k_idx)
            continue;
        scanned++;
        if (strippable_true_artifact(&o_list[i])) {
            delete_object_index(i, true);
            removed++;
        }
    }
    server_log("Scanned %d objects. Removed %d.\n", scanned, removed);
}

void lua_arts_fix(int Ind)
{
    player_type *p = player_at_index(Ind);
    // A missing player fails the loop's first test. Each matching slot is noted once, and spared
    // artifacts are passed over.
    for (int i = 0; p && i < INVEN_TOTAL; i++)
        if (strippable_true_artifact(&p->inventory[i]))
            note_artifact_created(p->inventory[i].name1);
}

/* Monsters, towns, tables */

int32_t lua_get_mon_lev(int r_idx)
{
    if (!r_info || r_idx < 0 || r_idx >= MAX_R_IDX)
        return 0;
    return r_info[r_idx].level;
}

const char *lua_get_mon_name(int r_idx)
{
    if (!r_info || !r_name || r_idx < 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    // Names sit in one text block and the record holds an offset into it, so the caller gets a
    // pointer into that block and must not free it.
    return r_name + r_info[r_idx].name;
}

void lua_towns_treset()
{
    for (int x = 0; x < MAX_WILD_X; x++)
        for (int y = 0; y < MAX_WILD_Y; y++) {
            if (wild_grid[y][x].terrain != TERRAIN_TOWN)
                continue;
            // wild_grid is indexed y first while worldpos takes x first; mixing the two would
            // clear another sector.
            worldpos wpos = {(int16_t)x, (int16_t)y, 0};
            break_anchors_and_clear_level(&wpos);
            // Looked up only after the call above, so the level is freed only if it is still
            // present then.
            if (find_level_cave(&wpos))
                free_level_cave(&wpos);
        }
}

int32_t lua_player_exp(int level, int)
{
    if (level < 2 || level > 99)
        return 0;
    // Level 2 reads entry 1 and level 99 entry 98; level 1 has already been answered with 0.
    return player_exp[level - 1];
}

void lua_fix_spellbooks(int32_t threshold, int32_t amount)
{
    for (int i = 0; i < o_max && i < MAX_O_IDX; i++) {
        object_type *o = &o_list[i];
        // With threshold 50 and amount 3, a pval of 49 stays and 50 becomes 53. A second run would
        // shift the same books again. Only o_list is walked, not player inventories or house
        // stock.
        if (o->k_idx && o->tval == TV_BOOK && o->sval == SV_BOOK_ONE_SPELL && o->pval >= threshold)
            o->pval = clamp32((int64_t)o->pval + amount);
    }
}

/* Global events */

void lua_get_pgestat(int Ind, int entry)
{
    const player_type *p = player_at_index(Ind);
    if (!p || entry < 0 || entry >= MAX_GLOBAL_EVENTS)
        return;
    msg_print_formatted(Ind, "%s: #%d, type %d, signup %ld, started %ld,", p->name, entry,
                        (int)p->global_event_type[entry], (long)p->global_event_signup[entry],
                        (long)p->global_event_started[entry]);
    const int32_t *d = p->global_event_data[entry];
    msg_print_formatted(Ind, "  progress: %ld,%ld,%ld,%ld", (long)d[0], (long)d[1], (long)d[2], (long)d[3]);
}

void lua_start_global_event(int Ind, int type, const char *text)
{
    create_global_event(Ind, type, text ? text : "");
}

/* Item migrations */

// The other kind of a swapped pair, or 0 for an object of no pair.
static uint8_t swapped_sval(const object_type *o)
{
    if (!o->k_idx || o->tval != TV_POTION)
        return 0;
    switch (o->sval) {
    case SV_POTION_GREAT_RESTORATION:
        return SV_POTION_RESTORING_FLESH;
    case SV_POTION_RESTORING_FLESH:
        return SV_POTION_GREAT_RESTORATION;
    case SV_POTION_WELLSPRING:
        return SV_POTION_CLEAR_MIND;
    case SV_POTION_CLEAR_MIND:
        return SV_POTION_WELLSPRING;
    }
    return 0;
}

// The pairs map both ways, so a second pass over the same potion turns it back; a migration must
// reach each item just once.
static void swap_item(object_type *o)
{
    uint8_t to = swapped_sval(o);
    if (!to)
        return;
    o->sval = to;
    // The kind index is found from tval and sval, so it is looked up afresh to keep it in step
    // with the new sval.
    o->k_idx = find_kind_index(TV_POTION, to);
}

void lua_apply_item_changes(int Ind)
{
    // Index 0 stands for the world: house stock, then the object list. It leaves player
    // inventories alone, so each player needs a call with his own index.
    if (Ind == 0) {
        for (int h = 0; houses && h < num_houses; h++)
            for (int i = 0; houses[h].stock && i < houses[h].stock_size; i++)
                swap_item(&houses[h].stock[i]);
        server_log("LUA_APPLY_ITEM_CHANGES done to traditional houses.\n");
        for (int i = 0; i < o_max && i < MAX_O_IDX; i++)
            swap_item(&o_list[i]);
        server_log("LUA_APPLY_ITEM_CHANGES done to world/drel-style houses.\n");
        return;
    }
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    for (int i = 0; i < INVEN_TOTAL; i++)
        swap_item(&p->inventory[i]);
    server_log("LUA_APPLY_ITEM_CHANGES done to player %s\n", p->name);
}
