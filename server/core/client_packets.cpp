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
#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/log_viewer.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/scores.h"
#include "data/text_files.h"
#include "magic/powers.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/pack.h"
#include "object/tval.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "player/dm_commands.h"
#include "player/guild.h"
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
// The temporary files the server makes for information screens at login.
static const char INFO_FILE_PREFIX[] = "/tmp/quorxfer.";

/* Finding the player */

// The character of a playing connection, 0 when it has none.
static int own_player(int32_t ind)
{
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
    return -1;
}

// The player who carries the packet out: the mind-link partner when the link
// passes this kind of packet on and the partner is online. A link whose
// partner has gone ends here.
static int acting_player(int Ind, uint16_t link_bit)
{
    player_type *p = Players_real[Ind];
    if (!link_bit || !p->esp_link_type || !p->esp_link || !(p->esp_link_flags & link_bit))
        return Ind;
    int partner = find_player_by_id(p->esp_link);
    if (partner > 0 && partner != Ind && player_at_index(partner))
        return partner;
    break_mind_link(Ind, true);
    return Ind;
}

#define OWN_PLAYER(ind, Ind)                                                                     \
    int Ind = own_player(ind);                                                                   \
    if (!Ind)                                                                                    \
        return no_player(ind);

// Takes the packet's fields; a packet not complete yet waits untouched, a
// coding error ends the connection.
#define DECODE(ind, ...)                                                                         \
    do {                                                                                         \
        int32_t decoded_ = packet_decode(&connections[ind].read_buf, __VA_ARGS__);               \
        if (decoded_ == 0)                                                                       \
            return 0;                                                                            \
        if (decoded_ < 0) {                                                                      \
            destroy_connection(ind, "read error");                                               \
            return -1;                                                                           \
        }                                                                                        \
    } while (0)

/* Energy and the command queue */

static int32_t action_cost(const player_type *p)
{
    int depth = p->wpos.wz == 0 ? 0 : worldpos_depth(&p->wpos);
    return 5 * level_speed(depth);
}

static bool has_energy(int Ind)
{
    const player_type *p = Players_real[Ind];
    return p->energy >= action_cost(p);
}

// Puts the packet just decoded (from start to the read position) back into
// the connection's command queue for the player's next turn.
static int32_t queue_packet(int32_t ind, const uint8_t *start)
{
    connection_type *c = &connections[ind];
    if (c->state != CS_PLAY)
        return 1;
    int32_t len = (int32_t)(c->read_buf.ptr - start);
    if (sockbuf_write(&c->command_queue, start, len) != len) {
        destroy_connection(ind, "Can't copy queued data to buffer");
        return -1;
    }
    return 0;
}

void clear_queued_commands(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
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
    server_log("Refused packet %d from %s: %s %d is out of range\n", type, Players_real[Ind]->name,
               what, value);
    msg_print(Ind, format_shared("SERVER ERROR: Strange %s (%d)!", what, value));
    return 1;
}

static bool valid_dir(int dir) { return dir >= 0 && dir <= 9; }
static bool valid_step(int dir) { return dir >= 1 && dir <= 9; }
// Pack and equipment slots, or minus a floor object under the player.
static bool valid_item(int item) { return item > -MAX_O_IDX && item < INVEN_TOTAL; }
static bool valid_pack_item(int item) { return item >= 0 && item < INVEN_TOTAL; }
static bool valid_stock_slot(int slot) { return slot >= 0 && slot < STORE_STOCK_MAX; }

static const uint8_t *packet_start(int32_t ind) { return connections[ind].read_buf.ptr; }

/* The common shapes */

typedef void (*dir_command)(int Ind, int dir);
typedef void (*item_command)(int Ind, int item);
typedef void (*plain_command)(int Ind);

// "%c%c" direction; with energy: run now (2) or queue (0); without: 1.
static int32_t direction_packet(int32_t ind, uint16_t link, bool energy, dir_command cmd)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, link);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir;
    DECODE(ind, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    if (!energy) {
        cmd(actor, dir);
        return 1;
    }
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd(actor, dir);
    return 2;
}

// "%c%hd" item.
static int32_t item_packet(int32_t ind, uint16_t link, bool energy, item_command cmd)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, link);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    int16_t item;
    DECODE(ind, "%c%hd", &ch, &item);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    if (!energy) {
        cmd(actor, item);
        return 1;
    }
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd(actor, item);
    return 2;
}

