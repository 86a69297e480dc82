// The characters in play (only what the world code uses of them so far).
#pragma once

#include "monster/monster.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "data/info_terrain.h"
#include "player/pending.h"
#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_PLAYERS = 1019;

// The inventory: pack slots 0..22, an overflow slot 23 that only carrying
// fills, then the equipment.
constexpr int INVEN_PACK = 23;
constexpr int INVEN_WIELD = 24;
constexpr int INVEN_BOW = 25;
constexpr int INVEN_LEFT = 26;
constexpr int INVEN_RIGHT = 27;
constexpr int INVEN_NECK = 28;
constexpr int INVEN_LITE = 29;
constexpr int INVEN_BODY = 30;
constexpr int INVEN_OUTER = 31;
constexpr int INVEN_ARM = 32;
constexpr int INVEN_HEAD = 33;
constexpr int INVEN_HANDS = 34;
constexpr int INVEN_FEET = 35;
constexpr int INVEN_AMMO = 36;
constexpr int INVEN_TOOL = 37;
constexpr int INVEN_TOTAL = 38;

constexpr uint8_t MODE_EVERLASTING = 0x08;

// Pending-work bits the pack sets beyond those of pending.h.
constexpr uint32_t PN_COMBINE_PACK = 0x01;
constexpr uint32_t PN_REORDER_PACK = 0x02;
constexpr uint32_t PU_RECALC_MANA = 0x20;
constexpr uint32_t PW_PACK_EXTRA = 0x08;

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
    int16_t lev;
    uint8_t mode;
    // Inventory: INVEN_TOTAL slots, allocated with the record.
    object_type *inventory;
    int32_t total_weight;
    int16_t inven_cnt, equip_cnt;
    uint32_t notice, window;
    uint8_t obj_vis[MAX_O_IDX];
    int8_t obj_aware[MAX_K_IDX], obj_tried[MAX_K_IDX];
    int8_t trap_ident[MAX_T_IDX];
    int8_t stack_force_notes, stack_force_costs, hide_aware_flavours, stack_allow_items,
        stack_allow_wands, auto_inscribe, taciturn_messages, auto_id;
};

// Index 1 to NumPlayers; index 0 stays empty.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;
