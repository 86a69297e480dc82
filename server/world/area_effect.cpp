#include "world/area_effect.h"

#include "player/player.h"

#include <algorithm>

area_effect_type area_effects[MAX_EFFECTS];

int start_area_effect(int who, int typ, int dam, int time, const worldpos *wpos, int cy, int cx,
                      int rad, int flags)
{
    // Player indices change when others leave; the effect keeps its caster
    // by character id so that it still belongs to him afterwards.
    if (who >= -999 && who <= -1) {
        int Ind = -who;
        if (Ind > NumPlayers || Ind >= MAX_PLAYERS || !Players_real[Ind])
            return -1;
        who = -Players_real[Ind]->id;
    }
    // A slot whose time is 0 is free: an effect without passes would leave
    // its grids marked with a slot that no pass ever clears.
    if (time < 1)
        return -1;
    int owned = 0;
    for (int i = 1; i < MAX_EFFECTS; i++) {
        area_effect_type *e = &area_effects[i];
        if (e->time) {
            if (e->who == who && ++owned > EFFECTS_PER_CASTER)
                return -1;
            continue;
        }
        e->time = (int16_t)std::clamp(time, -32768, 32767);
        e->dam = (int16_t)std::clamp(dam, -32768, 32767);
        e->typ = (int16_t)typ;
        e->cy = (int16_t)cy;
        e->cx = (int16_t)cx;
        e->rad = (int16_t)std::clamp(rad, 0, 15);
        e->flags = flags;
        e->who = who;
        e->wpos = *wpos;
        return i;
    }
    return -1;
}
