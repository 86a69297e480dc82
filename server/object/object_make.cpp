#include "object/object_make.h"

#include "world/display.h"
#include "world/view.h"
#include "world/worldpos.h"

int16_t object_generation_level;
uint32_t default_item_theme = 0x14141414u;
int32_t generation_kind_filter;
int16_t forced_inscription;
int16_t forced_coin_type;

// Placeholder: object making is not built; no object appears.
void place_random_object(const worldpos *wpos, int y, int x, bool good, bool great,
                         bool verygreat, bool nonwinner, uint32_t theme, int luck, int keep)
{
    (void)wpos; (void)y; (void)x; (void)good; (void)great; (void)verygreat;
    (void)nonwinner; (void)theme; (void)luck; (void)keep;
}

// Placeholder: object making is not built; no gold is laid.
void place_random_gold(const worldpos *wpos, int y, int x)
{
    (void)wpos; (void)y; (void)x;
}

void place_random_objects(const worldpos *wpos, int y, int x, int count, bool great,
                          bool verygreat, bool nonwinner)
{
    if (!find_level_cave(wpos))
        return;
    for (int i = 0; i < count; i++) {
        generation_kind_filter = 0;
        place_random_object(wpos, y, x, true, great, verygreat, nonwinner, default_item_theme, 0,
                            0);
        remember_grid_for_level(wpos, y, x);
        redraw_grid_for_level(wpos, y, x);
    }
}
