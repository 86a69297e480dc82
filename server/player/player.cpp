/*
 * Holds the table of characters in play, the static race, class and title data, and the making and
 * unmaking of character records. A record is carved out of a larger zeroed block by
 * alloc_player_record and must go back through free_player_record, which finds the block again
 * from a word stored in front of the record. remove_player_from_table keeps the table free of gaps
 * by moving the last character into the freed index, then carries over what refers to the old
 * index: the grid he stands on, the connection lookup and the sight marks of the others. The
 * title, colour and admin lookups only read.
 */
#include "player/player.h"

#include "core/files.h"
#include "core/connection.h"
#include "core/memory.h"
#include "data/config.h"
#include "monster/visibility.h"
#include "object/tval.h"
#include "player/hostility.h"
#include "world/display.h"
#include "world/level_util.h"

#include <cstring>

// Records sit at indices 1 to NumPlayers without gaps, which remove_player_from_table relies on
// when it takes slot NumPlayers as the last character. An index is not a lasting name for a
// character, since a removal can give him a lower one.
player_type *Players_real[MAX_PLAYERS];
// Both the count and the index of the last used slot, as slot 0 is not counted.
int NumPlayers;
uint64_t player_slot_writes;

// The race and class tables. Race gains in percent use the '%' operator: it
// multiplies the class's gain by the number and divides by 100.
const player_race_type race_table[MAX_RACE + 1] = {
    {"Human", {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 10, 0, 0, 10, 100, 14, 6, 72, 6, 180, 25, 66, 4, 150, 20, 0, 0xFFFFFFFFu,
     {{41, '+', 1000, '+', 150}, {90, '+', 0, '+', 30}}},
    {"Half-Elf", {-1, 1, 0, 1, -1, 1}, 2, 3, 3, 1, 6, 11, -1, 5, 9, 110, 24, 16, 66, 6, 130, 15, 62, 6, 100, 10, 2, 0xFFFFFFFFu,
     {{9, '+', 0, '%', 110}, {41, '+', 500, '+', 100}, {90, '+', 0, '+', 25}}},
    {"Elf", {-1, 2, 1, 1, -2, 2}, 5, 6, 6, 1, 8, 12, -5, 15, 8, 120, 75, 75, 60, 4, 100, 6, 54, 4, 80, 6, 3, 0xB77,
     {{9, '+', 1000, '%', 120}, {12, '+', 0, '%', 110}, {23, '+', 0, '%', 110}, {42, '+', 1000, '+', 200}, {34, '+', 1000, '+', 100}, {35, '+', 1000, '+', 100}, {21, '+', 1000, '+', 150}, {90, '+', 0, '+', 25}}},
    {"Hobbit", {-2, 2, 1, 3, 0, 1}, 15, 18, 18, 4, 12, 15, -10, 20, 7, 115, 21, 12, 36, 3, 60, 3, 33, 3, 50, 3, 3, 0xF7F,
     {{8, '+', 1000, '+', 100}, {23, '+', 1000, '+', 200}, {21, '+', 2000, '+', 150}, {42, '+', 1000, '+', 300}, {90, '+', 0, '+', 25}}},
    {"Gnome", {-1, 2, 0, 2, 1, -2}, 10, 12, 12, 3, 6, 13, -8, 12, 8, 125, 50, 40, 42, 3, 90, 6, 39, 3, 75, 3, 4, 0xC77,
     {{10, '+', 1000, '%', 120}, {12, '+', 0, '%', 110}, {44, '+', 1000, '+', 300}, {90, '+', 0, '+', 25}}},
    {"Dwarf", {2, -2, 2, -2, 2, -3}, 2, 9, 9, -1, 7, 10, 15, 0, 11, 130, 35, 15, 48, 3, 150, 10, 46, 3, 120, 10, 5, 0x7FB,
     {{47, '+', 0, '%', 120}, {44, '+', 5000, '+', 1000}, {90, '+', 0, '+', 25}}},
    {"Half-Orc", {2, -1, 0, 0, 1, -4}, -3, -3, -3, -1, 0, 7, 12, -5, 11, 115, 11, 4, 66, 1, 150, 5, 62, 1, 120, 5, 3, 0x57B,
     {{11, '+', 1000, '+', 50}, {22, '+', 0, '%', 120}, {25, '+', 0, '%', 110}, {12, '+', 0, '%', 80}, {14, '+', 0, '%', 80}, {90, '+', 0, '+', 25}}},
    {"Half-Troll", {4, -4, -2, -4, 3, -6}, -5, -8, -8, -2, -1, 5, 20, -10, 12, 135, 20, 10, 96, 10, 250, 50, 84, 8, 225, 40, 3, 0x67B,
     {{6, '+', 0, '%', 120}, {43, '+', 3000, '%', 120}, {36, '+', 2000, '%', 130}, {12, '+', 0, '%', 50}, {14, '+', 0, '%', 50}, {90, '+', 0, '+', 25}}},
    {"Dunadan", {1, 2, 2, 2, 3, 2}, 4, 5, 5, 2, 3, 13, 15, 10, 10, 180, 50, 20, 82, 5, 190, 20, 78, 6, 180, 15, 0, 0xFFFFFFFFu,
     {{1, '+', 0, '%', 110}, {12, '+', 0, '%', 110}, {7, '+', 0, '%', 110}, {90, '+', 0, '+', 25}}},
    {"High-Elf", {1, 3, -1, 3, 1, 3}, 4, 20, 20, 3, 3, 14, 10, 25, 10, 230, 100, 30, 90, 10, 190, 20, 82, 10, 180, 15, 4, 0xB77,
     {{9, '+', 1000, '+', 50}, {12, '+', 0, '%', 110}, {23, '+', 0, '%', 110}, {42, '+', 1000, '+', 200}, {34, '+', 2000, '+', 150}, {35, '+', 2000, '+', 150}, {21, '+', 2000, '+', 150}, {90, '+', 0, '+', 25}}},
    {"Yeek", {-5, -5, -5, -5, -5, -3}, 0, 0, 0, 0, 0, 10, 0, 0, 7, 80, 14, 6, 72, 6, 180, 25, 66, 4, 150, 20, 0, 0x7FF,
     {{90, '+', 0, '+', 25}}},
    {"Goblin", {0, -1, -4, 4, 2, -5}, 2, -3, -3, 0, 2, 8, 12, -5, 10, 120, 11, 4, 66, 1, 150, 5, 62, 1, 120, 5, 3, 0xB73,
     {{39, '+', 1000, '+', 100}, {24, '+', 0, '%', 110}, {90, '+', 0, '+', 25}}},
    {"Ent", {8, -4, 2, -4, 8, -4}, 5, 0, 20, -6, 5, 4, 15, 5, 14, 300, 255, 70, 72, 6, 100, 25, 66, 4, 100, 20, 5, 0x72B,
     {{47, '+', 0, '%', 80}, {3, '+', 0, '%', 90}, {43, '+', 1000, '%', 110}, {35, '+', 1000, '+', 150}, {55, '+', 0, '%', 120}, {53, '+', 0, '%', 120}, {51, '+', 0, '%', 60}, {90, '+', 0, '+', 25}}},
    {"Vodazevaziv", {6, 2, 1, 1, 3, 5}, 6, 0, 10, -16, 30, 10, 15, 5, 12, 350, 14, 6, 180, 6, 255, 25, 150, 4, 230, 20, 0, 0xF6F,
     {{5, '+', 0, '%', 115}, {28, '+', 2000, '+', 150}, {48, '+', 0, '+', 150}, {51, '+', 0, '%', 120}, {90, '+', 0, '+', 25}}},
    {"Dark-Elf", {0, 2, 1, 3, 1, -6}, 0, 3, 6, 2, 10, 6, 15, 15, 10, 140, 100, 30, 90, 10, 180, 20, 82, 10, 180, 15, 5, 0xF7F,
     {{7, '+', 1000, '+', 70}, {23, '+', 0, '%', 110}, {42, '+', 1000, '+', 100}, {34, '+', 2000, '+', 150}, {21, '+', 2000, '+', 100}, {90, '+', 0, '+', 25}}},
    {"Vampire", {2, 0, -3, -1, 0, -6}, -4, 0, 20, 2, -4, 13, 10, -10, 11, 250, 100, 30, 90, 10, 180, 20, 82, 10, 170, 15, 15, 0x857,
     {{6, '+', 0, '%', 0}, {56, '+', 0, '%', 0}, {53, '+', 0, '%', 0}, {54, '+', 0, '%', 0}, {70, '+', 0, '%', 0}, {71, '+', 0, '%', 0}, {72, '+', 0, '%', 0}, {73, '+', 0, '%', 0}, {16, '+', 1000, '%', 0}, {25, '+', 5000, '+', 150}, {27, '+', 0, '+', 50}, {28, '+', 0, '+', 150}, {29, '+', 0, '+', 150}, {30, '+', 0, '+', 150}, {90, '+', 0, '+', 25}}},
    {},
};

// Rows are found by class number, so their order must match title_table, and a new class needs a
// row in both at the same place. A race's percentage works on the gains given here: a Half-Elf
// Warrior has 350 in skill 9 from the class and '%' 110 from the race, so 350 * 110 / 100 = 385. A
// race entry of '%' 0, as the Vampire has for several skills, brings the class's gain to nothing.
// The empty row at the end lies at MAX_CLASS, which class_color refuses.
const player_class_type class_table[MAX_CLASS + 1] = {
    {"Adventurer", 10, {0, 0, 0, 0, 0, 0}, 20, 20, 20, 2, 15, 15, 50, 50, 10, 10, 10, 0, 5, 5, 25, 25, 6, 10,
     {{1, '+', 2000, '+', 450}, {2, '+', 1000, '+', 600}, {3, '+', 0, '+', 550}, {4, '+', 0, '+', 450}, {47, '+', 0, '+', 600}, {6, '+', 0, '+', 600}, {5, '+', 0, '+', 500}, {8, '+', 1000, '+', 500}, {9, '+', 0, '+', 350}, {10, '+', 0, '+', 350}, {39, '+', 1000, '+', 600}, {37, '+', 0, '+', 500}, {12, '+', 2000, '+', 600}, {48, '+', 1000, '+', 650}, {17, '+', 1000, '+', 1100}, {14, '+', 0, '+', 150}, {49, '+', 0, '+', 350}, {50, '+', 1000, '+', 500}, {51, '+', 0, '+', 600}, {52, '+', 0, '+', 700}, {55, '+', 0, '+', 700}, {53, '+', 0, '+', 700}, {54, '+', 1000, '+', 700}, {56, '+', 0, '+', 500}, {60, '+', 0, '+', 300}, {58, '+', 0, '+', 300}, {59, '+', 0, '+', 500}, {57, '+', 0, '+', 400}, {70, '+', 0, '+', 500}, {71, '+', 0, '+', 600}, {72, '+', 0, '+', 600}, {73, '+', 0, '+', 600}, {74, '+', 0, '+', 500}, {75, '+', 0, '+', 500}, {16, '+', 0, '+', 400}, {21, '+', 1000, '+', 700}, {22, '+', 1000, '+', 800}, {46, '+', 0, '+', 900}, {11, '+', 0, '+', 500}, {23, '+', 1000, '+', 700}, {24, '+', 0, '+', 600}, {42, '+', 0, '+', 600}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {26, '+', 0, '+', 500}, {43, '+', 1000, '+', 1100}, {36, '+', 1000, '+', 1250}, {44, '+', 1000, '+', 1000}, {35, '+', 0, '+', 700}, {41, '+', 0, '+', 700}}},
    {"Warrior", 7, {5, -2, -2, 2, 2, -1}, 25, 18, 18, 1, 14, 2, 70, 55, 10, 7, 10, 0, 0, 0, 45, 45, 10, 0,
     {{1, '+', 3000, '+', 1000}, {2, '+', 1000, '+', 1000}, {3, '+', 0, '+', 800}, {47, '+', 0, '+', 800}, {6, '+', 0, '+', 800}, {5, '+', 0, '+', 800}, {7, '+', 1000, '+', 500}, {9, '+', 0, '+', 350}, {10, '+', 0, '+', 350}, {39, '+', 0, '+', 400}, {8, '+', 0, '+', 400}, {37, '+', 0, '+', 700}, {17, '+', 1000, '+', 600}, {21, '+', 1000, '+', 900}, {23, '+', 1000, '+', 600}, {22, '+', 1000, '+', 900}, {42, '+', 1000, '+', 800}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {26, '+', 0, '+', 500}, {43, '+', 2000, '+', 1000}, {36, '+', 1000, '+', 1400}, {44, '+', 1000, '+', 1200}, {35, '+', 0, '+', 600}, {41, '+', 1000, '+', 800}}},
    {"Istar", 4, {-5, 3, 0, 1, -2, 1}, 30, 36, 30, 2, 16, 20, 34, 20, 7, 13, 9, 0, 0, 0, 15, 15, 0, 35,
     {{1, '+', 1000, '+', 150}, {2, '+', 1000, '+', 150}, {12, '+', 4000, '+', 1000}, {17, '+', 1000, '+', 1200}, {21, '+', 1000, '+', 700}, {23, '+', 0, '+', 600}, {42, '+', 0, '+', 500}, {43, '+', 0, '+', 800}, {35, '+', 0, '+', 800}, {36, '+', 1000, '+', 600}, {14, '+', 0, '+', 205}, {49, '+', 0, '+', 600}, {50, '+', 1000, '+', 1900}, {51, '+', 0, '+', 1600}, {52, '+', 0, '+', 1600}, {55, '+', 0, '+', 1600}, {53, '+', 0, '+', 1600}, {54, '+', 0, '+', 1600}, {56, '+', 0, '+', 1600}, {48, '+', 0, '+', 1600}, {58, '+', 0, '+', 1600}, {59, '+', 0, '+', 1600}, {57, '+', 0, '+', 1600}, {60, '+', 0, '+', 1600}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}}},
    {"Priest", 5, {-1, -3, 3, -1, 0, 2}, 25, 30, 32, 2, 16, 8, 48, 35, 7, 10, 12, 0, 0, 0, 20, 20, 4, 20,
     {{1, '+', 1000, '+', 500}, {2, '+', 1000, '+', 800}, {3, '+', 0, '+', 450}, {6, '+', 0, '+', 600}, {37, '+', 0, '+', 500}, {12, '+', 2000, '+', 900}, {49, '+', 0, '+', 500}, {70, '+', 0, '+', 1500}, {71, '+', 1000, '+', 1500}, {72, '+', 1000, '+', 1500}, {73, '+', 0, '+', 1500}, {17, '+', 1000, '+', 1100}, {21, '+', 1000, '+', 770}, {23, '+', 0, '+', 500}, {42, '+', 0, '+', 500}, {43, '+', 1000, '+', 1000}, {36, '+', 1000, '+', 1100}, {44, '+', 0, '+', 500}, {35, '+', 0, '+', 900}, {41, '+', 1000, '+', 500}}},
    {"Rogue", 6, {2, 1, -2, 3, 1, -1}, 45, 32, 28, 5, 32, 24, 60, 66, 15, 10, 10, 0, 10, 10, 40, 30, 5, 25,
     {{1, '+', 1000, '+', 600}, {2, '+', 1000, '+', 650}, {3, '+', 0, '+', 600}, {4, '+', 0, '+', 900}, {7, '+', 0, '+', 800}, {9, '+', 0, '+', 400}, {10, '+', 0, '+', 400}, {39, '+', 0, '+', 550}, {8, '+', 0, '+', 650}, {31, '+', 0, '+', 400}, {37, '+', 0, '+', 500}, {12, '+', 1000, '+', 500}, {48, '+', 0, '+', 750}, {56, '+', 0, '+', 750}, {57, '+', 0, '+', 750}, {52, '+', 0, '+', 750}, {17, '+', 1000, '+', 1000}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {21, '+', 1000, '+', 1200}, {23, '+', 1000, '+', 1200}, {22, '+', 1000, '+', 1200}, {46, '+', 1000, '+', 1000}, {24, '+', 1000, '+', 1000}, {11, '+', 1000, '+', 1000}, {42, '+', 1000, '+', 900}, {43, '+', 1000, '+', 1000}, {34, '+', 1000, '+', 500}, {35, '+', 0, '+', 800}, {36, '+', 1000, '+', 1200}, {44, '+', 0, '+', 900}, {41, '+', 1000, '+', 900}}},
    {"Mimic", 9, {1, 0, 0, 1, 1, -4}, 25, 35, 28, 1, 18, 18, 60, 66, 9, 10, 10, 0, 0, 0, 40, 30, 5, 40,
     {{1, '+', 3000, '+', 800}, {2, '+', 1000, '+', 750}, {3, '+', 0, '+', 630}, {47, '+', 0, '+', 630}, {6, '+', 0, '+', 630}, {5, '+', 0, '+', 630}, {7, '+', 1000, '+', 600}, {9, '+', 0, '+', 250}, {10, '+', 0, '+', 250}, {8, '+', 0, '+', 350}, {39, '+', 0, '+', 350}, {37, '+', 0, '+', 550}, {12, '+', 1000, '+', 700}, {16, '+', 1000, '+', 900}, {17, '+', 1000, '+', 800}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {21, '+', 0, '+', 800}, {23, '+', 1000, '+', 500}, {22, '+', 0, '+', 500}, {42, '+', 0, '+', 500}, {41, '+', 0, '+', 600}, {43, '+', 1000, '+', 900}, {36, '+', 0, '+', 900}, {44, '+', 0, '+', 1200}, {35, '+', 0, '+', 600}}},
    {"Archer", 3, {1, 0, 2, 3, 1, -1}, 30, 32, 28, 2, 24, 20, 56, 82, 8, 10, 10, 0, 0, 0, 30, 55, 5, 15,
     {{1, '+', 1000, '+', 650}, {2, '+', 0, '+', 600}, {3, '+', 0, '+', 400}, {47, '+', 0, '+', 400}, {6, '+', 0, '+', 400}, {5, '+', 0, '+', 400}, {7, '+', 2000, '+', 1000}, {8, '+', 0, '+', 800}, {9, '+', 1000, '+', 850}, {10, '+', 0, '+', 750}, {39, '+', 0, '+', 700}, {31, '+', 1000, '+', 800}, {17, '+', 1000, '+', 800}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {21, '+', 1000, '+', 600}, {23, '+', 1000, '+', 800}, {22, '+', 500, '+', 500}, {42, '+', 1000, '+', 800}, {26, '+', 0, '+', 350}, {43, '+', 1000, '+', 1000}, {36, '+', 1000, '+', 1200}, {44, '+', 0, '+', 900}, {35, '+', 0, '+', 900}}},
    {"Paladin", 11, {3, -3, 1, 0, 2, 2}, 10, 21, 54, 1, 13, 16, 60, 29, 2, 4, 10, 0, 0, 2, 35, 10, 8, 30,
     {{1, '+', 2700, '+', 850}, {2, '+', 1800, '+', 900}, {3, '+', 0, '+', 750}, {47, '+', 0, '+', 700}, {6, '+', 0, '+', 800}, {5, '+', 0, '+', 750}, {7, '+', 1000, '+', 600}, {9, '+', 0, '+', 300}, {10, '+', 0, '+', 300}, {37, '+', 0, '+', 500}, {12, '+', 1000, '+', 800}, {49, '+', 0, '+', 350}, {70, '+', 0, '+', 700}, {71, '+', 1000, '+', 700}, {72, '+', 0, '+', 700}, {73, '+', 0, '+', 700}, {17, '+', 1000, '+', 1000}, {21, '+', 1000, '+', 650}, {22, '+', 1000, '+', 600}, {42, '+', 1000, '+', 600}, {23, '+', 0, '+', 500}, {43, '+', 2000, '+', 1000}, {36, '+', 1000, '+', 900}, {44, '+', 1000, '+', 500}, {35, '+', 0, '+', 600}, {41, '+', 1000, '+', 800}}},
    {"Ranger", 15, {2, 2, -1, 1, 2, 0}, 34, 32, 30, 5, 30, 30, 50, 60, 10, 10, 10, 1, 15, 5, 30, 35, 7, 35,
     {{1, '+', 1500, '+', 650}, {2, '+', 1000, '+', 800}, {3, '+', 0, '+', 700}, {47, '+', 0, '+', 700}, {6, '+', 0, '+', 700}, {5, '+', 0, '+', 700}, {7, '+', 1000, '+', 700}, {8, '+', 0, '+', 550}, {9, '+', 1000, '+', 450}, {10, '+', 0, '+', 450}, {39, '+', 0, '+', 500}, {37, '+', 0, '+', 500}, {12, '+', 1000, '+', 700}, {49, '+', 0, '+', 450}, {50, '+', 1000, '+', 600}, {51, '+', 0, '+', 900}, {52, '+', 0, '+', 900}, {55, '+', 0, '+', 900}, {53, '+', 0, '+', 900}, {54, '+', 0, '+', 900}, {56, '+', 0, '+', 800}, {48, '+', 0, '+', 900}, {58, '+', 0, '+', 800}, {59, '+', 0, '+', 800}, {57, '+', 0, '+', 700}, {60, '+', 0, '+', 800}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {17, '+', 1000, '+', 1100}, {21, '+', 1000, '+', 900}, {22, '+', 1000, '+', 900}, {42, '+', 1000, '+', 800}, {23, '+', 0, '+', 700}, {46, '+', 1000, '+', 1200}, {43, '+', 2000, '+', 1000}, {36, '+', 1000, '+', 1400}, {44, '+', 1000, '+', 1200}, {35, '+', 0, '+', 700}, {41, '+', 1000, '+', 800}}},
    {"Druid", 13, {1, 0, 2, -2, -2, 1}, 30, 40, 30, 5, 25, 25, 50, 60, 8, 5, 10, 1, 10, 5, 20, 35, 5, 50,
     {{1, '+', 1500, '+', 650}, {7, '+', 1000, '+', 700}, {8, '+', 0, '+', 600}, {9, '+', 1000, '+', 330}, {10, '+', 0, '+', 300}, {39, '+', 0, '+', 500}, {37, '+', 0, '+', 650}, {12, '+', 1000, '+', 1000}, {52, '+', 0, '+', 900}, {55, '+', 0, '+', 900}, {53, '+', 0, '+', 900}, {54, '+', 0, '+', 900}, {74, '+', 1000, '+', 1500}, {75, '+', 1000, '+', 1500}, {16, '+', 1000, '+', 0}, {17, '+', 1000, '+', 1100}, {21, '+', 1000, '+', 750}, {22, '+', 1000, '+', 600}, {42, '+', 1000, '+', 700}, {23, '+', 0, '+', 1000}, {43, '+', 2000, '+', 1100}, {36, '+', 1000, '+', 1400}, {44, '+', 1000, '+', 1200}}},
    {"Shaman", 12, {0, 1, 2, -2, 0, 0}, 10, 30, 30, 5, 20, 30, 45, 20, 0, 11, 10, 0, 3, 5, 20, 5, 5, 30,
     {{1, '+', 2000, '+', 450}, {2, '+', 1000, '+', 600}, {47, '+', 0, '+', 400}, {6, '+', 0, '+', 400}, {7, '+', 1000, '+', 600}, {8, '+', 1000, '+', 250}, {39, '+', 1000, '+', 250}, {37, '+', 0, '+', 400}, {12, '+', 2000, '+', 800}, {48, '+', 1000, '+', 1000}, {17, '+', 0, '+', 500}, {49, '+', 0, '+', 500}, {50, '+', 1000, '+', 600}, {51, '+', 0, '+', 1000}, {52, '+', 0, '+', 1000}, {55, '+', 0, '+', 1000}, {53, '+', 0, '+', 1000}, {54, '+', 0, '+', 1000}, {56, '+', 0, '+', 1000}, {60, '+', 0, '+', 900}, {58, '+', 0, '+', 500}, {59, '+', 0, '+', 1000}, {70, '+', 1000, '+', 900}, {71, '+', 0, '+', 900}, {72, '+', 0, '+', 1000}, {73, '+', 0, '+', 900}, {16, '+', 0, '+', 800}, {21, '+', 1000, '+', 400}, {23, '+', 1000, '+', 800}, {25, '+', 0, '+', 1500}, {27, '+', 0, '+', 1500}, {28, '+', 0, '+', 1500}, {29, '+', 0, '+', 1500}, {30, '+', 0, '+', 1500}, {43, '+', 1000, '+', 1000}, {36, '+', 1000, '+', 1000}, {44, '+', 1000, '+', 1000}, {35, '+', 0, '+', 900}, {41, '+', 0, '+', 500}}},
    {"Runemaster", 14, {1, 2, -3, 3, -3, -3}, 10, 20, 20, 0, 20, 30, 45, 20, 0, 11, 10, 0, 3, 5, 20, 5, 5, 20,
     {{1, '+', 0, '+', 500}, {3, '+', 0, '+', 900}, {4, '+', 0, '+', 400}, {47, '+', 0, '+', 800}, {6, '+', 0, '+', 800}, {5, '+', 0, '+', 800}, {37, '+', 0, '+', 200}, {39, '+', 0, '+', 900}, {8, '+', 0, '+', 700}, {12, '+', 1000, '+', 200}, {21, '+', 1000, '+', 600}, {23, '+', 1000, '+', 600}, {22, '+', 0, '+', 2000}, {24, '+', 0, '+', 700}, {11, '+', 0, '+', 700}, {42, '+', 0, '+', 1000}, {35, '+', 0, '+', 1000}, {41, '+', 0, '+', 1000}, {76, '+', 1000, '+', 1000}, {25, '+', 0, '+', 1000}, {27, '+', 0, '+', 1000}, {28, '+', 0, '+', 1000}, {29, '+', 0, '+', 1000}, {30, '+', 0, '+', 1000}, {43, '+', 1000, '+', 1000}, {36, '+', 0, '+', 900}, {44, '+', 1000, '+', 2000}}},
    {},
};

