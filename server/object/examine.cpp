/*
 * Writes a plain-text description of an object into the player's temporary info file and then
 * tells the client to show it. examine_object opens the file through open_info_file, reads the
 * object's flags once, and prints one section after another, mostly from tables that pair a flag
 * bit with a sentence. For weapons and ammunition it puts the object into the player's equipment
 * for a moment, so that the damage lines use recomputed bonuses. The file is then flushed, closed
 * and read back; only if that works is the client told. During a trial the player's slot and
 * bonuses and the global suppress_messages are changed, and trial_wield restores them.
 */
#include "object/examine.h"

#include "cmd/missile.h"
#include "core/files.h"
#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/player.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The six flag words of an object, indexed 1 to 5 and 0 for telepathy.
struct flag_words {
    uint32_t w[6];
    bool has(int word, uint32_t bit) const { return w[word] & bit; }
};

constexpr int ESP = 0;

// get_object_flags hands out the five numbered words first and telepathy last, while the array
// keeps telepathy at index 0. The numbers in the tables below thus match the digit in the TR1_ to
// TR5_ names.
flag_words object_flags(const object_type *o)
{
    flag_words f{};
    get_object_flags(o, &f.w[1], &f.w[2], &f.w[3], &f.w[4], &f.w[5], &f.w[0]);
    return f;
}

struct code_text {
    int code;
    const char *text;
};

