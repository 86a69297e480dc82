// Lasting area effects: clouds, waves and storms that stay on a level and
// hit what stands on their grids again and again. A grid's effect byte holds
// the slot number of the effect covering it; slot 0 is never given out, so
// 0 means no effect.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_EFFECTS = 256;

constexpr int32_t EFF_WAVE = 1;
constexpr int32_t EFF_LAST = 2;
constexpr int32_t EFF_STORM = 4;

constexpr int32_t PROJECTOR_UNUSUAL = -1000;
constexpr int32_t PROJECTOR_TRAP = -1001;
constexpr int32_t PROJECTOR_POTION = -1002;
constexpr int32_t PROJECTOR_TERRAIN = -1003;
constexpr int32_t PROJECTOR_MON_TRAP = -1004;
constexpr int32_t PROJECTOR_EFFECT = -1005;

// The most busy slots one caster may hold below the first free slot.
constexpr int EFFECTS_PER_CASTER = 32;

struct area_effect_type {
    int16_t time;   // passes left; 0 marks a free slot
    int16_t dam;
    int16_t typ;
    int16_t cy, cx;
    int16_t rad;
    int32_t flags;
    int32_t who;    // monster index, minus a character id, or a PROJECTOR_ value
    worldpos wpos;
};

extern area_effect_type area_effects[MAX_EFFECTS];

// The slot (1 to 255) of the new effect, or -1 when it cannot start.
int start_area_effect(int who, int typ, int dam, int time, const worldpos *wpos, int cy, int cx,
                      int rad, int flags);
