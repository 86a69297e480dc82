// Kill quests (only the record the server state keeps so far).
#pragma once

#include <cstdint>

constexpr int KILL_QUEST_SLOTS = 20;

struct kill_quest_type {
    uint16_t active;     // players still on the quest; 0 marks a free slot
    uint16_t quest_id;
    uint16_t race;       // monster race to be killed
    uint16_t flags;
    int32_t giver;       // character id of the player who gave it
    int32_t start_turn;  // game turn when it was given
};

extern kill_quest_type kill_quest_table[KILL_QUEST_SLOTS];
// The id of the next quest; 1 in a new world, never 0.
extern uint16_t next_kill_quest_id;
