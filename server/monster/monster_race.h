// Monster races and race egos from their data files: the race record with
// its blows, the ego that changes a race, and the bits of the nine flag words
// (their names are the files' vocabulary, see data/monster_flags.h).
#pragma once

#include "data/parse.h"

#include <cstdint>

constexpr int MAX_R_IDX = 1152;
constexpr int MAX_RE_IDX = 128;
// The last race slot is the race of player ghosts, made by the loader.
constexpr int GHOST_RACE = MAX_R_IDX - 1;
constexpr int MONSTER_BLOWS = 4;
constexpr int EGO_SYMBOLS = 10;

struct monster_blow_type {
    uint8_t method;   // index into blow_method_names; 0 ends the blows
    uint8_t effect;   // index into blow_effect_names
    uint8_t d_dice;
    uint8_t d_side;
    uint8_t made_dice; // 0 in races; set on a monster at its creation
    uint8_t made_side;
};

struct monster_race_type {
    uint16_t name;    // into r_name
    uint16_t text;    // into r_text
    uint16_t hdice, hside;
    int16_t ac;
    int16_t sleep;
    uint8_t vision;
    uint8_t speed;    // 110 is normal
    int32_t mexp;
    int32_t weight;   // 100 when the file gives 0
    uint16_t extra;   // a player-built golem's command word: bit n, command tablet 200 + n
    uint8_t freq_innate, freq_spell;
    uint32_t flags1, flags2, flags3, flags4, flags5, flags6, flags7, flags8, flags9;
    monster_blow_type blow[MONSTER_BLOWS];
    uint8_t body_parts[6]; // weapons, torsos, arms, fingers, heads, legs
    int16_t level;
    uint8_t rarity;   // 0 keeps the race out of the allocation table
    uint8_t d_attr, d_char;
    uint8_t x_attr, x_char;
    uint8_t max_num;
    uint8_t cur_num;
    uint16_t seen_count;
    uint16_t kills;
    uint16_t slain_by_players, slain_total;
    uint8_t wake_count, ignore_count;
    int32_t respawn_value;
    uint8_t gold_drops, item_drops;
    uint8_t innate_casts, spell_casts;
    uint8_t blow_count[MONSTER_BLOWS];
    uint32_t known_flags1, known_flags2, known_flags3, known_flags4, known_flags5, known_flags6;
    uint8_t drop_share[4];
};

// Modes of a packed modifier (value * 4 + mode) and of the blow modes.
enum {
    EGO_MOD_ADD = 0,
    EGO_MOD_SUBTRACT = 1,
    EGO_MOD_SET = 2,
    EGO_MOD_PERCENT = 3,
};

struct monster_ego_type {
    uint32_t name;    // into re_name; 0 marks an undefined ego
    uint8_t before;   // the ego's name goes before the race's
    monster_blow_type blow[MONSTER_BLOWS];
    uint8_t blow_mode[MONSTER_BLOWS][2]; // modes of the dice and of the sides
    int16_t hdice_mod, hside_mod, ac_mod, sleep_mod, vision_mod, speed_mod;
    int32_t mexp_mod;
    uint8_t freq_innate, freq_spell;
    uint32_t need_flags[6];   // race words 1, 2, 3, 7, 8, 9
    uint32_t forbid_flags[6]; // the same words
    uint32_t add_flags[9];    // words 1 to 9
    uint32_t remove_flags[9];
    int16_t level_mod;
    int16_t rarity;   // taken with one chance in rarity
    uint8_t attr;     // 127 keeps the race's
    uint8_t symbol;   // 127 keeps the race's
    uint8_t need_symbols[EGO_SYMBOLS];
    uint8_t forbid_symbols[EGO_SYMBOLS];
    // The weight modifier of the file's W line; the merge keeps the race's weight.
    int32_t weight_mod;
};

extern monster_race_type *r_info;
extern info_header_type *r_head;
extern char *r_name;
extern char *r_text;
// The races the race file filled (its records, index 0 included); 0 while
// the file is not loaded.
int race_rows();

extern monster_ego_type *re_info;
extern info_header_type *re_head;
extern char *re_name;