// Runs in the same order as race_table, so both take the same race number: index 8 is "Dunadan"
// there and "Western" here. There is no closing empty entry as in race_table, so an index of
// MAX_RACE would read past the end.
const char *const race_adjectives[MAX_RACE] = {
    "Human", "Half-Elven", "Elven", "Hobbitonian", "Gnome", "Dwarven", "Half-Orc", "Half-Troll",
    "Western", "High-Elven", "Yeek", "Goblin", "Ent", "Vodazevaziv", "Dark-Elven", "Vampire",
};

// The titles of each class by level band, a male and a female title for
// each: levels 0-4, 5-9, ..., 45-49 and 50-59, then 60-69, 70-79, 80-89,
// 90-98 and 99 up.
constexpr int TITLE_BANDS = 16;

// Indexed by class number, then by the band from title_band, then 0 for the male and 1 for the
// female form. The rows follow the order of class_table. A title that does not differ by sex is
// still written twice, because player_title picks one of the pair without a fallback.
static const char *const title_table[MAX_CLASS][TITLE_BANDS][2] = {
    {   // Adventurer
        {"Wanderer", "Wanderer"}, {"Trailfinder", "Trailfinder"}, {"Wayfarer", "Wayfarer"},
        {"Rover", "Rover"}, {"Venturer", "Venturer"}, {"Seasoned Rover", "Seasoned Rover"},
        {"Pathmaster", "Pathmistress"}, {"Far-Traveller", "Far-Traveller"},
        {"Worldwalker", "Worldwalker"}, {"Road Legend", "Road Legend"},
        {"Storied Hero", "Storied Heroine"}, {"Lord of Roads", "Lady of Roads"},
        {"Realm-Strider", "Realm-Strider"}, {"Wonder of Ages", "Wonder of Ages"},
        {"Myth of Marches", "Myth of Marches"}, {"The Everfound", "The Everfound"},
    },
    {   // Warrior
        {"Recruit", "Recruit"}, {"Shieldbearer", "Shieldmaiden"}, {"Brawler", "Brawler"},
        {"Swordsman", "Swordswoman"}, {"Veteran", "Veteran"}, {"Champion", "Championess"},
        {"Warden", "Warden"}, {"Battlemaster", "Battlemistress"}, {"Warlord", "Warlady"},
        {"Hero", "Heroine"}, {"Lord of Battle", "Lady of Battle"},
        {"Iron Marshal", "Iron Marshal"}, {"Host-Breaker", "Host-Breaker"},
        {"Bane of Legions", "Bane of Legions"}, {"Unbroken", "Unbroken"},
        {"War Incarnate", "War Incarnate"},
    },
    {   // Istar
        {"Novice", "Novice"}, {"Hedge-Seer", "Hedge-Seer"}, {"Spellwright", "Spellwright"},
        {"Evoker", "Evoker"}, {"Conjurer", "Conjuress"}, {"Thaumaturge", "Thaumaturge"},
        {"Sorcerer", "Sorceress"}, {"Magus", "Maga"}, {"Archmage", "Archmage"},
        {"Grey Pilgrim", "Grey Pilgrim"}, {"Lore-Lord", "Lore-Lady"},
        {"Star-Reader", "Star-Reader"}, {"Weaver of Worlds", "Weaver of Worlds"},
        {"High Istar", "High Istar"}, {"Voice of Powers", "Voice of Powers"},
        {"The Unbound", "The Unbound"},
    },
    {   // Priest
        {"Acolyte", "Acolyte"}, {"Chanter", "Chanter"}, {"Devotee", "Devotee"},
        {"Curate", "Curate"}, {"Deacon", "Deaconess"}, {"Vicar", "Vicar"},
        {"Canon", "Canoness"}, {"High Priest", "High Priestess"}, {"Hierophant", "Hierophant"},
        {"Patriarch", "Matriarch"}, {"Saint", "Saint"}, {"Light-Bringer", "Light-Bringer"},
        {"Hallowed One", "Hallowed One"}, {"Voice of Heaven", "Voice of Heaven"},
        {"Beloved of Gods", "Beloved of Gods"}, {"Living Shrine", "Living Shrine"},
    },
    {   // Rogue
        {"Footpad", "Footpad"}, {"Pickpocket", "Pickpocket"}, {"Lurker", "Lurker"},
        {"Burglar", "Burglar"}, {"Cutthroat", "Cutthroat"}, {"Robber", "Robber"},
        {"Shadow", "Shadow"}, {"Nightblade", "Nightblade"}, {"Master Thief", "Mistress Thief"},
        {"Guildmaster", "Guildmistress"}, {"Prince of Knaves", "Queen of Knaves"},
        {"Whisper", "Whisper"}, {"Unseen Hand", "Unseen Hand"},
        {"Lord of Locks", "Lady of Locks"}, {"Thief of Stars", "Thief of Stars"},
        {"The Nameless", "The Nameless"},
    },
    {   // Mimic
        {"Copycat", "Copycat"}, {"Masker", "Masker"}, {"Turncoat", "Turncoat"},
        {"Changeling", "Changeling"}, {"Skin-Wearer", "Skin-Wearer"}, {"Guise-Taker", "Guise-Taker"},
        {"Shapeshifter", "Shapeshifter"}, {"Many-Faced", "Many-Faced"},
        {"Form-Master", "Form-Mistress"}, {"Thousand Skins", "Thousand Skins"},
        {"Faceless Lord", "Faceless Lady"}, {"Living Mirror", "Living Mirror"},
        {"Echo of Beasts", "Echo of Beasts"}, {"All-Shaper", "All-Shaper"},
        {"Nobody and All", "Nobody and All"}, {"The Shifting", "The Shifting"},
    },
    {   // Archer
        {"Fletchling", "Fletchling"}, {"Bowhand", "Bowhand"}, {"Marksman", "Markswoman"},
        {"Bowman", "Bowwoman"}, {"Sharpshooter", "Sharpshooter"}, {"Longbow", "Longbow"},
        {"Deadeye", "Deadeye"}, {"Master Archer", "Master Archer"}, {"Arrowstorm", "Arrowstorm"},
        {"Bow-Lord", "Bow-Lady"}, {"Far-Slayer", "Far-Slayer"}, {"Hawk of War", "Hawk of War"},
        {"Sky-Piercer", "Sky-Piercer"}, {"Unerring", "Unerring"},
        {"Rain of Death", "Rain of Death"}, {"The Last Arrow", "The Last Arrow"},
    },
    {   // Paladin
        {"Squire", "Squire"}, {"Gallant", "Gallant"}, {"Oathsworn", "Oathsworn"},
        {"Defender", "Defender"}, {"Knight", "Dame"}, {"Crusader", "Crusader"},
        {"Justiciar", "Justiciar"}, {"Knight-Errant", "Dame-Errant"},
        {"Knight Templar", "Dame Templar"}, {"Holy Champion", "Holy Champion"},
        {"Lord Protector", "Lady Protector"}, {"Shield of Faith", "Shield of Faith"},
        {"Sword of Dawn", "Sword of Dawn"}, {"Hand of Justice", "Hand of Justice"},
        {"Paragon", "Paragon"}, {"The Radiant", "The Radiant"},
    },
    {   // Ranger
        {"Tracker", "Tracker"}, {"Scout", "Scout"}, {"Woodsman", "Woodswoman"},
        {"Outrider", "Outrider"}, {"Pathfinder", "Pathfinder"}, {"Forester", "Forester"},
        {"Guardian", "Guardian"}, {"Ranger Captain", "Ranger Captain"},
        {"Wild Warden", "Wild Warden"}, {"Ranger Lord", "Ranger Lady"},
        {"Watcher of Wilds", "Watcher of Wilds"}, {"Greenwalker", "Greenwalker"},
        {"Keeper of Wood", "Keeper of Wood"}, {"Hunter Eternal", "Hunter Eternal"},
        {"Wild's Own", "Wild's Own"}, {"The Untamed", "The Untamed"},
    },
    {   // Druid
        {"Seedling", "Seedling"}, {"Wildling", "Wildling"}, {"Grove-Tender", "Grove-Tender"},
        {"Ovate", "Ovate"}, {"Bard of Oaks", "Bard of Oaks"}, {"Greenseer", "Greenseer"},
        {"Oak-Sage", "Oak-Sage"}, {"Archdruid", "Archdruid"}, {"Storm-Caller", "Storm-Caller"},
        {"Grove Lord", "Grove Lady"}, {"Elder Druid", "Elder Druid"},
        {"Root of Earth", "Root of Earth"}, {"Voice of Storms", "Voice of Storms"},
        {"Heart of Seasons", "Heart of Seasons"}, {"World-Tree", "World-Tree"},
        {"The Green One", "The Green One"},
    },
    {   // Shaman
        {"Dreamer", "Dreamer"}, {"Bone-Caster", "Bone-Caster"}, {"Spirit-Talker", "Spirit-Talker"},
        {"Drummer", "Drummer"}, {"Ghost-Seer", "Ghost-Seer"}, {"Totem-Bearer", "Totem-Bearer"},
        {"Soulwalker", "Soulwalker"}, {"Witch Doctor", "Witch Doctor"},
        {"Spirit Master", "Spirit Mistress"}, {"Elder Shaman", "Elder Shaman"},
        {"Veil-Piercer", "Veil-Piercer"}, {"Ancestor-Voice", "Ancestor-Voice"},
        {"Lord of Spirits", "Lady of Spirits"}, {"Dream-Lord", "Dream-Lady"},
        {"Between Worlds", "Between Worlds"}, {"The Ancestral", "The Ancestral"},
    },
    {   // Runemaster
        {"Scratcher", "Scratcher"}, {"Glyph-Reader", "Glyph-Reader"}, {"Inscriber", "Inscriber"},
        {"Carver", "Carver"}, {"Rune-Etcher", "Rune-Etcher"}, {"Sigil-Smith", "Sigil-Smith"},
        {"Rune-Binder", "Rune-Binder"}, {"Runesmith", "Runesmith"}, {"Rune-Lord", "Rune-Lady"},
        {"Runemaster", "Runemistress"}, {"Word-Wielder", "Word-Wielder"},
        {"Carver of Fate", "Carver of Fate"}, {"Script of Power", "Script of Power"},
        {"First Letter", "First Letter"}, {"Living Rune", "Living Rune"},
        {"The Inscribed", "The Inscribed"},
    },
};