// "%c" alone, energy needed.
static int32_t plain_energy_packet(int32_t ind, uint16_t link, plain_command cmd)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, link);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd(actor);
    return 2;
}

// Tunnelling, opening, searching, bashing and disarming repeat by themselves
// while the command keeps command_rep at its packet type. A repeat the player
// cancelled (command_rep -1) drops the next such packet.
static int32_t repeating_packet(int32_t ind, uint8_t type, uint16_t link, dir_command cmd,
                                plain_command plain)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, link);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir = 0;
    if (plain)
        DECODE(ind, "%c", &ch);
    else
        DECODE(ind, "%c%c", &ch, &dir);
    if (!plain && !valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    player_type *p = Players_real[actor];
    if (p->command_rep == -1) {
        p->command_rep = 0;
        return 0;
    }
    if (p->command_rep != type)
        p->command_rep = -1;
    if (!has_energy(actor))
        return queue_packet(ind, start);
    if (plain)
        plain(actor);
    else
        cmd(actor, dir);
    p = player_at_index(actor);
    if (p && p->command_rep != 0 && queue_packet(ind, start) < 0)
        return -1;
    return 2;
}

/* Walking and running */

// A walk without energy waits only when nothing else waits, or takes the
// place of a walk that waits last; behind anything else it is dropped.
static int32_t walk_step(int32_t ind, int actor, uint8_t type, int dir)
{
    if (!valid_step(dir))
        return refuse_value(actor, type, "direction", dir);
    player_type *p = Players_real[actor];
    if (p->running || p->resting) {
        interrupt_player(actor, false);
        return 1;
    }
    if (p->command_rep)
        p->command_rep = -1;
    if (has_energy(actor)) {
        cmd_walk(actor, dir, p->always_pickup);
        return 2;
    }
    sockbuf_type *q = &connections[ind].command_queue;
    if (q->len == 0) {
        if (packet_encode(q, "%c%c", PKT_WALK, dir) <= 0) {
            destroy_connection(ind, "Can't copy queued data to buffer");
            return -1;
        }
        return 0;
    }
    if (q->len >= 2 && q->buf[q->len - 2] == PKT_WALK) {
        q->buf[q->len - 1] = (uint8_t)dir;
        return 0;
    }
    return 1;
}

int32_t receive_walk(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_MOVE);
    uint8_t ch, dir;
    DECODE(ind, "%c%c", &ch, &dir);
    return walk_step(ind, actor, ch, dir);
}

// An awake, real monster in the player's view stops running.
static bool awake_monster_in_view(const player_type *p)
{
    int32_t top = m_max < MAX_M_IDX ? m_max : MAX_M_IDX;
    for (int32_t m = 1; m < top; m++) {
        const monster_type *m_ptr = &monster_list[m];
        if (!m_ptr->r_idx || !p->mon_los[m])
            continue;
        if (m_ptr->sleep == 0 && m_ptr->level > 0 && !m_ptr->own_race)
            return true;
    }
    return false;
}

int32_t receive_run(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_MOVE);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir;
    DECODE(ind, "%c%c", &ch, &dir);
    if (!valid_step(dir))
        return refuse_value(actor, ch, "direction", dir);
    player_type *p = Players_real[actor];
    if (p->command_rep)
        p->command_rep = -1;
    if (dir == 5)
        return 1;
    if (!p->admin_dm && (p->confused || awake_monster_in_view(p)))
        return walk_step(ind, actor, PKT_WALK, dir);
    int result = cmd_run(actor, dir);
    if (result == 2)
        return 2;
    if (result != 0)
        return 1;
    p = player_at_index(actor);
    if (!p)
        return 1;
    if (p->running && (connections[ind].command_queue.len > 0 || dir == p->find_current))
        return 1;
    return queue_packet(ind, start);
}

int32_t receive_tunnel(int32_t ind) { return repeating_packet(ind, PKT_TUNNEL, LINKF_MOVE, cmd_tunnel, nullptr); }
int32_t receive_open(int32_t ind) { return repeating_packet(ind, PKT_OPEN, LINKF_ACTION, cmd_open, nullptr); }
int32_t receive_search(int32_t ind) { return repeating_packet(ind, PKT_SEARCH, LINKF_MOVE, nullptr, cmd_search); }
int32_t receive_bash(int32_t ind) { return repeating_packet(ind, PKT_BASH, LINKF_MOVE, cmd_bash, nullptr); }
int32_t receive_disarm(int32_t ind) { return repeating_packet(ind, PKT_DISARM, LINKF_MOVE, cmd_disarm, nullptr); }

