#include "player/kill_quest.h"

kill_quest_type kill_quest_table[KILL_QUEST_SLOTS];
uint16_t next_kill_quest_id = 1;