// The level band of a title: five levels a band below 50, then 50-59 as
// one, then 60-69, 70-79, 80-89, 90-98 and 99 up.
static int title_band(int lev)
{
    // Without this a level from -5 down would give a negative band and read in front of the
    // class's row.
    if (lev < 0)
        return 0;
    // Integer division gives bands 0 to 9: level 4 is band 0, level 5 is band 1 and level 49 is
    // band 9.
    if (lev < 50)
        return lev / 5;
    // The bands change from five levels to ten here, so band 10 gets a step of its own between the
    // two formulas.
    if (lev < 60)
        return 10;
    // Gives bands 11 to 14: level 60 is 11, level 79 is 12 and level 98 is 11 + 38 / 10 = 14. The
    // limit is 99 and not 100, because level 99 would also come out as 14 but belongs to the top
    // band.
    if (lev < 99)
        return 11 + (lev - 60) / 10;
    // The last index of TITLE_BANDS. However high the level, the result stays inside the table.
    return 15;
}

// Looks the title up by class, level band and sex. For class 3, level 33 and male 0 the band is 33
// / 5 = 6 and the pair is "Canon" and "Canoness", so the result is "Canoness". The text is static:
// the caller must not free or change it, and it outlives the character. Ghosts and winners are not
// treated here.
const char *player_title(int pclass, int lev, int male)
{
    // A class number out of range gives an empty text and not a null pointer, so the result can be
    // printed without a check. The level needs no such test, as title_band brings it into range.
    if (pclass < 0 || pclass >= MAX_CLASS)
        return "";
    // Any nonzero value of male picks the first of the pair, not just 1.
    return title_table[pclass][title_band(lev)][male ? 0 : 1];
}