// The first match wins and the codes need no order. nullptr means there is no row, which callers
// use to go on to their next source of text.
const char *lookup(const code_text *table, size_t n, int code)
{
    for (size_t i = 0; i < n; i++)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

// Takes the table's length from its type, so adding a row needs no other change.
template <size_t N> const char *lookup(const code_text (&table)[N], int code)
{
    return lookup(table, N, code);
}

// Keyed by the sval of dragon armour. An sval without a row is no error: describe_activation goes
// on to the artifact and ego texts.
const code_text dragon_breaths[] = {
    {1, "Breathe acid every 200+d100 turns"},
    {2, "Breathe lightning every 200+d100 turns"},
    {3, "Breathe frost every 200+d100 turns"},
    {4, "Breathe fire every 200+d100 turns"},
    {5, "Breathe poison every 200+d100 turns"},
    {6, "Breathe the elements every 200+d100 turns"},
    {8, "Breathe light every 200+d100 turns"},
    {10, "Breathe light every 200+d100 turns"},
    {12, "Breathe shards/sound every 200+d100 turns"},
    {14, "Breathe confusion every 200+d100 turns"},
    {16, "Breathe sound every 200+d100 turns"},
    {18, "Breathe chaos every 200+d100 turns"},
    {20, "Breathe disenchantment every 200+d100 turns"},
    {30, "Breathe havoc every 200+d100 turns"},
    {40, "Breathe nether every 200+d100 turns"},
    {41, "Breathe shards every 200+d100 turns"},
    {42, "Breathe nether/cold every 200+d100 turns"},
    {43, "Breathe fire/nexus every 200+d100 turns"},
    {44, "Breathe electricity/light/gravity every 200+d100 turns"},
};

// Keyed by name1. Each text has to read on from "It can be activated for...", so it is a phrase
// without a capital or a full stop.
const code_text artifact_activations[] = {
    {1, "illumination every 10+d10 turns"},
    {2, "magic mapping and light every 50+d50 turns"},
    {3, "detection every 30+d30 turns"},
    {4, "protection from evil every 225+d225 turns"},
    {5, "dispel evil (x5) every 300+d300 turns"},
    {7, "dimension door every 100 turns"},
    {8, "dispel small life every 55+d55 turns"},
    {9, "haste self (75+d75 turns) every 150+d150 turns"},
    {10, "large fire ball (120) every 225+d225 turns"},
    {11, "large frost ball (200) every 325+d325 turns"},
    {12, "large lightning ball (250) every 425+d425 turns"},
    {13, "powerful things"},
    {15, "perilous identify every turn"},
    {16, "star ball (150) every 1000 turns"},
    {17, "invulnerability (4+d8) every 800 turns"},
    {18, "darkness ball (150) every 100 turns"},
    {19, "heal (1000) every 888 turns"},
    {22, "heal (777), curing and heroism every 300 turns"},
    {23, "genocide every 500 turns"},
    {25, "door and trap destruction every 10 turns"},
    {26, "summon a dragonrider every 1000 turns"},
    {33, "berserker and +10 to speed (50) every 100+d200 turns"},
    {39, "rays of fear in every direction"},
    {40, "detection every 55+d55 turns"},
    {41, "rays of fear in every direction"},
    {42, "heal (700) every 250 turns"},
    {43, "analyze monster every 500+d100 turns"},
    {44, "resistance (20+d20 turns) every 111 turns"},
    {45, "Sleep II every 55 turns"},
    {46, "recharge item I every 70 turns"},
    {48, "teleport every 45 turns"},
    {49, "restore life levels every 450 turns"},
    {53, "magic missile (2d6) every 2 turns"},
    {54, "fire bolt (9d8) every 8+d8 turns"},
    {55, "frost bolt (6d8) every 7+d7 turns"},
    {56, "lightning bolt (4d8) every 6+d6 turns"},
    {57, "acid bolt (5d8) every 5+d5 turns"},
    {59, "a magical arrow (150) every 90+d90 turns"},
    {60, "haste self (20+d20 turns) every 200 turns"},
    {61, "remove fear and cure poison every 5 turns"},
    {66, "fire bolt (9d8) every 8+d8 turns"},
    {67, "frost bolt (6d8) every 7+d7 turns"},
    {68, "lightning bolt (4d8) every 6+d6 turns"},
    {69, "stinking cloud (12) every 4+d4 turns"},
    {70, "frost ball (48) every 5+d5 turns"},
    {82, "frost ball (100) every 300 turns"},
    {83, "fire ball (72) every 400 turns"},
    {84, "a getaway every 35 turns"},
    {93, "drain life (120) every 400 turns"},
    {97, "lightning ball (100) every 500 turns"},
    {98, "stone to mud every 5 turns"},
    {102, "mass genocide every 1000 turns"},
    {104, "cure wounds (4d7) every 3+d3 turns"},
    {108, "teleport away every 150 turns"},
    {109, "word of recall every 200 turns"},
    {110, "summon the Legion of the Dawn every 500+d500 turns"},
    {111, "alter reality every 100 turns"},
    {112, "confuse monster every 15 turns"},
    {115, "large fire ball (72) every 100 turns"},
    {116, "haste self (20+d20 turns) every 100+d100 turns"},
    {119, "identify every 10 turns"},
    {120, "probing, detection and full id every 1000 turns"},
    {122, "drain life (90) every 70 turns"},
    {126, "fire branding of bolts every 999 turns"},
    {127, "restore mana every 666 turns"},
    {140, "open a secret passage every 75 turns"},
    {141, "detection every 150 turns"},
    {142, "heroism, berserker, haste every 250 turns"},
    {143, "sound ball (300) every 400 turns"},
    {144, "mass human summoning every 1000 turns"},
    {145, "fire ball (300) every 200+d200 turns"},
    {147, "healing(7000), curing every 500 turns"},
    {156, "detect orcs every 10 turns"},
    {157, "vampiric drain (3*100) every 250 turns"},
    {158, "dispel monsters (300) every 200+d200 turns"},
    {160, "whispers from beyond 100+d200 turns"},
    {166, "breathe elements (300), berserk rage, bless, and resistance"},
    {167, "protect evil (dur level*3 + d25) every 225+d225 turns"},
    {169, "starlight (75) every 75+d75 turns"},
    {170, "temporary ESP (dur 20+d20) every 50+d20 turns"},
    {171, "magic arrow (10d10) every 20+d20 turns"},
    {174, "stone to mud every 7+d5 turns"},
    {175, "dispel evil (x4) every 100+d100 turns"},
    {176, "berserk strength every 50+d50 turns"},
    {177, "destruction every 200+d200 turns"},
    {178, "mana bolt (9d8) 7+d7 turns"},
    {200, "ruination every 10+d10 turns"},
    {202, "clairvoyance every 100+d100 turns"},
    {203, "open the final gate to the shores of Valinor"},
    {206, "heal and cure black breath every 200 turns"},
    {207, "restore every 150 turns"},
    {208, "clairvoyance every 100+d100 turns"},
    {214, "destroy doors and traps every 30+d30 turns"},
    {232, "holy prayer (+30 AC) every 150+d200 turns"},
    {233, "temporary resistance boost every 250+d200 turns"},
    {236, "invoke raw chaos every 250+d200 turns"},
    {244, "turn into a wraith every 300+d100 turns"},
};

// Ego activations, looked up in this order in name2 (the first) or in name2
// and name2b (the others).
const code_text ego_activations[] = {
    {99, "teleport every 50+d50 turns"},
    {15, "phasing every 10+d10 turns"},
    {72, "spinning around every 50+d25 turns"},
    {176, "grow a fury every 100+d50 turns"},
    {23, "detect treasure every 10+d20 turns"},
    {102, "wraith-form every 50+d50 turns"},
};
// Tested before the table and against name2 only, so an object that has this ego in name2b does
// not get its text.
constexpr int EGO_RESISTANCE_ACTIVATION = 180;

// Keyed by sval and consulted after the artifact and ego texts, so a ring with one of those shows
// that text instead.
const code_text ring_activations[] = {
    {4, "teleportation and destruction of the ring"},
    {17, "ball of acid and resist acid"},
    {18, "ball of fire and resist fire"},
    {19, "ball of cold and resist cold"},
    {56, "ball of lightning and resist lightning"},
};

const code_text amulet_activations[] = {
    {17, "venom breathing every 40+d60 turns"},
    {33, "sleep monsters every 100+d100 turns"},
    {34, "grow a fury every 150+d100 turns"},
};

// The explosion of ammunition by its projection type (pval).
const code_text explosions[] = {
    {1, "It explodes with lightning."},     {2, "It explodes with poison."},
    {3, "It explodes with acid."},          {4, "It explodes with frost."},
    {5, "It explodes with fire."},          {12, "It explodes with plasma."},
    {15, "It explodes with bright light."}, {16, "It explodes with darkness."},
    {20, "It explodes with shards."},       {21, "It explodes with sound."},
    {22, "It explodes with confusion."},    {23, "It explodes with force."},
    {24, "It explodes with inertia."},      {26, "It explodes with mana."},
    {27, "It explodes with mini-meteors."}, {28, "It explodes with ice."},
    {30, "It explodes with chaos."},        {31, "It explodes with nether."},
    {33, "It explodes with nexus."},        {34, "It explodes with time."},
    {35, "It explodes with gravity."},      {40, "It explodes with stone-to-mud."},
    {63, "It explodes with teleportation."}, {66, "It explodes with fear."},
    {77, "It explodes with stun."},         {81, "It explodes with disintegration."},
    {82, "It explodes with hell fire."},    {110, "It explodes with radiation."},
};

// One line per flag that is set.
struct flag_line {
    // The index into flag_words::w. It must be the word the bit belongs to, since the same bit
    // value means something else in another word.
    int word;
    uint32_t bit;
    const char *text;
};

// Lines come out in table order, so the order of the rows is the order the player reads.
void flag_lines(FILE *f, const flag_words &fw, const flag_line *rows, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (fw.has(rows[i].word, rows[i].bit))
            std::fprintf(f, "%s\n", rows[i].text);
}

template <size_t N> void flag_lines(FILE *f, const flag_words &fw, const flag_line (&rows)[N])
{
    flag_lines(f, fw, rows, N);
}

const flag_line stat_lines[] = {
    {1, TR1_STR, "It affects your strength."},
    {1, TR1_INT, "It affects your intelligence."},
    {1, TR1_WIS, "It affects your wisdom."},
    {1, TR1_DEX, "It affects your dexterity."},
    {1, TR1_CON, "It affects your constitution."},
    {1, TR1_CHR, "It affects your charisma."},
};

// Separate from stat_lines because the stealth line, whose wording depends on the kind of object,
// is printed between the two.
const flag_line skill_lines[] = {
    {1, TR1_SEARCH, "It affects your searching."},
    {5, TR5_DISARM, "It affects your disarming."},
    {1, TR1_INFRA, "It affects your infravision."},
    {1, TR1_TUNNEL, "It affects your ability to tunnel."},
    {1, TR1_SPEED, "It affects your speed."},
    {1, TR1_BLOWS, "It affects your attack speed."},
    {5, TR5_CRIT, "It affects your ability to score critical hits."},
    {5, TR5_LUCK, "It affects your luck."},
    {1, TR1_BRAND_ACID, "It does extra damage from acid."},
    {1, TR1_BRAND_ELEC, "It does extra damage from electricity."},
    {1, TR1_BRAND_FIRE, "It does extra damage from fire."},
    {1, TR1_BRAND_COLD, "It does extra damage from frost."},
    {1, TR1_BRAND_POIS, "It poisons your foes."},
    {5, TR5_CHAOTIC, "It produces chaotic effects."},
    {1, TR1_VAMPIRIC, "It drains life from your foes."},
    {5, TR5_IMPACT, "It can cause earthquakes."},
    {5, TR5_VORPAL, "It is very sharp and can cut your foes."},
    {5, TR5_WOUNDING, "It is very sharp and makes your foes bleed."},
};

// These bits lie in word 2, the same word as the sustains and immunities below. examine_object
// therefore picks one of the two tables by tval.
const flag_line trap_kit_lines[] = {
    {2, TRAP2_AUTOMATIC_5, "It can rearm itself."},
    {2, TRAP2_AUTOMATIC_99, "It rearms itself."},
    {2, TRAP2_KILL_GHOST, "It is effective against Ghosts."},
    {2, TRAP2_TELEPORT_TO, "It can teleport monsters to you."},
    {2, TRAP2_ONLY_DRAGON, "It can only be set off by dragons."},
    {2, TRAP2_ONLY_DEMON, "It can only be set off by demons."},
    {2, TRAP2_ONLY_UNDEAD, "It can only be set off by undead."},
    {2, TRAP2_ONLY_ANIMAL, "It can only be set off by animals."},
    {2, TRAP2_ONLY_EVIL, "It can only be set off by evil creatures."},
};

const flag_line sustain_lines[] = {
    {2, TR2_SUST_STR, "It sustains your strength."},
    {2, TR2_SUST_INT, "It sustains your intelligence."},
    {2, TR2_SUST_WIS, "It sustains your wisdom."},
    {2, TR2_SUST_DEX, "It sustains your dexterity."},
    {2, TR2_SUST_CON, "It sustains your constitution."},
    {2, TR2_SUST_CHR, "It sustains your charisma."},
    {2, TR2_IM_FIRE, "It provides immunity to fire."},
    {2, TR2_IM_COLD, "It provides immunity to cold."},
    {2, TR2_IM_ELEC, "It provides immunity to electricity."},
    {2, TR2_IM_ACID, "It provides immunity to acid."},
};

// Kept out of sustain_lines because the elemental dragon armour replaces exactly these five lines
// with its own.
const flag_line resist_lines[] = {
    {2, TR2_RES_FIRE, "It provides resistance to fire."},
    {2, TR2_RES_COLD, "It provides resistance to cold."},
    {2, TR2_RES_ELEC, "It provides resistance to electricity."},
    {2, TR2_RES_ACID, "It provides resistance to acid."},
    {2, TR2_RES_POIS, "It provides resistance to poison."},
};

const flag_line high_resist_lines[] = {
    {2, TR2_FREE_ACT, "It provides immunity to paralysis."},
    {2, TR2_HOLD_LIFE, "It provides resistance to life draining."},
    {2, TR2_RES_FEAR, "It makes you completely fearless."},
    {2, TR2_RES_LITE, "It provides resistance to light."},
    {2, TR2_RES_DARK, "It provides resistance to dark."},
    {2, TR2_RES_BLIND, "It provides resistance to blindness."},
    {2, TR2_RES_CONF, "It provides resistance to confusion."},
    {2, TR2_RES_SOUND, "It provides resistance to sound."},
    {2, TR2_RES_SHARDS, "It provides resistance to shards."},
    {4, TR4_IM_NETHER, "It provides immunity to nether."},
    {2, TR2_RES_NETHER, "It provides resistance to nether."},
    {2, TR2_RES_NEXUS, "It provides resistance to nexus."},
    {2, TR2_RES_CHAOS, "It provides resistance to chaos."},
    {2, TR2_RES_DISEN, "It provides resistance to disenchantment."},
    {3, TR3_WRAITH, "It renders you incorporeal."},
    {3, TR3_FEATHER, "It allows you to levitate."},
    {4, TR4_FLY, "It allows you to fly."},
    {5, TR5_PASS_WATER, "It allows you to swim easily."},
    {4, TR4_CLIMB, "It allows you to climb high mountains."},
};

// Used only when ESP_ALL is not set, as full telepathy makes the single kinds redundant.
const flag_line esp_lines[] = {
    {ESP, ESP_ORC, "It allows you to sense the presence of orcs."},
    {ESP, ESP_TROLL, "It allows you to sense the presence of trolls."},
    {ESP, ESP_DRAGON, "It allows you to sense the presence of dragons."},
    {ESP, ESP_SPIDER, "It allows you to sense the presence of spiders."},
    {ESP, ESP_GIANT, "It allows you to sense the presence of giants."},
    {ESP, ESP_DEMON, "It allows you to sense the presence of demons."},
    {ESP, ESP_UNDEAD, "It allows you to sense the presence of undead."},
    {ESP, ESP_EVIL, "It allows you to sense the presence of evil beings."},
    {ESP, ESP_ANIMAL, "It allows you to sense the presence of animals."},
    {ESP, ESP_DRAGONRIDER, "It allows you to sense the presence of dragonriders."},
    {ESP, ESP_GOOD, "It allows you to sense the presence of good beings."},
    {ESP, ESP_NONLIVING, "It allows you to sense the presence of non-living things."},
    {ESP, ESP_UNIQUE, "It allows you to sense the presence of unique beings."},
};

const flag_line misc_lines[] = {
    {3, TR3_SLOW_DIGEST, "It slows your metabolism."},
    {3, TR3_REGEN, "It speeds your regenerative powers."},
    {5, TR5_RES_TIME, "It provides resistance to time."},
    {5, TR5_RES_MANA, "It provides resistance to magical energy."},
    {5, TR5_IM_WATER, "It provides complete protection from unleashed water."},
    {5, TR5_RES_WATER, "It provides resistance to unleashed water."},
    {5, TR5_REGEN_MANA, "It speeds your mana recharging."},
    {5, TR5_REFLECT, "It reflects bolts and arrows."},
    {3, TR3_SH_FIRE, "It produces a fiery sheath."},
    {3, TR3_SH_ELEC, "It produces an electric sheath."},
    {3, TR3_NO_MAGIC, "It produces an anti-magic shell."},
};

const flag_line drawback_lines[] = {
    {3, TR3_NO_TELE, "It prevents teleportation."},
    {3, TR3_XTRA_MIGHT, "It fires missiles with extra might."},
    {3, TR3_XTRA_SHOTS, "It fires missiles excessively fast."},
    {5, TR5_DRAIN_MANA, "It drains mana."},
    {5, TR5_DRAIN_HP, "It drains your life."},
    {3, TR3_DRAIN_EXP, "It drains your experience."},
    {3, TR3_TELEPORT, "It induces random teleportation."},
    {3, TR3_AGGRAVATE, "It aggravates nearby creatures."},
    {3, TR3_BLESSED, "It has been blessed by the gods."},
    {4, TR4_AUTO_ID, "It identifies all items for you."},
    {4, TR4_NEVER_BLOW, "It can't attack."},
    {4, TR4_BLACK_BREATH, "It fills you with the Black Breath."},
};

// Separate from drawback_lines because the line that tells how strongly the object is cursed goes
// between them. These rows depend on the flags alone and are printed for an uncursed object too.
const flag_line curse_lines[] = {
    {3, TR3_TY_CURSE, "It carries an ancient foul curse."},
    {4, TR4_DG_CURSE, "It carries an ancient morgothian curse."},
    {4, TR4_CLONE, "It can clone monsters."},
    {4, TR4_CURSE_NO_DROP, "It cannot be dropped while cursed."},
    {3, TR3_AUTO_CURSE, "It can re-curse itself."},
    {4, TR4_CAPACITY, "It can hold more mana."},
    {4, TR4_CHEAPNESS, "It can cast spells for a lesser mana cost."},
    {4, TR4_FAST_CAST, "It can cast spells faster."},
    {4, TR4_CHARGING, "It regenerates its mana faster."},
};

const flag_line ignore_lines[] = {
    {5, TR5_IGNORE_WATER, "It cannot be harmed by water."},
    {3, TR3_IGNORE_ACID, "It cannot be harmed by acid."},
    {3, TR3_IGNORE_ELEC, "It cannot be harmed by electricity."},
    {3, TR3_IGNORE_FIRE, "It cannot be harmed by fire."},
    {3, TR3_IGNORE_COLD, "It cannot be harmed by cold."},
};

// Covers fixed artifacts only; random ones are recognised by comparing name1 with ART_RANDART.
bool is_true_artifact(const object_type *o)
{
    return o->name1 >= 1 && o->name1 <= 254;
}

bool is_ammo(int tval)
{
    return tval == TV_SHOT || tval == TV_ARROW || tval == TV_BOLT;
}

// The weapons examined with a trial wield.
bool is_melee_weapon(const object_type *o)
{
    switch (o->tval) {
    case TV_MSTAFF:
    case TV_HAFTED:
    case TV_POLEARM:
    case TV_SWORD:
    case TV_AXE:
        return true;
    case TV_RUNE1:
        return !(o->sval == 5 && o->name2);
    default:
        return false;
    }
}

// A slay or brand line of the damage lists: multiplier and foe, and the
// second line of the brands.
struct damage_row {
    uint32_t bit, stronger;   // stronger: the bit that replaces this one (KILL over SLAY)
    // m goes with bit, m_stronger with stronger. An m2 of 0 means that the row has no second line.
    int m, m_stronger, m2;
    const char *name, *name2;
};

// The rows are printed in this order. A weapon with TR1_KILL_DRAGON shows dragons at 5 instead of
// 3; one with TR1_BRAND_FIRE gets two lines, 3 for creatures that do not resist fire and 6 for
// those susceptible to it.
const damage_row damage_rows[] = {
    {TR1_SLAY_ANIMAL, 0, 2, 0, 0, "animals", nullptr},
    {TR1_SLAY_EVIL, 0, 2, 0, 0, "evil creatures", nullptr},
    {TR1_SLAY_ORC, 0, 3, 0, 0, "orcs", nullptr},
    {TR1_SLAY_TROLL, 0, 3, 0, 0, "trolls", nullptr},
    {TR1_SLAY_GIANT, 0, 3, 0, 0, "giants", nullptr},
    {TR1_SLAY_DRAGON, TR1_KILL_DRAGON, 3, 5, 0, "dragons", nullptr},
    {TR1_SLAY_UNDEAD, TR1_KILL_UNDEAD, 3, 5, 0, "undeads", nullptr},
    {TR1_SLAY_DEMON, TR1_KILL_DEMON, 3, 5, 0, "demons", nullptr},
    {TR1_BRAND_FIRE, 0, 3, 0, 6, "non fire resistant creatures", "fire susceptible creatures"},
    {TR1_BRAND_COLD, 0, 3, 0, 6, "non cold resistant creatures", "cold susceptible creatures"},
    {TR1_BRAND_ELEC, 0, 3, 0, 6, "non lightning resistant creatures",
     "lightning susceptible creatures"},
    {TR1_BRAND_ACID, 0, 3, 0, 6, "non acid resistant creatures", "acid susceptible creatures"},
    {TR1_BRAND_POIS, 0, 3, 0, 6, "non poison resistant creatures",
     "poison susceptible creatures"},
};

// The melee and the missile printer share this signature, so that damage_list can walk the rows
// for both.
typedef void (*damage_printer)(int, FILE *, const object_type *, int, int, const char *,
                               const char *);

void damage_list(int Ind, FILE *f, const object_type *o, const flag_words &fw,
                 damage_printer print)
{
    // The stronger bit is tested first and suffices by itself, without the weaker one being set.
    // Each row stands alone: multipliers of several matching rows are not combined.
    for (const damage_row &r : damage_rows) {
        if (r.stronger && fw.has(1, r.stronger))
            print(Ind, f, o, r.m_stronger, 0, r.name, nullptr);
        else if (fw.has(1, r.bit))
            print(Ind, f, o, r.m, r.m2, r.name, r.name2);
    }
    // Printed for each object, with multiplier 1, so the list is not empty even without a slay or
    // brand.
    print(Ind, f, o, 1, 0, "all monsters", nullptr);
}

// Values are in tenths so that averages ending in a half need no floating point: 125 prints as
// 12.5 and 120 as 12. Zero and below print as 0, which also keeps a negative remainder out of the
// last branch.
void write_tenths(FILE *f, int64_t v, const char *name)
{
    if (v <= 0)
        std::fprintf(f, "    0");
    else if (v % 10 == 0)
        std::fprintf(f, "    %lld", (long long)(v / 10));
    else
        std::fprintf(f, "    %lld.%lld", (long long)(v / 10), (long long)(v % 10));
    std::fprintf(f, " against %s\n", name ? name : "");
}

// The line for m, and for m2 when it is not 0; value gives the tenths.
template <class V>
void write_damage_lines(FILE *f, int m, int m2, const char *name, const char *name2, V value)
{
    // value is called once per multiplier, so the melee and missile formulas stay with their
    // callers and only the layout is shared.
    write_tenths(f, value(m), name);
    if (m2)
        write_tenths(f, value(m2), name2);
}

// The trial wield of the examined object in one slot: whatever happens, the
// slot, the wraith form, the bonuses and the caller's message suppression
// are put back.
struct trial_wield {
    int Ind;
    player_type *p;
    int slot;
    object_type saved;
    int16_t wraith;
    uint8_t suppressed;
    // The old slot, wraith time and suppression are copied in the initializers, before the body
    // overwrites anything.
    trial_wield(int Ind_, player_type *p_, int slot_, const object_type *o)
        : Ind(Ind_), p(p_), slot(slot_), saved(p_->inventory[slot_]), wraith(p_->tim_wraith),
          suppressed(suppress_messages)
    {
        p->inventory[slot] = *o;
        // Must be set before the recompute, so that messages about the trial's changed bonuses are
        // held back.
        suppress_messages = 1;
        recompute_player_bonuses(Ind);
    }
    ~trial_wield()
    {
        // The real object has to be back before the bonuses are recomputed from it. The wraith
        // time is set after that, so that its saved value is what remains, and messages are let
        // through last, which keeps this recompute quiet too.
        p->inventory[slot] = saved;
        recompute_player_bonuses(Ind);
        p->tim_wraith = wraith;
        suppress_messages = suppressed;
    }
    // A copy would run the destructor a second time and could put an outdated object back into the
    // slot.
    trial_wield(const trial_wield &) = delete;
    trial_wield &operator=(const trial_wield &) = delete;
};


}  // namespace

