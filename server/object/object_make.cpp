#include "object/object_make.h"

int16_t object_generation_level;
uint32_t default_item_theme = 0x14141414u;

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