static void pickup_here(int Ind) { cmd_pickup(Ind, 1); }

int32_t receive_stay(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_MOVE);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    pickup_here(actor);
    return 2;
}

int32_t receive_close(int32_t ind) { return direction_packet(ind, LINKF_ACTION, true, cmd_close); }
int32_t receive_steal(int32_t ind) { return direction_packet(ind, LINKF_ACTION, true, cmd_steal); }
int32_t receive_spike(int32_t ind) { return direction_packet(ind, LINKF_ACTION, true, cmd_spike); }
int32_t receive_look(int32_t ind) { return direction_packet(ind, LINKF_ACTION, false, cmd_look); }
int32_t receive_locate(int32_t ind) { return direction_packet(ind, LINKF_MOVE, false, cmd_locate); }
int32_t receive_go_up(int32_t ind) { return plain_energy_packet(ind, LINKF_ACTION, cmd_go_up); }
int32_t receive_go_down(int32_t ind) { return plain_energy_packet(ind, LINKF_ACTION, cmd_go_down); }

/* Items */

int32_t receive_quaff(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_quaff); }
int32_t receive_read(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_read_scroll); }
int32_t receive_take_off(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_take_off); }
int32_t receive_use_staff(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_use_staff); }
int32_t receive_wield(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_wield); }
int32_t receive_zap(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_zap_rod); }
int32_t receive_activate(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_activate); }
int32_t receive_eat(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_eat); }
int32_t receive_refill(int32_t ind) { return item_packet(ind, LINKF_ACTION, true, cmd_refill); }
int32_t receive_uninscribe(int32_t ind) { return item_packet(ind, LINKF_ACTION, false, cmd_uninscribe); }

int32_t receive_observe(int32_t ind)
{
    return item_packet(ind, 0, false, cmd_observe);
}

int32_t receive_aim_wand(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir;
    int16_t item;
    DECODE(ind, "%c%hd%c", &ch, &item, &dir);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    if (!valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd_aim_wand(actor, item, dir);
    return 2;
}

typedef void (*amount_command)(int Ind, int item, int amount);

static int32_t item_amount_energy_packet(int32_t ind, amount_command cmd)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    int16_t item, amount;
    DECODE(ind, "%c%hd%hd", &ch, &item, &amount);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd(actor, item, amount);
    return 2;
}

int32_t receive_drop(int32_t ind) { return item_amount_energy_packet(ind, cmd_drop); }
int32_t receive_destroy(int32_t ind) { return item_amount_energy_packet(ind, cmd_destroy); }

