// The characters in play (only what the world code uses of them so far).
#pragma once

#include "object/object_kind.h"

#include "data/info_terrain.h"
#include "monster/monster.h"
#include "object/object.h"
#include "world/worldpos.h"

#include "world/cave.h"

#include <cstdint>

constexpr int MAX_PLAYERS = 1019;

// Equipment slots the world code reads; pack slots are 0 to 22.
constexpr int INVEN_PACK = 23;
constexpr int INVEN_LITE = 29;
constexpr int INVEN_TOOL = 37;
constexpr int INVEN_TOTAL = 38;

constexpr int SCREEN_CACHE_WID = 90;
constexpr int SCREEN_CACHE_HGT = 24;

// One screen position as last sent to the client.
struct screen_cell_type {
    uint8_t a;
    char c;
};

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

    // Map memory and sight of the current level.
    uint8_t cave_flag[MAX_HGT][MAX_WID];
    int16_t view_n;
    uint8_t view_y[1536], view_x[1536];
    int16_t lite_n;
    uint8_t lite_y[529], lite_x[529];
    int16_t temp_n;
    uint8_t temp_y[1536], temp_x[1536];
    int16_t cur_lite, cur_lite2;
    uint8_t obj_vis[MAX_O_IDX];
    uint8_t mon_vis[MAX_M_IDX];
    uint8_t play_vis[MAX_PLAYERS];
    int8_t obj_aware[MAX_K_IDX];
    int16_t cur_hgt, cur_wid;
    int16_t panel_row_min, panel_row_max, panel_col_min, panel_col_max;
    int16_t panel_row_prt, panel_col_prt;
    uint32_t window;

    // Options sent by the client.
    int8_t view_perma_grids, view_torch_grids, view_reduce_view;
    int8_t view_yellow_lite, view_bright_lite, view_granite_lite, view_special_lite;
    int8_t easy_open;

    // The client's display tables.
    uint8_t f_attr[MAX_F_IDX];
    char f_char[MAX_F_IDX];
    uint8_t k_attr[MAX_K_IDX];
    char k_char[MAX_K_IDX];
    uint8_t d_attr[MAX_K_IDX];
    char d_char[MAX_K_IDX];
    uint8_t r_attr[MAX_R_IDX];
    char r_char[MAX_R_IDX];
    int8_t custom_monster_visuals;
    screen_cell_type screen_cache[SCREEN_CACHE_HGT * SCREEN_CACHE_WID];
    uint8_t wild_map[MAX_WILD_X * MAX_WILD_Y / 8];

    // What others see of him.
    int16_t blind, image, martyr, invuln, tim_manashield, tim_mimic, tim_mimic_what;
    int32_t invis;
    int16_t mhp, chp, msp, csp;
    int8_t ghost, black_breath, fruit_bat;
    int16_t body_monster;
    int16_t pclass;
    int16_t team;
    int32_t blood_bond;
    int16_t energy;
    object_type inventory[INVEN_TOTAL];

    // What the game turn reads and writes of him.
    char died_from[80];
    uint8_t death;          // set when he died this turn; the tick carries it out
    uint8_t new_level_flag; // set when a level change waits for the next tick
    int16_t pspeed;         // 110 is normal speed
    int16_t paralyzed;
    int16_t stun;
    int8_t teleport;        // random teleportation
    uint8_t auto_transport; // the transport to the shores level, by state
    int16_t lev;
    int32_t max_exp;
    int16_t csane, msane;
    int16_t prace;
    uint16_t retire_timer;  // minutes of tenure left, 0 for none
    uint32_t notice;
    int16_t food;
    uint8_t hunger_warning;
    int16_t dodge_level;    // the dodge value of his equipment and skills
    int8_t depth_in_feet;   // client option 7
};


constexpr int RACE_VAMPIRE = 15;

// Index 1 to NumPlayers; index 0 stays empty.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;

// The colour of the player's class on the map.
uint8_t class_color(int pclass);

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