// Returns a stream the caller must close, positioned at the start of an emptied file, or nullptr.
// The first attempt reuses the player's existing file if there is one; when that cannot be opened
// or fails the checks, the second attempt takes a fresh name.
FILE *open_info_file(player_type *p)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        if (attempt == 1 || !p->infofile[0] || !is_own_temp_file(p->infofile)) {
            // The new name is built in a local buffer, so a failure leaves p->infofile as it was.
            char fresh[sizeof p->infofile];
            if (make_temp_filename(fresh, sizeof fresh) != 0)
                return nullptr;
            std::memcpy(p->infofile, fresh, sizeof fresh);
        }
        // Without O_CREAT the file must already exist under that name. O_TRUNC removes the text of
        // the last description, O_NOFOLLOW refuses a symbolic link as the final part of the path,
        // and O_CLOEXEC keeps the descriptor out of programs the server may start.
        int fd = open(p->infofile, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Asks the open descriptor and not the path, so the answer is about the very file that
        // will be written: it must be a regular file owned by the user the server runs as.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            close(fd);
            continue;
        }
        FILE *f = fdopen(fd, "w");
        // A failed fdopen leaves the descriptor with us, so it is closed by hand. After success
        // the stream owns it and fclose closes both.
        if (!f) {
            close(fd);
            return nullptr;
        }
        return f;
    }
    return nullptr;
}

