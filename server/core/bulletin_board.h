// The bulletin board that '/bbs' writes and the board key shows: 15 lines of
// at most 77 characters; an empty line has a NUL first byte.
#pragma once

constexpr int BBS_LINES = 15;
constexpr int BBS_LINE_LEN = 80;
extern char bbs_lines[BBS_LINES][BBS_LINE_LEN];
