// The object flag bits that the code tests by name: the five flag words of
// kinds, artifacts and ego items. Bit n of a word is the n-th name of that
// word's list in the data files.
#pragma once

#include <cstdint>

// Names single bits of the object flag words, of the telepathy word, and of flags2 as a trap kit
// reads it. The digit in a prefix tells the word: TR1_ masks go with flags1, TR3_ masks with
// flags3. All are plain uint32_t values, so nothing ties a mask to its word: 1u << 16 is
// TR1_SLAY_ANIMAL, TR2_RES_ACID, TR3_SLOW_DIGEST and TR4_FOUNTAIN alike. A mask tested against the
// wrong word still compiles and reads another flag.
constexpr uint32_t TR1_STR = 1u << 0;
constexpr uint32_t TR1_INT = 1u << 1;
constexpr uint32_t TR1_WIS = 1u << 2;
constexpr uint32_t TR1_DEX = 1u << 3;
constexpr uint32_t TR1_CON = 1u << 4;
constexpr uint32_t TR1_CHR = 1u << 5;
constexpr uint32_t TR1_MANA = 1u << 6;
constexpr uint32_t TR1_SPELL = 1u << 7;
constexpr uint32_t TR1_STEALTH = 1u << 8;
constexpr uint32_t TR1_SEARCH = 1u << 9;
constexpr uint32_t TR1_INFRA = 1u << 10;
constexpr uint32_t TR1_TUNNEL = 1u << 11;
constexpr uint32_t TR1_SPEED = 1u << 12;
constexpr uint32_t TR1_BLOWS = 1u << 13;
// roll_artifact draws a new seed, up to ten in all, when a random artifact for a nonwinner carries
// this bit, and determine_level_req holds such an artifact at level 51 or above.
constexpr uint32_t TR1_LIFE = 1u << 14;
constexpr uint32_t TR1_VAMPIRIC = 1u << 15;
// Bits 16 and 19 to 25 are named in the group for object making further down, so a gap in this run
// is not a free bit.
constexpr uint32_t TR1_SLAY_EVIL = 1u << 17;
constexpr uint32_t TR1_SLAY_UNDEAD = 1u << 18;
// A kill bit is separate from the slay bit against the same foe: setting one does not set the
// other, and code that wants either must test both.
constexpr uint32_t TR1_KILL_UNDEAD = 1u << 26;
// Bits 0 to 14, so TR1_VAMPIRIC at bit 15 is the first flag left out. A flag moved across that
// border changes what the mask selects.
constexpr uint32_t TR1_PVAL_MASK = 0x7FFFu; // STR through LIFE

// The sustains, this one and the five in the later group, stand at bits 0 to 5 in the order of
// TR1_STR to TR1_CHR, so a stat has the same bit number in flags1 and flags2.
constexpr uint32_t TR2_SUST_STR = 1u << 0;
constexpr uint32_t TR2_REDUC_FIRE = 1u << 6;
constexpr uint32_t TR2_REDUC_COLD = 1u << 7;
// Acid, electricity, fire and cold keep this order at bits 8 to 11 here and at 16 to 19 for the
// resistances: TR2_IM_FIRE << 8 is TR2_RES_FIRE.
constexpr uint32_t TR2_IM_ACID = 1u << 8;
constexpr uint32_t TR2_IM_ELEC = 1u << 9;
constexpr uint32_t TR2_IM_FIRE = 1u << 10;
constexpr uint32_t TR2_IM_COLD = 1u << 11;
// The REDUC bits break that order (fire 6, cold 7, electricity 12, acid 13), so no single shift
// leads from them to the immunities or resistances.
constexpr uint32_t TR2_REDUC_ELEC = 1u << 12;
constexpr uint32_t TR2_REDUC_ACID = 1u << 13;
constexpr uint32_t TR2_FREE_ACT = 1u << 14;
constexpr uint32_t TR2_HOLD_LIFE = 1u << 15;
constexpr uint32_t TR2_RES_ACID = 1u << 16;
constexpr uint32_t TR2_RES_ELEC = 1u << 17;
constexpr uint32_t TR2_RES_FIRE = 1u << 18;
constexpr uint32_t TR2_RES_COLD = 1u << 19;
constexpr uint32_t TR2_RES_POIS = 1u << 20;
constexpr uint32_t TR2_RES_FEAR = 1u << 21;
constexpr uint32_t TR2_RES_LITE = 1u << 22;
constexpr uint32_t TR2_RES_DARK = 1u << 23;
constexpr uint32_t TR2_RES_BLIND = 1u << 24;
constexpr uint32_t TR2_RES_CONF = 1u << 25;
constexpr uint32_t TR2_RES_SOUND = 1u << 26;
constexpr uint32_t TR2_RES_SHARDS = 1u << 27;
constexpr uint32_t TR2_RES_NETHER = 1u << 28;
constexpr uint32_t TR2_RES_NEXUS = 1u << 29;
constexpr uint32_t TR2_RES_CHAOS = 1u << 30;
// The unsigned 1u matters most here: bit 31 is the sign bit of a 32-bit int, while the unsigned
// shift gives 0x80000000 plainly.
constexpr uint32_t TR2_RES_DISEN = 1u << 31;

