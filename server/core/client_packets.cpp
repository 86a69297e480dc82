/*
 * Decodes the packets of playing clients and turns them into game commands. receive_client_packet
 * is the entry for the types in client_receivers: it finds the character, lets a mind link put the
 * partner in his place, notes where the packet starts and calls the row's handler. A handler
 * decodes and checks the values, then runs the command or, short of energy, has queue_packet keep
 * the raw bytes to be decoded again later. install_client_packet_handlers must run first, as it
 * fills the lookup by type. A command can end a character, hence the fresh player_at_index calls
 * after some of them.
 */
#include "core/client_packets.h"

#include "cmd/doors.h"
#include "cmd/house_door.h"
#include "cmd/inventory.h"
#include "cmd/knowledge.h"
#include "cmd/light.h"
#include "cmd/look.h"
#include "cmd/missile.h"
#include "cmd/search.h"
#include "cmd/tunnel.h"
#include "cmd/use_item.h"
#include "cmd/walk.h"
#include "core/calendar.h"
#include "core/bulletin_board.h"
#include "core/chat.h"
#include "core/connection.h"
#include "core/file_transfer.h"
#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/log_viewer.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/net_server.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/scores.h"
#include "data/text_files.h"
#include "magic/item_spells.h"
#include "magic/mimic.h"
#include "magic/runecraft.h"
#include "magic/school.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/pack.h"
#include "object/tval.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "player/dm_commands.h"
#include "player/recall.h"
#include "player/guild.h"
#include "player/hostility.h"
#include "player/party_commands.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "script/script_host.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/trap_kits.h"
#include "world/worldpos.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Seconds idle before a client that asked for it is marked away.
constexpr int AUTO_AWAY_IDLE = 30;

/* Finding the player */

// The character of a playing connection, 0 when it has none.
static int own_player(int32_t ind)
{
    // The link is checked both ways: the connection's id must lead to a player, and that player's
    // conn must lead back to this connection. An index left over from a character who has gone
    // therefore yields 0.
    if (!connections || ind < 0 || ind >= max_connections)
        return 0;
    const connection_type *c = &connections[ind];
    if (c->conn_id < 0 || c->conn_id >= MAX_CONN_IDS)
        return 0;
    int pi = player_of_conn_id[c->conn_id];
    if (pi < 1 || pi > NumPlayers || !Players_real[pi] || Players_real[pi]->conn != ind)
        return 0;
    return pi;
}

static int32_t no_player(int32_t ind)
{
    server_log("Packet on connection %d, which has no character in play\n", (int)ind);
    destroy_connection(ind, "read error");
    return HANDLER_FAILED;
}

// The player who carries the packet out: the mind-link partner when the link
// passes this kind of packet on and the partner is online. A link whose
// partner has gone ends here.
static int acting_player(int Ind, uint16_t link_bit)
{
    player_type *p = Players_real[Ind];
    // With link bit 0 the link is not even looked at, so such packets neither pass to the partner
    // nor end a link whose partner has gone.
    if (!link_bit || !p->esp_link_type || !p->esp_link || !(p->esp_link_flags & link_bit))
        return Ind;
    int partner = find_player_by_id(p->esp_link);
    if (partner > 0 && partner != Ind && player_at_index(partner))
        return partner;
    break_mind_link(Ind, true);
    return Ind;
}


/* Energy and the command queue */

static int32_t action_cost(const player_type *p)
{
    // Energy is measured against the speed of the level the player stands on, so the same action
    // needs more where level_speed is higher. The surface (wz 0) counts as depth 0.
    int depth = p->wpos.wz == 0 ? 0 : worldpos_depth(&p->wpos);
    return 5 * level_speed(depth);
}

static bool has_energy(int Ind)
{
    const player_type *p = Players_real[Ind];
    return p->energy >= action_cost(p);
}

// The energy the row's packet needs of the acting player now.
static int32_t energy_needed(const receipt_type *r)
{
    const player_type *p = Players_real[r->actor];
    // If level_speed gives 100, an action needs 500, a shot with num_fire 2 needs 250, and resting
    // needs 999, one less than two actions. ENERGY_COMMAND yields 0 here because the command
    // itself decides, as cmd_run does.
    switch (r->row->energy) {
    case ENERGY_ACTION:
        return action_cost(p);
    case ENERGY_SHOT:
        // Several shots a turn make each one cheaper; a launcher that gives
        // no shots at all still costs one action.
        return action_cost(p) / (p->num_fire > 0 ? p->num_fire : 1);
    case ENERGY_REST: {
        int depth = p->wpos.wz == 0 ? 0 : worldpos_depth(&p->wpos);
        return 10 * level_speed(depth) - 1;
    }
    case ENERGY_NONE:
    case ENERGY_COMMAND:
        break;
    }
    return 0;
}

static bool can_act(const receipt_type *r)
{
    // The energy is the actor's: over a mind link the partner's counts, not that of the player who
    // sent the packet.
    energy_need need = r->row->energy;
    if (need == ENERGY_NONE || need == ENERGY_COMMAND)
        return true;
    return Players_real[r->actor]->energy >= energy_needed(r);
}

// Puts the packet just decoded (from its start to the read position) back
// into the connection's command queue for the player's next turn. The start
// is a stream position: a decode that read more may have moved the bytes.
static int32_t queue_packet(const receipt_type *r)
{
    // Call this only when the whole packet has been decoded, as the read position marks its end.
    // Outside the playing state there is no next turn to wait for, so the packet is dropped.
    connection_type *c = &connections[r->ind];
    if (c->state != CS_PLAY)
        return HANDLER_CONSUMED;
    // The bytes are copied as they arrived, so changes a handler made to its decoded values are
    // lost, and the range checks run again when the packet returns.
    const uint8_t *start = sockbuf_at(&c->read_buf, r->start);
    int64_t len = sockbuf_position(&c->read_buf) - r->start;
    // A part of a packet in the queue would throw off the decoding of what follows, so a short
    // write closes the connection.
    if (!start || len < 0 || sockbuf_write(&c->command_queue, start, (int32_t)len) != len) {
        destroy_connection(r->ind, "Can't copy queued data to buffer");
        return HANDLER_FAILED;
    }
    return HANDLER_WAIT;
}

void clear_queued_commands(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The queue belongs to the connection of the player given, which over a mind link is the
    // partner's and not the sender's. The pending spell goes with it.
    if (connections && p->conn >= 0 && p->conn < max_connections &&
        connections[p->conn].state != CS_FREE)
        sockbuf_clear(&connections[p->conn].command_queue);
    p->current_spell = -1;
}

/* Range checks */

// An impossible value from the client: the player is told, the log keeps a
// line, and the packet is consumed without effect.
static int32_t refuse_value(int Ind, int type, const char *what, int value)
{
    // Ind must be a player in play, since his name is read unchecked. Handlers call this before
    // the energy check, so an impossible value does not get into the command queue.
    server_log("Refused packet %d from %s: %s %d is out of range\n", type, Players_real[Ind]->name,
               what, value);
    msg_print(Ind, format_shared("SERVER ERROR: Strange %s (%d)!", what, value));
    return HANDLER_CONSUMED;
}

