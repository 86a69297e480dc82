#include "core/message.h"

// The message packets come with the connection layer; until then nothing is sent.
uint8_t suppress_messages;

void msg_print(int Ind, const char *msg)
{
    (void)Ind;
    (void)msg;
}

void msg_about_monster(int m_idx, const char *text)
{
    (void)m_idx;
    (void)text;
}

void msg_broadcast(int skip_ind, const char *msg)
{
    (void)skip_ind;
    (void)msg;
}

void msg_print_near(int Ind, const char *msg)
{
    (void)Ind;
    (void)msg;
}