// Takes the colour from the class's row in class_table. Like player_title, it accepts a class
// number out of range and answers with a fixed value instead of reading outside the table.
uint8_t class_color(int pclass)
{
    // MAX_CLASS itself is refused too, although class_table has an empty row there, so that row's
    // zero colour is not handed out.
    if (pclass < 0 || pclass >= MAX_CLASS)
        return 1;
    return class_table[pclass].color;
}

// Looks only at the neck slot, so an amulet carried in the pack does not count. The character must
// not be null.
bool wears_hiding_amulet(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_NECK];
    // Both numbers have to match, since an sval tells kinds apart only within one tval and another
    // type of object may use the same number.
    return o->tval == TV_AMULET && o->sval == SV_AMULET_HERMIT;
}

// True for either of the two admin flags. A null character is answered with false, so callers may
// pass the result of a failed lookup.
bool is_admin(const player_type *p)
{
    return p && (p->admin_wiz || p->admin_dm);
}

// Needs both the admin_dm flag and the server's setting, so a change of the setting takes effect
// at the next call. A character with only admin_wiz is not hidden by it. Unlike is_admin, this
// does not accept null.
bool is_hidden_dm(const player_type *p)
{
    return p->admin_dm && cfg.secret_dungeon_master;
}

// A record is larger than a page, so every record would otherwise begin at
// the same place of its page, and a field of all players would fall into the
// same few sets of the processor's caches: a pass over the players reading
// one field would push its own earlier reads out. Each record begins at
// another line of its page, in turn; the block's own address is kept in the
// word before the record.
namespace {
// The page size used for spreading the records. Divided by RECORD_LINE it gives 4096 / 64 = 64
// different starting places before they repeat.
constexpr size_t RECORD_PAGE = 4096;
constexpr size_t RECORD_LINE = 64;
// Room in front of the record for the block's address. It must be at least the size of a pointer,
// because free_player_record reads the address from the bytes directly before the record.
constexpr size_t RECORD_HEAD = 16;
// The record, the head and a whole page of slack. The shift within the block is at most 4095
// bytes, so the end of the record stays inside the block at every starting place. The same size is
// used for allocating and releasing, so the two cannot differ.
constexpr size_t RECORD_BLOCK = sizeof(player_type) + RECORD_PAGE + RECORD_HEAD;
// Counts the records made and is never set back when one is freed, so a new record takes the next
// place in turn. Wrapping round does no harm, as the 64 places divide the range of an unsigned
// evenly.
unsigned record_colour = 0;
} // namespace

