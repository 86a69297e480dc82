/*
 * Keeps the board filled from the top and scrolls it up once it is full.
 */
#include "core/bulletin_board.h"

#include <cstring>

char bbs_lines[BBS_LINES][BBS_LINE_LEN];

void bbs_add_line(const char *text)
{
    if (!text)
        return;
    int at = 0;
    while (at < BBS_LINES && bbs_lines[at][0])
        at++;
    if (at == BBS_LINES) {
        // The 14 later lines move up over the first; the ranges overlap, hence memmove.
        std::memmove(bbs_lines[0], bbs_lines[1], sizeof bbs_lines[0] * (BBS_LINES - 1));
        at = BBS_LINES - 1;
    }
    size_t len = strnlen(text, BBS_LINE_CHARS);
    std::memcpy(bbs_lines[at], text, len);
    std::memset(bbs_lines[at] + len, 0, BBS_LINE_LEN - len);
}
