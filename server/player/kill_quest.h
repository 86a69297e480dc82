// Kill quests: players asked to kill a number of monsters of one race. An
// ordinary quest goes to several players of a near level at once, who race
// each other; a guild quest goes to one player and makes him a member of the
// giver's guild. Every running quest holds one slot of a table of 20, saved
// with the server state.
#pragma once

#include <cstdint>

constexpr int KILL_QUEST_SLOTS = 20;

// Bits of a quest's flags. The low bits are set by every caller and read by
// nobody.
constexpr uint16_t QUEST_CALLER_BITS = 0x03;
constexpr uint16_t QUEST_ANNOUNCE = 0x10;   // the winner is announced to every player
constexpr uint16_t QUEST_GUILD = 0x20;      // a guild quest

// Quests are given from this level on.
constexpr int QUEST_MIN_LEVEL = 3;
// A quest runs for one game day of turns, counted in tens.
constexpr uint32_t QUEST_DAY_TENS = 23040;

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

// The slot of the running quest with this id, or null (also for id 0).
kill_quest_type *find_kill_quest(uint16_t quest_id);

// Whether the recipient may receive a quest; then chooses its race and
// count. `level` comes in as the level asked for and goes out as the quest
// level. False, with a message to the asker, when the recipient still runs a
// quest or is below level 3; false (logged) when no race can be found.
bool request_kill_quest(int asker, int recipient, int flags, int *level, int *race, int *count);
// Starts the quest in a free slot and hands it to every player fit for it.
// False when there is no recipient, no free slot or nobody took it.
bool assign_kill_quest(int giver, int recipient, int race, int count, int flags);
// The player at Ind has killed the last monster of his quest.
void complete_kill_quest(int Ind);
// One player of the quest is gone; the last one ends it as failed.
void abandon_kill_quest(uint16_t quest_id);
// Fails every quest older than a game day.
void expire_kill_quests();
// Clears every slot of the quest.
void remove_kill_quest(uint16_t quest_id);
// The reminder to a player entering the game with a running quest.
void remind_kill_quest(int Ind);
