// Object classes (tval) and the subtypes (sval) that the code tests or makes
// by number. A class is the first number of a kind's I: line in
// lib/game/k_info.txt, a subtype the second; the names here are the only ones
// the code uses for them.
#pragma once

#include <cstdint>

// Classes.
constexpr uint8_t TV_CURIOSITY = 1;     // curiosities and bones
constexpr uint8_t TV_BOTTLE = 2;        // bottles and junk
constexpr uint8_t TV_JUNK = 3;          // scraps and cast-off scales; the drider race eats them
constexpr uint8_t TV_SPIKE = 5;
constexpr uint8_t TV_MSTAFF = 6;        // mage staffs
constexpr uint8_t TV_CHEST = 7;
constexpr uint8_t TV_PARCHMENT = 8;
constexpr uint8_t TV_EGG = 10;
constexpr uint8_t TV_ORB = 11;          // orbs, shards and globes to throw
constexpr uint8_t TV_TOOL = 12;
constexpr uint8_t TV_INSTRUMENT = 14;
constexpr uint8_t TV_BOOMERANG = 15;
constexpr uint8_t TV_SHOT = 16;
constexpr uint8_t TV_ARROW = 17;
constexpr uint8_t TV_BOLT = 18;
constexpr uint8_t TV_BOW = 19;          // launchers
constexpr uint8_t TV_DIGGING = 20;
constexpr uint8_t TV_HAFTED = 21;
constexpr uint8_t TV_POLEARM = 22;
constexpr uint8_t TV_SWORD = 23;
constexpr uint8_t TV_AXE = 24;
constexpr uint8_t TV_BOOTS = 30;
constexpr uint8_t TV_GLOVES = 31;
constexpr uint8_t TV_HELM = 32;
constexpr uint8_t TV_CROWN = 33;
constexpr uint8_t TV_SHIELD = 34;
constexpr uint8_t TV_CLOAK = 35;
constexpr uint8_t TV_SOFT_ARMOR = 36;
constexpr uint8_t TV_HARD_ARMOR = 37;
constexpr uint8_t TV_DRAG_ARMOR = 38;
// The dragon armours level generation may place; the others come only from
// monsters and rewards.
constexpr uint8_t SV_DRAG_ARMOR_LEVEL_GEN[] = {1, 2, 3, 4, 5, 8, 14, 16};
// Launchers (tval TV_BOW) whose might is above 1.
constexpr uint8_t SV_SLING = 2;
constexpr uint8_t SV_SHORT_BOW = 12;
constexpr uint8_t SV_LONG_BOW = 13;
constexpr uint8_t SV_LIGHT_XBOW = 23;
constexpr uint8_t SV_HEAVY_XBOW = 24;
constexpr uint8_t TV_LITE = 39;         // light sources
constexpr uint8_t TV_AMULET = 40;
constexpr uint8_t TV_RING = 45;
constexpr uint8_t TV_TRAPKIT = 46;
constexpr uint8_t TV_KEY = 51;
constexpr uint8_t TV_GOLEM = 52;        // golem parts
// Golem parts: svals below GOLEM_MATERIALS are bodies of that material,
// then legs and arms; command pieces from SV_GOLEM_COMMAND_FIRST up.
constexpr int GOLEM_MATERIALS = 8;
constexpr uint8_t SV_GOLEM_LEG = 8;
constexpr uint8_t SV_GOLEM_ARM = 9;
constexpr uint8_t SV_GOLEM_COMMAND_FIRST = 200;
constexpr uint8_t TV_STAFF = 55;
constexpr uint8_t TV_WAND = 65;
constexpr uint8_t TV_ROD = 66;
constexpr uint8_t TV_ROD_MAIN = 67;     // rod housings
constexpr uint8_t TV_SCROLL = 70;
constexpr uint8_t TV_POTION = 71;
constexpr uint8_t TV_POTION2 = 72;
constexpr uint8_t TV_FLASK = 77;
constexpr uint8_t TV_FOOD = 80;         // mushrooms
constexpr uint8_t TV_TOME_FIRST = 89;   // the tomes of the old orders, 89 to 95
constexpr uint8_t TV_TOME_LAST = 95;
constexpr uint8_t TV_TOME_CODEX = 90;   // the codices among the tomes
constexpr uint8_t TV_KEEPSAKE = 99;
constexpr uint8_t TV_GOLD = 100;        // coins and treasure
// Coin svals run from 1 (copper) to SV_GOLD_MAX (adamant).
constexpr uint8_t SV_GOLD_MAX = 18;
constexpr uint8_t TV_RUNE1 = 104;       // basic runes
constexpr uint8_t TV_RUNE2 = 105;       // modifying runes
constexpr uint8_t TV_BOOK = 111;        // spell books of the schools
constexpr uint8_t TV_SEALED = 127;      // kept safe until its kind returns

