/*
 * Carries out what the inscription on an object asks for: a destination after "@R", a player after
 * "@P", a monster race after "@M". For a recall, set_recall first fills recall_pos and then starts
 * the word_recall countdown; a second use cancels it. Telekinesis takes two steps:
 * request_telekinesis_item stores the object that names the receiver, and telekinesis_aux, called
 * with the chosen slot, uses up that request and moves the stack. Clearing a level reuses
 * recall_pos for players whom the level teleport leaves behind.
 */
#include "player/recall.h"

#include "core/chat.h"
#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/player_turn.h"
#include "core/level_change.h"
#include "core/protocol.h"
#include "core/server_packets.h"
#include "data/config.h"
#include "magic/item_spells.h"
#include "magic/teleport.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/death.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <cctype>
#include <cstring>

int request_item_choice(int Ind)
{
    send_item_request(Ind);
    return 1;
}

// The decimal number at s (an optional sign, then digits), held at limit
// either way so that a long run of digits cannot overflow.
static long bounded_number(const char *s, long limit)
{
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    // Text without digits gives 0, so a caller cannot tell it from a written zero.
    long v = 0;
    while (std::isdigit((unsigned char)*s)) {
        v = v * 10 + (*s++ - '0');
        // Held at every digit, not once at the end: with limit 32767, "400000" goes 4, 40, 400,
        // 4000, then 40000 becomes 32767, and the next digit is cut back again. The product thus
        // stays near ten times the limit.
        if (v > limit)
            v = limit;
    }
    return negative ? -v : v;
}

// A sector number from an inscription: kept only when it names a column or
// row of the world.
static void take_sector(int16_t *field, const char *s)
{
    // The limit here only guards against overflow; the range test below decides. Columns and rows
    // share the bound MAX_WILD_X, and a number outside it leaves the field as it was, so the
    // sector set earlier stands.
    long v = bounded_number(s, 1000000L);
    if (v >= 0 && v < MAX_WILD_X)
        *field = (int16_t)v;
}

// The default is written first, and the tags then overwrite single fields of it. An object without
// an inscription, or a null one, leaves the default in place.
void set_recall_depth(int Ind, const object_type *o_ptr)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The position is checked before it indexes wild_grid; a position outside the world counts as
    // having no dungeon.
    bool down = worldpos_in_world(&p->wpos) &&
                (wild_grid[p->wpos.wy][p->wpos.wx].flags & WILD_HAS_DUNGEON);
    p->recall_pos.wx = p->wpos.wx;
    p->recall_pos.wy = p->wpos.wy;
    // Depths below the surface are negative. With max_dlv 12 the default is -12 in a sector with a
    // dungeon and 12 in one without.
    p->recall_pos.wz = (int16_t)(down ? -p->max_dlv : p->max_dlv);

    const char *text = o_ptr && o_ptr->note ? interned_string(o_ptr->note) : nullptr;
    if (!text)
        return;
    // Tags apply from left to right and later ones win field by field: "@RX5@RY7" ends at column
    // 5, row 7, on the surface. Stepping over the two characters makes the next search move on.
    for (const char *s = std::strstr(text, "@R"); s; s = std::strstr(s, "@R")) {
        s += 2;
        if (*s == 'W' || *s == 'X') {
            // In "@RW12,34" the number ends at the comma, giving column 12; the row is read after
            // the first comma found in the rest of the text. With no comma the row keeps its
            // value.
            take_sector(&p->recall_pos.wx, s + 1);
            p->recall_pos.wz = 0;
            const char *comma = std::strchr(s, ',');
            if (comma)
                take_sector(&p->recall_pos.wy, comma + 1);
        } else if (*s == 'Y') {
            take_sector(&p->recall_pos.wy, s + 1);
            p->recall_pos.wz = 0;
        } else if (*s == 'T') {
            p->recall_pos.wx = p->home_town_x;
            p->recall_pos.wy = p->home_town_y;
            p->recall_pos.wz = 0;
        } else {
            // The Z is optional, so "@RZ500" and "@R500" mean the same. For a player who counts in
            // feet that is 500 / 50 = level 10. Zero or a negative number leaves the depth already
            // set.
            if (*s == 'Z')
                s++;
            // The limit keeps the depth within the int16_t it is cast to below.
            long depth = bounded_number(s, INT16_MAX);
            if (p->depth_in_feet)
                depth /= 50;
            // A depth counts down from the surface; the direction is the
            // sector's, as for the deepest level.
            if (depth > 0)
                p->recall_pos.wz = (int16_t)(down ? -depth : depth);
            // A comma anywhere after a plain depth tag puts the destination on the surface and
            // ends the reading, so later tags have no effect.
            if (std::strchr(s, ',')) {
                p->recall_pos.wz = 0;
                return;
            }
        }
    }
}

