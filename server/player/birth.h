// Character login and creation: the play packet's choice becomes a character
// standing in the world, loaded from its save file or made anew by point
// buy, hit-point rolls, body, background, gold, starting kit and skills.
#pragma once

#include <cstdint>

struct player_type;

constexpr int POINT_BUY_BUDGET = 30;

// Logs in the character at Ind (NumPlayers + 1; the caller raises NumPlayers
// after success). race and class come from the client: anything outside
// 0..15 and 0..11 becomes 0. stats holds six base values that are corrected
// in place. False refuses the login and sets *why (when given) to the reason
// the caller closes the connection with, once; the record then stays in
// slot Ind for the caller's teardown.
bool login_character(int Ind, const char *account_name, const char *character_name, int conn,
                     int race, int pclass, int mode, int32_t *stats, const char **why);

// The stat point buy for the character's race and class: clamps each of the
// six values into 8..17 (only the first 17 stays, later ones become 16),
// writes them back and, when the costs stay within the budget, stores them as
// the base stats and the adjusted values into adjusted (may be null). False
// when the choice costs more than POINT_BUY_BUDGET.
bool apply_point_buy(player_type *p_ptr, int32_t *stats, int16_t *adjusted);
// The points the six (already corrected) values cost.
int point_buy_cost(const int32_t *stats);

// The 100 cumulative hit-point rolls from hitdie.
void roll_player_hit_points(player_type *p_ptr);
// Social class and the four background lines.
void roll_player_history(player_type *p_ptr);
// The starting gold from the adjusted stats, sex and class.
int32_t roll_starting_gold(const player_type *p_ptr, const int16_t *adjusted);

// The objects every new character starts with.
void give_starting_kit(int Ind);
// The administrators' kit; nothing for other characters.
void grant_admin_kit(int Ind);
// Re-reads the account by id and sets admin_wiz or admin_dm from its
// administrator flag; the flag's bit, 0 when the account is missing.
int apply_admin_account_flag(int Ind);

// Puts the character on a valid level and grid, enters him in the
// character-id table and sets his first work. is_new for a made character.
void place_player_in_world(int Ind, bool is_new);

// Once, when a new world is made.
void init_fresh_server_state();