// 0 is a valid direction but no valid step: in a direction answer it cancels the pending command,
// and a walk or run refuses it.
static bool valid_dir(int dir) { return dir >= 0 && dir <= 9; }
static bool valid_step(int dir) { return dir >= 1 && dir <= 9; }
// Pack and equipment slots, or minus a floor object under the player.
static bool valid_item(int item) { return item > -MAX_O_IDX && item < INVEN_TOTAL; }
// Without the floor objects, which are negative numbers, for handlers that take an item the player
// carries.
static bool valid_pack_item(int item) { return item >= 0 && item < INVEN_TOTAL; }
static bool valid_stock_slot(int slot) { return slot >= 0 && slot < STORE_STOCK_MAX; }

/* The common shapes: the row's energy need decides whether they wait */

typedef void (*dir_command)(int Ind, int dir);
typedef void (*item_command)(int Ind, int item);
typedef void (*plain_command)(int Ind);
typedef void (*amount_command)(int Ind, int item, int amount);
typedef void (*mode_command)(int Ind, int mode);

// "%c%c" direction; with an energy need: run now (2) or queue (0); without: 1.
static int32_t direction_packet(receipt_type *r, dir_command cmd)
{
    uint8_t ch, dir;
    DECODE(r, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    if (!can_act(r))
        return queue_packet(r);
    cmd(r->actor, dir);
    // The answer is taken from the row, so nothing of the player is read after cmd, which may have
    // ended him.
    return r->row->energy == ENERGY_NONE ? HANDLER_CONSUMED : HANDLER_DONE;
}

// "%c%hd" item.
static int32_t item_packet(receipt_type *r, item_command cmd)
{
    uint8_t ch;
    int16_t item;
    DECODE(r, "%c%hd", &ch, &item);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    if (!can_act(r))
        return queue_packet(r);
    cmd(r->actor, item);
    return r->row->energy == ENERGY_NONE ? HANDLER_CONSUMED : HANDLER_DONE;
}

// "%c%hd%hd" item, amount.
static int32_t item_amount_packet(receipt_type *r, amount_command cmd)
{
    uint8_t ch;
    int16_t item, amount;
    DECODE(r, "%c%hd%hd", &ch, &item, &amount);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    if (!can_act(r))
        return queue_packet(r);
    cmd(r->actor, item, amount);
    return HANDLER_DONE;
}

// "%c" alone.
static int32_t plain_packet(receipt_type *r, plain_command cmd)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    // Rows such as search mode need no energy and run at once; going up or down waits in the queue
    // for a full action.
    if (!can_act(r))
        return queue_packet(r);
    cmd(r->actor);
    return r->row->energy == ENERGY_NONE ? HANDLER_CONSUMED : HANDLER_DONE;
}

// "%c%hd" target mode, taken as it comes: the command reads it.
static int32_t target_packet(receipt_type *r, mode_command cmd)
{
    uint8_t ch;
    int16_t mode;
    DECODE(r, "%c%hd", &ch, &mode);
    cmd(r->actor, mode);
    return HANDLER_CONSUMED;
}