// Sources are tried in a fixed order: dragon armour, artifact, ego, ring or amulet, random
// artifact. The result is nullptr when the object cannot be activated and also when no text is
// known for it. The text is not the caller's to free.
const char *describe_activation(const object_type *o)
{
    flag_words fw = object_flags(o);
    if (!fw.has(3, TR3_ACTIVATE))
        return nullptr;
    if (o->tval == TV_DRAG_ARMOR)
        if (const char *t = lookup(dragon_breaths, o->sval))
            return t;
    if (const char *t = lookup(artifact_activations, o->name1))
        return t;
    if (o->name2 == EGO_RESISTANCE_ACTIVATION)
        return "resistance every 150+d50 turns";
    // The table's order decides, not the slot: with 15 in name2 and 99 in name2b the text is that
    // of 99, whose row comes first.
    for (const code_text &e : ego_activations)
        if (o->name2 == e.code || o->name2b == e.code)
            return e.text;
    // The ring and amulet branches end the search whether or not a row is found, so the random
    // artifact text further down is not reached for them.
    if (o->tval == TV_RING) {
        if (o->sval == SV_RING_POLYMORPH) {
            // A pval of 0 means the ring holds no form yet; otherwise pval is the index of the
            // monster race.
            if (!o->pval)
                return "memorize the form you are mimicing";
            // The buffer has to outlive the call because its address is returned. The next such
            // ring described on the same thread overwrites it, so a caller must use or copy the
            // text before then.
            static thread_local char text[100];
            const char *race = "";
            // Both the race index and its name offset are checked before use. If either is out of
            // range the name stays empty and the text ends after "into".
            if (r_info && r_name && o->pval > 0 && o->pval < MAX_R_IDX &&
                r_info[o->pval].name < INFO_NAME_BLOCK_SIZE)
                race = r_name + r_info[o->pval].name;
            format_to_buffer(text, sizeof text, "polymorph into %s", race);
            return text;
        }
        return lookup(ring_activations, o->sval);
    }
    if (o->tval == TV_AMULET)
        return lookup(amulet_activations, o->sval);
    if (o->name1 == ART_RANDART)
        return "a crash ;-)";
    return nullptr;
}

