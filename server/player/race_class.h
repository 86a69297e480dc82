// The player races and classes by their index in race_table and class_table
// (server/player/player.cpp), the same order in which the owners of the
// store-owner data file name their customers. The names here are the only
// ones the code uses for them.
#pragma once

constexpr int RACE_HUMAN = 0;
constexpr int RACE_HALF_ELF = 1;
constexpr int RACE_ELF = 2;
constexpr int RACE_HOBBIT = 3;
constexpr int RACE_GNOME = 4;
constexpr int RACE_DWARF = 5;
constexpr int RACE_HALF_ORC = 6;
constexpr int RACE_HALF_TROLL = 7;
constexpr int RACE_DUNADAN = 8;
constexpr int RACE_HIGH_ELF = 9;
constexpr int RACE_YEEK = 10;
constexpr int RACE_GOBLIN = 11;
constexpr int RACE_ENT = 12;
constexpr int RACE_DRIDER = 13;      // the Vodazevaziv of the race table
constexpr int RACE_DARK_ELF = 14;
constexpr int RACE_VAMPIRE = 15;

constexpr int CLASS_ADVENTURER = 0;
constexpr int CLASS_WARRIOR = 1;
constexpr int CLASS_ISTAR = 2;
constexpr int CLASS_PRIEST = 3;
constexpr int CLASS_ROGUE = 4;
constexpr int CLASS_MIMIC = 5;
constexpr int CLASS_ARCHER = 6;
constexpr int CLASS_PALADIN = 7;
constexpr int CLASS_RANGER = 8;
constexpr int CLASS_DRUID = 9;
constexpr int CLASS_SHAMAN = 10;
constexpr int CLASS_RUNEMASTER = 11;