constexpr uint32_t TR3_SH_FIRE = 1u << 0;
constexpr uint32_t TR3_SH_ELEC = 1u << 1;
constexpr uint32_t TR3_AUTO_CURSE = 1u << 2;
constexpr uint32_t TR3_NO_TELE = 1u << 4;
constexpr uint32_t TR3_NO_MAGIC = 1u << 5;
constexpr uint32_t TR3_WRAITH = 1u << 6;
constexpr uint32_t TR3_TY_CURSE = 1u << 7;
constexpr uint32_t TR3_EASY_KNOW = 1u << 8;
constexpr uint32_t TR3_HIDE_TYPE = 1u << 9;
constexpr uint32_t TR3_SHOW_MODS = 1u << 10;
constexpr uint32_t TR3_FEATHER = 1u << 12;
// Light is spread over two words: TR3_LITE1 is in flags3, TR4_LITE2 and TR4_LITE3 are in flags4,
// so a test for light of some strength has to read both.
constexpr uint32_t TR3_LITE1 = 1u << 13;
constexpr uint32_t TR3_SEE_INVIS = 1u << 14;
constexpr uint32_t TR3_SLOW_DIGEST = 1u << 16;
constexpr uint32_t TR3_REGEN = 1u << 17;
constexpr uint32_t TR3_XTRA_MIGHT = 1u << 18;
constexpr uint32_t TR3_XTRA_SHOTS = 1u << 19;
constexpr uint32_t TR3_IGNORE_ACID = 1u << 20;
constexpr uint32_t TR3_IGNORE_ELEC = 1u << 21;
constexpr uint32_t TR3_IGNORE_FIRE = 1u << 22;
constexpr uint32_t TR3_IGNORE_COLD = 1u << 23;
constexpr uint32_t TR3_DRAIN_EXP = 1u << 25;
constexpr uint32_t TR3_TELEPORT = 1u << 26;
constexpr uint32_t TR3_AGGRAVATE = 1u << 27;
constexpr uint32_t TR3_BLESSED = 1u << 28;
// This bit belongs to the kind or the ego record. apply_magic and apply_ego_record turn it into
// IDENT_CURSED in the object's own ident.
constexpr uint32_t TR3_CURSED = 1u << 29;

constexpr uint32_t TR4_BLACK_BREATH = 1u << 2;
constexpr uint32_t TR4_FLY = 1u << 4;
constexpr uint32_t TR4_DG_CURSE = 1u << 5;
constexpr uint32_t TR4_SHOULD2H = 1u << 6;
constexpr uint32_t TR4_MUST2H = 1u << 7;
constexpr uint32_t TR4_COULD2H = 1u << 8;
// Keeps an artifact out of the lists that roll_artifact draws from, and frees it of a level
// requirement when cfg.arts_level_req is 1.
constexpr uint32_t TR4_SPECIAL_GENE = 1u << 10;
constexpr uint32_t TR4_CLIMB = 1u << 11;
constexpr uint32_t TR4_FOUNTAIN = 1u << 16;
// The numbers fall as the bits rise, from 50 at bit 17 to 10 at bit 20, so a greater mask does not
// mean a greater number.
constexpr uint32_t TR4_ANTIMAGIC_50 = 1u << 17;
constexpr uint32_t TR4_ANTIMAGIC_30 = 1u << 18;
constexpr uint32_t TR4_ANTIMAGIC_20 = 1u << 19;
constexpr uint32_t TR4_ANTIMAGIC_10 = 1u << 20;
constexpr uint32_t TR4_IM_NETHER = 1u << 22;
constexpr uint32_t TR4_AUTO_ID = 1u << 25;
constexpr uint32_t TR4_LITE2 = 1u << 26;
constexpr uint32_t TR4_LITE3 = 1u << 27;
constexpr uint32_t TR4_FUEL_LITE = 1u << 28;
constexpr uint32_t TR4_CURSE_NO_DROP = 1u << 30;