// Returns a record whose bytes are all zero, placed somewhere inside a larger block. The pointer
// is not the start of the allocation: it must be given to free_player_record and never to
// mem_release directly. The record is not entered in Players_real here.
player_type *alloc_player_record()
{
    static_assert(alignof(player_type) <= RECORD_HEAD, "the head keeps the record aligned");
    // Most of the record is the marks of monsters and objects by list
    // index, which only the low indices ever use: fresh zero pages keep the
    // rest out of memory.
    char *block = (char *)mem_allocate_zeroed((int32_t)RECORD_BLOCK);
    // The wanted offset of the record in its page: 0 for the first record, 64 for the second, up
    // to 63 * 64 = 4032, then 0 again.
    size_t want = (record_colour++ % (RECORD_PAGE / RECORD_LINE)) * RECORD_LINE;
    // The offset in its page of the earliest place the record could start, directly after the
    // head.
    size_t at = ((uintptr_t)block + RECORD_HEAD) % RECORD_PAGE;
    // Moves forward from that place to the next address with the wanted offset. If the block
    // begins on a page, at is 16: a want of 0 gives a shift of 4080 and the record starts at block
    // + 4096, while a want of 64 gives a shift of 48 and it starts at block + 64. Adding
    // RECORD_PAGE before subtracting keeps the unsigned value from going below zero when want is
    // smaller than at.
    char *record = block + RECORD_HEAD + (want + RECORD_PAGE - at) % RECORD_PAGE;
    // Stores the block's address in the bytes directly before the record. RECORD_HEAD guarantees
    // that they belong to the block even when the shift is 0. free_player_record reads them back
    // from the same place, so the two must change together.
    std::memcpy(record - sizeof block, &block, sizeof block);
    return (player_type *)(void *)record;
}

