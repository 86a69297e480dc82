/*
 * Discards both arguments; the board starts zeroed, so its lines are empty.
 */
#include "core/chat_dispatch.h"

char bbs_lines[BBS_LINES][BBS_LINE_LEN];

void chat_dispatch(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}
