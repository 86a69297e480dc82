// Messages to players (only the routines the world code uses so far).
#pragma once

#include <cstdint>

// While non-zero msg_print sends nothing.
extern uint8_t suppress_messages;

void msg_print(int Ind, const char *msg);
// Every player on the monster's level who sees it gets "%^s %s" with the
// monster's description and the text.
void msg_about_monster(int m_idx, const char *text);
// The message to every player but skip_ind (0 skips nobody).
void msg_broadcast(int skip_ind, const char *msg);
// The message to every player who sees Ind, but not to Ind.
void msg_print_near(int Ind, const char *msg);