// Gives back all that the record owns and then the record itself. It accepts null, but any other
// pointer must come from alloc_player_record, because the block is found through the word in front
// of the record. It does not touch Players_real, so a caller whose record is in the table has to
// clear or refill the slot.
void free_player_record(player_type *p_ptr)
{
    if (!p_ptr)
        return;
    // The information file made at login goes with the character, whichever
    // way he leaves.
    char info[sizeof p_ptr->infofile];
    // Works on a copy that is always closed with a zero, so a name filling the whole field cannot
    // make the calls below read on into the next members.
    std::memcpy(info, p_ptr->infofile, sizeof info);
    info[sizeof info - 1] = '\0';
    // An empty name means there is no file to delete. The second test limits the deletion to names
    // that is_own_temp_file accepts, so another path that ended up in the field is left alone.
    if (info[0] && is_own_temp_file(info))
        remove_file(info);
    // The lists are reached through members of the record, so they have to be freed while the
    // record still exists. Releasing the block first would lose them.
    free_hostile_list(&p_ptr->hostile);
    free_hostile_list(&p_ptr->ignore_list);
    free_remote_ignore_list(&p_ptr->remote_ignore_list);
    char *block;
    // The inverse of the store in alloc_player_record. The record usually starts some way into its
    // block, and the distance differs from record to record, so it cannot be worked out from p_ptr
    // alone.
    std::memcpy(&block, (char *)p_ptr - sizeof block, sizeof block);
    // From here on p_ptr points to released memory, and so does any table slot that still holds
    // it.
    mem_release(block, (int32_t)RECORD_BLOCK);
    // A record made later may take its place and look the same.
    forget_player_pair_sides();
}

