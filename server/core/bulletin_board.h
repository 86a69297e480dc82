// The bulletin board that '/bbs' writes and the board key shows: 15 lines of
// at most 77 characters; an empty line has a NUL first byte.
#pragma once

constexpr int BBS_LINES = 15;
constexpr int BBS_LINE_LEN = 80;
constexpr int BBS_LINE_CHARS = 77;
extern char bbs_lines[BBS_LINES][BBS_LINE_LEN];

// Puts the text (cut to 77 characters) into the first empty line; when all
// are written the oldest goes and the text becomes the last line.
void bbs_add_line(const char *text);