// Tunnelling, opening, searching, bashing and disarming repeat by themselves
// while the command keeps command_rep at its packet type. A repeat the player
// cancelled (command_rep -1) drops the next such packet.
static int32_t repeating_packet(receipt_type *r, dir_command cmd, plain_command plain)
{
    // Just one of cmd and plain is given, and it also decides the packet's form: plain ones, such
    // as search, carry no direction byte.
    uint8_t ch, dir = 0;
    if (plain)
        DECODE(r, "%c", &ch);
    else
        DECODE(r, "%c%c", &ch, &dir);
    if (!plain && !valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    player_type *p = Players_real[r->actor];
    // The packet has been decoded already, so returning without queue_packet drops it. Clearing
    // the mark lets the next command through.
    if (p->command_rep == -1) {
        p->command_rep = 0;
        return HANDLER_WAIT;
    }
    // A new command cancels another command's repeat. One that must wait
    // for energy leaves an idle player's mark alone: the mark would drop
    // the very packet that waits for it, and the command would be lost.
    bool acts = can_act(r);
    // With another command's type in the mark, the mark becomes -1 whether or not there is energy.
    // With 0 it becomes -1 only when the command acts now; a command that repeats then sets its
    // own type over it.
    if (p->command_rep != r->row->type && (p->command_rep != 0 || acts))
        p->command_rep = -1;
    if (!acts)
        return queue_packet(r);
    if (plain)
        plain(r->actor);
    else
        cmd(r->actor, dir);
    // The command may have ended the player. If he is still there with a mark other than 0, the
    // packet goes back for the next turn: with the command's own type it repeats, and with -1 it
    // is dropped there and the mark cleared.
    p = player_at_index(r->actor);
    if (p && p->command_rep != 0 && queue_packet(r) == HANDLER_FAILED)
        return HANDLER_FAILED;
    return HANDLER_DONE;
}

/* Walking and running */

// A walk without energy waits only when nothing else waits, or takes the
// place of a walk that waits last; behind anything else it is dropped.
static int32_t walk_step(int32_t ind, int actor, uint8_t type, int dir)
{
    if (!valid_step(dir))
        return refuse_value(actor, type, "direction", dir);
    player_type *p = Players_real[actor];
    // The first walk key during a run or rest only stops it; no step is taken and nothing is
    // queued.
    if (p->running || p->resting) {
        interrupt_player(actor, false);
        return HANDLER_CONSUMED;
    }
    if (p->command_rep)
        p->command_rep = -1;
    if (has_energy(actor)) {
        cmd_walk(actor, dir, p->always_pickup);
        return HANDLER_DONE;
    }
    sockbuf_type *q = &connections[ind].command_queue;
    if (q->len == 0) {
        // Written anew rather than copied, because a run that was turned into a single step also
        // ends up here and must wait as a walk.
        if (packet_encode(q, "%c%c", PKT_WALK, dir) <= 0) {
            destroy_connection(ind, "Can't copy queued data to buffer");
            return HANDLER_FAILED;
        }
        return HANDLER_WAIT;
    }
    if (q->len >= 2 && q->buf[q->len - 2] == PKT_WALK) {
        // With a walk to 4 waiting and a walk to 6 arriving, only the direction byte changes, so
        // one step to 6 follows rather than two steps.
        q->buf[q->len - 1] = (uint8_t)dir;
        return HANDLER_WAIT;
    }
    // Dropping it keeps a held-down key from piling up steps behind other commands.
    return HANDLER_CONSUMED;
}

static int32_t receive_walk(receipt_type *r)
{
    uint8_t ch, dir;
    DECODE(r, "%c%c", &ch, &dir);
    return walk_step(r->ind, r->actor, ch, dir);
}

// An awake, real monster in the player's view stops running.
static bool awake_monster_in_view(const player_type *p)
{
    // m_max is capped so that the loop stays inside monster_list and mon_los; slot 0 is not looked
    // at.
    int32_t top = m_max < MAX_M_IDX ? m_max : MAX_M_IDX;
    for (int32_t m = 1; m < top; m++) {
        const monster_type *m_ptr = &monster_list[m];
        if (!m_ptr->r_idx || !p->mon_los[m])
            continue;
        // Monsters of level 0 and those with a race of their own do not stop a run, nor do
        // sleeping ones.
        if (m_ptr->sleep == 0 && m_ptr->level > 0 && !m_ptr->own_race)
            return true;
    }
    return false;
}

static int32_t receive_run(receipt_type *r)
{
    uint8_t ch, dir;
    DECODE(r, "%c%c", &ch, &dir);
    if (!valid_step(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    player_type *p = Players_real[r->actor];
    if (p->command_rep)
        p->command_rep = -1;
    // Direction 5 leads nowhere, but by now it has cancelled a repeating command.
    if (dir == 5)
        return HANDLER_CONSUMED;
    // A confused player, or one with an awake monster in view, takes a single step instead of
    // running. Dungeon masters (admin_dm) are exempt.
    if (!p->admin_dm && (p->confused || awake_monster_in_view(p)))
        return walk_step(r->ind, r->actor, PKT_WALK, dir);
    // 2 means the run took its turn, any other value but 0 that the packet is finished; 0 leaves
    // it open whether the packet must wait.
    int result = cmd_run(r->actor, dir);
    if (result == 2)
        return HANDLER_DONE;
    if (result != 0)
        return HANDLER_CONSUMED;
    p = player_at_index(r->actor);
    if (!p)
        return HANDLER_CONSUMED;
    // A player already running this way, or with something else queued, does not need the packet
    // again; queueing it would only start the same run twice.
    if (p->running && (connections[r->ind].command_queue.len > 0 || dir == p->find_current))
        return HANDLER_CONSUMED;
    return queue_packet(r);
}

static void pickup_here(int Ind) { cmd_pickup(Ind, 1); }

static int32_t receive_stay(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    // The row asks for no energy, so there is no check here and the packet does not wait in the
    // queue.
    pickup_here(r->actor);
    return HANDLER_DONE;
}

/* Items */

static int32_t receive_aim_wand(receipt_type *r)
{
    uint8_t ch, dir;
    int16_t item;
    DECODE(r, "%c%hd%c", &ch, &item, &dir);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    if (!valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    if (!can_act(r))
        return queue_packet(r);
    cmd_aim_wand(r->actor, item, dir);
    return HANDLER_DONE;
}

static int32_t receive_throw(receipt_type *r)
{
    uint8_t ch, dir;
    int16_t item;
    // The direction comes before the item here, the other way round from the wand packet.
    DECODE(r, "%c%c%hd", &ch, &dir, &item);
    if (!valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    if (!can_act(r))
        return queue_packet(r);
    cmd_throw(r->actor, dir, item);
    return HANDLER_DONE;
}

static int32_t receive_fire(receipt_type *r)
{
    uint8_t ch, dir;
    DECODE(r, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    player_type *p = Players_real[r->actor];
    // 1 to 8 is drawn and 5 to 8 move up by one, so a 5 becomes 6 and an 8 becomes 9, and 5 itself
    // cannot come out. If the shot has to wait, the queued bytes still say 5 and the direction is
    // drawn again.
    if (p->confused && dir == 5) {
        // Any of the eight directions around, never the target.
        dir = (uint8_t)(1 + rand_int(8));
        if (dir >= 5)
            dir++;
    }
    if (!can_act(r))
        return queue_packet(r);
    cmd_fire(r->actor, dir);
    return HANDLER_DONE;
}

static int32_t receive_drop_gold(receipt_type *r)
{
    uint8_t ch;
    int32_t amount;
    DECODE(r, "%c%d", &ch, &amount);
    if (!can_act(r))
        return queue_packet(r);
    cmd_drop_gold(r->actor, amount);
    return HANDLER_DONE;
}

static int32_t receive_inscribe(receipt_type *r)
{
    uint8_t ch;
    int16_t item;
    char text[PACKET_TEXT_SHORT];
    DECODE(r, "%c%hd%s", &ch, &item, text);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    cmd_inscribe(r->actor, item, text);
    return HANDLER_CONSUMED;
}

// Removes the pack slots that a two-step spell emptied, from the top down so
// the slots still to look at keep their places.
static void remove_emptied_pack_slots(int Ind)
{
    // The player is fetched for each slot, because removing an item runs other code that may end
    // him. A slot with a kind but a count of 0 is what a used-up item leaves.
    for (int i = INVEN_PACK - 1; i >= 0; i--) {
        player_type *p = player_at_index(Ind);
        if (!p)
            return;
        if (p->inventory[i].k_idx && p->inventory[i].number == 0)
            remove_empty_inventory_item(Ind, i);
    }
}

static int32_t receive_item_choice(receipt_type *r)
{
    uint8_t ch;
    int16_t item;
    DECODE(r, "%c%hd", &ch, &item);
    if (!valid_item(item))
        return refuse_value(r->actor, ch, "item", item);
    player_type *p = Players_real[r->actor];
    // The answer goes to the first pending spell in this order, and to that one alone. The three
    // enchant values belong to one spell and are passed together. With nothing pending, only the
    // sweep for emptied slots runs.
    if (p->current_enchant_h > 0 || p->current_enchant_d > 0 || p->current_enchant_a > 0)
        enchant_spell_aux(r->actor, item, p->current_enchant_h, p->current_enchant_d,
                          p->current_enchant_a, p->current_enchant_spoil);
    else if (p->current_identify)
        ident_spell_aux(r->actor, item);
    else if (p->current_star_identify)
        identify_fully_item(r->actor, item);
    else if (p->current_recharge)
        recharge_aux(r->actor, item, p->current_recharge);
    else if (p->current_artifact)
        create_artifact_aux(r->actor, item);
    else if (p->current_telekinesis)
        telekinesis_aux(r->actor, item);
    else if (p->current_curse)
        curse_spell_aux(r->actor, item);
    remove_emptied_pack_slots(r->actor);
    return HANDLER_CONSUMED;
}

static int32_t receive_read_alt(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    // The row has link bit 0, so this searches the sender's own pack and reads the first short hop
    // scroll in slot order.
    player_type *p = Players_real[r->Ind];
    for (int i = 0; i < INVEN_PACK; i++) {
        const object_type *o = &p->inventory[i];
        if (o->k_idx && o->tval == TV_SCROLL && o->sval == SV_SCROLL_SHORT_HOP) {
            cmd_read_scroll(r->Ind, i);
            return HANDLER_CONSUMED;
        }
    }
    return HANDLER_FAILED;
}

/* Directions for pending commands */

void do_pending_direction_command(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || !valid_dir(dir))
        return;
    // Direction 0 is the player backing out: whatever was waiting for a direction is forgotten, on
    // his own record.
    if (dir == 0) {
        p->current_char = 0;
        p->current_spell = -1;
        p->current_mind = -1;
        p->current_rod = -1;
        p->current_activation = -1;
        p->current_rune_kind = p->current_rune_element = p->current_innate = -1;
        return;
    }
    int actor = acting_player(Ind, LINKF_MISC);
    // Fetched again because the pending values to read are those of the actor, who may be the
    // linked partner.
    p = Players_real[actor];
    // Without a pending spell the order is rune spell, rod, activation, and the first one found
    // uses up the direction. A rune spell needs both its kind and its element.
    if (p->current_spell == -1) {
        if (p->current_rune_kind >= 0 && p->current_rune_element >= 0)
            release_rune_spell(actor, dir);
        else if (p->current_rod != -1)
            cmd_zap_rod_aimed(actor, dir);
        else if (p->current_activation != -1)
            cmd_activate_aimed(actor, dir);
        return;
    }
    // A ghost's direction goes to his ghost power; otherwise the marker in current_innate says a
    // mimic power is waiting. With neither, the spell number is stale and is reset.
    if (p->ghost)
        use_ghost_power_dir(actor, dir);
    else if (p->current_innate == CURRENT_INNATE_PENDING)
        do_mimic_power_aux(actor, dir);
    else
        p->current_spell = -1;
}

static int32_t receive_direction(receipt_type *r)
{
    uint8_t ch, dir;
    DECODE(r, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(r->actor, ch, "direction", dir);
    do_pending_direction_command(r->actor, dir);
    return HANDLER_CONSUMED;
}

/* Stores and houses */

static bool in_store(const player_type *p) { return p->store_num >= 0; }

static int32_t receive_store_sell(receipt_type *r)
{
    uint8_t ch;
    int16_t item, amount;
    DECODE(r, "%c%hd%hd", &ch, &item, &amount);
    // An object on the floor cannot be sold, so negative item numbers are refused here.
    if (!valid_pack_item(item))
        return refuse_value(r->actor, ch, "item", item);
    sell_to_store(r->actor, item, amount);
    return HANDLER_CONSUMED;
}

static int32_t receive_store_examine(receipt_type *r)
{
    uint8_t ch;
    int16_t slot;
    DECODE(r, "%c%hd", &ch, &slot);
    // A request that arrives after the player has left the store is dropped quietly, before its
    // slot could be reported as a strange value.
    if (!in_store(Players_real[r->actor]))
        return HANDLER_CONSUMED;
    if (!valid_stock_slot(slot))
        return refuse_value(r->actor, ch, "store slot", slot);
    examine_store_item(r->actor, slot);
    return HANDLER_CONSUMED;
}

static int32_t receive_store_purchase(receipt_type *r)
{
    uint8_t ch;
    int16_t item, amount;
    DECODE(r, "%c%hd%hd", &ch, &item, &amount);
    // Outside a store the same packet buys a house and its first number means something else, so
    // the check for a stock slot must come after this.
    if (!in_store(Players_real[r->actor])) {
        cmd_buy_house(r->actor, item);
        return HANDLER_CONSUMED;
    }
    if (!valid_stock_slot(item))
        return refuse_value(r->actor, ch, "store slot", item);
    buy_from_store(r->actor, item, amount);
    return HANDLER_CONSUMED;
}

static int32_t receive_building_command(receipt_type *r)
{
    uint8_t ch;
    int16_t v1, v2, v3, v4;
    int32_t v5;
    DECODE(r, "%c%hd%hd%hd%hd%d", &ch, &v1, &v2, &v3, &v4, &v5);
    // Outside a store the request is read and dropped without a message.
    if (in_store(Players_real[r->actor]))
        request_store_action(r->actor, v1, v2, v3, v4, v5);
    return HANDLER_CONSUMED;
}

static int32_t receive_house(receipt_type *r)
{
    uint8_t ch;
    int16_t value;
    char text[PACKET_TEXT_SHORT];
    DECODE(r, "%c%hd%s", &ch, &value, text);
    cmd_house_door(r->actor, value, text);
    return HANDLER_CONSUMED;
}

// A key byte shown back to the player: control bytes and the colour escape
// must not reach the message.
static char printable_key(uint8_t key) { return key >= 32 && key < 127 ? (char)key : '?'; }

static void show_bulletin_board(int Ind)
{
    msg_print(Ind, "\xffwBulletin board (type '/bbs' to write something):");
    bool any = false;
    for (int i = 0; i < BBS_LINES; i++) {
        if (!bbs_lines[i][0])
            continue;
        // One byte longer than a board line, so the text ends in a NUL even if all 80 bytes of the
        // line are used.
        char line[BBS_LINE_LEN + 1];
        std::memcpy(line, bbs_lines[i], BBS_LINE_LEN);
        line[BBS_LINE_LEN] = '\0';
        msg_print(Ind, format_shared("\xffs %s", line));
        any = true;
    }
    if (!any)
        msg_print(Ind, "\xffs <nothing has been written on the board so far>");
}

static int32_t receive_building_key(receipt_type *r)
{
    uint8_t ch, key;
    DECODE(r, "%c%c", &ch, &key);
    if (!can_act(r))
        return queue_packet(r);
    player_type *p = Players_real[r->actor];
    // In a store no key does anything here, so the switch below holds just the keys for use
    // outside.
    if (in_store(p)) {
        msg_print(r->actor, format_shared("'%c' key does not work in this building.", printable_key(key)));
        return HANDLER_DONE;
    }
    switch (key) {
    case '!':
        show_bulletin_board(r->actor);
        break;
    case '_':
        cmd_drink_fountain(r->actor);
        break;
    case 'p':
        // The bit is flipped first, so the message tells the new state.
        p->esp_link_flags ^= LINKF_TELEKINESIS;
        msg_print(r->actor, (p->esp_link_flags & LINKF_TELEKINESIS) ? "\xffRYou concentrate on telekinesis!"
                                                                : "\xffRYou stop concentrating on telekinesis.");
        break;
    default:
        msg_print(r->actor, format_shared("'%c' key is currently not used.  Hit '?' for help.", printable_key(key)));
        break;
    }
    return HANDLER_DONE;
}

/* Skills and powers */

static int32_t receive_skill_increase(receipt_type *r)
{
    uint8_t ch;
    int32_t skill;
    DECODE(r, "%c%d", &ch, &skill);
    // Refused on the sender and not on an actor: the row has link bit 0, and the skill point spent
    // is his own.
    if (skill < 0 || skill >= MAX_SKILLS)
        return refuse_value(r->Ind, ch, "skill", skill);
    spend_skill_point(r->Ind, skill);
    return HANDLER_CONSUMED;
}

static int32_t receive_ghost_power(receipt_type *r)
{
    uint8_t ch;
    int16_t power;
    DECODE(r, "%c%hd", &ch, &power);
    // can_act looks at the actor, who is the sender himself here because the row has link bit 0.
    if (!can_act(r))
        return queue_packet(r);
    use_ghost_power(r->Ind, power);
    return HANDLER_DONE;
}

static int32_t receive_activate_skill(receipt_type *r)
{
    uint8_t ch, kind, p3;
    int16_t p1, p2, p4, p5;
    DECODE(r, "%c%c%hd%hd%c%hd%hd", &ch, &kind, &p1, &p2, &p3, &p4, &p5);
    // The kinds that name pack items: the two parts of a trap kit, the spell
    // book, the two runes.
    if ((kind == 10 || kind == 11 || kind == 12) && !valid_pack_item(p1))
        return refuse_value(r->actor, ch, "item", p1);
    if ((kind == 10 || kind == 12) && !valid_pack_item(p2))
        return refuse_value(r->actor, ch, "item", p2);
    player_type *p = Players_real[r->actor];
    // A spell or mind power left over from before is cleared before the wait, so a direction that
    // arrives meanwhile cannot set it off.
    if (!can_act(r)) {
        p->current_spell = -1;
        p->current_mind = -1;
        return queue_packet(r);
    }
    // 1 when the player acts for himself, 0 when a linked partner carries the skill out.
    p->current_char = r->actor == r->Ind ? 1 : 0;
    // Checked after the energy, so a ghost's request may wait first and is turned down only when
    // its turn comes.
    if (p->ghost && !p->admin_wiz && !p->admin_dm) {
        msg_print(r->actor, "\xffoYou need your body to use a skill.");
        return HANDLER_DONE;
    }
    switch (kind) {
    case 3:
        // The mimic power checks the skill here; without a level in it the packet does nothing,
        // yet still ends as done.
        if (player_skill_level(p, SKILL_MIMIC) > 0)
            use_mimic_ability(r->actor, p2, p3);
        break;
    case 8:
        show_dodge_chance(r->actor);
        break;
    case 9:
        cmd_make_ammo(r->actor);
        break;
    case 10:
        set_trap_kit(r->actor, p1, p2);
        break;
    case 11:
        // The direction byte is signed on the wire: 255 is "no direction", -1.
        cast_spell_from_book(r->actor, p1, p2, (int8_t)p3, p4, p5);
        break;
    case 12:
        prepare_rune_spell(r->actor, p1, p2);
        break;
    default:
        break;
    }
    return HANDLER_DONE;
}

/* Parties and guilds */

static int32_t receive_party(receipt_type *r)
{
    uint8_t ch;
    int16_t op;
    char name[PACKET_TEXT_SHORT];
    DECODE(r, "%c%hd%s", &ch, &op, name);
    // Each number runs one operation for the sender himself, since the row has no link bit. A
    // number outside the list is consumed without effect.
    switch (op) {
    case 1: found_party(r->Ind, name); break;
    case 2: enlist_party_member(r->Ind, name); break;
    case 3: expel_party_member(r->Ind, name); break;
    case 4: leave_party(r->Ind); break;
    case 5: declare_hostility(r->Ind, name); break;
    case 6: drop_hostility(r->Ind, name); break;
    case 7: found_iron_team(r->Ind, name); break;
    default: break;
    }
    return HANDLER_CONSUMED;
}

static int32_t receive_guild(receipt_type *r)
{
    uint8_t ch;
    int16_t op;
    char name[PACKET_TEXT_SHORT];
    DECODE(r, "%c%hd%s", &ch, &op, name);
    switch (op) {
    case 1: found_guild(r->Ind, name); break;
    case 2: enlist_guild_member(r->Ind, name); break;
    case 3: expel_guild_member(r->Ind, name); break;
    case 4: leave_guild(r->Ind); break;
    default: break;
    }
    return HANDLER_CONSUMED;
}

/* Text screens */

static void close_info_file(int Ind)
{
    player_type *p = Players_real[Ind];
    // Reset first, so the screen counts as closed even if the file is then not removed.
    p->special_file_type = 0;
    // The copy gets a NUL at its end whatever infofile holds, so the path checks below cannot read
    // past it.
    char path[sizeof p->infofile];
    std::memcpy(path, p->infofile, sizeof path);
    path[sizeof path - 1] = '\0';
    if (!path[0])
        return;
    if (!is_own_temp_file(path)) {
        server_log("Refused to remove the information file of %s: not a file the server made\n", p->name);
        return;
    }
    remove_file(path);
}

static int32_t receive_special_file(receipt_type *r)
{
    uint8_t ch, kind;
    int16_t line;
    DECODE(r, "%c%c%hd", &ch, &kind, &line);
    player_type *p = Players_real[r->Ind];
    bool admin = p->admin_wiz || p->admin_dm;
    // Two of the screens take a symbol in place of a line number: the low byte of line becomes a
    // one-letter string, so 65 gives "A".
    char symbol[2] = {(char)(line & 0xff), '\0'};
    switch (kind) {
    case 0: close_info_file(r->Ind); break;
    case 1: show_unique_kills(r->Ind, line); break;
    case 2: show_artifacts_seen(r->Ind, line); break;
    case 3: show_player_list(r->Ind, line); break;
    case 4: show_info_file(r->Ind, line); break;
    case 5: show_scores_around(r->Ind, line); break;
    case 6: show_help_file(r->Ind, line); break;
    case 7: show_player_equipment(r->Ind, line); break;
    case 8:
        // The log is for administrators; the next file is open to others too when cfg.public_rfe
        // is set.
        if (admin)
            show_data_file(r->Ind, "quorvex.log", line);
        break;
    case 9:
        if (admin || cfg.public_rfe)
            show_data_file(r->Ind, "quorvex.rfe", line);
        break;
    case 10: show_server_settings(r->Ind); break;
    case 11: show_kill_counts(r->Ind, symbol); break;
    case 12: show_objects_known(r->Ind, symbol); break;
    case 13: show_house_list(r->Ind); break;
    case 14: show_traps_known(r->Ind); break;
    case 15: show_dungeons_towns(r->Ind); break;
    default: break;
    }
    return HANDLER_CONSUMED;
}

/* The player's own state */

static int32_t receive_afk(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    connection_type *c = &connections[r->ind];
    player_type *p = Players_real[r->Ind];
    // Counts keepalives until the 31st in a row marks the player away. Once he is away the count
    // stops, so he is not toggled back, and it is capped at 255.
    if (!p->afk && p->option_spare1) {
        if (c->idle_count < 255)
            c->idle_count++;
        if (c->idle_count > AUTO_AWAY_IDLE)
            toggle_afk(r->Ind, "");
    }
    return HANDLER_DONE;
}

static int32_t receive_chat(receipt_type *r)
{
    uint8_t ch;
    char text[PACKET_TEXT_LONG];
    DECODE(r, "%c%S", &ch, text);
    chat_dispatch(r->Ind, text);
    return HANDLER_CONSUMED;
}

static int32_t receive_ignored_69(receipt_type *r)
{
    uint8_t ch, value;
    // Both bytes are read so that the next packet starts in the right place.
    DECODE(r, "%c%c", &ch, &value);
    return HANDLER_DONE;
}

static int32_t receive_map(receipt_type *r)
{
    uint8_t ch, mode;
    DECODE(r, "%c%c", &ch, &mode);
    send_overview_map(r->actor, mode != 0);
    return HANDLER_CONSUMED;
}

// Toggles a type-2 link's break timer; true when the timer now runs.
static bool toggle_link_end(player_type *p)
{
    if (p->esp_link_end) {
        p->esp_link_end = 0;
        return false;
    }
    // 15 to 34 when rand_int(20) gives 0 to 19, so a timer that has been started is not 0, which
    // would mean that none runs.
    p->esp_link_end = (uint16_t)(15 + rand_int(20));
    return true;
}

static int32_t receive_mind_link(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    player_type *p = Players_real[r->Ind];
    // Without a link the packet flips the player's own LINKF_TOGGLE bit instead.
    if (!p->esp_link_type || !p->esp_link) {
        p->esp_link_flags ^= LINKF_TOGGLE;
        return HANDLER_DONE;
    }
    int partner = find_player_by_id(p->esp_link);
    // A link that leads back to the player himself is treated like one whose partner has gone, and
    // is broken.
    player_type *q = partner > 0 && partner != r->Ind ? player_at_index(partner) : nullptr;
    if (!q) {
        break_mind_link(r->Ind, true);
        return HANDLER_DONE;
    }
    bool breaking = false;
    // Only an end of type 2 carries the timer, so the packet works from either side of the link:
    // whichever of the two has that type is toggled.
    if (p->esp_link_type == 2)
        breaking = toggle_link_end(p);
    if (q->esp_link_type == 2)
        breaking = toggle_link_end(q);
    if (!(p->esp_link_flags & LINKF_HIDDEN)) {
        const char *fmt = breaking ? "\xffRThe mind link with %s begins to break."
                                   : "\xffRThe mind link with %s stabilizes.";
        msg_print(r->Ind, format_shared(fmt, q->name));
        msg_print(partner, format_shared(fmt, p->name));
    }
    return HANDLER_DONE;
}

static int32_t receive_redraw(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    player_type *p = Players_real[r->Ind];
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    p->redraw |= PR_EXTRA | PR_BASIC | PR_MESSAGE;
    p->window |= PW_MAP;
    // A redraw also leaves the store. The forced teleport may end the player or move him, so he is
    // fetched again before his position is read.
    if (in_store(p)) {
        p->store_num = -1;
        teleport_player_force(r->Ind, 1);
        p = player_at_index(r->Ind);
        if (!p)
            return HANDLER_CONSUMED;
    }
    // The pass covers the whole level: a burst of redraw requests runs it
    // once a turn, the others only set the redraw bits above.
    if (p->wpos.wz == 0 && p->redraw_light_turn != turn) {
        p->redraw_light_turn = turn;
        light_level_by_hour(&p->wpos);
    }
    return HANDLER_CONSUMED;
}

static int32_t receive_redraw_flags(receipt_type *r)
{
    uint8_t ch, full;
    DECODE(r, "%c%c", &ch, &full);
    int target = r->Ind;
    player_type *p = Players_real[r->Ind];
    // With LINKF_VIEW set on the partner's record, the bits are set on him instead of the sender.
    // A partner who has gone does not break the link here; the sender is refreshed instead.
    if (p->esp_link_type && p->esp_link) {
        int partner = find_player_by_id(p->esp_link);
        player_type *q = partner > 0 ? player_at_index(partner) : nullptr;
        if (q && (q->esp_link_flags & LINKF_VIEW))
            target = partner;
    }
    player_type *t = Players_real[target];
    t->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    t->redraw |= PR_EXTRA | PR_BASIC | PR_MAP;
    t->update |= PU_RECALC_BONUS | PU_RECALC_SANITY | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
    // The short form above refreshes inventory, equipment and the main figures; the full form adds
    // history, skills and the whole light and monster view.
    if (full) {
        t->redraw |= PR_HISTORY | PR_VARIOUS | PR_STUDY | PR_PLUSSES | PR_EXTRA | PR_BASIC | PR_MAP;
        t->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_SANITY | PU_RECALC_HP |
                     PU_RECALC_MANA | PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS;
    }
    return HANDLER_CONSUMED;
}

static int32_t receive_rest(receipt_type *r)
{
    uint8_t ch;
    DECODE(r, "%c", &ch);
    player_type *p = Players_real[r->actor];
    // A second rest packet ends the rest, before the tests below that could refuse one.
    if (p->resting) {
        interrupt_player(r->actor, false);
        return HANDLER_DONE;
    }
    // A poisoned player cannot rest, and there is nothing to rest for with both hit points and
    // mana full.
    if (p->poisoned || (p->chp >= p->mhp && p->csp >= p->msp))
        return HANDLER_DONE;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return HANDLER_DONE;
    // The position is checked against the level's bounds before it is used as an index.
    if (p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID &&
        cave[p->py][p->px].feature == FEAT_GATE) {
        msg_print(r->actor, "Resting on a Void Jumpgate is too dangerous!");
        return HANDLER_DONE;
    }
    // Waiting players are also interrupted, so that a run does not go on until the rest can start.
    if (!can_act(r)) {
        interrupt_player(r->actor, false);
        return queue_packet(r);
    }
    p->resting = 1;
    p->running = 0;
    p->redraw |= PR_STATE;
    // Takes the same amount can_act has just compared, so the energy does not fall below 0 here.
    p->energy = (int16_t)(p->energy - energy_needed(r));
    return HANDLER_DONE;
}

// Gives the place in the player record for a client option, or null for an index the server keeps
// no field for. The pointer goes into the record itself, so it is good only as long as the record
// is.
int8_t *client_option_field(player_type *p, int index)
{
    switch (index) {
    case 3: return &p->carry_query_flag;
    case 4: return &p->use_old_target;
    case 5: return &p->always_pickup;
    case 6: return &p->hide_aware_flavours;
    case 7: return &p->depth_in_feet;
    case 8: return &p->stack_force_notes;
    case 9: return &p->stack_force_costs;
    case 16: return &p->find_ignore_stairs;
    case 17: return &p->find_ignore_doors;
    case 18: return &p->find_cut;
    case 19: return &p->find_examine;
    case 20: return &p->disturb_move;
    case 21: return &p->disturb_near;
    case 22: return &p->disturb_panel;
    case 23: return &p->disturb_state;
    case 24: return &p->disturb_minor;
    case 25: return &p->disturb_other;
    case OPTION_AUTO_AWAY: return &p->option_spare1;
    case 29: return &p->option_spare2;
    case 30: return &p->stack_allow_items;
    case 31: return &p->stack_allow_wands;
    case 34: return &p->view_perma_grids;
    case 35: return &p->view_torch_grids;
    case 44: return &p->view_reduce_lite;
    case 45: return &p->view_reduce_view;
    case 56: return &p->view_yellow_lite;
    case 57: return &p->view_bright_lite;
    case 58: return &p->view_granite_lite;
    case 59: return &p->view_special_lite;
    case 60: return &p->easy_open;
    case 61: return &p->easy_disarm;
    case 62: return &p->easy_tunnel;
    case 63: return &p->auto_destroy;
    case 64: return &p->auto_inscribe;
    case 65: return &p->taciturn_messages;
    case 66: return &p->last_words;
    case 67: return &p->local_chat;
    case 69: return &p->option_spare4;
    case 70: return &p->auto_target;
    case 71: return &p->option_spare5;
    case 72: return &p->panel_wide_margin;
    case 77: return &p->silent_mode;
    default: return nullptr;
    }
}

static int32_t receive_options(receipt_type *r)
{
    connection_type *c = &connections[r->ind];
    // Read straight from the buffer rather than with DECODE: one type byte and then the options.
    sockbuf_type *rb = &c->read_buf;
    // All 96 bytes or nothing: a packet cut short stores nothing and waits.
    if (rb->buf + rb->len - rb->ptr < 1 + CLIENT_OPTION_BYTES)
        return HANDLER_WAIT;
    const uint8_t *bytes = rb->ptr + 1;
    player_type *p = Players_real[r->Ind];
    for (int i = 0; i < CLIENT_OPTION_BYTES; i++) {
        // The connection keeps the raw bytes of every option, also of those without a field in the
        // player record.
        c->options[i] = bytes[i];
        if (int8_t *field = client_option_field(p, i))
            *field = (int8_t)bytes[i];
    }
    // Option 6 also asks that failed lock picks, bashes, digs and disarms
    // repeat by themselves.
    p->auto_repeat = (int8_t)bytes[6];
    // The read position moves only now, after everything is stored, so a packet that had to wait
    // is still whole when it is tried again.
    rb->ptr += 1 + CLIENT_OPTION_BYTES;
    return HANDLER_CONSUMED;
}

/* The administrators' building packet */

// Building a feature is the one operation a guild master may use, and only
// inside his own hall, paying for it; every other operation is for
// administrators alone.

static void refuse_building(int32_t ind, int Ind, int16_t op)
{
    server_log("Refused building operation %d from %s, who may not build here\n", (int)op,
               Players_real[Ind]->name);
    // Whatever else the client had sent along with the refused packet is thrown away too, as is
    // what still waits in the reliable queue.
    sockbuf_clear(&connections[ind].read_buf);
    sockbuf_clear(&connections[ind].reliable_queue);
}

static int32_t receive_admin_build(receipt_type *r)
{
    uint8_t ch;
    int16_t op;
    char text[PACKET_TEXT_SHORT];
    DECODE(r, "%c%hd%s", &ch, &op, text);
    player_type *p = Players_real[r->Ind];
    bool admin = p->admin_wiz || p->admin_dm;
    if (!admin) {
        // The order matters: the charge is tried only for OP_BUILD_FEATURE, so another operation
        // from a non-administrator costs him nothing.
        if (op != OP_BUILD_FEATURE || !charge_guild_hall_build(r->Ind, false)) {
            refuse_building(r->ind, r->Ind, op);
            return HANDLER_DONE;
        }
        // Reached only after charge_guild_hall_build has said yes; administrators build through
        // the switch below without that call.
        build_feature_here(r->Ind, text);
        return HANDLER_DONE;
    }
    switch (op) {
    case 1: dm_level_command(r->Ind, text); break;
    case OP_BUILD_FEATURE: build_feature_here(r->Ind, text); break;
    case OP_SUMMON: dm_summon_command(r->Ind, text); break;
    case 4: dm_place_vault(r->Ind, text); break;
    case 5: dm_player_command(r->Ind, text); break;
    case 7:
        // The mode letter, then a plain name inside the script directory.
        if (!text[0] || !is_plain_file_name(text + 1)) {
            server_log("Refused script upload from %s: not a plain file name\n", p->name);
            break;
        }
        receive_script_request(r->Ind, op, text);
        break;
    case 6:
    case 8:
    case 9:
        receive_script_request(r->Ind, op, text);
        break;
    default:
        break;
    }
    return HANDLER_DONE;
}

/* The table */

// One row per packet type: who acts (the mind-link bit that lets a partner
// act, 0 for the connection's own player), what energy the packet needs, and
// the receiver. The common shapes take their command in the row itself.
const receiver_type client_receivers[] = {
    {PKT_KEEPALIVE, "afk", 0, ENERGY_NONE, receive_afk},
    {PKT_CHAT, "chat", 0, ENERGY_NONE, receive_chat},
    {PKT_FILE, "file transfer", 0, ENERGY_NONE, receive_file_transfer},
    {PKT_DIRECTION, "direction", LINKF_ACTION, ENERGY_NONE, receive_direction},
    {PKT_ITEM_CHOICE, "item choice", LINKF_ACTION, ENERGY_NONE, receive_item_choice},
    {PKT_STORE_SELL, "store sell", LINKF_ACTION, ENERGY_NONE, receive_store_sell},
    {PKT_PARTY, "party", 0, ENERGY_NONE, receive_party},
    {PKT_SPECIAL_FILE, "special file", 0, ENERGY_NONE, receive_special_file},
    {PKT_SKILL_INCREASE, "skill increase", 0, ENERGY_NONE, receive_skill_increase},
    {PKT_MIND_LINK, "mind link", 0, ENERGY_NONE, receive_mind_link},
    {PKT_STORE_EXAMINE, "store examine", LINKF_ACTION, ENERGY_NONE, receive_store_examine},
    {PKT_IGNORED_69, "ignored", LINKF_ACTION, ENERGY_NONE, receive_ignored_69},
    {PKT_WALK, "walk", LINKF_MOVE, ENERGY_ACTION, receive_walk},
    {PKT_RUN, "run", LINKF_MOVE, ENERGY_COMMAND, receive_run},
    {PKT_TUNNEL, "tunnel", LINKF_MOVE, ENERGY_ACTION, [](receipt_type *r) { return repeating_packet(r, cmd_tunnel, nullptr); }},
    {PKT_AIM_WAND, "aim wand", LINKF_ACTION, ENERGY_ACTION, receive_aim_wand},
    {PKT_DROP, "drop", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_amount_packet(r, cmd_drop); }},
    {PKT_FIRE, "fire", LINKF_ACTION, ENERGY_SHOT, receive_fire},
    {PKT_STAY, "stay", LINKF_MOVE, ENERGY_NONE, receive_stay},
    {PKT_DESTROY, "destroy", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_amount_packet(r, cmd_destroy); }},
    {PKT_LOOK, "look", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return direction_packet(r, cmd_look); }},
    {PKT_OPEN, "open", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return repeating_packet(r, cmd_open, nullptr); }},
    {PKT_QUAFF, "quaff", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_quaff); }},
    {PKT_READ, "read", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_read_scroll); }},
    {PKT_SEARCH, "search", LINKF_MOVE, ENERGY_ACTION, [](receipt_type *r) { return repeating_packet(r, nullptr, cmd_search); }},
    {PKT_TAKE_OFF, "take off", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_take_off); }},
    {PKT_USE_STAFF, "use staff", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_use_staff); }},
    {PKT_THROW, "throw", LINKF_ACTION, ENERGY_ACTION, receive_throw},
    {PKT_WIELD, "wield", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_wield); }},
    {PKT_ZAP, "zap", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_zap_rod); }},
    {PKT_TARGET, "target", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return target_packet(r, cmd_target); }},
    {PKT_INSCRIBE, "inscribe", LINKF_ACTION, ENERGY_NONE, receive_inscribe},
    {PKT_UNINSCRIBE, "uninscribe", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return item_packet(r, cmd_uninscribe); }},
    {PKT_ACTIVATE, "activate", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_activate); }},
    {PKT_BASH, "bash", LINKF_MOVE, ENERGY_ACTION, [](receipt_type *r) { return repeating_packet(r, cmd_bash, nullptr); }},
    {PKT_DISARM, "disarm", LINKF_MOVE, ENERGY_ACTION, [](receipt_type *r) { return repeating_packet(r, cmd_disarm, nullptr); }},
    {PKT_EAT, "eat", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_eat); }},
    {PKT_REFILL, "refill", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return item_packet(r, cmd_refill); }},
    {PKT_LOCATE, "locate", LINKF_MOVE, ENERGY_NONE, [](receipt_type *r) { return direction_packet(r, cmd_locate); }},
    {PKT_MAP, "map", LINKF_ACTION, ENERGY_NONE, receive_map},
    {PKT_SEARCH_MODE, "search mode", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return plain_packet(r, cmd_toggle_search_mode); }},
    {PKT_CLOSE, "close", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return direction_packet(r, cmd_close); }},
    {PKT_GO_UP, "go up", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return plain_packet(r, cmd_go_up); }},
    {PKT_GO_DOWN, "go down", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return plain_packet(r, cmd_go_down); }},
    {PKT_STORE_PURCHASE, "store purchase", LINKF_ACTION, ENERGY_NONE, receive_store_purchase},
    {PKT_REDRAW, "redraw", 0, ENERGY_NONE, receive_redraw},
    {PKT_STORE_CONFIRM, "store confirm", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return plain_packet(r, confirm_store_sale); }},
    {PKT_DROP_GOLD, "drop gold", LINKF_ACTION, ENERGY_ACTION, receive_drop_gold},
    // The partner's own link flag decides where the redraw goes.
    {PKT_REDRAW_FLAGS, "redraw flags", 0, ENERGY_NONE, receive_redraw_flags},
    {PKT_REST, "rest", LINKF_MOVE, ENERGY_REST, receive_rest},
    {PKT_GHOST_POWER, "ghost power", 0, ENERGY_ACTION, receive_ghost_power},
    {PKT_SUICIDE, "suicide", 0, ENERGY_NONE, [](receipt_type *r) { return plain_packet(r, player_retire); }},
    {PKT_STEAL, "steal", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return direction_packet(r, cmd_steal); }},
    {PKT_OPTIONS, "options", 0, ENERGY_NONE, receive_options},
    {PKT_TARGET_FRIENDLY, "target friendly", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return target_packet(r, cmd_target_friendly); }},
    {PKT_ADMIN_BUILD, "admin build", 0, ENERGY_NONE, receive_admin_build},
    {PKT_READ_ALT, "quick read", 0, ENERGY_NONE, receive_read_alt},
    {PKT_HOUSE, "house", LINKF_ACTION, ENERGY_NONE, receive_house},
    {PKT_CLEAR_QUEUE, "clear queue", LINKF_ACTION, ENERGY_NONE, [](receipt_type *r) { return plain_packet(r, clear_queued_commands); }},
    {PKT_OBSERVE, "observe", 0, ENERGY_NONE, [](receipt_type *r) { return item_packet(r, cmd_observe); }},
    {PKT_SPIKE, "spike", LINKF_ACTION, ENERGY_ACTION, [](receipt_type *r) { return direction_packet(r, cmd_spike); }},
    {PKT_GUILD, "guild", 0, ENERGY_NONE, receive_guild},
    {PKT_ACTIVATE_SKILL, "activate skill", LINKF_ACTION, ENERGY_ACTION, receive_activate_skill},
    {PKT_BUILDING_KEY, "building key", LINKF_ACTION, ENERGY_ACTION, receive_building_key},
    {PKT_BUILDING_COMMAND, "building command", LINKF_ACTION, ENERGY_NONE, receive_building_command},
};
// Worked out from the array, so a new row needs no count to be kept in step.
const int client_receiver_count = (int)(sizeof client_receivers / sizeof client_receivers[0]);

