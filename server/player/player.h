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
};

// Index 1 to NumPlayers; index 0 stays empty.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;