bool set_recall_timer(int Ind, int value)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // The value is clamped before it is narrowed to int16_t. Start and end are then judged against
    // the old word_recall, so both must be worked out before the field is written.
    int v = clamp_timed_value(value);
    bool start = v && !p->word_recall;
    bool end = !v && p->word_recall;
    if (start)
        msg_print(Ind, "\xffoThe air about you becomes charged...");
    else if (end)
        msg_print(Ind, "\xffoA tension leaves the air around you...");
    p->word_recall = (int16_t)v;
    // Changing a running countdown from 15 to 30 stores the 30 but is neither a start nor an end:
    // no message, no interruption, and false is returned.
    if (!start && !end)
        return false;
    if (p->disturb_state)
        interrupt_player(Ind, false, false);
    p->redraw |= PR_DEPTH;
    flush_player_state(Ind);
    return true;
}

bool set_recall(int Ind, int value, const object_type *o_ptr)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // The branch is needed because set_recall_timer with a value above 0 would only replace a
    // running countdown. The destination is settled before the countdown starts; cancelling
    // ignores value and the object and leaves recall_pos alone.
    if (!p->word_recall) {
        set_recall_depth(Ind, o_ptr);
        return set_recall_timer(Ind, value);
    }
    return set_recall_timer(Ind, 0);
}

bool request_telekinesis_item(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    // The slot range is tested before the slot is used as an index; an empty slot is refused as
    // well.
    if (!p || slot < 0 || slot >= INVEN_PACK || !p->inventory[slot].k_idx)
        return false;
    clear_item_requests(p);   // the answer goes to this request
    // Stored one higher than the slot, so that 0 can mean that nothing is pending: slot 3 is kept
    // as 4. Kind and inscription are kept beside it so that telekinesis_aux can tell whether the
    // same object is still there.
    p->current_telekinesis = slot + 1;
    p->telekinesis_kind = p->inventory[slot].k_idx;
    p->telekinesis_note = p->inventory[slot].note;
    request_item_choice(Ind);
    return true;
}

// Callers test the result for 0 and then use it directly as an index into Players_real. It is
// never the player's own index.
int inscribed_target_player(int Ind, const object_type *o_ptr)
{
    const char *text = o_ptr && o_ptr->note ? interned_string(o_ptr->note) : nullptr;
    if (!text) {
        msg_print(Ind, "\xffrNo target player specified.");
        return 0;
    }
    int found = 0;
    // The tags are tried in order until one matches. Each try hands over all the text behind its
    // tag, and a tag at the very end of the inscription is skipped.
    for (const char *s = std::strstr(text, "@P"); s && !found; s = std::strstr(s, "@P")) {
        s += 2;
        if (*s) {
            int who = match_player_or_party_name(Ind, s, false);
            if (who > 0)
                found = who;
        }
    }
    if (!found) {
        msg_print(Ind, "\xffrCouldn't find the target.");
        return 0;
    }
    if (found == Ind) {
        msg_print(Ind, "\xffrYou cannot do that on yourself.");
        return 0;
    }
    return found;
}

// Whether a level's tower or dungeon keeps minds from reaching across it.
static bool level_blocks_contact(const worldpos *wpos)
{
    // The surface belongs to no tower or dungeon and never blocks. Below or above it, a position
    // for which no level stack is found does not block either.
    if (wpos->wz == 0)
        return false;
    level_stack_type *s = find_level_stack(wpos);
    return s && ((s->flags1 & DF1_NO_RECALL) || (s->flags2 & (DF2_IRON | DF2_NO_RECALL_DOWN)));
}

