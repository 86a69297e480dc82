// Messages to players (only the routines the world code uses so far).
#pragma once

#include <cstdint>

// While non-zero msg_print sends nothing.
extern uint8_t suppress_messages;

void msg_print(int Ind, const char *msg);
// Every player on the monster's level who sees it gets "%^s %s" with the
// monster's description and the text.
void msg_about_monster(int m_idx, const char *text);