// Blow methods and effects by stored value; each list ends with a null.
extern const char *const blow_method_names[27];
extern const char *const blow_effect_names[38];
// The stored values of the blow methods and effects that a monster's death,
// melee and the brands of forms read: the positions of their names in the
// two lists above.
constexpr uint8_t RBM_EXPLODE = 16;
constexpr uint8_t RBE_POISON = 2;
constexpr uint8_t RBE_UN_BONUS = 3;
constexpr uint8_t RBE_EAT_GOLD = 5;
constexpr uint8_t RBE_ACID = 9;
constexpr uint8_t RBE_ELEC = 10;
constexpr uint8_t RBE_FIRE = 11;
constexpr uint8_t RBE_COLD = 12;
constexpr uint8_t RBE_BLIND = 13;
constexpr uint8_t RBE_CONFUSE = 14;
constexpr uint8_t RBE_TERRIFY = 15;
constexpr uint8_t RBE_PARALYZE = 16;
constexpr uint8_t RBE_SHATTER = 24;
constexpr uint8_t RBE_DISEASE = 29;
constexpr uint8_t RBE_TIME = 30;
constexpr uint8_t RBE_HALLU = 32;
// The rest of the two lists, which the blows and fights read.
constexpr uint8_t RBM_HIT = 1, RBM_TOUCH = 2, RBM_PUNCH = 3, RBM_KICK = 4, RBM_CLAW = 5,
                  RBM_BITE = 6, RBM_STING = 7, RBM_XXX1 = 8, RBM_BUTT = 9, RBM_CRUSH = 10,
                  RBM_ENGULF = 11, RBM_CHARGE = 12, RBM_CRAWL = 13, RBM_DROOL = 14,
                  RBM_SPIT = 15, RBM_GAZE = 17, RBM_WAIL = 18, RBM_SPORE = 19, RBM_XXX4 = 20,
                  RBM_BEG = 21, RBM_INSULT = 22, RBM_MOAN = 23, RBM_SHOW = 24, RBM_WHISPER = 25;
constexpr int BLOW_METHOD_COUNT = 26;
constexpr uint8_t RBE_ANY = 0, RBE_HURT = 1, RBE_UN_POWER = 4, RBE_EAT_ITEM = 6,
                  RBE_EAT_FOOD = 7, RBE_EAT_LITE = 8,
                  RBE_LOSE_STR = 17, RBE_LOSE_CHR = 22, RBE_LOSE_ALL = 23, RBE_EXP_10 = 25,
                  RBE_EXP_20 = 26, RBE_EXP_40 = 27, RBE_EXP_80 = 28, RBE_INSANITY = 31,
                  RBE_PARASITE = 33, RBE_DISARM = 34, RBE_FAMINE = 35, RBE_SEDUCE = 36;
constexpr int BLOW_EFFECT_COUNT = 37;

// Races of the race data file that the code places or tests by number (the
// index of their N: line).
constexpr int R_IDX_VAMPIRE_BAT = 391;    // the form a vampire takes
constexpr int R_IDX_SAURON = 860;        // Sauron, Forger of Chains
constexpr int R_IDX_MORGOTH = 862;       // Morgoth, Lord of Darkness
constexpr int R_IDX_HERALD = 1098;       // Herald of the Undying Shore
constexpr int R_IDX_SENTINEL = 1100;     // Sentinel of the western gate
constexpr int THIN_SPARED_RACE = 1101;   // Warden of the sealed stair: thinning spares it
// The three greatest giants, which a giant pit moves towards its centre.
constexpr int R_IDX_THUNDERHEAD_GIANT = 634;
constexpr int R_IDX_OBSIDIAN_TITAN = 702;
constexpr int R_IDX_ELDER_WORLD_SHAPER = 709;

