// Detection: hidden or distant things made known to one player (his map
// memory and his marks of objects, monsters and players), the search of a
// walking player, and stair creation. Secret doors that are found become
// plain doors, and hidden veins show their treasure, for everybody.
// Every detection does nothing (false) for a player index outside
// 1 .. NumPlayers or a level not in memory; the radius of an area may be any
// number (below 0: nothing) and is clipped to the level.
#pragma once

#include <cstdint>

// The area ones: true when anything was found. No message.
bool detect_treasure(int Ind, int rad);
bool detect_magic(int Ind, int rad);
bool detect_object(int Ind, int rad);
bool detect_trap(int Ind, int rad);
bool detect_sdoor(int Ind, int rad);
// Monsters inside his screen panel not yet seen whose race's third flag
// word shares a bit with the mask; he is told of their presence or absence.
bool detect_monsters_xxx(int Ind, uint32_t match_flag);
bool detect_evil(int Ind);
// Invisible monsters and ghosts, then the plain creatures and other players
// (never a dungeon master), inside the panel.
bool detect_invisible(int Ind);
bool detect_creatures(int Ind);
// Treasure, objects, traps, doors and stairs in the radius, and creatures.
bool detection(int Ind, int rad);
// Each hidden thing in the radius is found with chance lev + 10 in 100.
bool search_hidden_features(int Ind, int radius);
// The player's grid loses its objects and becomes a staircase the way the
// level may be left ("The object resists the spell." where it may not be
// overwritten).
void stair_creation(int Ind);