// Reads num_blow and the damage bonuses as they stand in the player, so it gives the figures for
// this object only while a trial_wield of it is alive.
void print_damage_line(int Ind, FILE *f, const object_type *o, int m, int m2, const char *name,
                       const char *name2)
{
    player_type *p = player_at_index(Ind);
    if (!p || !f || !o)
        return;
    write_damage_lines(f, m, m2, name, name2, [&](int mult) {
        // The average of the dice is dd * (ds + 1) / 2, so dd + dd * ds times 5 gives it in
        // tenths. Only the dice are multiplied, the flat bonuses are not. For 2d5 with +3, a
        // player bonus of 4, multiplier 3 and 2 blows: 12 * 5 * 3 = 180, plus 70 is 250, times 2
        // is 500, printed as 50.
        return ((int64_t)(o->dd + o->dd * o->ds) * 5 * mult +
                ((int64_t)o->to_d + p->to_d + p->to_d_melee) * 10) *
               p->num_blow;
    });
}

void print_missile_damage_line(int Ind, FILE *f, const object_type *o, int m, int m2,
                               const char *name, const char *name2)
{
    player_type *p = player_at_index(Ind);
    if (!p || !f || !o)
        return;
    const object_type *bow = &p->inventory[INVEN_BOW];
    // The launcher is the one the player has equipped; the trial for ammunition fills the
    // ammunition slot and leaves INVEN_BOW alone.
    int might = launcher_multiplier(bow) + p->xtra_might;
    write_damage_lines(f, m, m2, name, name2, [&](int mult) {
        // Here the slay multiplier applies to the whole sum, flat bonuses included. For a 1d9
        // arrow with +2, a bow with +3, might 3, a ranged bonus of 4 and multiplier 2: 50 + 50 =
        // 100, times 3 is 300, plus 40 is 340, times 2 is 680, printed as 68. The 64-bit casts
        // keep large bonuses from overflowing.
        return (int64_t)mult *
               (((int64_t)(o->dd + o->dd * o->ds) * 5 + ((int64_t)o->to_d + bow->to_d) * 10) *
                    might +
                (int64_t)p->to_d_ranged * 10);
    });
}