// Bits of the race flag words that the code tests, as named in the race data
// file (word n is flagsn).
constexpr uint32_t RF1_UNIQUE = 1u << 0;
constexpr uint32_t RF1_QUESTOR = 1u << 1;
constexpr uint32_t RF1_CHAR_CLEAR = 1u << 4;
constexpr uint32_t RF1_ATTR_CLEAR = 1u << 6;
constexpr uint32_t RF1_ATTR_MULTI = 1u << 7;
constexpr uint32_t RF1_FORCE_DEPTH = 1u << 8;
constexpr uint32_t RF1_NEVER_BLOW = 1u << 16;
constexpr uint32_t RF1_NEVER_MOVE = 1u << 17;
constexpr uint32_t RF1_RAND_25 = 1u << 18;
constexpr uint32_t RF1_RAND_50 = 1u << 19;
constexpr uint32_t RF1_DROP_GOOD = 1u << 28;
constexpr uint32_t RF1_DROP_GREAT = 1u << 29;
constexpr uint32_t RF2_REGENERATE = 1u << 9;
constexpr uint32_t RF2_SHAPECHANGER = 1u << 10;
constexpr uint32_t RF2_ATTR_ANY = 1u << 11;
constexpr uint32_t RF3_DEMON = 1u << 4;
constexpr uint32_t RF3_UNDEAD = 1u << 5;
// The breaths of the fourth word.
constexpr uint32_t RF4_BR_ACID = 1u << 8;
constexpr uint32_t RF4_BR_ELEC = 1u << 9;
constexpr uint32_t RF4_BR_FIRE = 1u << 10;
constexpr uint32_t RF4_BR_COLD = 1u << 11;
constexpr uint32_t RF4_BR_POIS = 1u << 12;
constexpr uint32_t RF4_BR_NETH = 1u << 13;
constexpr uint32_t RF4_BR_LITE = 1u << 14;
constexpr uint32_t RF4_BR_DARK = 1u << 15;
constexpr uint32_t RF4_BR_CONF = 1u << 16;
constexpr uint32_t RF4_BR_SOUN = 1u << 17;
constexpr uint32_t RF4_BR_CHAO = 1u << 18;
constexpr uint32_t RF4_BR_DISE = 1u << 19;
constexpr uint32_t RF4_BR_NEXU = 1u << 20;
constexpr uint32_t RF4_BR_TIME = 1u << 21;
constexpr uint32_t RF4_BR_INER = 1u << 22;
constexpr uint32_t RF4_BR_GRAV = 1u << 23;
constexpr uint32_t RF4_BR_SHAR = 1u << 24;
constexpr uint32_t RF4_BR_PLAS = 1u << 25;
constexpr uint32_t RF4_BR_WALL = 1u << 26;
constexpr uint32_t RF4_BR_MANA = 1u << 27;
constexpr uint32_t RF4_BR_DISI = 1u << 28;
constexpr uint32_t RF4_BR_NUKE = 1u << 29;
constexpr uint32_t RF7_SPIDER = 1u << 6;
constexpr uint32_t RF7_NAZGUL = 1u << 7;
constexpr uint32_t RF7_NO_TARGET = 1u << 11;
constexpr uint32_t RF7_NEVER_ACT = 1u << 19;
constexpr uint32_t RF7_MULTIPLY = 1u << 30;
constexpr uint32_t RF7_DISBELIEVE = 1u << 31;   // carries an anti-magic field
constexpr uint32_t RF9_MIMIC = 1u << 3;

// In memory bit 0 of word 8 is set for the races the file does not mark
// WILD_ONLY: the races that may live in dungeons.
constexpr uint32_t RF8_DUNGEON = 1u << 0;
constexpr uint32_t RF8_WILD_TOWN = 1u << 1;
constexpr uint32_t RF8_WILD_EASY = 1u << 2;
constexpr uint32_t RF8_WILD_SHORE = 1u << 3;
constexpr uint32_t RF8_WILD_OCEAN = 1u << 4;
constexpr uint32_t RF8_WILD_WASTE = 1u << 5;
constexpr uint32_t RF8_WILD_WOOD = 1u << 6;
constexpr uint32_t RF8_WILD_VOLCANO = 1u << 7;
constexpr uint32_t RF8_WILD_MOUNTAIN = 1u << 9;
constexpr uint32_t RF8_WILD_GRASS = 1u << 10;
constexpr uint32_t RF8_WILD_SWAMP = 1u << 30;
constexpr uint32_t RF8_WILD_TOO = 1u << 31;

