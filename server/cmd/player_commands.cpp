#include "cmd/player_commands.h"

#include "player/player.h"
#include "world/world_tables.h"

// The commands come with their own module; until then no blow
// is struck and no item is used.
void attack_grid(int Ind, int y, int x)
{
    (void)Ind; (void)y; (void)x;
}

bool auto_refuel_light(int Ind)
{
    (void)Ind;
    return false;
}

void cmd_fire(int Ind, int dir) { (void)Ind; (void)dir; }
void cmd_aim_wand(int Ind, int item, int dir) { (void)Ind; (void)item; (void)dir; }
void cmd_use_staff(int Ind, int item) { (void)Ind; (void)item; }
void cmd_zap_rod(int Ind, int item) { (void)Ind; (void)item; }
void cmd_read_scroll(int Ind, int item) { (void)Ind; (void)item; }
void cmd_quaff(int Ind, int item) { (void)Ind; (void)item; }