int32_t receive_throw(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir;
    int16_t item;
    DECODE(ind, "%c%c%hd", &ch, &dir, &item);
    if (!valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd_throw(actor, dir, item);
    return 2;
}

int32_t receive_fire(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, dir;
    DECODE(ind, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    player_type *p = Players_real[actor];
    if (p->confused && dir == 5) {
        // Any of the eight directions around, never the target.
        dir = (uint8_t)(1 + rand_int(8));
        if (dir >= 5)
            dir++;
    }
    // Several shots a turn make each one cheaper; a launcher that gives no
    // shots at all still costs one action.
    int32_t shots = p->num_fire > 0 ? p->num_fire : 1;
    if (p->energy < action_cost(p) / shots)
        return queue_packet(ind, start);
    cmd_fire(actor, dir);
    return 2;
}

int32_t receive_drop_gold(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    int32_t amount;
    DECODE(ind, "%c%d", &ch, &amount);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    cmd_drop_gold(actor, amount);
    return 2;
}

int32_t receive_target(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t mode;
    DECODE(ind, "%c%hd", &ch, &mode);
    cmd_target(actor, mode);
    return 1;
}

int32_t receive_target_friendly(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t mode;
    DECODE(ind, "%c%hd", &ch, &mode);
    cmd_target_friendly(actor, mode);
    return 1;
}

int32_t receive_inscribe(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t item;
    char text[PACKET_TEXT_SHORT];
    DECODE(ind, "%c%hd%s", &ch, &item, text);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    cmd_inscribe(actor, item, text);
    return 1;
}

// Removes the pack slots that a two-step spell emptied, from the top down so
// the slots still to look at keep their places.
static void remove_emptied_pack_slots(int Ind)
{
    for (int i = INVEN_PACK - 1; i >= 0; i--) {
        player_type *p = player_at_index(Ind);
        if (!p)
            return;
        if (p->inventory[i].k_idx && p->inventory[i].number == 0)
            remove_empty_inventory_item(Ind, i);
    }
}

int32_t receive_item_choice(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t item;
    DECODE(ind, "%c%hd", &ch, &item);
    if (!valid_item(item))
        return refuse_value(actor, ch, "item", item);
    player_type *p = Players_real[actor];
    if (p->current_enchant_h > 0 || p->current_enchant_d > 0 || p->current_enchant_a > 0)
        enchant_spell_aux(actor, item, p->current_enchant_h, p->current_enchant_d,
                          p->current_enchant_a, 0);
    else if (p->current_identify)
        ident_spell_aux(actor, item);
    else if (p->current_star_identify)
        identify_fully_item(actor, item);
    else if (p->current_recharge)
        recharge_aux(actor, item, p->current_recharge);
    else if (p->current_artifact)
        create_artifact_aux(actor, item);
    else if (p->current_telekinesis)
        telekinesis_aux(actor, item);
    else if (p->current_curse)
        curse_spell_aux(actor, item);
    remove_emptied_pack_slots(actor);
    return 1;
}

int32_t receive_read_alt(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    player_type *p = Players_real[Ind];
    for (int i = 0; i < INVEN_PACK; i++) {
        const object_type *o = &p->inventory[i];
        if (o->k_idx && o->tval == TV_SCROLL && o->sval == SV_SCROLL_SHORT_HOP) {
            cmd_read_scroll(Ind, i);
            return 1;
        }
    }
    return -1;
}

/* Directions for pending commands */

void do_pending_direction_command(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || !valid_dir(dir))
        return;
    if (dir == 0) {
        p->current_char = 0;
        p->current_spell = -1;
        p->current_mind = -1;
        p->current_rod = -1;
        p->current_activation = -1;
        p->current_item[0] = p->current_item[1] = p->current_item[2] = -1;
        return;
    }
    int actor = acting_player(Ind, LINKF_MISC);
    p = Players_real[actor];
    if (p->current_spell == -1) {
        if (p->current_item[0] >= 0 && p->current_item[1] >= 0)
            release_rune_spell(actor, dir);
        else if (p->current_rod != -1)
            cmd_zap_rod_aimed(actor, dir);
        else if (p->current_activation != -1)
            cmd_activate_aimed(actor, dir);
        return;
    }
    if (p->ghost)
        use_ghost_power_dir(actor, dir);
    else if (p->current_item[2] == 200)
        do_mimic_power_aux(actor, dir);
    else
        p->current_spell = -1;
}

int32_t receive_direction(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch, dir;
    DECODE(ind, "%c%c", &ch, &dir);
    if (!valid_dir(dir))
        return refuse_value(actor, ch, "direction", dir);
    do_pending_direction_command(actor, dir);
    return 1;
}

/* Stores and houses */

static bool in_store(const player_type *p) { return p->store_num >= 0; }

int32_t receive_store_sell(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t item, amount;
    DECODE(ind, "%c%hd%hd", &ch, &item, &amount);
    if (!valid_pack_item(item))
        return refuse_value(actor, ch, "item", item);
    sell_to_store(actor, item, amount);
    return 1;
}

int32_t receive_store_examine(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t slot;
    DECODE(ind, "%c%hd", &ch, &slot);
    if (!in_store(Players_real[actor]))
        return 1;
    if (!valid_stock_slot(slot))
        return refuse_value(actor, ch, "store slot", slot);
    examine_store_item(actor, slot);
    return 1;
}

int32_t receive_store_purchase(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t item, amount;
    DECODE(ind, "%c%hd%hd", &ch, &item, &amount);
    if (!in_store(Players_real[actor])) {
        cmd_buy_house(actor, item);
        return 1;
    }
    if (!valid_stock_slot(item))
        return refuse_value(actor, ch, "store slot", item);
    buy_from_store(actor, item, amount);
    return 1;
}

int32_t receive_store_confirm(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    confirm_store_sale(actor);
    return 1;
}

int32_t receive_building_command(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t v1, v2, v3, v4;
    int32_t v5;
    DECODE(ind, "%c%hd%hd%hd%hd%d", &ch, &v1, &v2, &v3, &v4, &v5);
    if (in_store(Players_real[actor]))
        request_store_action(actor, v1, v2, v3, v4, v5);
    return 1;
}

int32_t receive_house(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    int16_t value;
    char text[PACKET_TEXT_SHORT];
    DECODE(ind, "%c%hd%s", &ch, &value, text);
    cmd_house_door(actor, value, text);
    return 1;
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
        char line[BBS_LINE_LEN + 1];
        std::memcpy(line, bbs_lines[i], BBS_LINE_LEN);
        line[BBS_LINE_LEN] = '\0';
        msg_print(Ind, format_shared("\xffs %s", line));
        any = true;
    }
    if (!any)
        msg_print(Ind, "\xffs <nothing has been written on the board so far>");
}

