// Chat lines from the client and the bulletin board. Until chat routing is
// built, a line goes nowhere and the board is empty.
#pragma once


#include <cstdint>

void chat_dispatch(int Ind, const char *text);
constexpr int BBS_LINES = 15;
constexpr int BBS_LINE_LEN = 80;
extern char bbs_lines[BBS_LINES][BBS_LINE_LEN];
