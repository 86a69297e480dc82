// The object flag bits that the object code tests by name. Bit n of a word is
// the n-th name of that word's list in the data files.
#pragma once

#include <cstdint>

constexpr uint32_t TR1_STR = 1u << 0, TR1_INT = 1u << 1, TR1_WIS = 1u << 2, TR1_DEX = 1u << 3,
                   TR1_CON = 1u << 4, TR1_CHR = 1u << 5, TR1_MANA = 1u << 6,
                   TR1_SPELL = 1u << 7, TR1_STEALTH = 1u << 8, TR1_SEARCH = 1u << 9,
                   TR1_INFRA = 1u << 10, TR1_TUNNEL = 1u << 11, TR1_SPEED = 1u << 12,
                   TR1_BLOWS = 1u << 13, TR1_LIFE = 1u << 14;
constexpr uint32_t TR1_PVAL_MASK = 0x7FFFu; // STR through LIFE

constexpr uint32_t TR3_AUTO_CURSE = 1u << 2, TR3_WRAITH = 1u << 6, TR3_EASY_KNOW = 1u << 8,
                   TR3_HIDE_TYPE = 1u << 9, TR3_SHOW_MODS = 1u << 10, TR3_LITE1 = 1u << 13,
                   TR3_XTRA_MIGHT = 1u << 18, TR3_TELEPORT = 1u << 26,
                   TR3_AGGRAVATE = 1u << 27, TR3_CURSED = 1u << 29;

constexpr uint32_t TR4_LITE2 = 1u << 26, TR4_LITE3 = 1u << 27, TR4_FUEL_LITE = 1u << 28,
                   TR4_CURSE_NO_DROP = 1u << 30;

constexpr uint32_t TR5_TEMPORARY = 1u << 0, TR5_CRIT = 1u << 5, TR5_LUCK = 1u << 9,
                   TR5_REGEN_MANA = 1u << 24, TR5_DISARM = 1u << 25, TR5_CHAOTIC = 1u << 27,
                   TR5_INVIS = 1u << 28, TR5_SENS_FIRE = 1u << 29, TR5_REFLECT = 1u << 30;