int32_t receive_building_key(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, key;
    DECODE(ind, "%c%c", &ch, &key);
    if (!has_energy(actor))
        return queue_packet(ind, start);
    player_type *p = Players_real[actor];
    if (in_store(p)) {
        msg_print(actor, format_shared("'%c' key does not work in this building.", printable_key(key)));
        return 2;
    }
    switch (key) {
    case '!':
        show_bulletin_board(actor);
        break;
    case '_':
        cmd_drink_fountain(actor);
        break;
    case 'p':
        p->esp_link_flags ^= LINKF_TELEKINESIS;
        msg_print(actor, (p->esp_link_flags & LINKF_TELEKINESIS) ? "\xffRYou concentrate on telekinesis!"
                                                                : "\xffRYou stop concentrating on telekinesis.");
        break;
    default:
        msg_print(actor, format_shared("'%c' key is currently not used.  Hit '?' for help.", printable_key(key)));
        break;
    }
    return 2;
}

/* Skills and powers */

int32_t receive_skill_increase(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    int32_t skill;
    DECODE(ind, "%c%d", &ch, &skill);
    if (skill < 0 || skill >= MAX_SKILLS)
        return refuse_value(Ind, ch, "skill", skill);
    spend_skill_point(Ind, skill);
    return 1;
}

int32_t receive_ghost_power(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    int16_t power;
    DECODE(ind, "%c%hd", &ch, &power);
    if (!has_energy(Ind))
        return queue_packet(ind, start);
    use_ghost_power(Ind, power);
    return 2;
}

int32_t receive_activate_skill(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    const uint8_t *start = packet_start(ind);
    uint8_t ch, kind, p3;
    int16_t p1, p2, p4, p5;
    DECODE(ind, "%c%c%hd%hd%c%hd%hd", &ch, &kind, &p1, &p2, &p3, &p4, &p5);
    // The kinds that name pack items: the two parts of a trap kit, the spell
    // book, the two runes.
    if ((kind == 10 || kind == 11 || kind == 12) && !valid_pack_item(p1))
        return refuse_value(actor, ch, "item", p1);
    if ((kind == 10 || kind == 12) && !valid_pack_item(p2))
        return refuse_value(actor, ch, "item", p2);
    player_type *p = Players_real[actor];
    if (!has_energy(actor)) {
        p->current_spell = -1;
        p->current_mind = -1;
        return queue_packet(ind, start);
    }
    p->current_char = actor == Ind ? 1 : 0;
    if (p->ghost && !p->admin_wiz && !p->admin_dm) {
        msg_print(actor, "\xffoYou need your body to use a skill.");
        return 2;
    }
    switch (kind) {
    case 3:
        if (player_skill_level(p, SKILL_MIMIC) > 0)
            use_mimic_ability(actor, p2, p3);
        break;
    case 8:
        show_dodge_chance(actor);
        break;
    case 9:
        cmd_make_ammo(actor);
        break;
    case 10:
        set_trap_kit(actor, p1, p2);
        break;
    case 11:
        cast_spell_from_book(actor, p1, p2, p3, p4, p5);
        break;
    case 12:
        prepare_rune_spell(actor, p1, p2);
        break;
    default:
        break;
    }
    return 2;
}

/* Parties and guilds */