// Subtypes, by class.
// The coin metals a coin-shaped monster leaves, as forced_coin_type takes
// them (the coin kind of sval metal + 1).
constexpr uint8_t COIN_METAL_COPPER = 2;
constexpr uint8_t COIN_METAL_SILVER = 5;
constexpr uint8_t COIN_METAL_GOLD = 10;
constexpr uint8_t COIN_METAL_MITHRIL = 16;
constexpr uint8_t COIN_METAL_ADAMANTITE = 17;
constexpr uint8_t SV_CURIOSITY_RIB = 1;       // a ghost's remains: the rib and ...
constexpr uint8_t SV_CURIOSITY_SKULL = 2;     // ... the skulls left where a character fell
constexpr uint8_t SV_PARCHMENT_BEYOND_VEIL = 51;  // the note a new ghost finds in his pack
constexpr uint8_t SV_GOLD_GOLD = 9;           // the gold a dying character leaves
constexpr uint8_t SV_BALL = 9;
// What certain monsters leave when they die.
constexpr uint8_t SV_JUNK_WYRM_SCALE = 3;
constexpr uint8_t SV_TOME_BREAKING_WORD = 8;
constexpr uint8_t SV_RING_SNEAKTHIEF = 61;
constexpr uint8_t SV_RUNE1_LIGHTNING = 4;
constexpr uint8_t SV_RUNE2_MAELSTROM = 15;
constexpr uint8_t SV_RUNE2_CATACLYSM = 16;
constexpr uint8_t SV_SCROLL_FORGING_LEGENDS = 52;
constexpr uint8_t SV_POTION2_LEARNING = 20;
// The runes that runecraft reads: element runes (TV_RUNE1) and kind runes
// (TV_RUNE2). The svals between and after them are no runes.
constexpr uint8_t SV_RUNE1_FIRE = 1, SV_RUNE1_COLD = 2, SV_RUNE1_ACID = 3, SV_RUNE1_POISON = 5,
                  SV_RUNE1_GRAVITY = 11, SV_RUNE1_WATER = 12, SV_RUNE1_DARKNESS = 13,
                  SV_RUNE1_LIGHT = 14, SV_RUNE1_STONE_TO_MUD = 15, SV_RUNE1_METEOR = 16;
constexpr uint8_t SV_RUNE2_BOLT = 1, SV_RUNE2_BEAM = 2, SV_RUNE2_BALL = 3, SV_RUNE2_CLOUD = 4,
                  SV_RUNE2_SELF = 5;
