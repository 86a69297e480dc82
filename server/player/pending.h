// The pending-work words of a character (`notice`, `update`, `redraw`,
// `window`) and the bits that the parts changing a character set. The
// derived-state pipeline carries them out and clears them.
#pragma once

#include <cstdint>

constexpr uint32_t PU_RECALC_BONUS = 1u << 0;
constexpr uint32_t PU_LIGHT_RADIUS = 1u << 1;
constexpr uint32_t PU_RECALC_MANA = 1u << 5;
constexpr uint32_t PU_SEND_SKILLS = 1u << 2;
constexpr uint32_t PU_SEND_SKILL_MODS = 1u << 7;
constexpr uint32_t PU_RECALC_VIEW = 1u << 20;
constexpr uint32_t PU_RECALC_LIGHT = 1u << 21;
constexpr uint32_t PU_REFRESH_ALL_MONSTERS = 1u << 25;
constexpr uint32_t PU_CLIENT_SCRIPT = 1u << 31;

constexpr uint32_t PR_HISTORY = 1u << 10;
constexpr uint32_t PR_VARIOUS = 1u << 15;
constexpr uint32_t PR_PLUSSES = 1u << 23;
constexpr uint32_t PR_EXTRA = 1u << 24;
constexpr uint32_t PR_BASIC = 1u << 25;
constexpr uint32_t PR_MAP = 1u << 26;

constexpr uint32_t PN_COMBINE_PACK = 1u << 0;
constexpr uint32_t PN_REORDER_PACK = 1u << 1;

constexpr uint32_t PW_INVENTORY = 1u << 0;
constexpr uint32_t PW_EQUIPMENT = 1u << 1;

// The adjusted stat value: steps above 0 raise it (by 1 below 18, else by
// 10), steps below 0 lower it (by 10 above 27; 19..27 to 18; by 1 at 18 and
// below, never under 3).
int16_t step_stat_value(int value, int steps);

// The sanity adjustment by stat index 0..37.
extern const int16_t sanity_table[38];
