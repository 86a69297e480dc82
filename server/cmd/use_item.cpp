#include "cmd/use_item.h"

// Placeholder: quaffing is not built; no potion is used.
void cmd_quaff(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: reading is not built; no scroll is used.
void cmd_read_scroll(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: eating is not built; no food is used.
void cmd_eat(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: using staffs is not built; no staff is used.
void cmd_use_staff(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: aiming wands is not built; no wand is used.
void cmd_aim_wand(int Ind, int item, int dir)
{
    (void)Ind;
    (void)item;
    (void)dir;
}

// Placeholder: zapping rods is not built; no rod is used.
void cmd_zap_rod(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: zapping aimed rods is not built; the pending rod is not used.
void cmd_zap_rod_aimed(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: activating is not built; nothing is activated.
void cmd_activate(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: aimed activations are not built; the pending activation is not used.
void cmd_activate_aimed(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: drinking from fountains is not built; nothing happens.
void cmd_drink_fountain(int Ind)
{
    (void)Ind;
}

// Placeholder: making ammunition is not built; nothing is made.
void cmd_make_ammo(int Ind)
{
    (void)Ind;
}

// Placeholder: dispelling the timed effects is not built; nothing ends.
bool dispel_timed_effects(int Ind)
{
    (void)Ind;
    return false;
}