// The grid of a character in play, when his level is in memory and he stands
// on it under his index; null otherwise.
static grid_cell_type *own_grid(const player_type *p, int Ind)
{
    // Gives nothing when the level is not in memory, and then there is no grid to correct.
    level_cave cave = find_level_cave(&p->wpos);
    // The position is tested before it is used as an index, since a character who is not placed on
    // a level may have coordinates outside the map.
    if (!cave || p->py < 0 || p->py >= MAX_HGT || p->px < 0 || p->px >= MAX_WID)
        return nullptr;
    grid_cell_type *c = &cave[p->py][p->px];
    // A character is marked on a grid by his negated index: index 3 is stored as -3. The
    // comparison matters because the record's position alone does not prove that he stands there.
    // Without it, remove_player_from_table could wipe or renumber the mark of someone else on that
    // grid.
    return c->occupant == -Ind ? c : nullptr;
}

// Frees the character at Ind and closes the gap with the last one; false means there was none at
// Ind. With five characters and Ind 2, character 5 becomes number 2, his grid changes from -5 to
// -2, slot 5 is emptied and NumPlayers becomes 4. Indices held by callers can be out of date
// afterwards. A loop running upwards over the table has to look at Ind again, or it passes over
// the moved character.
bool remove_player_from_table(int Ind)
{
    player_type *gone = player_at_index(Ind);
    if (!gone)
        return false;

    // The leaving character no longer stands on his grid, and whoever sees
    // it is shown the grid without him.
    if (grid_cell_type *c = own_grid(gone, Ind)) {
        // Must come before the redraw, which would otherwise still find him on the grid, and
        // before the record is freed, since the level and the position are read from it.
        c->occupant = 0;
        redraw_grid_for_level(&gone->wpos, gone->py, gone->px);
    }
    // Until the slot is overwritten below, Players_real[Ind] still holds the freed pointer, so
    // nothing that looks up this index may be put in between.
    free_player_record(gone);

    // Kept in a variable because NumPlayers is lowered further down, while the old last index is
    // still needed to carry over the sight marks.
    int last = NumPlayers;
    if (last != Ind) {
        // The last character moves into the gap: his grid and his
        // connection's entry follow him to the new index.
        player_type *moved = Players_real[last];
        // For a moment both slots hold the same record; the old one is emptied after this branch.
        set_player_slot(Ind, moved);
        // Asked with the old index, because the grid still carries -last. If he is between levels
        // or his level is not in memory, the answer is null and there is nothing to renumber.
        if (grid_cell_type *c = own_grid(moved, last))
            c->occupant = (int16_t)-Ind;
        // The connection table may not exist, and a character may have no valid connection number;
        // in both cases there is no entry to change.
        if (connections && moved->conn >= 0 && moved->conn < max_connections) {
            // The lookup takes two steps: the character names his connection, the connection names
            // its id, and player_of_conn_id leads from that id to the table index. Left at the old
            // value, the entry would point to the emptied slot.
            int32_t id = connections[moved->conn].conn_id;
            if (id >= 0 && id < MAX_CONN_IDS)
                player_of_conn_id[id] = Ind;
        }
    }
    // If the last character was the one leaving, this clears his own slot and with it the freed
    // pointer. Otherwise it removes the second reference to the moved character.
    set_player_slot(last, nullptr);
    NumPlayers--;
    // Called when the slots and the count agree again, so that the level's players can be gathered
    // from a table without a stale or doubled entry.
    level_players_changed();

    // What the others saw of the old indices follows the characters: the
    // leaver's marks go, the moved character keeps his.
    for (int i = 1; i <= NumPlayers; i++) {
        // Runs with the lowered count, so it visits those who remain, the moved character at his
        // new index among them.
        player_type *q = Players_real[i];
        // The marks are stored by the index of the one seen, so the entry for the moved character
        // is copied from last to Ind and overwrites the leaver's. When the leaver was last
        // himself, there is nobody to copy and the mark is cleared.
        q->play_vis[Ind] = (last != Ind) ? q->play_vis[last] : 0;
        q->play_los[Ind] = (last != Ind) ? q->play_los[last] : 0;
        // Has to follow the copies above, which read this entry. Clearing it keeps a character who
        // is given this index later from appearing already seen.
        q->play_vis[last] = 0;
        q->play_los[last] = 0;
    }
    return true;
}
