// Client-to-server packets of the playing state: one receiver per packet type.
// A receiver decodes its packet from the connection's read buffer, finds the
// player who acts (the connection's own, or his mind-link partner), and either
// carries the action out or puts the packet back into the command queue for
// the player's next turn.
//
// Results (handler_result of core/dispatch.h): HANDLER_FAILED fatal for this
// input (after a decode error the connection is destroyed with "read error"),
// HANDLER_WAIT queued for later or not complete yet (the read position did not
// move), HANDLER_CONSUMED taken without taking a turn, HANDLER_DONE carried out.
#pragma once

#include "core/dispatch.h"

#include <cstdint>

// Fills the playing-state entries of every packet type handled here.
void install_client_packet_handlers(packet_handler_type table[256]);

// The client's option bytes, and where each is kept in the player record (null
// for bytes the server does not use). Both the login and the options packet
// store them through this one table.
constexpr int CLIENT_OPTION_BYTES = 96;
// Option byte 28: the client asks to be marked away after a while idle.
constexpr int OPTION_AUTO_AWAY = 28;
struct player_type;
int8_t *client_option_field(player_type *p, int index);

// Empties the command queue of the player's connection and drops his pending
// spell.
void clear_queued_commands(int Ind);
// The answer to a direction request: 0 cancels every pending choice.
void do_pending_direction_command(int Ind, int dir);

// The only information file packet 64 may remove: the temporary file the
// server made for the player at login.
bool is_own_info_file(const char *path);

// The operations of the building packet; only OP_BUILD_FEATURE is open to a
// guild master.
constexpr int16_t OP_BUILD_FEATURE = 2;

int32_t receive_afk(int32_t ind);
int32_t receive_chat(int32_t ind);
int32_t receive_direction(int32_t ind);
int32_t receive_item_choice(int32_t ind);
int32_t receive_store_sell(int32_t ind);
int32_t receive_party(int32_t ind);
int32_t receive_special_file(int32_t ind);
int32_t receive_skill_increase(int32_t ind);
int32_t receive_mind_link(int32_t ind);
int32_t receive_store_examine(int32_t ind);
int32_t receive_ignored_69(int32_t ind);
int32_t receive_walk(int32_t ind);
int32_t receive_run(int32_t ind);
int32_t receive_tunnel(int32_t ind);
int32_t receive_aim_wand(int32_t ind);
int32_t receive_drop(int32_t ind);
int32_t receive_fire(int32_t ind);
int32_t receive_stay(int32_t ind);
int32_t receive_destroy(int32_t ind);
int32_t receive_look(int32_t ind);
int32_t receive_open(int32_t ind);
int32_t receive_quaff(int32_t ind);
int32_t receive_read(int32_t ind);
int32_t receive_search(int32_t ind);
int32_t receive_take_off(int32_t ind);
int32_t receive_use_staff(int32_t ind);
int32_t receive_throw(int32_t ind);
int32_t receive_wield(int32_t ind);
int32_t receive_zap(int32_t ind);
int32_t receive_target(int32_t ind);
int32_t receive_inscribe(int32_t ind);
int32_t receive_uninscribe(int32_t ind);
int32_t receive_activate(int32_t ind);
int32_t receive_bash(int32_t ind);
int32_t receive_disarm(int32_t ind);
int32_t receive_eat(int32_t ind);
int32_t receive_refill(int32_t ind);
int32_t receive_locate(int32_t ind);
int32_t receive_map(int32_t ind);
int32_t receive_search_mode(int32_t ind);
int32_t receive_close(int32_t ind);
int32_t receive_go_up(int32_t ind);
int32_t receive_go_down(int32_t ind);
int32_t receive_store_purchase(int32_t ind);
int32_t receive_redraw(int32_t ind);
int32_t receive_store_confirm(int32_t ind);
int32_t receive_drop_gold(int32_t ind);
int32_t receive_redraw_flags(int32_t ind);
int32_t receive_rest(int32_t ind);
int32_t receive_ghost_power(int32_t ind);
int32_t receive_suicide(int32_t ind);
int32_t receive_steal(int32_t ind);
int32_t receive_options(int32_t ind);
int32_t receive_target_friendly(int32_t ind);
int32_t receive_admin_build(int32_t ind);
int32_t receive_read_alt(int32_t ind);
int32_t receive_house(int32_t ind);
int32_t receive_clear_queue(int32_t ind);
int32_t receive_observe(int32_t ind);
int32_t receive_spike(int32_t ind);
int32_t receive_guild(int32_t ind);
int32_t receive_activate_skill(int32_t ind);
int32_t receive_building_key(int32_t ind);
int32_t receive_building_command(int32_t ind);