constexpr uint32_t TR5_TEMPORARY = 1u << 0;
constexpr uint32_t TR5_DRAIN_MANA = 1u << 1;
constexpr uint32_t TR5_DRAIN_HP = 1u << 2;
constexpr uint32_t TR5_IMPACT = 1u << 4;
constexpr uint32_t TR5_CRIT = 1u << 5;
constexpr uint32_t TR5_ATTR_MULTI = 1u << 6;
constexpr uint32_t TR5_LUCK = 1u << 9;
// Bits 12 to 17 of this word have no name in this list, neither here nor in the group for object
// making.
constexpr uint32_t TR5_IGNORE_WATER = 1u << 18;
constexpr uint32_t TR5_RES_TIME = 1u << 19;
constexpr uint32_t TR5_RES_MANA = 1u << 20;
// Immunities are not all in one word: acid, electricity, fire and cold are in flags2, nether is in
// flags4, and poison and water are here.
constexpr uint32_t TR5_IM_POISON = 1u << 21;
constexpr uint32_t TR5_IM_WATER = 1u << 22;
constexpr uint32_t TR5_RES_WATER = 1u << 23;
constexpr uint32_t TR5_REGEN_MANA = 1u << 24;
constexpr uint32_t TR5_DISARM = 1u << 25;
constexpr uint32_t TR5_NO_ENCHANT = 1u << 26;
constexpr uint32_t TR5_CHAOTIC = 1u << 27;
constexpr uint32_t TR5_INVIS = 1u << 28;
constexpr uint32_t TR5_SENS_FIRE = 1u << 29;
constexpr uint32_t TR5_REFLECT = 1u << 30;
constexpr uint32_t TR5_PASS_WATER = 1u << 31;

// The flags that only the making of objects tests.
constexpr uint32_t TR1_SLAY_ANIMAL = 1u << 16;
constexpr uint32_t TR1_SLAY_DEMON = 1u << 19;
constexpr uint32_t TR1_SLAY_ORC = 1u << 20;
constexpr uint32_t TR1_SLAY_TROLL = 1u << 21;
constexpr uint32_t TR1_SLAY_GIANT = 1u << 22;
constexpr uint32_t TR1_SLAY_DRAGON = 1u << 23;
constexpr uint32_t TR1_KILL_DRAGON = 1u << 24;
constexpr uint32_t TR1_KILL_DEMON = 1u << 25;
constexpr uint32_t TR1_BRAND_POIS = 1u << 27;
// The brands at bits 28 to 31 repeat the order acid, electricity, fire, cold, so TR2_RES_ACID <<
// 12 equals TR1_BRAND_ACID. Poison stands apart at bit 27.
constexpr uint32_t TR1_BRAND_ACID = 1u << 28;
constexpr uint32_t TR1_BRAND_ELEC = 1u << 29;
constexpr uint32_t TR1_BRAND_FIRE = 1u << 30;
constexpr uint32_t TR1_BRAND_COLD = 1u << 31;
constexpr uint32_t TR2_SUST_INT = 1u << 1;
constexpr uint32_t TR2_SUST_WIS = 1u << 2;
constexpr uint32_t TR2_SUST_DEX = 1u << 3;
constexpr uint32_t TR2_SUST_CON = 1u << 4;
constexpr uint32_t TR2_SUST_CHR = 1u << 5;
constexpr uint32_t TR3_DECAY = 1u << 3;
// Artifacts with this flag are left out of the lists of kind_reach, so an artifact roll cannot
// make them.
constexpr uint32_t TR3_INSTA_ART = 1u << 11;
constexpr uint32_t TR3_NORM_ART = 1u << 15;
constexpr uint32_t TR3_ACTIVATE = 1u << 24;
constexpr uint32_t TR3_HEAVY_CURSE = 1u << 30;
constexpr uint32_t TR3_PERMA_CURSE = 1u << 31;
constexpr uint32_t TR4_NEVER_BLOW = 1u << 0;
constexpr uint32_t TR4_PRECOGNITION = 1u << 1;
constexpr uint32_t TR4_RECHARGE = 1u << 3;
constexpr uint32_t TR4_CLONE = 1u << 9;
constexpr uint32_t TR4_FAST_CAST = 1u << 12;
constexpr uint32_t TR4_CAPACITY = 1u << 13;
constexpr uint32_t TR4_CHARGING = 1u << 14;
constexpr uint32_t TR4_CHEAPNESS = 1u << 15;
constexpr uint32_t TR4_EASY_USE = 1u << 21;
constexpr uint32_t TR4_RECHARGED = 1u << 23;
constexpr uint32_t TR4_ULTIMATE = 1u << 24;
constexpr uint32_t TR4_ART_EXP = 1u << 29;
constexpr uint32_t TR4_NO_RECHARGE = 1u << 31;
constexpr uint32_t TR5_VORPAL = 1u << 3;
constexpr uint32_t TR5_WOUNDING = 1u << 7;
constexpr uint32_t TR5_FULL_NAME = 1u << 8;
constexpr uint32_t TR5_IMMOVABLE = 1u << 10;
constexpr uint32_t TR5_LEVELS = 1u << 11;