// Returns true only if a description was written, read back and announced to the client. On false
// no announcement has been sent.
bool examine_object(int Ind, const object_type *o)
{
    player_type *p = player_at_index(Ind);
    if (!p || !o)
        return false;
    FILE *f = open_info_file(p);
    if (!f)
        return false;
    p->special_file_type = 1;

    // Read once and used for all sections. The damage lists use it as well, so they count slays
    // and brands of this object and not those of the player's other equipment.
    flag_words fw = object_flags(o);

    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 1, 3);
    // The screen is 80 wide: a long name goes on over a second line.
    constexpr size_t NAME_LINE = 77;
    // A name of 77 characters stays on one line; one of 100 is split into 77 and 23, without
    // regard to word breaks.
    if (std::strlen(name) > NAME_LINE)
        std::fprintf(f, "%.*s\n%s\n", (int)NAME_LINE, name, name + NAME_LINE);
    else
        std::fprintf(f, "%s\n", name);

    // The pieces continue the "a" of the format strings, hence the leading n or space: "It's a"
    // becomes "It's an artifact polearm", "It's a random artifact polearm" or plain "It's a
    // polearm".
    const char *art = is_true_artifact(o) ? "n artifact"
                      : o->name1 == ART_RANDART ? " random artifact"
                                                : "";
    switch (o->tval) {
    case TV_HAFTED: std::fprintf(f, "It's a%s hafted weapon.\n", art); break;
    case TV_POLEARM: std::fprintf(f, "It's a%s polearm.\n", art); break;
    case TV_SWORD: std::fprintf(f, "It's a%s sword-type weapon.\n", art); break;
    case TV_AXE: std::fprintf(f, "It's a%s axe-type weapon.\n", art); break;
    // Other kinds of object get this line only if they are artifacts.
    default:
        if (*art)
            std::fprintf(f, "It's a%s.\n", art);
        break;
    }

    if (fw.has(4, TR4_SHOULD2H))
        std::fprintf(f, "It should be wielded two-handed.\n");
    if (fw.has(4, TR4_MUST2H))
        std::fprintf(f, "It must be wielded two-handed.\n");
    if (fw.has(4, TR4_COULD2H))
        std::fprintf(f, "It may be wielded two-handed.\n");

    if (o->name1 == ART_MORGOTH)
        std::fprintf(f, "It may only be worn by kings and queens!\n");
    if (o->tval == TV_AMULET && o->sval == SV_AMULET_LIFE_SAVING)
        std::fprintf(f, "It will save your life from perilous scene once.\n");

    if (fw.has(3, TR3_ACTIVATE)) {
        // nullptr can only mean that no text is known here, since the activation flag has just
        // been tested; the player still learns that the object can be activated.
        if (const char *act = describe_activation(o))
            std::fprintf(f, "It can be activated for...\n%s\n...if it is being worn.\n", act);
        else
            std::fprintf(f, "It can be activated.\n");
    }

    if (o->tval == TV_LITE) {
        // The light flags add up: LITE1 with LITE2 gives radius 3, all three give 6. Fuel is
        // tested before the radius, so a fuelled light does not claim to burn forever.
        int r = (fw.has(3, TR3_LITE1) ? 1 : 0) + (fw.has(4, TR4_LITE2) ? 2 : 0) +
                (fw.has(4, TR4_LITE3) ? 3 : 0);
        if (fw.has(4, TR4_FUEL_LITE))
            std::fprintf(f, "It provides light (radius %d) when fueled.\n", r);
        else if (r > 0)
            std::fprintf(f, "It provides light (radius %d) forever.\n", r);
        else
            std::fprintf(f, "It never provides light.\n");
    }

    if (o->name1 == ART_ANTI_TELE)
        std::fprintf(f, "It prevents the space-time continuum from being disrupted.\n");

    int am = (fw.has(4, TR4_ANTIMAGIC_50) ? 50 : 0) + (fw.has(4, TR4_ANTIMAGIC_30) ? 30 : 0) +
             (fw.has(4, TR4_ANTIMAGIC_20) ? 20 : 0) + (fw.has(4, TR4_ANTIMAGIC_10) ? 10 : 0);
    // Positive to-hit and to-damage bonuses weaken the field; a negative total does not strengthen
    // it. The cap comes after the subtraction, so the bonuses first eat into what lies above 50:
    // flags worth 80 with bonuses of 15 leave 65, shown as 50. Flags worth 30 with bonuses of 32
    // give -2 and the suppressed line, while exactly 0 prints nothing.
    if (am && o->to_h + o->to_d > 0)
        am -= o->to_h + o->to_d;
    if (am > 50)
        am = 50;
    if (am > 0)
        std::fprintf(f, "It generates an antimagic field that has %d%% chance of supressing "
                        "magic.\n", am);
    else if (am < 0)
        std::fprintf(f, "It generates a suppressed antimagic field.\n");

    flag_lines(f, fw, stat_lines);
    // On a trap kit the same bit is about how hard the trap is to notice, not about the player's
    // stealth.
    if (fw.has(1, TR1_STEALTH))
        std::fprintf(f, "%s\n", o->tval == TV_TRAPKIT ? "It is well-hidden."
                                                       : "It affects your stealth.");
    flag_lines(f, fw, skill_lines);

    // The stronger bane replaces the slay line, so an object with both bits gets one line. Demons
    // and undead follow the same rule below.
    if (fw.has(1, TR1_KILL_DRAGON))
        std::fprintf(f, "It is a great bane of dragons.\n");
    else if (fw.has(1, TR1_SLAY_DRAGON))
        std::fprintf(f, "It is especially deadly against dragons.\n");
    if (fw.has(1, TR1_SLAY_ORC))
        std::fprintf(f, "It is especially deadly against orcs.\n");
    if (fw.has(1, TR1_SLAY_TROLL))
        std::fprintf(f, "It is especially deadly against trolls.\n");
    if (fw.has(1, TR1_SLAY_GIANT))
        std::fprintf(f, "It is especially deadly against giants.\n");
    if (fw.has(1, TR1_KILL_DEMON))
        std::fprintf(f, "It is a great bane of demons.\n");
    else if (fw.has(1, TR1_SLAY_DEMON))
        std::fprintf(f, "It strikes at demons with holy wrath.\n");
    if (fw.has(1, TR1_KILL_UNDEAD))
        std::fprintf(f, "It is a great bane of undead.\n");
    else if (fw.has(1, TR1_SLAY_UNDEAD))
        std::fprintf(f, "It strikes at undead with holy wrath.\n");
    if (fw.has(1, TR1_SLAY_EVIL))
        std::fprintf(f, "It fights against evil with holy fury.\n");
    if (fw.has(1, TR1_SLAY_ANIMAL))
        std::fprintf(f, "It is especially deadly against natural creatures.\n");

    if (fw.has(1, TR1_MANA))
        std::fprintf(f, "It affects your mana capacity.\n");
    if (fw.has(1, TR1_SPELL))
        std::fprintf(f, "It affects your spell power.\n");
    if (fw.has(5, TR5_INVIS))
        std::fprintf(f, "It makes you invisible.\n");
    if (fw.has(1, TR1_LIFE))
        std::fprintf(f, "It affects your hit points.\n");

    if (o->tval == TV_TRAPKIT)
        flag_lines(f, fw, trap_kit_lines);
    else
        flag_lines(f, fw, sustain_lines);

    if (fw.has(5, TR5_IM_POISON))
        std::fprintf(f, "It provides immunity to poison.\n");

    // This armour keeps its elements as bits in xtra2: a set bit means immunity, a clear one
    // resistance. With 0x05 it is immune to fire and electricity and resists cold, acid and
    // poison. An element whose immunity flag is set is left out, as its line has already been
    // printed above.
    if (o->tval == TV_DRAG_ARMOR && o->sval == SV_DRAG_ARMOR_ELEMENTS) {
        struct element {
            uint32_t immunity;
            uint8_t bit;
            const char *name;
        } elements[] = {{TR2_IM_FIRE, 0x01, "fire"},
                        {TR2_IM_COLD, 0x02, "cold"},
                        {TR2_IM_ELEC, 0x04, "electricity"},
                        {TR2_IM_ACID, 0x08, "acid"}};
        for (const element &e : elements)
            if (!fw.has(2, e.immunity))
                std::fprintf(f, "It provides %s to %s.\n",
                             (o->xtra2 & e.bit) ? "immunity" : "resistance", e.name);
        if (!fw.has(5, TR5_IM_POISON))
            std::fprintf(f, "It provides %s to poison.\n",
                         (o->xtra2 & 0x10) ? "immunity" : "resistance");
    } else {
        flag_lines(f, fw, resist_lines);
    }

    flag_lines(f, fw, high_resist_lines);
    // Light sources have had their radius line already, so this one is for other objects that
    // shine.
    if (o->tval != TV_LITE &&
        (fw.has(3, TR3_LITE1) || fw.has(4, TR4_LITE2) || fw.has(4, TR4_LITE3)))
        std::fprintf(f, "It provides light.\n");
    if (fw.has(3, TR3_SEE_INVIS))
        std::fprintf(f, "It allows you to see invisible monsters.\n");

    if (fw.has(ESP, ESP_ALL))
        std::fprintf(f, "It gives telepathic powers.\n");
    else
        flag_lines(f, fw, esp_lines);

    flag_lines(f, fw, misc_lines);
    if (o->name1 == ART_ANTI_TELE)
        std::fprintf(f, "It prevents the space-time continuum from being disrupted.\n");
    flag_lines(f, fw, drawback_lines);

    // The curse flags give only the strength of the curse; whether there is one is decided by the
    // ident bit. The permanent curse is tested first so that it hides the heavy one.
    if (o->ident & IDENT_CURSED) {
        if (fw.has(3, TR3_PERMA_CURSE))
            std::fprintf(f, "It is permanently cursed.\n");
        else if (fw.has(3, TR3_HEAVY_CURSE))
            std::fprintf(f, "It is heavily cursed.\n");
        else
            std::fprintf(f, "It is cursed.\n");
    }
    flag_lines(f, fw, curse_lines);

    if (o->tval == TV_SWORD && o->sval == SV_SWORD_SPELLBANE)
        std::fprintf(f, "It cannot be enchanted nor disenchanted by any means.\n");
    else if (fw.has(5, TR5_NO_ENCHANT))
        std::fprintf(f, "It cannot be enchanted by any means.\n");

    // If all five protections are present they are merged into one line; with even one missing,
    // those present are listed singly.
    if (fw.has(5, TR5_IGNORE_WATER) && fw.has(3, TR3_IGNORE_ACID) &&
        fw.has(3, TR3_IGNORE_ELEC) && fw.has(3, TR3_IGNORE_FIRE) && fw.has(3, TR3_IGNORE_COLD))
        std::fprintf(f, "It cannot be harmed by water, acid, cold, lightning or fire.\n");
    else
        flag_lines(f, fw, ignore_lines);

    // Ammunition keeps its projection type in pval. A value without a row, such as 0, prints
    // nothing.
    if (is_ammo(o->tval))
        if (const char *t = lookup(explosions, o->pval))
            std::fprintf(f, "%s\n", t);

    if (o->name2 == EGO_HOSTILE_TO_ALL)
        std::fprintf(f, "It's possessed by mad wrath!\n");
    if (o->tval == TV_POTION2 && o->sval == SV_POTION2_AMBER)
        std::fprintf(f, "It turns your skin into amber, increasing your powers.\n");
    if (o->tval == TV_SCROLL && o->sval == SV_SCROLL_SLEEP_VEIL)
        std::fprintf(f, "It drops a veil of sleep over all your surroundings.\n");

    if (is_melee_weapon(o)) {
        // Lives to the end of this block, so the player's own weapon and bonuses are back before
        // anything else is printed. The blows line and the list must stay inside, because both
        // depend on the trial's bonuses.
        trial_wield trial(Ind, p, INVEN_WIELD, o);
        std::fprintf(f, "\nUsing it you would have %d blow%s and do an average damage per turn "
                        "of:\n", p->num_blow, p->num_blow == 1 ? "" : "s");
        damage_list(Ind, f, o, fw, print_damage_line);
        std::fprintf(f, "\n");
    }
    if (is_ammo(o->tval)) {
        std::fprintf(f, "It has %d%% chances to break upon hit.\n", object_break_percent(o));
        // The ammunition goes into its own slot while the launcher stays as it is, which is why
        // the text speaks of the current shooter.
        trial_wield trial(Ind, p, INVEN_AMMO, o);
        std::fprintf(f, "\nUsing it with your current shooter you would do an avarage damage "
                        "per shot of:\n");
        damage_list(Ind, f, o, fw, print_missile_damage_line);
        std::fprintf(f, "\n");
    }

    // The earlier prints are not checked one by one. Output is buffered, so an error such as a
    // full disk may show only at the flush, and ferror remembers one from before. The result is
    // taken before fclose, which has to run in either case.
    bool written = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    if (!written)
        return false;

    // Opened again by name, to make sure that the path stored in the player really leads to
    // readable text before the client is told of it.
    int fd = open(p->infofile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    FILE *back = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!back) {
        // fdopen may fail after open succeeded, and the descriptor then still has to be closed
        // here.
        if (fd >= 0)
            close(fd);
        return false;
    }
    char line[160];
    // A result of 0 means that a line was read. One line is enough, as the aim is only to rule out
    // an empty or unreadable file.
    bool any = read_text_line(back, line, sizeof line, false) == 0;
    std::fclose(back);
    if (!any)
        return false;
    // Sent last, when the file is complete and both streams are closed.
    send_special_other(Ind);
    return true;
}
