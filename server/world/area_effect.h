// Lasting area effects: clouds, waves and storms that stay on a level and
// hit what stands on their grids again and again. A grid's effect byte holds
// the slot number of the effect covering it; slot 0 is never given out, so
// 0 means no effect.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_EFFECTS = 256;

// The most busy slots one caster may hold below the first free slot.
constexpr int EFFECTS_PER_CASTER = 32;

struct area_effect_type {
    int16_t time;   // passes left; 0 marks a free slot
    int16_t dam;
    int16_t typ;
    int16_t cy, cx;
    int16_t rad;
    int32_t flags;  // EFF_ bits (magic/project.h)
    int32_t who;    // monster index, minus a character id, or a PROJECTOR_ code (magic/project.h)
    worldpos wpos;
};

extern area_effect_type area_effects[MAX_EFFECTS];

// The slot (1 to 255) of the new effect, or -1 when it cannot start.
int start_area_effect(int who, int typ, int dam, int time, const worldpos *wpos, int cy, int cx,
                      int rad, int flags);