// A trap kit's second flag word names the kit's properties instead.
constexpr uint32_t TRAP2_AUTOMATIC_5 = 1u << 0;
constexpr uint32_t TRAP2_AUTOMATIC_99 = 1u << 1;
constexpr uint32_t TRAP2_KILL_GHOST = 1u << 2;
constexpr uint32_t TRAP2_TELEPORT_TO = 1u << 3;
constexpr uint32_t TRAP2_ONLY_DRAGON = 1u << 4;
constexpr uint32_t TRAP2_ONLY_DEMON = 1u << 5;
constexpr uint32_t TRAP2_ONLY_ANIMAL = 1u << 8;
constexpr uint32_t TRAP2_ONLY_UNDEAD = 1u << 9;
constexpr uint32_t TRAP2_ONLY_EVIL = 1u << 10;

// The telepathy word (esp). R_ESP_LOW, R_ESP_HIGH and R_ESP_ANY are ego
// powers that the ego builder turns into one telepathy flag.
constexpr uint32_t ESP_ORC = 1u << 0;
constexpr uint32_t ESP_TROLL = 1u << 1;
constexpr uint32_t ESP_DRAGON = 1u << 2;
constexpr uint32_t ESP_GIANT = 1u << 3;
constexpr uint32_t ESP_DEMON = 1u << 4;
constexpr uint32_t ESP_UNDEAD = 1u << 5;
constexpr uint32_t ESP_EVIL = 1u << 6;
constexpr uint32_t ESP_ANIMAL = 1u << 7;
constexpr uint32_t ESP_DRAGONRIDER = 1u << 8;
constexpr uint32_t ESP_GOOD = 1u << 9;
constexpr uint32_t ESP_NONLIVING = 1u << 10;
constexpr uint32_t ESP_UNIQUE = 1u << 11;
constexpr uint32_t ESP_SPIDER = 1u << 12;
// These three share the word with the real telepathy flags, so a nonzero esp word in ego data does
// not by itself mean that some telepathy is granted.
constexpr uint32_t R_ESP_LOW = 1u << 28;
constexpr uint32_t R_ESP_HIGH = 1u << 29;
constexpr uint32_t R_ESP_ANY = 1u << 30;
constexpr uint32_t ESP_ALL = 1u << 31;

// A trapping kit's own meanings of its flags2 bits.
constexpr uint32_t TRAP2_AUTOMATIC_5 = 1u << 0;    // stays set four times in five
constexpr uint32_t TRAP2_AUTOMATIC_99 = 1u << 1;   // stays set while its load lasts
constexpr uint32_t TRAP2_KILL_GHOST = 1u << 2;     // also caught by monsters passing walls
constexpr uint32_t TRAP2_TELEPORT_TO = 1u << 3;    // brings its victim to the setter
constexpr uint32_t TRAP2_ONLY_DRAGON = 1u << 4;
constexpr uint32_t TRAP2_ONLY_DEMON = 1u << 5;
constexpr uint32_t TRAP2_ONLY_ANIMAL = 1u << 8;
constexpr uint32_t TRAP2_ONLY_UNDEAD = 1u << 9;
constexpr uint32_t TRAP2_ONLY_EVIL = 1u << 10;
// Comes to 0x730: bits 4, 5, 8, 9 and 10. Bits 6 and 7 are not part of it. The same positions mean
// TR2_SUST_CON, TR2_SUST_CHR, TR2_IM_ACID, TR2_IM_ELEC and TR2_IM_FIRE on other objects, so the
// mask only makes sense once the object is known to be a trap kit.
constexpr uint32_t TRAP2_ONLY_MASK = TRAP2_ONLY_DRAGON | TRAP2_ONLY_DEMON | TRAP2_ONLY_ANIMAL |
                                     TRAP2_ONLY_UNDEAD | TRAP2_ONLY_EVIL;