// The audit of an object that changes hands: a level requirement too low for
// what it is gets its proper one, logged.
static void correct_level_requirement(const player_type *p, object_type *o_ptr)
{
    int base = 0;
    // Set only when one of the two cases applies, so it also tells the end of the function whether
    // to change anything.
    const char *tag = nullptr;
    if (o_ptr->tval == TV_RING && o_ptr->sval == SV_RING_SPEED && o_ptr->level < 30 &&
        o_ptr->bpval > 0) {
        // The log line is written in two pieces: this one ends after the old level, and the call
        // at the end adds the new one. Nothing should be logged between them.
        server_log("HACK-SPEEDREQ (Tele): %s(%d) ring (+%d): %d -> ", p->name, p->lev,
                   (int)o_ptr->bpval, o_ptr->level);
        base = 70;
        tag = "ring";
    } else if (o_ptr->tval == TV_POTION && o_ptr->sval >= SV_POTION_GAIN_FIRST &&
               o_ptr->sval <= SV_POTION_GAIN_LAST && o_ptr->level <= 27) {
        server_log("HACK-STATPOT (Tele): %s(%d) potion: %d -> ", p->name, p->lev, o_ptr->level);
        base = 20;
        tag = "potion";
    }
    if (!tag)
        return;
    // A ring of speed with a bonus and a level below 30 is recomputed from base 70, a gain potion
    // of level 27 or less from base 20. A ring at level 30 is left as it is.
    o_ptr->level = determine_level_req(base, o_ptr);
    server_log("%d.\n", o_ptr->level);
}

