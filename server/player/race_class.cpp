/*
 * Two constant tables read by position: the number of a race or class is the index of its row. A
 * row moved or inserted therefore shifts the meaning of every number behind it, and the constants
 * in race_class.h have to move with it.
 */
#include "player/race_class.h"

static constexpr uint32_t ALL_CLASSES = 0xFFFFFFFFu;

const player_race_type race_table[MAX_RACES] = {
    {"Human", {0, 0, 0, 0, 0, 0}, ALL_CLASSES},
    {"Half-Elf", {-1, 1, 0, 1, -1, 1}, ALL_CLASSES},
    {"Elf", {-1, 2, 1, 1, -2, 2}, 0xB77},
    {"Hobbit", {-2, 2, 1, 3, 0, 1}, 0xF7F},
    {"Gnome", {-1, 2, 0, 2, 1, -2}, 0xC77},
    {"Dwarf", {2, -2, 2, -2, 2, -3}, 0x7FB},
    {"Half-Orc", {2, -1, 0, 0, 1, -4}, 0x57B},
    {"Half-Troll", {4, -4, -2, -4, 3, -6}, 0x67B},
    {"Dunadan", {1, 2, 2, 2, 3, 2}, ALL_CLASSES},
    {"High-Elf", {1, 3, -1, 3, 1, 3}, 0xB77},
    {"Yeek", {-5, -5, -5, -5, -5, -3}, 0x7FF},
    {"Goblin", {0, -1, -4, 4, 2, -5}, 0xB73},
    {"Ent", {8, -4, 2, -4, 8, -4}, 0x72B},
    {"Vodazevaziv", {6, 2, 1, 1, 3, 5}, 0xF6F},
    {"Dark-Elf", {0, 2, 1, 3, 1, -6}, 0xF7F},
    {"Vampire", {2, 0, -3, -1, 0, -6}, 0x857},
};

// After the twelve named classes comes a row with a null name and no adjustments, so a loop over
// the whole table has to test the name before using it as text.
const player_class_type class_table[MAX_CLASSES] = {
    {"Adventurer", {0, 0, 0, 0, 0, 0}},
    {"Warrior", {5, -2, -2, 2, 2, -1}},
    {"Istar", {-5, 3, 0, 1, -2, 1}},
    {"Priest", {-1, -3, 3, -1, 0, 2}},
    {"Rogue", {2, 1, -2, 3, 1, -1}},
    {"Mimic", {1, 0, 0, 1, 1, -4}},
    {"Archer", {1, 0, 2, 3, 1, -1}},
    {"Paladin", {3, -3, 1, 0, 2, 2}},
    {"Ranger", {2, 2, -1, 1, 2, 0}},
    {"Druid", {1, 0, 2, -2, -2, 1}},
    {"Shaman", {0, 1, 2, -2, 0, 0}},
    {"Runemaster", {1, 2, -3, 3, -3, -3}},
    {nullptr, {0, 0, 0, 0, 0, 0}},
};
