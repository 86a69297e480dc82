// Global events: server-wide happenings that players sign up for, announced
// before they start and ended by themselves or by a time limit. Type 1, the
// Highlander Tournament, is a deathmatch of fresh characters around sector
// (0, 0); every other type only counts down and waits for its end. Also the
// liveness stamp that an outside watchdog reads.
#pragma once

#include "player/player.h"

#include <cstdint>
#include <ctime>

constexpr int GLOBAL_EVENT_PARTICIPANTS = 64;
constexpr int GLOBAL_EVENT_TEXT = 64;
constexpr int GLOBAL_EVENT_LINES = 6;
constexpr int GLOBAL_EVENT_LINE = 72;
constexpr int GLOBAL_EVENT_HIGHLANDER = 1;
// The seconds from creation to the start.
constexpr int GLOBAL_EVENT_START_DELAY = 3600;
// The tournament phase that ends it, clearing the arena.
constexpr int TOURNEY_PHASE_END = 255;

struct global_event_slot_type {
    int32_t type;                 // 0 a free slot
    uint8_t paused;
    int32_t state[64];            // type 1: [0] phase, [1] the elapsed time of the victory
    int32_t state2[64];           // type 1: [0] reward level, [1] saved terrain, [2] winner's id
    int32_t participants[GLOBAL_EVENT_PARTICIPANTS];   // character ids, 0 free
    int32_t creator;              // character id, 0 for the server or a script
    int32_t start_delay;
    int32_t created_turn;
    int32_t end_turn;             // 0 none
    time_t created_time;
    time_t end_time;              // 0 none
    char title[GLOBAL_EVENT_TEXT];
    char description[GLOBAL_EVENT_LINES][GLOBAL_EVENT_LINE];
    uint8_t hidden;
    int32_t min_participants;     // 0 none
    int32_t max_participants;     // 0 means 64
    uint8_t started;              // the start was announced
    uint8_t warned;               // the five-minute warning was given
    uint8_t arena_in_use;         // a tournament holds sector (0, 0)
};

extern global_event_slot_type global_event_table[MAX_GLOBAL_EVENTS];

// Makes an event in a free slot chosen at random; Ind 0 for the server or
// a script. 0 when made, 1 when every slot is busy.
int create_global_event(int Ind, int type, const char *parms);
// Ends the event in slot 0..15; a tournament under way clears its arena
// first. Slots outside the table are refused.
void cancel_global_event(int Ind, int slot);
// Signs the player up for the event in slot 0..15.
void join_global_event(int Ind, int slot);
// Ends every event at shutdown, clearing a tournament's arena.
void end_global_events();