// Further bits of the race flag words that selection, creation, naming and
// visibility test, as named in the race data file.
constexpr uint32_t RF1_MALE = 1u << 2;
constexpr uint32_t RF1_FEMALE = 1u << 3;
constexpr uint32_t RF1_FORCE_MAXHP = 1u << 9;
constexpr uint32_t RF1_FORCE_SLEEP = 1u << 10;
constexpr uint32_t RF1_FRIEND = 1u << 12;
constexpr uint32_t RF1_FRIENDS = 1u << 13;
constexpr uint32_t RF1_ESCORT = 1u << 14;
constexpr uint32_t RF1_ESCORTS = 1u << 15;
constexpr uint32_t RF2_STUPID = 1u << 0;
constexpr uint32_t RF2_SMART = 1u << 1;
constexpr uint32_t RF2_INVISIBLE = 1u << 4;
constexpr uint32_t RF2_COLD_BLOOD = 1u << 5;
constexpr uint32_t RF2_EMPTY_MIND = 1u << 6;
constexpr uint32_t RF2_WEIRD_MIND = 1u << 7;
constexpr uint32_t RF2_ELDRITCH_HORROR = 1u << 13;
constexpr uint32_t RF2_AURA_FIRE = 1u << 14;
constexpr uint32_t RF2_OPEN_DOOR = 1u << 16;
constexpr uint32_t RF2_BASH_DOOR = 1u << 17;
constexpr uint32_t RF2_PASS_WALL = 1u << 18;
// The bits that melee tests beside them.
constexpr uint32_t RF2_AURA_ELEC = 1u << 15;
constexpr uint32_t RF3_ORC = 1u << 0;
constexpr uint32_t RF3_TROLL = 1u << 1;
constexpr uint32_t RF3_GIANT = 1u << 2;
constexpr uint32_t RF3_DRAGON = 1u << 3;
constexpr uint32_t RF3_EVIL = 1u << 6;
constexpr uint32_t RF3_ANIMAL = 1u << 7;
constexpr uint32_t RF3_DRAGONRIDER = 1u << 8;
constexpr uint32_t RF3_GOOD = 1u << 9;
constexpr uint32_t RF3_AURA_COLD = 1u << 10;
constexpr uint32_t RF3_NONLIVING = 1u << 11;
constexpr uint32_t RF3_IM_FIRE = 1u << 18;
constexpr uint32_t RF3_RES_TELE = 1u << 21;
constexpr uint32_t RF3_RES_PLAS = 1u << 24;
constexpr uint32_t RF3_UNIQUE_4 = 1u << 27;
constexpr uint32_t RF6_TPORT = 1u << 5;
constexpr uint32_t RF6_DARKNESS = 1u << 12;
constexpr uint32_t RF7_AQUATIC = 1u << 0;
constexpr uint32_t RF7_CAN_SWIM = 1u << 1;
constexpr uint32_t RF7_CAN_FLY = 1u << 2;
constexpr uint32_t RF7_PET = 1u << 4;
constexpr uint32_t RF7_NEUTRAL = 1u << 14;
// Monsters summoned by a race with these are worth less (75 %) or nothing.
constexpr uint32_t RF7_S_LOWEXP = 1u << 27;
constexpr uint32_t RF7_S_NOEXP = 1u << 28;
// The monster-set origin bits of word 8, each governed by a server share.
constexpr uint32_t RF8_MYROSTGARD = 1u << 12;
constexpr uint32_t RF8_SARTHOSTGARD = 1u << 13;
constexpr uint32_t RF8_VORNMERE = 1u << 14;
constexpr uint32_t RF8_JOKEOSTGARD = 1u << 15;
constexpr uint32_t RF8_BASEOSTGARD = 1u << 16;
constexpr uint32_t RF8_VESKHOLD = 1u << 17;
constexpr uint32_t RF9_HAS_LITE = 1u << 2;
constexpr uint32_t RF9_ONLY_DEPTH = 1u << 12;
constexpr uint32_t RF9_RES_FIRE = 1u << 17;
constexpr uint32_t RF9_IM_WATER = 1u << 28;
constexpr uint32_t RF9_IM_TELE = 1u << 29;
// The drop and death bits of the race flag words, as named in the race data
// file.
constexpr uint32_t RF1_ONLY_GOLD = 1u << 20;
constexpr uint32_t RF1_ONLY_ITEM = 1u << 21;
constexpr uint32_t RF1_DROP_60 = 1u << 22;
constexpr uint32_t RF1_DROP_90 = 1u << 23;
constexpr uint32_t RF1_DROP_1D2 = 1u << 24;
constexpr uint32_t RF1_DROP_2D2 = 1u << 25;
constexpr uint32_t RF1_DROP_3D2 = 1u << 26;
constexpr uint32_t RF1_DROP_4D2 = 1u << 27;
constexpr uint32_t RF1_DROP_CHOSEN = 1u << 31;
constexpr uint32_t RF3_NO_FEAR = 1u << 28;
constexpr uint32_t RF7_NO_DEATH = 1u << 10;

