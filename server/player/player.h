// The characters in play (only what the world code uses of them so far).
#pragma once

#include "monster/monster.h"
#include "object/object.h"
#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_PLAYERS = 1019;

constexpr int INVEN_NECK = 28;
constexpr int INVEN_TOTAL = 38;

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
    int8_t alive;
    int8_t death;
    int8_t new_level_flag;
    int16_t target_who;
    int16_t chp;
    int16_t skill_stl;
    int8_t aggravate;
    int8_t taciturn_messages;
    int8_t has_pet;
    int32_t store_num;          // -1 when in no store
    object_type *inventory;     // INVEN_TOTAL slots
    uint8_t mon_vis[MAX_M_IDX], mon_los[MAX_M_IDX];
};

// Index 1 to NumPlayers; index 0 stays empty.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;