// The victory's two objects, and the ring spared with them when artifacts
// are stripped.
constexpr uint8_t SV_HAFTED_DEEP_MAUL = 50;
constexpr uint8_t SV_CROWN_MASSIVE_IRON = 50;
constexpr uint8_t SV_RING_SOVEREIGNTY = 55;                 // curiosity: the ball of the game of goals
constexpr uint8_t SV_TOOL_MONEY_BELT = 3;      // keeps a purse trap's fingers off the gold
constexpr uint8_t SV_SHIRT = 18;                // the soft armour that keeps its inscription
constexpr uint8_t SV_TOOL_SATCHEL_LOCK = 4;    // may keep a theft trap out of the pack
constexpr uint8_t SV_TOOL_PACK_COVER = 5;      // keeps the pack dry in deep water
constexpr uint8_t SV_TOOL_FLINT = 6;
constexpr uint8_t SV_TOOL_WRAPPING = 7;       // hides the wearer's gear from onlookers
constexpr uint8_t SV_AMULET_HERMIT = 37;       // feeds, hides and keeps its wearer alive
constexpr uint8_t SV_RING_POLYMORPH = 60;      // the ring of mimicry
constexpr uint8_t SV_AMULET_LIFE_SAVING = 35;  // saves its wearer's life once
constexpr uint8_t SV_DRAG_ARMOR_ELEMENTS = 6;  // its xtra2 bits choose resistance or immunity
constexpr uint8_t SV_POTION2_AMBER = 21;       // turns the skin into amber
constexpr uint8_t SV_SCROLL_SLEEP_VEIL = 65;   // a veil of sleep over the surroundings
constexpr uint8_t SV_CLOAK_UNSEEING = 6;       // hides the invisible even from those who see it
constexpr uint8_t SV_TRAPKIT_SLING = 1;        // takes shots
constexpr uint8_t SV_TRAPKIT_BOW = 2;          // takes arrows
constexpr uint8_t SV_TRAPKIT_XBOW = 3;         // takes bolts
constexpr uint8_t SV_TRAPKIT_POTION = 4;       // takes potions and flasks
constexpr uint8_t SV_TRAPKIT_SCROLL = 5;       // takes scrolls
constexpr uint8_t SV_TRAPKIT_DISCHARGE = 6;    // the one trap kit that counts a timeout
constexpr uint8_t SV_SCROLL_SHORT_HOP = 8;     // read at once, without a turn's wait
constexpr uint8_t SV_SEALED = 0;
constexpr uint8_t SV_RING_POWER = 5;           // the rings of power: a random artifact named by its wraith
constexpr uint8_t SV_RING_DUELLIST = 49;
constexpr uint8_t SV_BOOK_ONE_SPELL = 255;     // a folio of one school spell, chosen by pval
constexpr uint8_t SV_POTION_DEATH = 55;
constexpr uint8_t SV_POTION_RESTORING_FLESH = 37;   // swapped with Great Restoration by an item migration
constexpr uint8_t SV_POTION_GREAT_RESTORATION = 38;
constexpr uint8_t SV_POTION_CLEAR_MIND = 40;        // swapped with Wellspring by an item migration
constexpr uint8_t SV_POTION_WELLSPRING = 64;
constexpr uint8_t SV_POTION_ASCENSION = 23;
constexpr uint8_t SV_BOTTLE_EMPTY = 1;
constexpr uint8_t SV_POTION_EXPERIENCE = 59;   // no level is needed to drink it
constexpr uint8_t SV_MSTAFF_PLAIN = 1;         // the plain mage staff, whose spell egos grow more
constexpr uint8_t SV_AMMO_GLOWING = 3;          // sval 3 of each missile class: no other magic, small stacks
constexpr uint8_t SV_FOOD_DARK_ALE = 38;       // the gift character's ale; a drink
constexpr uint8_t SV_FOOD_OTHER_DRINK = 39;    // the other drink, which an ent may take too
constexpr uint8_t SV_SCROLL_RUMOUR = 51;       // a ghost can read it in the dark
constexpr uint8_t SV_SCROLL_BLANK = 53;        // never used up
constexpr uint8_t SV_LITE_TORCH = 0;
constexpr uint8_t SV_LITE_LANTERN = 1;
constexpr uint8_t SV_LITE_EVERBURNING = 4;    // the lamp of the administrators' kit
constexpr uint8_t SV_BOOMERANG_IRON = 3;       // the metal boomerangs, 3 and 4, do not burn
constexpr uint8_t SV_BOOMERANG_STEEL = 4;
constexpr uint8_t SV_SWORD_SPELLBANE = 33;     // no element wears it down
constexpr uint8_t SV_POTION_DETONATION = 22;   // its burst wakes every monster around
constexpr uint8_t SV_RING_SPEED = 31;             // the ring of haste
constexpr uint8_t SV_POTION_GAIN_FIRST = 48;      // the potions that raise a stat: the Ox ...
constexpr uint8_t SV_POTION_GAIN_LAST = 53;       // ... to the Peacock
constexpr uint8_t SV_SWORD_RUNEBLADE = 30;
constexpr uint8_t SV_SCROLL_HOMEWARD_CALL = 11;   // word of recall
constexpr uint8_t SV_SCROLL_NAMING = 12;          // identifies an object
constexpr uint8_t SV_AMULET_ARENA_CHAMPION = 32;
constexpr uint8_t SV_KEY_HOUSE = 1;                // its pval opens the door of that code
constexpr uint8_t SV_KEY_GUILD_HALL = 2;          // its pval is the guild
constexpr uint8_t SV_STAFF_NAMING = 5;            // identifies an object
constexpr uint8_t SV_ROD_RECOGNITION = 2;         // identifies an object
constexpr uint8_t SV_ORB_THUNDER_GLOBE = 6;       // arrows and bolts are cut from it
constexpr uint8_t SV_FOOD_GROWN_FIRST = 20;       // grown or cooked foods: hazelnuts ...
constexpr uint8_t SV_FOOD_GROWN_LAST = 49;        // ... to wayfarer's stew