// Bits of the race flag words that a monster's own turn and its movement
// test, as named in the race data file.
constexpr uint32_t RF2_POWERFUL = 1u << 12;
constexpr uint32_t RF2_KILL_WALL = 1u << 19;
constexpr uint32_t RF2_MOVE_BODY = 1u << 20;
constexpr uint32_t RF2_KILL_BODY = 1u << 21;
constexpr uint32_t RF2_TAKE_ITEM = 1u << 22;
constexpr uint32_t RF2_KILL_ITEM = 1u << 23;
constexpr uint32_t RF3_IM_ACID = 1u << 16;
constexpr uint32_t RF3_IM_ELEC = 1u << 17;
constexpr uint32_t RF3_IM_COLD = 1u << 19;
constexpr uint32_t RF3_IM_POIS = 1u << 20;
constexpr uint32_t RF3_RES_WATE = 1u << 23;
constexpr uint32_t RF3_NO_SLEEP = 1u << 31;
constexpr uint32_t RF5_MISSILE = 1u << 26;
constexpr uint32_t RF7_AI_ANNOY = 1u << 12;
constexpr uint32_t RF9_RES_ACID = 1u << 15;
constexpr uint32_t RF9_RES_ELEC = 1u << 16;
constexpr uint32_t RF9_RES_COLD = 1u << 18;
constexpr uint32_t RF9_RES_POIS = 1u << 19;

// Races with placement rules of their own (the index of their N: line).
constexpr int R_IDX_LAMPLIGHTER = 971;   // Lamplighter of the Crossroads: the start town's sector only
constexpr int R_IDX_TIKSVRZLLAT = 1032;  // Tik'Svrzllat, Mother of the Swarm
constexpr int R_IDX_HELLRAISER = 1067;   // The Hellraiser
constexpr int R_IDX_GATEKEEPER = 1068;   // Gatekeeper of the lower stair: one per level
constexpr int R_IDX_DROWNED_HERALD = 1080; // Drowned god's herald
constexpr int R_IDX_SKY_SHARD = 1083;    // Shard of the broken sky
constexpr int R_IDX_ROOT_EATER = 1084;   // Eater of the roots of stone
constexpr int R_IDX_DOR = 1085;          // Dor, Who Walks Behind the Stars
constexpr int R_IDX_ZU_AON = 1097;       // Zu-Aon, The Cosmic Border Guard

// The bits of the race flag words that the projection stages, the brands and
// melee test, as named in the race data file.
constexpr uint32_t RF2_REFLECTING = 1u << 3;
constexpr uint32_t RF3_HURT_LITE = 1u << 12;
constexpr uint32_t RF3_HURT_ROCK = 1u << 13;
constexpr uint32_t RF3_SUSCEP_FIRE = 1u << 14;
constexpr uint32_t RF3_SUSCEP_COLD = 1u << 15;
constexpr uint32_t RF3_RES_NETH = 1u << 22;
constexpr uint32_t RF3_RES_NEXU = 1u << 25;
constexpr uint32_t RF3_RES_DISE = 1u << 26;
constexpr uint32_t RF3_NO_STUN = 1u << 29;
constexpr uint32_t RF3_NO_CONF = 1u << 30;
constexpr uint32_t RF9_SUSCEP_ACID = 1u << 6;
constexpr uint32_t RF9_SUSCEP_ELEC = 1u << 7;
constexpr uint32_t RF9_SUSCEP_POIS = 1u << 8;
constexpr uint32_t RF9_RES_LITE = 1u << 20;
constexpr uint32_t RF9_RES_DARK = 1u << 21;
constexpr uint32_t RF9_RES_SOUND = 1u << 23;
constexpr uint32_t RF9_RES_SHARDS = 1u << 24;
constexpr uint32_t RF9_RES_CHAOS = 1u << 25;
constexpr uint32_t RF9_RES_TIME = 1u << 26;
constexpr uint32_t RF9_RES_MANA = 1u << 27;
constexpr uint32_t RF9_IM_PSI = 1u << 30;
constexpr uint32_t RF9_RES_PSI = 1u << 31;
