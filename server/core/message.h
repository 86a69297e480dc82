// Messages to players (only the routines the world code uses so far).
#pragma once

void msg_print(int Ind, const char *msg);
// Every player on the monster's level who sees it gets "%^s %s" with the
// monster's description and the text.
void msg_about_monster(int m_idx, const char *text);
