// The timed effects of a character: one setter per effect counter. Every
// change of a counter goes through its setter, which clamps the value, tells
// the character (and for visible effects the onlookers) when the effect
// starts or ends, marks what has to be recomputed, and answers 1 when the
// effect started or ended, else 0. Scripts call the setters by these names.
#pragma once

#include <cstdint>

struct player_type;

// Weapon and ammunition brand kinds.
enum {
    BRAND_ELEC = 0, BRAND_COLD = 1, BRAND_FIRE = 2, BRAND_ACID = 3, BRAND_POIS = 4,
    BRAND_MANA = 5, BRAND_CONF = 6, BRAND_SHARP = 7, BRAND_BALL_FIRE = 8, BRAND_BALL_COLD = 9,
    BRAND_BALL_ELEC = 10, BRAND_BALL_ACID = 11, BRAND_BALL_SOUND = 12,
};

// The highest food value; hunger is not bounded by the spell stack limit.
constexpr int FOOD_MAX = 20000;

// The food levels as the scripts know them: most food, full, hungry, weak,
// faint and starving.
constexpr int PY_FOOD_MAX = 15000;
constexpr int PY_FOOD_FULL = 10000;
constexpr int PY_FOOD_ALERT = 3000;
constexpr int PY_FOOD_WEAK = 2000;
constexpr int PY_FOOD_FAINT = 1000;
constexpr int PY_FOOD_STARVE = 200;
// Regeneration rates by hunger and the bases of hit-point and mana
// regeneration, as the scripts know them.
constexpr int PY_REGEN_NORMAL = 197;
constexpr int PY_REGEN_WEAK = 98;
constexpr int PY_REGEN_FAINT = 33;
constexpr int PY_REGEN_HPBASE = 1542;
constexpr int PY_REGEN_MNBASE = 524;

// A counter value held to the spell stack limit (and at least 0), as every
// setter holds it; for the setters kept in other modules.
int clamp_timed_value(int v);

int set_tim_thunder(int Ind, int v, int arg1, int arg2);
int set_tim_regen(int Ind, int v, int arg);
int set_tim_ffall(int Ind, int v);
int set_tim_fly(int Ind, int v);
int set_adrenaline(int Ind, int v);
int set_biofeedback(int Ind, int v);
int set_tim_esp(int Ind, int v);
int set_st_anchor(int Ind, int v);
int set_prob_travel(int Ind, int v);
int set_brand(int Ind, int v, int kind, int power);
int set_bow_brand(int Ind, int v, int kind, int power);
int set_mimic(int Ind, int v, int what);
int set_tim_manashield(int Ind, int v);
int set_tim_traps(int Ind, int v);
int set_slow(int Ind, int v);
int set_paralyzed(int Ind, int v);
int set_invis(int Ind, int v, int power);
int set_fury(int Ind, int v);
int set_tim_meditation(int Ind, int v);
int set_tim_wraith(int Ind, int v);
int set_stun(int Ind, int v);
int set_blind(int Ind, int v);
int set_confused(int Ind, int v);
int set_poisoned(int Ind, int v);
int set_afraid(int Ind, int v);
int set_image(int Ind, int v);
int set_fast(int Ind, int v, int amount);
// Bits of a shield's kind (shield_opt): what strikes back at a monster whose
// blow touches the shielded player.
constexpr int SHIELD_NONE = 0x0;
constexpr int SHIELD_COUNTER = 0x1;
constexpr int SHIELD_FIRE = 0x2;
constexpr int SHIELD_GREAT_FIRE = 0x4;
constexpr int SHIELD_FEAR = 0x8;
int set_shield(int Ind, int v, int strength, int kind, int arg1, int arg2);
int set_blessed(int Ind, int v);
int set_hero(int Ind, int v);
int set_shero(int Ind, int v);
int set_protevil(int Ind, int v);
// The power comes before the value.
int set_zeal(int Ind, int power, int v);
int set_martyr(int Ind, int v);
int set_invuln(int Ind, int v);
// Only ever raises the counter, silently; always 0.
int set_invuln_short(int Ind, int v);
int set_tim_invis(int Ind, int v);
int set_tim_infra(int Ind, int v);
int set_oppose_acid(int Ind, int v);
int set_oppose_elec(int Ind, int v);
int set_oppose_fire(int Ind, int v);
int set_oppose_cold(int Ind, int v);
int set_oppose_pois(int Ind, int v);
int set_cut(int Ind, int v);
int set_food(int Ind, int v);

// What stun, confusion, hallucination and blindness take from a delicate
// task's chance: 25 for a heavy stun (above 50), 15 for a lighter one, 25
// confused, 10 hallucinating, 20 blind.
int impairment_penalty(const player_type *p);
