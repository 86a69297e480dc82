#include "cmd/player_commands.h"

#include "player/player.h"
#include "world/world_tables.h"

// The commands come with their own modules; until then running stops, no blow
// is struck and only open floor can be entered.
void advance_run(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (p)
        p->running = 0;
}

void attack_grid(int Ind, int y, int x)
{
    (void)Ind; (void)y; (void)x;
}

bool player_can_pass_feature(int Ind, int feat)
{
    (void)Ind;
    return feature_has_flag(feat, FEAT_FLOOR);
}

bool auto_refuel_light(int Ind)
{
    (void)Ind;
    return false;
}

