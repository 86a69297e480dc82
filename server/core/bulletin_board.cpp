#include "core/bulletin_board.h"

char bbs_lines[BBS_LINES][BBS_LINE_LEN];
