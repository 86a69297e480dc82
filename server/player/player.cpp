#include "player/player.h"

player_type *Players_real[MAX_PLAYERS];
int NumPlayers;

// What follows comes with the player modules; until then no character is in
// play, so each routine has nothing to act on.
void kill_player(int Ind) { (void)Ind; }
void process_player_notices(int Ind) { Players_real[Ind]->notice = 0; }
void process_player_updates(int Ind) { Players_real[Ind]->update = 0; }
void send_player_redraws(int Ind) { Players_real[Ind]->redraw = 0; }
void process_player_windows(int Ind) { Players_real[Ind]->window = 0; }
void recompute_player_bonuses(int Ind) { (void)Ind; }
void set_afraid(int Ind, int v) { (void)Ind; (void)v; }
void set_image(int Ind, int v) { Players_real[Ind]->image = (int16_t)(v < 0 ? 0 : v); }
void process_global_events() {}
void write_liveness_stamp() {}
void init_fresh_server_state() {}
void expire_inactive_characters() {}
void expire_kill_quests() {}
void release_owned_houses(int32_t owner_id, int owner_kind) { (void)owner_id; (void)owner_kind; }
// The class table comes with the player module; until then every class is
// drawn white.
uint8_t class_color(int pclass)
{
    (void)pclass;
    return 1;
}