// Filled by install_client_packet_handlers; a type without a row stays null.
static const receiver_type *receiver_by_type[256];

const receiver_type *client_receiver(uint8_t type)
{
    return receiver_by_type[type];
}

// The playing-state handler of every type in the table: finds the player and
// who acts for him, keeps where the packet starts, and hands it to its row.
static int32_t receive_client_packet(int32_t ind)
{
    const sockbuf_type *rb = &connections[ind].read_buf;
    // Nothing unread means nothing to do yet. The type byte is only looked at here; the row's
    // handler reads it again as the first "%c".
    if (!rb->buf || rb->ptr >= rb->buf + rb->len)
        return HANDLER_WAIT;
    const receiver_type *row = receiver_by_type[*rb->ptr];
    if (!row)
        return receive_unknown(ind);
    int Ind = own_player(ind);
    if (!Ind)
        return no_player(ind);
    // The start must be taken before the handler reads anything, since queue_packet measures the
    // packet from it. The row travels along, so the shared shapes can look up its energy need.
    receipt_type r = {ind, Ind, acting_player(Ind, row->link), sockbuf_position(rb), row};
    return row->handler(&r);
}

bool keep_waiting_walk(int32_t ind)
{
    connection_type *c = &connections[ind];
    sockbuf_type *q = &c->command_queue;
    // A shortcut for the commonest wait: a queue that holds exactly one valid walk and a read
    // buffer that is empty. With more queued, or with bytes still to read, the normal pass has to
    // run.
    if (q->len != 2 || q->buf[0] != PKT_WALK || !valid_step(q->buf[1]) || c->state != CS_PLAY ||
        c->conn_id == -1 || c->read_buf.len != 0 || !c->read_buf.buf || c->read_buf.size < 2)
        return false;
    const receiver_type *row = receiver_by_type[PKT_WALK];
    int Ind = own_player(ind);
    // The shortcut copies what receive_walk would do, so it applies only while the walk type is
    // still handled by it.
    if (playing_handlers[PKT_WALK] != receive_client_packet || !row || row->handler != receive_walk ||
        !Ind)
        return false;
    player_type *p = Players_real[Ind];
    // A walk a mind link passes on is his partner's, whose energy decides.
    bool linked = row->link && p->esp_link_type && p->esp_link && (p->esp_link_flags & row->link);
    // With enough energy the walk has to run, and a running or resting player has to be
    // interrupted by it; both are left to the normal pass.
    if (linked || p->running || p->resting || has_energy(Ind))
        return false;
    // What the pass would leave: the walk taken out of the queue, read, and
    // put back as it was; the connection active; a repeated command ended.
    if (p->command_rep)
        p->command_rep = -1;
    c->idle_count = 0;
    c->activity_turn = turn;
    // Taking the 2 bytes out and reading them would move both stream positions on by 2, so the
    // dropped counters are raised by that much although no byte moves.
    q->dropped += q->len;
    c->read_buf.dropped += q->len;
    return true;
}

void install_client_packet_handlers(packet_handler_type table[256])
{
    // Types without a row keep whatever handler table already holds. The pointers stay good
    // because client_receivers lives as long as the program.
    for (const receiver_type &row : client_receivers) {
        receiver_by_type[row.type] = &row;
        table[row.type] = receive_client_packet;
    }
}
