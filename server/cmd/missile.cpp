#include "cmd/missile.h"

#include "object/object.h"
#include "object/tval.h"

// Placeholder: firing is not built; nothing flies.
void cmd_fire(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: throwing is not built; nothing flies.
void cmd_throw(int Ind, int dir, int item)
{
    (void)Ind;
    (void)dir;
    (void)item;
}

int object_break_percent(const object_type *o)
{
    if (o->name1)
        return 0;
    switch (o->tval) {
    case TV_CURIOSITY:
    case TV_LITE:
    case TV_SCROLL:
        return 50;
    case TV_BOTTLE:
    case TV_ORB:
    case TV_POTION:
    case TV_POTION2:
    case TV_FLASK:
    case TV_FOOD:
        return 100;
    case TV_SPIKE:
    case TV_SHOT:
    case TV_BOLT:
    case TV_WAND:
        return 25;
    case TV_BOOMERANG:
        return 2;
    case TV_ARROW:
        return (o->sval == SV_AMMO_GLOWING && !(o->ident & IDENT_CURSED)) ? 0 : 50;
    default:
        return 10;
    }
}

int launcher_multiplier(const object_type *launcher)
{
    switch (launcher->sval) {
    case SV_SLING:
    case SV_SHORT_BOW:
        return 2;
    case SV_LONG_BOW:
    case SV_LIGHT_XBOW:
        return 3;
    case SV_HEAVY_XBOW:
        return 4;
    default:
        return 1;
    }
}

// Placeholder: interference by neighbours is not built; no action is spoilt.
bool interfere(int Ind, int chance)
{
    (void)Ind;
    (void)chance;
    return false;
}

// Placeholder: explosive missiles are not built; a trap's missile never
// explodes.
void explode_trap_missile(int who, const object_type *o_ptr, const worldpos *wpos, int y, int x,
                          int power)
{
    (void)who;
    (void)o_ptr;
    (void)wpos;
    (void)y;
    (void)x;
    (void)power;
}