int32_t receive_party(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    int16_t op;
    char name[PACKET_TEXT_SHORT];
    DECODE(ind, "%c%hd%s", &ch, &op, name);
    switch (op) {
    case 1: found_party(Ind, name); break;
    case 2: enlist_party_member(Ind, name); break;
    case 3: expel_party_member(Ind, name); break;
    case 4: leave_party(Ind); break;
    case 5: declare_hostility(Ind, name); break;
    case 6: drop_hostility(Ind, name); break;
    case 7: found_iron_team(Ind, name); break;
    default: break;
    }
    return 1;
}

int32_t receive_guild(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    int16_t op;
    char name[PACKET_TEXT_SHORT];
    DECODE(ind, "%c%hd%s", &ch, &op, name);
    switch (op) {
    case 1: found_guild(Ind, name); break;
    case 2: enlist_guild_member(Ind, name); break;
    case 3: expel_guild_member(Ind, name); break;
    case 4: leave_guild(Ind); break;
    default: break;
    }
    return 1;
}

/* Text screens */

bool is_own_info_file(const char *path)
{
    size_t prefix = sizeof INFO_FILE_PREFIX - 1;
    if (!path || std::strncmp(path, INFO_FILE_PREFIX, prefix) != 0)
        return false;
    const char *tail = path + prefix;
    if (std::strlen(tail) != 6)
        return false;
    for (const char *s = tail; *s; s++) {
        bool alnum = (*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9');
        if (!alnum)
            return false;
    }
    // Only a plain file of this server's own user: never a link placed there
    // to make the server remove something else.
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
        return false;
    return true;
}

static void close_info_file(int Ind)
{
    player_type *p = Players_real[Ind];
    p->special_file_type = 0;
    char path[sizeof p->infofile];
    std::memcpy(path, p->infofile, sizeof path);
    path[sizeof path - 1] = '\0';
    if (!path[0])
        return;
    if (!is_own_info_file(path)) {
        server_log("Refused to remove the information file of %s: not a file the server made\n", p->name);
        return;
    }
    remove_file(path);
}

int32_t receive_special_file(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch, kind;
    int16_t line;
    DECODE(ind, "%c%c%hd", &ch, &kind, &line);
    player_type *p = Players_real[Ind];
    bool admin = p->admin_wiz || p->admin_dm;
    char symbol[2] = {(char)(line & 0xff), '\0'};
    switch (kind) {
    case 0: close_info_file(Ind); break;
    case 1: show_unique_kills(Ind, line); break;
    case 2: show_artifacts_seen(Ind, line); break;
    case 3: show_player_list(Ind, line); break;
    case 4: show_info_file(Ind, line); break;
    case 5: show_scores_around(Ind, line); break;
    case 6: show_help_file(Ind, line); break;
    case 7: show_player_equipment(Ind, line); break;
    case 8:
        if (admin)
            show_data_file(Ind, "quorvex.log", line);
        break;
    case 9:
        if (admin || cfg.public_rfe)
            show_data_file(Ind, "quorvex.rfe", line);
        break;
    case 10: show_server_settings(Ind); break;
    case 11: show_kill_counts(Ind, symbol); break;
    case 12: show_objects_known(Ind, symbol); break;
    case 13: show_house_list(Ind); break;
    case 14: show_traps_known(Ind); break;
    case 15: show_dungeons_towns(Ind); break;
    default: break;
    }
    return 1;
}

/* The player's own state */

int32_t receive_afk(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    connection_type *c = &connections[ind];
    player_type *p = Players_real[Ind];
    if (!p->afk && p->option_spare1) {
        if (c->idle_count < 255)
            c->idle_count++;
        if (c->idle_count > AUTO_AWAY_IDLE)
            toggle_afk(Ind, "");
    }
    return 2;
}

int32_t receive_chat(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    char text[PACKET_TEXT_LONG];
    DECODE(ind, "%c%S", &ch, text);
    chat_dispatch(Ind, text);
    return 1;
}

int32_t receive_ignored_69(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    (void)acting_player(Ind, LINKF_ACTION);
    uint8_t ch, value;
    DECODE(ind, "%c%c", &ch, &value);
    return 2;
}

int32_t receive_map(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch, mode;
    DECODE(ind, "%c%c", &ch, &mode);
    send_overview_map(actor, mode != 0);
    return 1;
}

int32_t receive_search_mode(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    cmd_toggle_search_mode(actor);
    return 1;
}

int32_t receive_clear_queue(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_ACTION);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    clear_queued_commands(actor);
    return 1;
}

