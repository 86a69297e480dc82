/*
 * Decides what becomes of a character whose death has been called for. kill_player enters
 * carry_out_death, which tries the outcomes in a fixed order: refused by an amulet, survived,
 * revived for the tournament, permanent, or ordinary, the last ending as a fruit bat, a ghost, or
 * a suicide or retirement. The player record carries the state between the steps: alive, ghost,
 * fruit_bat, died_from and deathblow pick the branch and the words. Gold and belongings leave the
 * record before the character is saved and removed, and once end_character has run the record may
 * no longer be there. Resurrection, which costs experience and perhaps a life, and the freeing of
 * houses and owned objects close the code.
 */
#include "player/death.h"

#include "core/bans.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/world_link.h"
#include "data/config.h"
#include "data/player_file.h"
#include "data/scores.h"
#include "data/text_files.h"
#include "magic/effects.h"
#include "magic/mimic.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/drop.h"
#include "object/flavour.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/guild.h"
#include "player/hitpoints.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "player/party_commands.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>
#include <ctime>

// The longest text of a death that goes to the others.
constexpr size_t DEATH_TEXT_SIZE = 1024;
// Random grids tried for a dropped belonging that found no place near the body.
constexpr int DROP_FALLBACK_TRIES = 500;
// Belongings lost (not dropped) at most: pack objects, then equipment.
constexpr int PACK_LOSSES_MAX = 4;
constexpr int EQUIP_LOSSES_MAX = 1;
// A lost object worth more than this is named in the log.
constexpr int64_t LOST_ITEM_LOG_VALUE = 9999;
// A suicide this soon after the character was last seen earns a short ban.
constexpr time_t QUICK_SUICIDE_SECONDS = 60;
constexpr int32_t QUICK_SUICIDE_BAN_MINUTES = 1;
// Teleport distance after a survived death.
constexpr int DEATH_TELEPORT_DISTANCE = 200;
constexpr int16_t DEATH_FOOD = 9999;
// The recall methods of a secured death and of a tournament revival.
constexpr uint8_t RECALL_SECURED_DUNGEON = 7;
constexpr uint8_t RECALL_SECURED_TOWER = 8;
constexpr uint8_t RECALL_TOURNEY = 5;

// Both causes are matched with strcmp against died_from, so whoever writes the cause must use
// exactly these words, capitals included.
static const char *const INSANITY = "Insanity";
static const char *const BAT_POTION = "a potion of Chauve-Souris";

// The result also indexes the three-word tables below, so their order must stay light, medium,
// heavy. A blow is light when it is under 10, or under both a quarter of mhp and 100. With mhp 200
// a blow of 60 fails the quarter (50) but passes the half (100), so it is medium; with mhp 2000 a
// blow of 460 is heavy, although it is less than a quarter, because the cap of 450 is passed.
death_severity death_blow_severity(int32_t deathblow, int mhp)
{
    if (deathblow < 10 || (deathblow < mhp / 4 && deathblow < 100))
        return DEATH_LIGHT;
    // A blow under 30 is never heavy, however few hit points the victim has: 25 against mhp 20
    // comes out medium.
    if (deathblow < 30 || (deathblow < mhp / 2 && deathblow < 450))
        return DEATH_MEDIUM;
    return DEATH_HEAVY;
}

// Up to 50,000 all of it is left. Above that the divisor starts at 100 and grows by one for each
// 4,500 more: 140,000 gives 90,000 / 4,500 + 100 = 120, so 116,666 are left. At 500,000 the
// divisor is 200, which is exactly half and joins the flat halving above without a jump. A
// negative purse counts as 0.
int32_t death_gold_left(int32_t au)
{
    int64_t g = au;
    if (g > 500000)
        g /= 2;
    else if (g > 50000)
        g = g * 100 / ((g - 50000) / 4500 + 100);
    return (int32_t)(g < 0 ? 0 : g);
}

// A name1 of 0 or 255 does not count, so such objects are never handed to release_artifact here.
static bool is_true_artifact(const object_type *o)
{
    return o->name1 >= 1 && o->name1 <= 254;
}

// The surface (wz 0) and a place without a stack both give 0, so callers can test flags without
// looking for a stack first.
static uint32_t stack_flags2(const worldpos *wpos)
{
    if (wpos->wz == 0)
        return 0;
    const level_stack_type *s = find_level_stack(wpos);
    return s ? s->flags2 : 0;
}

// As with stack_flags2, no floor means no flags, never an error.
static uint32_t floor_flags(const worldpos *wpos)
{
    if (wpos->wz == 0)
        return 0;
    const stack_floor_type *f = find_stack_floor(wpos);
    return f ? f->flags : 0;
}

static void clear_bad_effects(int Ind, bool all)
{
    if (all) {
        set_image(Ind, 0);
        set_blind(Ind, 0);
        set_paralyzed(Ind, 0);
        set_confused(Ind, 0);
    }
    set_poisoned(Ind, 0);
    if (all)
        set_stun(Ind, 0);
    set_cut(Ind, 0);
}

// The fraction is cleared too, so that the character stands at exactly mhp.
static void refill_hit_points(player_type *p)
{
    p->chp = p->mhp;
    p->chp_frac = 0;
}