// Takes the whole stack out of the sender's pack slot.
static void remove_sent_stack(int Ind, int slot)
{
    player_type *p = Players_real[Ind];
    // A stack of 5 is changed by -5, which leaves an empty slot to report and then remove.
    // Whatever is still needed of the object must be copied before this call.
    change_inventory_count(Ind, slot, -(int)p->inventory[slot].number);
    report_inventory_item(Ind, slot);
    remove_empty_inventory_item(Ind, slot);
    p->notice |= PN_COMBINE_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

void telekinesis_aux(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The request is used up before any check, so each refusal ends it and a second answer finds
    // nothing pending. Valid values run from 1 to INVEN_PACK, one above the slots.
    int pending = p->current_telekinesis;
    p->current_telekinesis = 0;
    if (pending < 1 || pending > INVEN_PACK) {
        server_log("$INTRUSION$ %s: telekinesis answer with nothing pending\n", p->name);
        return;
    }
    // A negative slot is answered with a message, while a slot past the pack or an empty one is
    // logged as an intrusion.
    if (slot < 0) {
        msg_print(Ind, "You must carry the object to teleport it.");
        return;
    }
    if (slot >= INVEN_PACK || !p->inventory[slot].k_idx) {
        server_log("$INTRUSION$ %s: telekinesis of pack slot %d\n", p->name, slot);
        return;
    }
    // The object that named the receiver may have moved or been used up
    // since it was chosen: its inscription is read only when it is still there.
    object_type *tele = &p->inventory[pending - 1];
    // Another object of the same kind with the same inscription passes this test, which does no
    // harm because it names the same receiver.
    if (tele->k_idx != p->telekinesis_kind || tele->note != p->telekinesis_note) {
        msg_print(Ind, "\xffrNo target player specified.");
        return;
    }
    int target = inscribed_target_player(Ind, tele);
    if (!target)
        return;
    player_type *q = Players_real[target];
    object_type *o_ptr = &p->inventory[slot];
    // Administrators skip the restrictions below, but the check that the receiver can carry the
    // object applies to them too.
    bool admin = p->admin_wiz || p->admin_dm;
    if (q->ghost && !admin) {
        msg_print(Ind, "You cannot send items to ghosts!");
        return;
    }
    // Setting 1 stops everlasting players from sending to others; setting 2 keeps that and also
    // stops the opposite direction.
    if (!admin && cfg.charmode_trading_restrictions >= 1 && (p->mode & MODE_EVERLASTING) &&
        !(q->mode & MODE_EVERLASTING)) {
        msg_print(Ind, "You can only contact everlasting beings!");
        return;
    }
    if (!admin && cfg.charmode_trading_restrictions >= 2 && !(p->mode & MODE_EVERLASTING) &&
        (q->mode & MODE_EVERLASTING)) {
        msg_print(Ind, "You can only contact non-everlasting beings!");
        return;
    }
    if (!admin && cfg.anti_arts_send && o_ptr->name1) {
        msg_print(Ind, "The artifact resists telekinesis!");
        return;
    }
    if (!can_carry_object(target, o_ptr)) {
        msg_print(Ind, "That item doesn't fit to the player's inventory.");
        return;
    }
    // Reached only by objects the receiver could carry. A fixed artifact is released and its stack
    // removed from the sender, so it is lost instead of sent; random artifacts pass on.
    if (!admin && (cfg.anti_arts_hoard || p->total_winner) && o_ptr->name1 &&
        o_ptr->name1 != ART_RANDART) {
        msg_print(Ind, "You have an acute feeling of loss!");
        release_artifact(o_ptr->name1);
        remove_sent_stack(Ind, slot);
        return;
    }
    // Two players on the same level are never blocked; otherwise a block at either end is enough.
    if (!admin && !(p->wpos == q->wpos) &&
        (level_blocks_contact(&p->wpos) || level_blocks_contact(&q->wpos))) {
        msg_print(Ind, "You are unable to contact that player");
        return;
    }
    if (!admin && !(q->esp_link_flags & LINKF_TELEKINESIS)) {
        msg_print(Ind, "That player isn't concentrating on telekinesis at the moment.");
        return;
    }

    // The level is corrected on a copy, so if the receiver's pack turns the object down, the
    // sender's own stack is still unchanged.
    object_type sent = *o_ptr;
    correct_level_requirement(p, &sent);
    char name[160];
    describe_object_known(Ind, name, &sent, 1, 3);
    server_log("(Tele) Item transaction from %s(%d) to %s(%d):\n  %s\n", p->name, p->lev,
               q->name, q->lev, name);
    // The sender's stack is removed only after this succeeds: a failure loses nothing, and a
    // success leaves just one stack.
    if (carry_into_pack(target, &sent) < 0) {
        msg_print(Ind, "That item doesn't fit to the player's inventory.");
        return;
    }
    q->notice |= PN_COMBINE_PACK;
    q->window |= PW_INVENTORY | PW_EQUIPMENT;
    msg_print_formatted(target, "You are hit by a powerful magic wave from %s.", p->name);
    remove_sent_stack(Ind, slot);
}

int inscribed_monster_race(int Ind, const object_type *o_ptr)
{
    player_type *p = player_at_index(Ind);
    const char *text = o_ptr && o_ptr->note ? interned_string(o_ptr->note) : nullptr;
    if (!p || !text) {
        msg_print(Ind, "No monster specified.");
        return 0;
    }
    int race = 0;
    for (const char *s = std::strstr(text, "@M"); s; s = std::strstr(s, "@M")) {
        s += 2;
        long n = bounded_number(s, 1000000L);
        // The range is checked before n indexes r_killed. A bare "@M" reads as 0 and is refused
        // here, and GHOST_RACE itself is already out of range.
        if (n < 1 || n >= GHOST_RACE) {
            msg_print(Ind, "That monster does not exist.");
            return 0;
        }
        if (!p->r_killed[n]) {
            msg_print(Ind, "You haven't killed one of these monsters yet.");
            return 0;
        }
        // The loop goes on after a good tag: "@M12@M30" gives 30 if both pass, while one bad tag
        // anywhere makes the result 0.
        race = (int)n;
    }
    return race;
}

// The name of a blood-bond partner, or "someone else" when he is away.
static const char *partner_name(int32_t id)
{
    // Bonds hold player ids, not indices, so the partner is looked up each time a name is needed.
    int w = find_player_by_id(id);
    return w ? Players_real[w]->name : "someone else";
}

void form_blood_bond(int Ind, const object_type *o_ptr)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->pvpexception == 3) {
        msg_print(Ind, "Sorry, you're *not* allowed to attack other players.");
        return;
    }
    int target = inscribed_target_player(Ind, o_ptr);
    if (!target) {
        msg_print(Ind, "\xffrCouldn't blood bond.");
        return;
    }
    player_type *q = Players_real[target];
    if (p->blood_bond) {
        msg_print_formatted(Ind, "\xffyYou are still blood bonded with %s.",
                            partner_name(p->blood_bond));
        msg_print(Ind, "\xffyYou cannot blood bond again.");
        return;
    }
    if (q->blood_bond) {
        msg_print_formatted(Ind, "\xffy%s is already blood bonded with %s.", q->name,
                            partner_name(q->blood_bond));
        return;
    }
    // Both sides are set together, each holding the other's id. The checks above make sure that
    // neither had a bond before, so no third player is left pointing at one of them.
    p->blood_bond = q->id;
    q->blood_bond = p->id;
    msg_print_formatted(Ind, "You blood bond with %s.", q->name);
    msg_print_formatted(target, "%s blood bonds with you.", p->name);
    char text[160];
    format_to_buffer(text, sizeof text, "%s blood bonds with %s.", p->name, q->name);
    for (int i = 1; i <= NumPlayers; i++)
        if (i != Ind && i != target)
            msg_print(i, text);
}

