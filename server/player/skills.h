// Skills: the skill definitions read from the skill data file (names,
// descriptions, the relations between skills and the skill tree), the 128
// skill entries of a character, their start values from race and class,
// spending a skill point with its effect on related skills, and the messages
// that announce a new ability. Everything else reads skills through
// player_skill_level and player_skill_scaled.
#pragma once

#include "data/parse.h"

#include <cstddef>
#include <cstdint>

constexpr int MAX_SKILLS = 128;
constexpr int SKILL_NB_BASE = 5;
constexpr int32_t SKILL_MAX = 50000;
constexpr int32_t SKILL_STEP = 1000;
// A relation that makes two skills exclude each other.
constexpr int16_t SKILL_EXCLUSIVE = 9999;
constexpr uint32_t SKF1_HIDDEN = 1u << 0;

enum {
    SKILL_COMBAT = 1, SKILL_MASTERY = 2, SKILL_SWORD = 3, SKILL_CRITS = 4, SKILL_POLEARM = 5,
    SKILL_HAFTED = 6, SKILL_ARCHERY = 7, SKILL_SLING = 8, SKILL_BOW = 9, SKILL_XBOW = 10,
    SKILL_BACKSTAB = 11, SKILL_MAGIC = 12, SKILL_CASTSPEED = 13, SKILL_SORCERY = 14,
    SKILL_MAGERY = 15, SKILL_MIMIC = 16, SKILL_DEVICE = 17, SKILL_SHADOW = 18, SKILL_PRAY = 19,
    SKILL_SPELLLENGTH = 20, SKILL_SNEAKINESS = 21, SKILL_DISARM = 22, SKILL_STEALTH = 23,
    SKILL_STEALING = 24, SKILL_NECROMANCY = 25, SKILL_ANTIMAGIC = 26, SKILL_TRAUMATURGY = 27,
    SKILL_AURA_FEAR = 28, SKILL_AURA_SHIVER = 29, SKILL_AURA_DEATH = 30, SKILL_HUNTING = 31,
    SKILL_TECHNIC = 32, SKILL_MISC = 33, SKILL_AGILITY = 34, SKILL_CALMNESS = 35,
    SKILL_SWIM = 36, SKILL_MARTIAL_ARTS = 37, SKILL_RICOCHET = 38, SKILL_BOOMERANG = 39,
    SKILL_TRAINING = 40, SKILL_INTERCEPT = 41, SKILL_DODGE = 42, SKILL_HEALTH = 43,
    SKILL_DIG = 44, SKILL_SPELLRAD = 45, SKILL_TRAPPING = 46, SKILL_AXE = 47,
    SKILL_CONVEYANCE = 48, SKILL_SPELL = 49, SKILL_MANA = 50, SKILL_FIRE = 51, SKILL_AIR = 52,
    SKILL_WATER = 53, SKILL_NATURE = 54, SKILL_EARTH = 55, SKILL_DIVINATION = 56,
    SKILL_TEMPORAL = 57, SKILL_META = 58, SKILL_MIND = 59, SKILL_UDUN = 60,
    SKILL_HOFFENSE = 70, SKILL_HDEFENSE = 71, SKILL_HCURING = 72, SKILL_HSUPPORT = 73,
    SKILL_DRUID_ARCANE = 74, SKILL_DRUID = 74, SKILL_DRUID_PHYSICAL = 75, SKILL_DRUID_EXTRA = 76,
    SKILL_CLIMB = 90, SKILL_FLY = 91, SKILL_FREEACT = 92, SKILL_RESCONF = 93,
};

struct skill_definition_type {
    uint32_t name;         // into s_name
    uint32_t text;         // into s_text: the D lines, one line end between them
    uint32_t action_text;  // into s_text
    int16_t action_mkey;
    int16_t i_param_1;
    // For every other skill, the percentage of its gain it gains when a point
    // is spent on this one; SKILL_EXCLUSIVE sets it to 0 instead.
    int16_t relation[MAX_SKILLS];
    int16_t father;        // parent in the tree; 0 or -1 for none
    int16_t tree_order;    // place among the tree lines of the file, from 1
    uint32_t flags;
    uint8_t i_param_2;
};

extern skill_definition_type *s_info;
extern info_header_type *s_head;
extern char *s_name;
extern char *s_text;

extern const flag_name_table skill_flag_names;

// The index 1 to 127 of the first skill whose name is exactly name, or -1.
int find_skill_by_name(const char *name);

// One skill of a character.
struct skill_player {
    int32_t value;     // 0..SKILL_MAX
    uint16_t mod;      // gain per point spent; 0: the skill cannot be raised
    int8_t dev;        // its subtree holds a skill with a value or a gain
    int8_t hidden;     // copy of the definition's SKF1_HIDDEN
    uint8_t changed;   // to be sent with the next skill-mod update
};

struct player_type;

// value / 1000.
int16_t player_skill_level(const player_type *p_ptr, int skill);
// scale x value / 50000.
int16_t player_skill_scaled(const player_type *p_ptr, int skill, int scale);

void init_player_skill(player_type *p_ptr, int32_t value, int16_t mod, int skill);
// Applies the class's entries for the skill, then the race's.
void apply_race_class_skill(const player_type *p_ptr, int32_t *value, int16_t *mod, int skill);
// The start skills of a new character: no points, every entry from class and
// race, and the tree marks above every skill that has a value or a gain.
void init_player_skills(player_type *p_ptr);

// The skill-point packet: spends one point on the skill when it may take it;
// otherwise only resends the entry. An index outside 1..127 is refused.
void spend_skill_point(int Ind, int skill);

// The ability messages for a skill that went from old_tenths (value / 100)
// to its present value, in the order they are sent; count returned, at most
// max written.
int skill_ability_messages(int skill, int old_tenths, int new_tenths, const char **out,
                           int max);
void announce_skill_abilities(int Ind, int old_tenths, int skill);
