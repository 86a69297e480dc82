// Server-to-client status packets: one sender per packet type, each coding
// its fields after the type byte exactly as the client reads them. A sender
// takes the player index first, then its field values, and returns the
// encoder's result (bytes queued, -1 when the queue is full), or 0 when the
// player has nowhere to send to.
#pragma once

#include "core/sockbuf.h"
#include "world/worldpos.h"

#include <cstdint>

// The queue a player's packets go to: the capture below when set, else the
// reliable queue of his playing connection; null when there is none (a
// sender then logs "Connection not ready for ..." and sends nothing).
sockbuf_type *player_packet_queue(int Ind);
// A memory queue that receives the packets of one player (0: of every player),
// used to look at what a character is sent without a network.
extern sockbuf_type *packet_capture_queue;
extern int packet_capture_player;

int send_plusses(int Ind, int16_t a, int16_t b, int16_t shoot_h, int16_t shoot_d,
                 int16_t melee_h, int16_t melee_d);
int send_ac(int Ind, int16_t dis_ac, int16_t dis_to_a);
int send_experience(int Ind, uint16_t lev, int32_t max_exp, int32_t exp, int32_t next);
int send_gold(int Ind, int32_t au, int32_t balance);
int send_hp(int Ind, int16_t mhp, int16_t chp);
int send_sp(int Ind, int16_t msp, int16_t csp);
int send_char_info(int Ind, int16_t race, int16_t pclass, int16_t male, int16_t mode);
int send_various(int Ind, uint16_t ht, uint16_t wt, uint16_t age, uint16_t sc,
                 const char *form_name);
int send_stat(int Ind, int stat, int16_t top, int16_t use, int16_t ind, int16_t cur);
int send_history(int Ind, uint16_t line, const char *text);
int send_title(int Ind, const char *title);
// The town flag and place name come from the position itself.
int send_depth(int Ind, const worldpos *wpos);
int send_food(int Ind, uint16_t food);
int send_blind(int Ind, bool on);
int send_confused(int Ind, bool on);
int send_fear(int Ind, bool on);
int send_poison(int Ind, bool on);
int send_state(int Ind, bool paralyzed, bool searching, bool resting);
int send_speed(int Ind, int16_t speed);
int send_study(int Ind, bool can_learn);
int send_cut(int Ind, uint16_t cut);
int send_stun(int Ind, uint16_t stun);
// The text is cut to 79 characters.
int send_target_info(int Ind, int x, int y, const char *text);
int play_sound(int Ind, int sound);
// The twelve values of the character sheet, from the player record.
int send_skills(int Ind);
int send_monster_health(int Ind, int length, int colour);
int send_direction_request(int Ind);
int send_sanity(int Ind, uint8_t colour, const char *text);
int send_afk(int Ind, bool afk);
int send_encumberment(int Ind, const uint8_t flags[11]);

// The skill entries.
int send_skill_init(int Ind, int skill);
void send_skill_mod(int Ind, int skill);

#include <cstdint>
// The tval of the object on the player's grid (packet 49), 0 for none. Until
// the packet is built nothing is sent and 0 is returned.
int send_floor_item(int Ind, uint8_t tval);
// Tells the client to leave the store screen; nothing sent until built.
int send_store_kick(int Ind);
int send_skill_points(int Ind);