int32_t receive_suicide(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    player_retire(Ind);
    return 1;
}

// Toggles a type-2 link's break timer; true when the timer now runs.
static bool toggle_link_end(player_type *p)
{
    if (p->esp_link_end) {
        p->esp_link_end = 0;
        return false;
    }
    p->esp_link_end = (uint16_t)(15 + rand_int(20));
    return true;
}

int32_t receive_mind_link(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    player_type *p = Players_real[Ind];
    if (!p->esp_link_type || !p->esp_link) {
        p->esp_link_flags ^= LINKF_TOGGLE;
        return 2;
    }
    int partner = find_player_by_id(p->esp_link);
    player_type *q = partner > 0 && partner != Ind ? player_at_index(partner) : nullptr;
    if (!q) {
        break_mind_link(Ind, true);
        return 2;
    }
    bool breaking = false;
    if (p->esp_link_type == 2)
        breaking = toggle_link_end(p);
    if (q->esp_link_type == 2)
        breaking = toggle_link_end(q);
    if (!(p->esp_link_flags & LINKF_HIDDEN)) {
        const char *fmt = breaking ? "\xffRThe mind link with %s begins to break."
                                   : "\xffRThe mind link with %s stabilizes.";
        msg_print(Ind, format_shared(fmt, q->name));
        msg_print(partner, format_shared(fmt, p->name));
    }
    return 2;
}

int32_t receive_redraw(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    player_type *p = Players_real[Ind];
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
    p->redraw |= PR_EXTRA | PR_BASIC | PR_MESSAGE;
    p->window |= PW_MAP;
    if (in_store(p)) {
        p->store_num = -1;
        teleport_player_force(Ind, 1);
        p = player_at_index(Ind);
        if (!p)
            return 1;
    }
    if (p->wpos.wz == 0) {
        int32_t hour = game_time_part(960, turn);
        if (hour >= 6 && hour <= 17)
            light_level(&p->wpos);
        else
            darken_level(&p->wpos);
    }
    return 1;
}

int32_t receive_redraw_flags(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch, full;
    DECODE(ind, "%c%c", &ch, &full);
    int target = Ind;
    player_type *p = Players_real[Ind];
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
    if (full) {
        t->redraw |= PR_HISTORY | PR_VARIOUS | PR_STUDY | PR_PLUSSES | PR_EXTRA | PR_BASIC | PR_MAP;
        t->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_SANITY | PU_RECALC_HP |
                     PU_RECALC_MANA | PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS;
    }
    return 1;
}

int32_t receive_rest(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    int actor = acting_player(Ind, LINKF_MOVE);
    const uint8_t *start = packet_start(ind);
    uint8_t ch;
    DECODE(ind, "%c", &ch);
    player_type *p = Players_real[actor];
    if (p->resting) {
        interrupt_player(actor, false);
        return 2;
    }
    if (p->poisoned || (p->chp >= p->mhp && p->csp >= p->msp))
        return 2;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return 2;
    if (p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID &&
        cave[p->py][p->px].feature == FEAT_GATE) {
        msg_print(actor, "Resting on a Void Jumpgate is too dangerous!");
        return 2;
    }
    int depth = p->wpos.wz == 0 ? 0 : worldpos_depth(&p->wpos);
    int32_t need = 10 * level_speed(depth) - 1;
    if (p->energy < need) {
        interrupt_player(actor, false);
        return queue_packet(ind, start);
    }
    p->resting = 1;
    p->running = 0;
    p->redraw |= PR_STATE;
    p->energy = (int16_t)(p->energy - need);
    return 2;
}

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
    case 67: return &p->option_spare3;   // local chat
    case 69: return &p->option_spare4;
    case 70: return &p->auto_target;
    case 71: return &p->option_spare5;
    case 72: return &p->panel_wide_margin;
    case 77: return &p->option_spare6;
    default: return nullptr;
    }
}

int32_t receive_options(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    connection_type *c = &connections[ind];
    sockbuf_type *rb = &c->read_buf;
    // All 96 bytes or nothing: a packet cut short stores nothing and waits.
    if (rb->buf + rb->len - rb->ptr < 1 + CLIENT_OPTION_BYTES)
        return 0;
    const uint8_t *bytes = rb->ptr + 1;
    player_type *p = Players_real[Ind];
    for (int i = 0; i < CLIENT_OPTION_BYTES; i++) {
        c->options[i] = bytes[i];
        if (int8_t *field = client_option_field(p, i))
            *field = (int8_t)bytes[i];
    }
    rb->ptr += 1 + CLIENT_OPTION_BYTES;
    return 1;
}

