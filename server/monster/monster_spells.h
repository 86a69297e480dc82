// Monster spells: whether a monster uses its turn on a spell against the
// player, and which; what the spells do to players and to the caster; the
// anti-magic fields that disrupt them and the curse some of them lay on a
// worn item.
#pragma once

#include "world/worldpos.h"

struct player_type;
struct monster_type;
struct monster_race_type;

// Spell numbers. Bit b of the race's fourth flag word is spell 96 + b, of the
// fifth 128 + b and of the sixth 160 + b; the names are those of the race
// data file.
enum monster_spell : int {
    MS_SHRIEK = 96, MS_UNMAGIC, MS_S_ANIMAL, MS_ROCKET, MS_ARROW_1, MS_ARROW_2, MS_ARROW_3,
    MS_ARROW_4, MS_BR_ACID, MS_BR_ELEC, MS_BR_FIRE, MS_BR_COLD, MS_BR_POIS, MS_BR_NETH,
    MS_BR_LITE, MS_BR_DARK, MS_BR_CONF, MS_BR_SOUN, MS_BR_CHAO, MS_BR_DISE, MS_BR_NEXU,
    MS_BR_TIME, MS_BR_INER, MS_BR_GRAV, MS_BR_SHAR, MS_BR_PLAS, MS_BR_WALL, MS_BR_MANA,
    MS_BR_DISI, MS_BR_NUKE, MS_MOAN, MS_BOULDER,
    MS_BA_ACID = 128, MS_BA_ELEC, MS_BA_FIRE, MS_BA_COLD, MS_BA_POIS, MS_BA_NETH, MS_BA_WATE,
    MS_BA_MANA, MS_BA_DARK, MS_DRAIN_MANA, MS_MIND_BLAST, MS_BRAIN_SMASH, MS_CURSE, MS_XXX,
    MS_BA_NUKE, MS_BA_CHAO, MS_BO_ACID, MS_BO_ELEC, MS_BO_FIRE, MS_BO_COLD, MS_BO_POIS,
    MS_BO_NETH, MS_BO_WATE, MS_BO_MANA, MS_BO_PLAS, MS_BO_ICEE, MS_MISSILE, MS_SCARE, MS_BLIND,
    MS_CONF, MS_SLOW, MS_HOLD,
    MS_HASTE = 160, MS_HAND_DOOM, MS_HEAL, MS_S_ANIMALS, MS_BLINK, MS_TPORT, MS_ANIM_DEAD,
    MS_S_BUG, MS_TELE_TO, MS_TELE_AWAY, MS_TELE_LEVEL, MS_S_RNG, MS_DARKNESS, MS_TRAPS,
    MS_FORGET, MS_S_DRAGONRIDER, MS_S_KIN, MS_S_HI_DEMON, MS_S_MONSTER, MS_S_MONSTERS, MS_S_ANT,
    MS_S_SPIDER, MS_S_HOUND, MS_S_HYDRA, MS_S_ANGEL, MS_S_DEMON, MS_S_UNDEAD, MS_S_DRAGON,
    MS_S_HI_UNDEAD, MS_S_HI_DRAGON, MS_S_WRAITH, MS_S_UNIQUE,
};
constexpr int MONSTER_SPELL_FIRST = MS_SHRIEK;
constexpr int MONSTER_SPELL_LAST = MS_S_UNIQUE;

// True when the monster used its turn on a spell (cast, failed, intercepted
// or disrupted); false when it cast nothing and the turn goes on, also for
// an impossible player or monster.
bool monster_cast_spell(int Ind, int m_idx);
// The same for a monster turn that has looked its records up already: p is
// player Ind and stands on the level `cave` of monster m (slot m_idx, on a
// grid of the level), governed by r as monster_race_of gives it.
bool monster_cast_spell_in_turn(int Ind, player_type *p, int m_idx, monster_type *m, const monster_race_type *r,
                                level_cave cave);

// Whether an anti-magic field of a player near the monster disrupts the
// spell it casts at the player; the holder of the field and his onlookers are
// told. False for an impossible player or monster.
bool antimagic_stops_monster(int Ind, int m_idx);

// One of the twelve worn items is cursed with the chance in 100 (a blessed
// item may resist). Nothing for an impossible player.
void curse_random_equipment(int Ind, int chance);