// The activated kinds that activation singles out.
constexpr uint8_t SV_AMULET_VIPER = 17;           // breathes venom in a direction
constexpr uint8_t SV_AMULET_SLUMBER = 33;
constexpr uint8_t SV_AMULET_RAGE = 34;
constexpr uint8_t SV_RING_WARPING = 4;            // explodes into a teleport
constexpr uint8_t SV_RING_CORROSION = 17;         // the four rings that cast a ball of their
constexpr uint8_t SV_RING_HOARFROST = 19;         // element: with Embers (18) and Storms
constexpr uint8_t SV_RING_STORMS = 56;
// The golem's command tablets: bit (sval - 200) of a golem's command word.
constexpr uint8_t SV_GOLEM_ATTACK = 200;
constexpr uint8_t SV_GOLEM_FOLLOW = 201;
constexpr uint8_t SV_GOLEM_GUARD = 202;

// Subtypes the stores single out.
constexpr uint8_t SV_AMULET_DEEP_KINGS = 39;      // never sold by a black market
constexpr uint8_t SV_BOOK_TREATISE_FIRST = 51;    // the treatises, 51 to 99: found, never
constexpr uint8_t SV_BOOK_TREATISE_LAST = 99;     // sold by a black market
constexpr uint8_t SV_FOOD_MUSHROOM_LAST = 19;     // mushrooms are svals 0 to 19
constexpr uint8_t SV_FOOD_JOURNEYCAKE = 37;
constexpr uint8_t SV_FOOD_HEALWORT = 40;
constexpr uint8_t SV_FOOD_UNMAKING = 50;
constexpr uint8_t SV_POTION_SMALL_BEER = 1;
constexpr uint8_t SV_POTION_BARLEY_TEA = 2;
constexpr uint8_t SV_POTION_UNTOUCHABILITY = 62;
constexpr uint8_t SV_POTION2_CALM_THOUGHTS = 14;  // 14 to 17: the potions that mend the mind
constexpr uint8_t SV_POTION2_WHOLE_MIND = 17;
constexpr uint8_t SV_WAND_ROCK_MELTING = 6;
constexpr uint8_t SV_RING_UNBINDING = 8;
constexpr uint8_t SV_RING_EMBERS = 18;
constexpr uint8_t SV_RING_WATCHFUL_OWL = 40;
// Scrolls and potions of these svals come in larger stacks at the Star Vendor.
constexpr uint8_t SV_STORE_BULK1 = 37;
constexpr uint8_t SV_STORE_BULK2 = 64;