/* The administrators' building packet */

// Building a feature is the one operation a guild master may use, and only
// inside his own hall, paying for it; every other operation is for
// administrators alone.

static void refuse_building(int32_t ind, int Ind, int16_t op)
{
    server_log("Refused building operation %d from %s, who may not build here\n", (int)op,
               Players_real[Ind]->name);
    sockbuf_clear(&connections[ind].read_buf);
    sockbuf_clear(&connections[ind].reliable_queue);
}

int32_t receive_admin_build(int32_t ind)
{
    OWN_PLAYER(ind, Ind);
    uint8_t ch;
    int16_t op;
    char text[PACKET_TEXT_SHORT];
    DECODE(ind, "%c%hd%s", &ch, &op, text);
    player_type *p = Players_real[Ind];
    bool admin = p->admin_wiz || p->admin_dm;
    if (!admin) {
        if (op != OP_BUILD_FEATURE || !charge_guild_hall_build(Ind)) {
            refuse_building(ind, Ind, op);
            return 2;
        }
        build_feature_here(Ind, text);
        return 2;
    }
    switch (op) {
    case 1: dm_level_command(Ind, text); break;
    case OP_BUILD_FEATURE: build_feature_here(Ind, text); break;
    case 3: dm_summon_command(Ind, text); break;
    case 4: dm_place_vault(Ind, text); break;
    case 5: dm_player_command(Ind, text); break;
    case 7:
        // The mode letter, then a plain name inside the script directory.
        if (!text[0] || !is_plain_file_name(text + 1)) {
            server_log("Refused script upload from %s: not a plain file name\n", p->name);
            break;
        }
        receive_script_request(Ind, op, text);
        break;
    case 6:
    case 8:
    case 9:
        receive_script_request(Ind, op, text);
        break;
    default:
        break;
    }
    return 2;
}

/* The table */

void install_client_packet_handlers(packet_handler_type table[256])
{
    static const struct {
        uint8_t type;
        packet_handler_type handler;
    } receivers[] = {
        {13, receive_afk},
        {46, receive_chat},
        {60, receive_direction},
        {61, receive_item_choice},
        {62, receive_store_sell},
        {63, receive_party},
        {64, receive_special_file},
        {65, receive_skill_increase},
        {67, receive_mind_link},
        {68, receive_store_examine},
        {69, receive_ignored_69},
        {70, receive_walk},
        {71, receive_run},
        {72, receive_tunnel},
        {73, receive_aim_wand},
        {74, receive_drop},
        {75, receive_fire},
        {76, receive_stay},
        {77, receive_destroy},
        {78, receive_look},
        {80, receive_open},
        {82, receive_quaff},
        {83, receive_read},
        {84, receive_search},
        {85, receive_take_off},
        {86, receive_use_staff},
        {87, receive_throw},
        {88, receive_wield},
        {89, receive_zap},
        {90, receive_target},
        {91, receive_inscribe},
        {92, receive_uninscribe},
        {93, receive_activate},
        {94, receive_bash},
        {95, receive_disarm},
        {96, receive_eat},
        {97, receive_refill},
        {98, receive_locate},
        {99, receive_map},
        {100, receive_search_mode},
        {103, receive_close},
        {105, receive_go_up},
        {106, receive_go_down},
        {107, receive_store_purchase},
        {108, receive_redraw},
        {109, receive_store_confirm},
        {110, receive_drop_gold},
        {111, receive_redraw_flags},
        {112, receive_rest},
        {113, receive_ghost_power},
        {114, receive_suicide},
        {115, receive_steal},
        {116, receive_options},
        {117, receive_target_friendly},
        {118, receive_admin_build},
        {119, receive_read_alt},
        {120, receive_house},
        {123, receive_clear_queue},
        {151, receive_observe},
        {152, receive_spike},
        {153, receive_guild},
        {155, receive_activate_skill},
        {156, receive_building_key},
        {159, receive_building_command},
    };
    for (const auto &r : receivers)
        table[r.type] = r.handler;
}
