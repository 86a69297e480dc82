#include "world/vaults.h"

// Placeholder: the special rooms are not built; each refuses, so the room choice builds a room of
// fixed shape in its place.
bool build_monster_nest(const worldpos *wpos, int by, int bx)
{
    (void)wpos; (void)by; (void)bx;
    return false;
}

// Placeholder: the special rooms are not built; the pit refuses.
bool build_monster_pit(const worldpos *wpos, int by, int bx)
{
    (void)wpos; (void)by; (void)bx;
    return false;
}

// Placeholder: the special rooms are not built; the vault refuses.
bool build_vault_room(const worldpos *wpos, int by, int bx, int kind, int Ind)
{
    (void)wpos; (void)by; (void)bx; (void)kind; (void)Ind;
    return false;
}

// Placeholder: the special rooms are not built; the cave room refuses.
bool build_fractal_cave_room(const worldpos *wpos, int by, int bx, int Ind)
{
    (void)wpos; (void)by; (void)bx; (void)Ind;
    return false;
}

// Placeholder: the special rooms are not built; the random vault refuses.
bool build_random_vault(const worldpos *wpos, int by, int bx, int Ind)
{
    (void)wpos; (void)by; (void)bx; (void)Ind;
    return false;
}

// Placeholder: the height maps are not built; none is made, so a cave level keeps its fill.
bool make_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int grid_size,
                     int roughness, int cutoff)
{
    (void)wpos; (void)yc; (void)xc; (void)xsize; (void)ysize; (void)grid_size;
    (void)roughness; (void)cutoff;
    return false;
}

// Placeholder: the height maps are not built; nothing is carved.
bool carve_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int cutoff,
                      bool light, bool room)
{
    (void)wpos; (void)yc; (void)xc; (void)xsize; (void)ysize; (void)cutoff; (void)light;
    (void)room;
    return false;
}
