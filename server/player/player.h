// The characters in play (only what the world code uses of them so far).
#pragma once

#include "monster/monster.h"

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_PLAYERS = 1019;

struct player_type {
    int32_t conn;           // connection slot, -1 when none
    int32_t id;
    char name[80];
    worldpos wpos;
    int16_t py, px;
    int8_t admin_wiz, admin_dm;
    uint16_t total_winner;
    int16_t max_lev;
    worldpos recall_pos;
    uint8_t new_level_method;
    int16_t health_who;
    int16_t command_rep;
    int16_t corner_turn;
    int8_t resting;
    int16_t running;
    int8_t searching;
    uint32_t update, redraw;
    int8_t afk;
    char afk_msg[80];
    uint8_t paging;         // page beeps still to send
    int16_t r_killed[MAX_R_IDX];

    // What the game turn reads and writes of him.
    char died_from[80];
    uint8_t death;          // set when he died this turn; the tick carries it out
    uint8_t new_level_flag; // set when a level change waits for the next tick
    int16_t energy;
    int16_t pspeed;         // 110 is normal speed
    int16_t paralyzed;
    int16_t stun;
    int16_t image;
    int8_t teleport;        // random teleportation
    uint8_t auto_transport; // the transport to the shores level, by state
    int8_t black_breath;
    int8_t ghost;
    int16_t lev;
    int32_t max_exp;
    int16_t csane, msane;
    int16_t prace;
    uint16_t retire_timer;  // minutes of tenure left, 0 for none
    uint32_t notice, window;
    int8_t view_perma_grids;
    int16_t food;
    uint8_t hunger_warning;
    int16_t dodge_level;    // the dodge value of his equipment and skills
    int8_t depth_in_feet;   // client option 7
    int16_t chp;
    uint8_t cave_flag[66][198]; // map memory of the current level
};

// Bits of cave_flag.
constexpr uint8_t GRID_REMEMBERED = 0x01;

constexpr int RACE_VAMPIRE = 15;

// Index 1 to NumPlayers; index 0 stays empty.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;

// The character routines the game turn and the maintenance call.
void kill_player(int Ind);
void process_player_notices(int Ind);
void process_player_updates(int Ind);
void send_player_redraws(int Ind);
void process_player_windows(int Ind);
void recompute_player_bonuses(int Ind);
void set_afraid(int Ind, int v);
void set_image(int Ind, int v);
void process_global_events();
void write_liveness_stamp();
// A new world: the first-start state of uniques, parties and the id counters.
void init_fresh_server_state();
void expire_inactive_characters();
void expire_kill_quests();
// Owner kinds: 1 a character, 2 a party, 5 a guild.
void release_owned_houses(int32_t owner_id, int owner_kind);