bool revive_adjacent_ghosts(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    // The world check comes first because it guards the index into wild_grid.
    bool in_town = p->wpos.wz == 0 && worldpos_in_world(&p->wpos) &&
                   wild_grid[p->wpos.wy][p->wpos.wx].terrain == TERRAIN_TOWN;
    int hgt, wid;
    level_bounds(&p->wpos, &hgt, &wid);
    bool revived = false;
    for (int y = p->py - 1; y <= p->py + 1; y++) {
        for (int x = p->px - 1; x <= p->px + 1; x++) {
            if (y < 0 || y >= hgt || x < 0 || x >= wid)
                continue;
            grid_cell_type *c = &cave[y][x];
            // Players stand in a grid as negative indices: occupant -3 is player 3. An empty grid
            // or a positive occupant gives a number below 1 and is passed over.
            int who = -c->occupant;
            if (who < 1 || who > NumPlayers || !Players_real[who]->ghost)
                continue;
            player_type *g = Players_real[who];
            // A ghost over anything but floor, or inside a vault, is not revived, but the
            // remaining grids are still tried.
            if (!feature_has_flag(c->feature, FF_FLOOR) || (c->info & CELL_VAULT)) {
                msg_print(Ind, "The scroll fails here!");
                continue;
            }
            // Level and depth of death are read before the revival, which may change them.
            int ghost_level = g->lev;
            int died_depth = g->died_from_depth;
            resurrect_player(who, 0);
            revived = true;
            // The penalty shrinks only outside town and at the depth where the ghost died. The
            // level test also keeps the division below from dividing by zero.
            if (in_town || worldpos_depth(&p->wpos) != died_depth || p->lev < 1)
                continue;
            // A ghost of level 30 revived by a player of level 20 gives 1 + 60 / 20 = 4, so a
            // penalty of 10 becomes 6. A penalty of 4 or less becomes 0, since the unsigned field
            // would wrap below it.
            int drop = 1 + (2 * ghost_level) / p->lev;
            p->steal_penalty = p->steal_penalty > drop ? (uint16_t)(p->steal_penalty - drop) : 0;
        }
    }
    return revived;
}

// The position passed in must not be a player's own wpos: moving that player would change the
// level the loop compares with.
void break_anchors_and_clear_level(const worldpos *wpos)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (p->st_anchor) {
            p->st_anchor = 0;
            msg_print(i, "Your space/time anchor breaks\n");
        }
    }
    // Everybody on the level goes. Where the level teleport cannot take him
    // (an iron stack, nowhere to go) he is recalled to the sector's surface,
    // or from the surface to the town, so that nobody stays on a level
    // counted empty.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!(p->wpos == *wpos))
            continue;
        // Success is judged by comparing positions afterwards, not by a result.
        teleport_player_level(i);
        if (!(p->wpos == *wpos))
            continue;
        worldpos to = {wpos->wx, wpos->wy, 0};
        // From the surface the town is the goal, unless the town is the level being cleared or
        // lies outside the world. Then the neighbouring column serves: 5 goes to 4, and 0 goes to
        // 1.
        if (wpos->wz == 0) {
            to = {cfg.town_x, cfg.town_y, 0};
            if (to == *wpos || !worldpos_in_world(&to))
                to = {(int16_t)(wpos->wx == 0 ? 1 : wpos->wx - 1), wpos->wy, 0};
        }
        // Destination and arrival method are set before recall_player is called, so that the move
        // can use them.
        p->recall_pos = to;
        p->new_level_method = ARRIVE_RANDOM;
        recall_player(i, "");
        if (p->wpos == *wpos)
            server_log("Could not move %s off the level being cleared\n", p->name);
    }
    // Done after the moves, so that a count changed by departing players does not outlast this.
    adjust_level_players(wpos, 0, false);
}