// A kind by class and subtype prepared in o; false, logged, when the data
// files lack it.
static bool prepare_kind(object_type *o, int tval, int sval)
{
    wipe_object(o);
    int k = find_kind_index(tval, sval);
    if (k <= 0) {
        server_log("Death: no object kind (%d, %d); nothing made.\n", tval, sval);
        return false;
    }
    prepare_object(o, k);
    return true;
}

static void own_object(object_type *o, const player_type *p)
{
    o->owner = p->id;
    o->owner_mode = p->mode;
}

// Sends the text to the world server and every other player, unless the dying
// character is a dungeon master who keeps his secret.
static void spread_word(int Ind, const player_type *p, const char *text)
{
    if (is_hidden_dm(p))
        return;
    if (cfg.worldd_pdeath)
        world_send_message(text);
    msg_broadcast(Ind, text);
}

// The line is shown when get_random_line returns 0, its sign of success; on any other result the
// buffer is not trusted and nothing is said.
static void say_last_words(int Ind, const player_type *p)
{
    if (!p->last_words)
        return;
    char line[1024];
    if (get_random_line("death.txt", 0, line) == 0)
        msg_print(Ind, line);
}

// --- Belongings ---

static int inventory_value_slot(const object_type *o) { return o->next_object & 0xff; }

// True means that a may stand before b, which puts higher values first. Empty slots are answered
// before any value is asked for, so get_object_value never sees an empty object. Where the empty
// slots end up does not matter, since the loops after the sort skip them.
static bool compare_by_value(int Ind, void *first, void *, int a, int b)
{
    const object_type *inv = (const object_type *)first;
    if (!inv[a].k_idx)
        return true;
    if (!inv[b].k_idx)
        return false;
    return get_object_value(Ind, &inv[a]) >= get_object_value(Ind, &inv[b]);
}

// Whole objects change places, so the slot number kept in the low byte of next_object travels with
// its object.
static void swap_slots(int, void *first, void *, int a, int b)
{
    object_type *inv = (object_type *)first;
    object_type t = inv[a];
    inv[a] = inv[b];
    inv[b] = t;
}

// Drops the object near the body, or on some free floor grid of the level
// when nothing near takes it. False when it found no place at all.
static bool drop_belonging(const player_type *p, const object_type *o)
{
    if (drop_object_near(o, 0, &p->wpos, p->py, p->px) != 0)
        return true;
    level_cave cave = find_level_cave(&p->wpos);
    // A level size outside 1..MAX_HGT (or MAX_WID) is replaced by the maximum, so rand_int gets a
    // positive range and the grid stays within those bounds.
    int hgt = p->cur_hgt > 0 && p->cur_hgt <= MAX_HGT ? p->cur_hgt : MAX_HGT;
    int wid = p->cur_wid > 0 && p->cur_wid <= MAX_WID ? p->cur_wid : MAX_WID;
    for (int i = 0; cave && i < DROP_FALLBACK_TRIES; i++) {
        int y = rand_int(hgt), x = rand_int(wid);
        const grid_cell_type *c = &cave[y][x];
        // The grid must be floor, not permanent and free of objects. Even then the drop can be
        // refused, and the search goes on with the next random grid.
        if (!feature_has_flag(c->feature, FF_FLOOR) || feature_is_permanent(c->feature) ||
            c->first_object)
            continue;
        if (drop_object_near(o, 0, &p->wpos, y, x) != 0)
            return true;
    }
    server_log("Death: %s's belonging found no grid in %d tries; it is gone.\n", p->name,
               DROP_FALLBACK_TRIES);
    return false;
}

// The gold becomes an object in the overflow slot (or, when that slot is
// taken, falls with the rest); a newcomer's gold is simply gone.
static void leave_gold(player_type *p)
{
    // A suicide or a retiring winner (alive is 0) keeps his gold in the record; this is for the
    // killed.
    if (!p->alive || !p->au)
        return;
    int32_t left = death_gold_left(p->au);
    // Taken away before the exits below, so the purse is empty even when no gold object can be
    // made or the newcomer's gold is dropped from the game.
    p->au = 0;
    object_type gold;
    if (!prepare_kind(&gold, TV_GOLD, SV_GOLD_GOLD))
        return;
    own_object(&gold, p);
    if (p->max_plv < cfg.newbies_cannot_drop)
        return;
    gold.pval = left;
    // shed_belongings runs next and walks this slot too, so the gold falls with the other objects.
    // The slot lies outside both the pack and the equipment ranges tested there, so the gold
    // cannot be picked for a random loss.
    object_type *slot = &p->inventory[INVEN_PACK];
    if (slot->k_idx) {
        // The overflow slot holds an object of its own: the gold is not
        // written over it, it goes to the floor.
        drop_belonging(p, &gold);
        return;
    }
    *slot = gold;
}

// Every object of the inventory is lost, dropped, released or (for a
// suicide) kept, the most valuable first.
static void shed_belongings(int Ind, player_type *p)
{
    object_type *inv = p->inventory;
    // The original slot is noted in the low byte of next_object, with the high byte kept, because
    // the sort below destroys the order. One byte is enough only while INVEN_TOTAL is at most 256.
    for (int i = 0; i < INVEN_TOTAL; i++)
        inv[i].next_object = (uint16_t)((inv[i].next_object & 0xff00) | (uint16_t)i);
    // The hooks are shared globals, so they are set right before the sort that uses them.
    sort_compare_hook = compare_by_value;
    sort_swap_hook = swap_slots;
    sort_with_hooks(Ind, inv, nullptr, INVEN_TOTAL);

    int pack_lost = 0, equip_lost = 0;
    // For administrators, invalid characters and newcomers below the level limit nothing reaches
    // the floor: every object that gets as far as the vanish test is destroyed.
    bool vanishes_all = p->admin_wiz || p->admin_dm || p->inval ||
                        p->max_plv < cfg.newbies_cannot_drop;
    for (int i = 0; i < INVEN_TOTAL; i++) {
        object_type *o = &inv[i];
        if (!o->k_idx)
            continue;
        // After the sort i is where the object lies now and s is where it was worn or carried.
        // Calls that change the inventory need i; the choice between pack and equipment needs s.
        int s = inventory_value_slot(o);
        // A suicide keeps his ordinary objects. A true artifact is destroyed and released when
        // hoarding is forbidden or he leaves from Valinor; otherwise it goes on through the same
        // loss and drop as after a killing.
        if (!p->alive) {
            if (!is_true_artifact(o))
                continue;
            bool valinor = p->wpos.wz == 1 && worldpos_depth(&p->wpos) == VALINOR_DEPTH;
            if (cfg.anti_arts_hoard || valinor) {
                release_artifact(o->name1);
                change_inventory_count(Ind, i, -(int)o->number);
                wipe_object(o);
                continue;
            }
        }
        bool lost = false;
        // Each pack object has a 15 % chance of being lost until four are gone, each worn one 10 %
        // until one is gone. As the most valuable come first, they face the rolls before the
        // limits are reached.
        if (s < INVEN_PACK && pack_lost < PACK_LOSSES_MAX && rand_int(100) < 15) {
            lost = true;
            pack_lost++;
        } else if (s >= INVEN_WIELD && equip_lost < EQUIP_LOSSES_MAX && rand_int(100) < 10) {
            lost = true;
            equip_lost++;
        }
        bool vanish = vanishes_all || o->name1 == ART_MORGOTH ||
                      o->name1 == ART_GROND || lost;
        // Only losses by chance are logged, not those of characters whose belongings all vanish
        // anyway.
        if (lost && !vanishes_all && compute_real_value(Ind, o) > LOST_ITEM_LOG_VALUE) {
            char name[OBJECT_NAME_LEN];
            describe_object(Ind, name, o, 1, 3);
            server_log("item_lost: %s (slot %d)\n", name, s);
        }
        if (vanish) {
            // An artifact is released when its object is destroyed. One that is dropped still
            // exists and must stay claimed, or a second could appear.
            if (is_true_artifact(o))
                release_artifact(o->name1);
        } else {
            // What falls from a dead character belongs to whoever finds it.
            object_type drop = *o;
            // The copy still carries the slot number in this field, where a floor object keeps its
            // link to another object, so it has to be cleared before the drop.
            drop.next_object = 0;
            drop.owner = 0;
            drop.keep_on_floor = 1;
            drop_belonging(p, &drop);
        }
        // Done whether or not the drop found a grid, so the object cannot stay in the inventory as
        // well as on the floor. The count is read from the object, so this comes before the wipe.
        change_inventory_count(Ind, i, -(int)o->number);
        wipe_object(o);
    }
    // What a suicide keeps goes back to its place in order: the pack packed
    // from the top, the equipment in its own slots.
    object_type kept[INVEN_TOTAL];
    std::memset(kept, 0, sizeof kept);
    for (int i = 0; i < INVEN_TOTAL; i++)
        if (inv[i].k_idx) {
            object_type o = inv[i];
            // Each slot number was given out once, so no two objects can land in the same place.
            kept[inventory_value_slot(&o)] = o;
        }
    // The counts and the weight are built anew from what is left, because the changes above were
    // made at sorted positions that say nothing about pack or equipment. After a killing the
    // inventory is empty and all three stay 0.
    p->inven_cnt = 0;
    p->equip_cnt = 0;
    p->total_weight = 0;
    for (int i = 0; i < INVEN_TOTAL; i++) {
        inv[i] = kept[i];
        inv[i].next_object = 0;
        if (!inv[i].k_idx)
            continue;
        p->total_weight += inv[i].weight * inv[i].number;
        if (i < INVEN_PACK)
            p->inven_cnt++;
        else if (i >= INVEN_WIELD)
            p->equip_cnt++;
    }
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->update |= PU_RECALC_BONUS;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

// The gold must come first: it is put into the overflow slot for shed_belongings to drop.
static void leave_belongings(int Ind, player_type *p)
{
    leave_gold(p);
    shed_belongings(Ind, p);
}

// --- Leaving the world ---

// Houses, kill quest, owned objects, party and guild go.
static void give_up_holdings(int Ind, player_type *p)
{
    release_owned_houses(p->id, OT_PLAYER);
    if (p->quest_id)
        abandon_kill_quest(p->quest_id);
    p->quest_id = 0;
    orphan_player_objects(p->id);
    // Set before the party and the guild are left, so that both calls find him already marked
    // dead.
    p->death = 1;
    if (p->party)
        leave_party(Ind);
    if (p->guild)
        leave_guild(Ind);
}

// The level's player count goes down only when its depth is below preserve_death_level; from that
// depth on the count is left as it stands.
static void leave_level(const player_type *p)
{
    if (worldpos_depth(&p->wpos) < cfg.preserve_death_level)
        adjust_level_players(&p->wpos, -1, true);
}

// The dead character's file is queued first, so that the panic save or an
// orderly stop writes it before anything after it; then the score, then the
// connection closes and he leaves the table, with or without a connection.
// The save writer puts the file in place while the game goes on.
static void end_character(int Ind, player_type *p, const char *reason)
{
    remove_player_id_by_name(p->name);
    if (!queue_player_save(Ind))
        server_log("Character %s could not be saved at death\n", p->name);
    // The score is entered through Ind, so it has to be made while he is still in the table.
    // Everlasting characters and those marked noscore get none.
    if (!p->noscore && !(p->mode & MODE_EVERLASTING))
        add_death_score(Ind);
    if (flush_player_packets(Ind) == 3)
        return;   // the write failed: the connection is already gone with him
    if (p->conn >= 0)
        destroy_connection(p->conn, reason);
    // Closing the connection can already have taken him out of the table. The pointer is only
    // compared here, not followed, since the record behind it may be gone.
    if (player_at_index(Ind) != p)
        return;
    // No live connection: he still leaves the world, saved as he is.
    if (!queue_player_save(Ind))
        server_log("Character %s could not be saved at death\n", p->name);
    remove_player_from_table(Ind);
}

// --- The kinds of death ---

static const char *const SEVERITY_VERBS[] = {"killed", "annihilated", "vaporized"};

// The permanent end has three wordings: a ghost destroyed, a mind destroyed by insanity (which
// goes before the ghost's), and a plain killing. Afterwards the order is fixed: announce, shed the
// belongings, give up the holdings, leave the level, and last of all end the character.
static void permanent_death(int Ind, player_type *p, const char *title)
{
    // The causes are copied, so the texts, the log and the closing reason agree whatever the calls
    // in between do to the record.
    char killer[sizeof p->died_from];
    format_to_buffer(killer, sizeof killer, "%s", p->died_from);
    char really[sizeof p->really_died_from];
    format_to_buffer(really, sizeof really, "%s", p->really_died_from);
    bool insanity = !std::strcmp(killer, INSANITY);
    // These two causes say little by themselves, so the log adds really_died_from for them.
    bool it = !std::strcmp(killer, "It") || insanity;
    death_severity sev = death_blow_severity(p->deathblow, p->mhp);
    char text[DEATH_TEXT_SIZE];

    if (p->ghost && !insanity) {
        // The colour code is split from its letter because a hex escape in C++ swallows every hex
        // digit after it: "\xffa" would be read as one number too large for a char, while "\xff"
        // "a" ends the escape at the quote. Letters such as R or o need no split.
        msg_print_formatted(Ind, "\xff" "a**\xff" "rYour ghost was destroyed by %s.\xff" "a**", killer);
        if (cfg.unikill_format)
            format_to_buffer(text, sizeof text,
                             "\xff" "a**\xff" "r%s %s's (%d) ghost was destroyed by %s.\xff" "a**", title,
                             p->name, p->lev, killer);
        else
            format_to_buffer(text, sizeof text,
                             "\xff" "a**\xff" "r%s's (%d) ghost was destroyed by %s.\xff" "a**", p->name,
                             p->lev, killer);
        server_log("%s's (%d) ghost was destroyed by %s for %d damage on %d, %d, %d.\n", p->name,
                   p->lev, killer, p->deathblow, p->wpos.wx, p->wpos.wy, p->wpos.wz);
        if (it)
            server_log("(%s's ghost was really destroyed by %s.)\n", p->name, really);
        say_last_words(Ind, p);
    } else if (insanity) {
        msg_print(Ind, "\xffRYou die.");
        msg_print(Ind, "\xff" "a**\xff" "rYou have been destroyed by \xff" "oI\xff" "Gn\xff" "bs\xff"
                       "Ba\xff" "sn\xff" "Ri\xff" "vt\xff" "yy\xff" "r.\xff" "a**");
        if (cfg.unikill_format)
            format_to_buffer(text, sizeof text,
                             "\xff" "a**\xff" "r%s %s (%d) was destroyed by \xff" "m%s\xff" "r.\xff" "a**",
                             title, p->name, p->lev, killer);
        else
            format_to_buffer(text, sizeof text,
                             "\xff" "a**\xff" "r%s (%d) was destroyed by \xff" "m%s\xff" "r.\xff" "a**",
                             p->name, p->lev, killer);
        server_log("%s (%d) was destroyed by %s for %d damage at %d, %d, %d.\n", p->name, p->lev,
                   killer, p->deathblow, p->wpos.wx, p->wpos.wy, p->wpos.wz);
        server_log("(%s was really destroyed by %s.)\n", p->name, really);
        if (std::strstr(p->died_from, "Farmer Maggot's dog") && rand_int(100) < 50) {
            msg_broadcast(Ind, "Suddenly a thought comes to your mind:");
            msg_broadcast(0, "Who let the dogs out?");
        } else {
            say_last_words(Ind, p);
        }
        // Sent before leave_belongings empties the inventory. The branch of the destroyed ghost
        // sends none.
        send_chardump(Ind);
    } else {
        msg_print(Ind, "\xffRYou die.");
        // The final enemy has words of his own; everyone else's follow the blow.
        static const char *const boss_verbs[] = {"wasted", "crushed", "shredded", "torn up",
                                                 "crushed"};
        // The table of five belongs to the final enemy alone; every other killer gets the verb of
        // the blow's severity.
        const char *verb = !std::strcmp(killer, FINAL_BOSS_NAME) ? boss_verbs[rand_int(5)]
                                                                 : SEVERITY_VERBS[sev];
        msg_print_formatted(Ind, "\xff" "a**\xff" "rYou have been %s by %s.\xff" "a**", verb, killer);
        if (cfg.unikill_format)
            format_to_buffer(text, sizeof text, "\xff" "a**\xff" "r%s %s (%d) was %s by %s.\xff" "a**",
                             title, p->name, p->lev, verb, killer);
        else
            format_to_buffer(text, sizeof text,
                             "\xff" "a**\xff" "r%s (%d) was %s and destroyed by %s.\xff" "a**",
                             p->name, p->lev, verb, killer);
        server_log("%s (%d) was killed and destroyed by %s for %d damage at %d, %d, %d.\n", p->name,
                   p->lev, killer, p->deathblow, p->wpos.wx, p->wpos.wy, p->wpos.wz);
        if (it)
            server_log("(%s was really killed and destroyed by %s.)\n", p->name, really);
        say_last_words(Ind, p);
        send_chardump(Ind);
    }

    world_announce_player(Ind, 0, 1);
    spread_word(Ind, p, text);

    leave_belongings(Ind, p);
    give_up_holdings(Ind, p);
    leave_level(p);

    char reason[160];
    format_to_buffer(reason, sizeof reason, "Killed by %s (%ld pts)", killer,
                     (long)compute_score(Ind));
    // The record may be gone when this returns, so nothing may follow that uses p.
    end_character(Ind, p, reason);
}

// The objects a new ghost leaves where he fell, and the note he finds.
static void leave_remains(int Ind, player_type *p)
{
    // The name's size already counts its terminator, and "# of " adds five characters, so the
    // longest name fits with three bytes to spare.
    char inscription[sizeof p->name + 8];
    format_to_buffer(inscription, sizeof inscription, "# of %s", p->name);
    // A result of 0 or less means that no string was stored; the bones then get note 0, no
    // inscription.
    int16_t note = intern_string(inscription);
    static const uint8_t bones[] = {SV_CURIOSITY_RIB, SV_CURIOSITY_SKULL, SV_CURIOSITY_SKULL,
                                    SV_CURIOSITY_SKULL};
    for (uint8_t sval : bones) {
        object_type o;
        if (!prepare_kind(&o, TV_CURIOSITY, sval))
            continue;
        mark_object_known(&o);
        mark_kind_aware(Ind, &o);
        own_object(&o, p);
        o.level = 0;
        o.note = note > 0 ? (uint16_t)note : 0;
        o.keep_on_floor = 0;
        drop_object_near(&o, 0, &p->wpos, p->py, p->px);
    }
}

// Called after leave_belongings, so the parchment put into the pack at the end is not dropped with
// the rest. The hit points are refilled once the ghost flag is set.
static void become_ghost(int Ind, player_type *p)
{
    if (p->body_monster)
        polymorph_into_form(Ind, 0, true);
    p->black_breath = 0;
    clear_bad_effects(Ind, true);
    if (!p->sensible_life)
        p->food = DEATH_FOOD;
    if (p->death_in_progress)
        recompute_sanity(Ind);
    msg_print(Ind, "\xffRYou die.");
    static const char *const words[] = {"\xffRYou have been killed by %s.",
                                        "\xffRYou have been annihilated by %s.",
                                        "\xffRYou have been vaporized by %s."};
    msg_print_formatted(Ind, words[death_blow_severity(p->deathblow, p->mhp)], p->died_from);
    say_last_words(Ind, p);
    send_chardump(Ind);
    p->ghost = 1;
    // The bones are dropped at p->py and p->px, so this must come before the teleport, or they
    // would lie where the ghost arrives instead of where he fell.
    leave_remains(Ind, p);
    refill_hit_points(p);
    teleport_player(Ind, DEATH_TELEPORT_DISTANCE);
    object_type note;
    if (prepare_kind(&note, TV_PARCHMENT, SV_PARCHMENT_BEYOND_VEIL)) {
        mark_object_known(&note);
        own_object(&note, p);
        note.level = 1;
        carry_into_pack(Ind, &note);
    }
    p->word_recall = 0;
}

static void suicide_leaves(int Ind, player_type *p)
{
    give_up_holdings(Ind, p);
    p->deathblow = 0;
    leave_level(p);
    // Mode 0 bans nobody and a mode above 1 bans every suicide. Mode 1 bans just a character
    // without experience who was last seen within 60 seconds: 45 seconds ago earns the ban, 61
    // does not, and an unknown time (0) does not either. Administrators are exempt.
    if (!p->admin_wiz && !p->admin_dm && cfg.quit_ban_mode) {
        bool ban = cfg.quit_ban_mode > 1;
        if (cfg.quit_ban_mode == 1 && p->max_exp == 0) {
            // Looked up by id now, because end_character takes him out of the id table.
            time_t laston = player_id_laston(p->id);
            ban = laston > 0 && std::time(nullptr) - laston <= QUICK_SUICIDE_SECONDS;
        }
        // The ban goes through the connection, so it has to be made before end_character closes
        // it.
        if (ban)
            ban_connection(Ind, QUICK_SUICIDE_BAN_MINUTES);
    }
    world_announce_player(Ind, 0, 1);
    end_character(Ind, p, "Committed suicide");
}

static void ordinary_death(int Ind, player_type *p)
{
    char text[DEATH_TEXT_SIZE];
    // A fruit_bat of -1 means that this death turns him into a bat: he keeps his gold and
    // belongings, does not become a ghost, and the field ends as 2.
    bool bat = p->fruit_bat == -1;
    bool it = !std::strcmp(p->died_from, "It") || !std::strcmp(p->died_from, INSANITY);
    if (bat) {
        format_to_buffer(text, sizeof text, "\xffo%s was turned into a fruit bat by %s!", p->name,
                         p->died_from);
    } else if (!p->alive && !p->total_winner) {
        format_to_buffer(text, sizeof text, "\xff" "D%s committed suicide.", p->name);
        server_log("%s (%d) committed suicide.\n", p->name, p->lev);
    } else if (!p->alive) {
        // total_winner separates retirement from suicide in these texts, so it is cleared only
        // after they are made.
        bool valinor = p->wpos.wz == 1 && worldpos_depth(&p->wpos) == VALINOR_DEPTH;
        format_to_buffer(text, sizeof text,
                         valinor ? "\xffvThe unbeatable %s has retired to the shores of valinor."
                                 : "\xffvThe unbeatable %s has retired to a warm, sunny climate.",
                         p->name);
        server_log("%s (%d) committed suicide. (Retirement)\n", p->name, p->lev);
    } else {
        static const char *const words[] = {"\xffr%s (%d) was killed by %s",
                                            "\xffr%s (%d) was annihilated by %s",
                                            "\xffr%s (%d) was vaporized by %s."};
        format_to_buffer(text, sizeof text, words[death_blow_severity(p->deathblow, p->mhp)],
                         p->name, p->lev, p->died_from);
        server_log("%s (%d) was killed by %s for %d damage at %d, %d, %d.\n", p->name, p->lev,
                   p->died_from, p->deathblow, p->wpos.wx, p->wpos.wy, p->wpos.wz);
        if (it)
            server_log("(%s was really killed by %s.)\n", p->name, p->really_died_from);
    }
    spread_word(Ind, p, text);

    if (bat) {
        p->fruit_bat = 2;
        recompute_hit_points(Ind);
    } else {
        p->total_winner = 0;
        leave_belongings(Ind, p);
        if (!p->alive) {
            suicide_leaves(Ind, p);
            // suicide_leaves ends the character, so the flag updates below must not touch the
            // record.
            return;
        }
        become_ghost(Ind, p);
    }
    p->update |= PU_RECALC_BONUS;
    p->redraw |= PR_BASIC | PR_HP | PR_GOLD | PR_DEPTH;
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    // The character plays on, as a ghost or as a bat, so the mark of death is taken back.
    p->death = 0;
}

// The death is survived: on a secured level or by a life-saving amulet.
static void survive_death(int Ind, player_type *p, bool secured)
{
    // A secured level is considered before the amulet: when both apply, the amulet is not used up.
    if (!secured) {
        msg_print(Ind, "\xffoYour amulet shatters into pieces!");
        change_inventory_count(Ind, INVEN_NECK, -99);
        remove_empty_inventory_item(Ind, INVEN_NECK);
    }
    clear_bad_effects(Ind, true);
    p->food = DEATH_FOOD;
    teleport_player(Ind, DEATH_TELEPORT_DISTANCE);
    p->death = 0;
    p->ghost = 0;
    refill_hit_points(p);
    if (secured) {
        p->new_level_method = p->wpos.wz < 0 ? RECALL_SECURED_DUNGEON : RECALL_SECURED_TOWER;
        // The recall leads to the surface (wz 0) of the same world square. Method and position
        // have to be set before recall_player reads them.
        p->recall_pos = {p->wpos.wx, p->wpos.wy, 0};
        recall_player(Ind, "\xffoYou die.. but your life was secured here!");
        // The flag is up while level and sanity are worked out anew from the reduced experience,
        // and is lowered right after.
        p->death_in_progress = 1;
        // A secured death costs a fifth. The product is made in 64 bits because four times any
        // amount above 536,870,911 would overflow 32 bits.
        p->au = (int32_t)((int64_t)p->au * 4 / 5);
        p->max_exp = (int32_t)((int64_t)p->max_exp * 4 / 5);
        // Drained experience is brought level with the reduced maximum: a maximum of 10,000 with
        // 6,000 current ends as 8,000 for both.
        p->exp = p->max_exp;
        adjust_player_level(Ind);
        recompute_sanity(Ind);
        p->death_in_progress = 0;
        p->redraw |= PR_BASIC;
        p->update |= PU_RECALC_BONUS;
    } else if (p->csane < 0) {
        p->csane = 0;
    }
}

// The fallen contestant keeps his belongings and is moved on, healed and hostile to all. Neither
// the ghost nor the score code is reached.
static void tournament_revival(int Ind, player_type *p)
{
    server_log("DEBUG_TOURNEY: player %s revived.\n", p->name);
    set_poisoned(Ind, 0);
    set_cut(Ind, 0);
    p->food = DEATH_FOOD;
    p->hostile_to_all = 1;
    if (cfg.use_pk_rules == 1) {
        // Read before the switch flag is added. The toggle is called only for a player who had
        // neither flag, since it would turn the others the wrong way.
        bool had = p->pkill & (PKILL_ALLOWED | PKILL_WISH);
        p->pkill |= PKILL_SWITCHED;
        if (!had)
            toggle_pkill(Ind, 1);
    }
    p->recall_pos = {0, 0, 0};
    // Exchanging the dungeon flag for the arena flag means that his next death no longer takes
    // this way out.
    p->global_event_progress = (p->global_event_progress & ~TOURNEY_IN_DUNGEON) | TOURNEY_IN_ARENA;
    p->new_level_method = RECALL_TOURNEY;
    recall_player(Ind, "");
    teleport_player(Ind, DEATH_TELEPORT_DISTANCE);
    p->redraw |= PR_BASIC;
    p->update |= PU_RECALC_BONUS;
    p->death = 0;
    p->ghost = 0;
    refill_hit_points(p);
}

// The partner of a binding mind link dies with the character. The link is
// broken first (both ways), so that the partner's own death cannot reach
// back to the character, whatever became of him.
static void partner_dies_too(int Ind, player_type *p)
{
    if (!p->esp_link_type || !p->esp_link || !(p->esp_link_flags & LINKF_NEEDS_PARTNER))
        return;
    // The partner is looked up before the link is broken, because the search needs the id kept in
    // it.
    int partner = find_player_by_id(p->esp_link);
    break_mind_link(Ind, true);
    if (partner <= 0)
        return;
    player_type *q = player_at_index(partner);
    if (!q)
        return;
    // The other end is broken only if it still points back here, so a link the partner has with
    // somebody else is left alone.
    if (q->esp_link == p->id)
        break_mind_link(partner, true);
    format_to_buffer(q->died_from, sizeof q->died_from, "%s", p->died_from);
    // A ghost has already died once, and the cause and depth recorded then are kept.
    if (!q->ghost) {
        // A winner's cause gets the mark \x01 at its end; the precision of size - 2 leaves room
        // for the mark and the terminator, however long the cause.
        if (q->total_winner)
            std::snprintf(q->died_from_list, sizeof q->died_from_list, "%.*s\x01",
                          (int)sizeof q->died_from_list - 2, p->died_from);
        else
            format_to_buffer(q->died_from_list, sizeof q->died_from_list, "%s", p->died_from);
        q->died_from_depth = (int16_t)worldpos_depth(&q->wpos);
    }
    char killer[sizeof p->died_from];
    format_to_buffer(killer, sizeof killer, "%s", p->died_from);
    // The global is set for this one hit and then put back to its former value, not to 0, in case
    // a caller had already raised it. One point more than his current hit points is dealt.
    uint8_t saved = bypass_invuln;
    bypass_invuln = 1;
    take_hit(partner, q->chp + 1, killer, 0);
    bypass_invuln = saved;
}

// A counter and not a flag, because one death can bring on another: when the inner one ends, the
// outer one must still count as under way.
static int deaths_under_way;

bool death_being_carried_out() { return deaths_under_way > 0; }

static void carry_out_death(int Ind, player_type *p);

// The character may be gone when carry_out_death returns, so only the counter is touched
// afterwards. An index without a player does nothing.
void kill_player(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    deaths_under_way++;
    carry_out_death(Ind, p);
    deaths_under_way--;
}

// The order of the tests is the rule here. Each early return skips all that follows, so the
// partner of a mind link is spared when the character refuses or survives his death, but not when
// the tournament revives him.
static void carry_out_death(int Ind, player_type *p)
{

    if (p->wpos.wz)
        release_pet_of(p->id);

    // Made into a buffer of its own before anything below can change his level.
    char title[80];
    format_to_buffer(title, sizeof title, "%s", player_title(p->pclass, p->lev, p->male));

    // A death that did not come through the damage (the spam control, a
    // dungeon master) names only died_from: the score's cause and depth are
    // taken from it, so the score never lists an empty cause.
    if (!p->ghost && p->alive && !p->died_from_list[0]) {
        format_to_buffer(p->died_from_list, sizeof p->died_from_list, "%s", p->died_from);
        p->died_from_depth = (int16_t)worldpos_depth(&p->wpos);
    }

    const object_type *neck = &p->inventory[INVEN_NECK];
    if (neck->k_idx && neck->tval == TV_AMULET && neck->sval == SV_AMULET_HERMIT) {
        // The amulet refuses death, and a retirement with it.
        p->death = 0;
        p->alive = 1;
        return;
    }

    if (p->store_num != -1) {
        p->store_num = -1;
        send_store_kick(Ind);
    }

    // The level secures the living only; a ghost destroyed there goes on to the later tests.
    bool secured = (stack_flags2(&p->wpos) & DF2_NO_DEATH) && !p->ghost;
    bool amulet = neck->k_idx && neck->tval == TV_AMULET && neck->sval == SV_AMULET_LIFE_SAVING;
    // A suicide (alive is 0) and a change into a bat are not deaths to be saved from, so neither
    // uses up the amulet.
    if (p->alive && p->fruit_bat != -1 && (secured || amulet)) {
        survive_death(Ind, p, secured);
        return;
    }

    bool final = (p->mode & MODE_NO_GHOST) || cfg.no_ghost ||
                 (stack_flags2(&p->wpos) & (DF2_IRON | DF2_HELL));
    partner_dies_too(Ind, p);
    if ((floor_flags(&p->wpos) & LF_FINAL_ENEMY_CAME) ||
        (p->global_event_progress & TOURNEY_FINAL_DEATH))
        final = true;

    if ((p->global_event_progress & TOURNEY_IN_DUNGEON) && p->csane >= 0) {
        tournament_revival(Ind, p);
        return;
    }

    // A ghost dies for good, as does a living character where no ghosts are allowed or one whose
    // lives stand at 2, which means no resurrections left. That last test holds for mode 0 with
    // cfg.lifes on. Insanity is final even during a change into a bat. A suicide from a no-ghost
    // mode is not made permanent by final, so it keeps the ordinary path and its farewell text.
    bool permanent = ((p->ghost || (final && p->alive)) && p->fruit_bat != -1) ||
                     !std::strcmp(p->died_from, INSANITY) ||
                     (p->lives == 2 && cfg.lifes && p->alive && p->mode == 0);
    // The bat potion as the cause overrides every reason above.
    if (permanent && !std::strcmp(p->died_from, BAT_POTION))
        permanent = false;
    if (permanent)
        permanent_death(Ind, p, title);
    else
        ordinary_death(Ind, p);
}

// --- Resurrection and leftovers ---

void resurrect_player(int Ind, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->admin_dm)
        return;
    p->ghost = 0;
    interrupt_player(Ind, true);
    // A stronger power makes the loss smaller: power 0 costs 40 %, power 10 costs (4000 - 400) /
    // 100 = 36 %, and 17 or more costs 33 %, as 33.2 is cut to a whole number.
    int loss = power < 0 ? 0 : (power > 17 ? 17 : power);
    int q = (4000 - 40 * loss) / 100;
    auto lose = [q](int32_t v) -> int32_t {
        int64_t x = v;
        // At 36 %, 50,000 loses 18,000 and keeps 32,000. From 100,000 on the division comes first
        // and drops the last two digits: 250,050 loses 36 * 2,500 = 90,000 and keeps 160,050.
        x -= x < 100000 ? x * q / 100 : (int64_t)q * (x / 100);
        return (int32_t)x;
    };
    p->max_exp = lose(p->max_exp);
    p->exp = lose(p->exp);
    if (p->death_in_progress) {
        adjust_player_level(Ind);
        recompute_sanity(Ind);
    }
    p->death_in_progress = 0;
    msg_print(Ind, "You feel life return to your body.");
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    if (!(p->mode & MODE_EVERLASTING)) {
        // Lives are stored two too high, so 2 is the floor and means none left: 4 goes to 3 and
        // the message says one. The count falls even when cfg.lifes is off; just the message
        // depends on it.
        if (p->lives > 2)
            p->lives--;
        if (cfg.lifes) {
            if (p->lives == 2)
                msg_print(Ind, "\xffGYou have no more resurrections left!");
            else
                msg_print_formatted(Ind, "\xffGYou have %d resurrections left.", p->lives - 2);
        }
    }
    p->redraw |= PR_BASIC;
    p->update |= PU_RECALC_BONUS;
}

// Both the id and the kind must match, as a player and another kind of owner may bear the same
// number. The access flags and names of ownership are cleared before the house is emptied.
void release_owned_houses(int32_t owner_id, int owner_kind)
{
    for (int i = 0; houses && i < num_houses; i++) {
        house_owner_type *o = houses[i].owner_record;
        // A house without an owner record has nobody to lose.
        if (!o || o->owner != (uint32_t)owner_id || o->owner_type != owner_kind)
            continue;
        o->access_flags = 0;
        o->owner = 0;
        o->creator = 0;
        empty_house(&houses[i]);
    }
}

// Objects in the world list that still bear the id get ORPHAN_OWNER, which keeps them apart from
// dropped belongings, whose owner was set to 0. Inventories are not searched.
void orphan_player_objects(int32_t id)
{
    for (int i = 0; i < o_max && i < MAX_O_IDX; i++)
        if (o_list[i].k_idx && o_list[i].owner == id)
            o_list[i].owner = ORPHAN_OWNER;
}
