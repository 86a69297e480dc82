// The projection engine (only what the display uses so far), the projection
// types and the projection flags.
#pragma once

#include <cstdint>

// Projection types.
constexpr int GF_ELEC = 1;
constexpr int GF_POIS = 2;
constexpr int GF_ACID = 3;
constexpr int GF_COLD = 4;
constexpr int GF_FIRE = 5;
constexpr int GF_MISSILE = 10;
constexpr int GF_ARROW = 11;
constexpr int GF_PLASMA = 12;
constexpr int GF_HOLY_ORB = 13;
constexpr int GF_WATER = 14;
constexpr int GF_LITE = 15;
constexpr int GF_DARK = 16;
constexpr int GF_LITE_WEAK = 17;
constexpr int GF_DARK_WEAK = 18;
constexpr int GF_SHARDS = 20;
constexpr int GF_SOUND = 21;
constexpr int GF_CONFUSION = 22;
constexpr int GF_FORCE = 23;
constexpr int GF_INERTIA = 24;
constexpr int GF_MANA = 26;
constexpr int GF_METEOR = 27;
constexpr int GF_ICE = 28;
constexpr int GF_CHAOS = 30;
constexpr int GF_NETHER = 31;
constexpr int GF_DISENCHANT = 32;
constexpr int GF_NEXUS = 33;
constexpr int GF_TIME = 34;
constexpr int GF_GRAVITY = 35;
constexpr int GF_KILL_WALL = 40;
constexpr int GF_KILL_DOOR = 41;
constexpr int GF_KILL_TRAP = 42;
constexpr int GF_MAKE_WALL = 45;
constexpr int GF_MAKE_DOOR = 46;
constexpr int GF_MAKE_TRAP = 47;
constexpr int GF_OLD_CLONE = 51;
constexpr int GF_OLD_POLY = 52;
constexpr int GF_OLD_HEAL = 53;
constexpr int GF_OLD_SPEED = 54;
constexpr int GF_OLD_SLOW = 55;
constexpr int GF_OLD_CONF = 56;
constexpr int GF_OLD_SLEEP = 57;
constexpr int GF_OLD_DRAIN = 58;
constexpr int GF_AWAY_UNDEAD = 61;
constexpr int GF_AWAY_EVIL = 62;
constexpr int GF_AWAY_ALL = 63;
constexpr int GF_TURN_UNDEAD = 64;
constexpr int GF_TURN_EVIL = 65;
constexpr int GF_TURN_ALL = 66;
constexpr int GF_DISP_UNDEAD = 67;
constexpr int GF_DISP_EVIL = 68;
constexpr int GF_DISP_ALL = 69;
constexpr int GF_HEAL_PLAYER = 70;
constexpr int GF_STONE_WALL = 71;
constexpr int GF_EARTHQUAKE = 72;
constexpr int GF_WRAITH_PLAYER = 73;
constexpr int GF_SPEED_PLAYER = 74;
constexpr int GF_SHIELD_PLAYER = 75;
constexpr int GF_RECALL_PLAYER = 76;
constexpr int GF_STUN = 77;
constexpr int GF_IDENTIFY = 78;
constexpr int GF_PSI = 79;
constexpr int GF_HOLY_FIRE = 80;
constexpr int GF_DISINTEGRATE = 81;
constexpr int GF_HELL_FIRE = 82;
constexpr int GF_MAKE_GLYPH = 85;
constexpr int GF_ROCKET = 91;
constexpr int GF_NUKE = 110;
constexpr int GF_BLIND = 111;
constexpr int GF_HOLD = 112;
constexpr int GF_DOMINATE = 113;
constexpr int GF_BLESS_PLAYER = 114;
constexpr int GF_REMFEAR_PLAYER = 115;
constexpr int GF_SATHUNGER_PLAYER = 116;
constexpr int GF_RESFIRE_PLAYER = 117;
constexpr int GF_RESCOLD_PLAYER = 118;
constexpr int GF_CUREPOISON_PLAYER = 119;
constexpr int GF_SEEINVIS_PLAYER = 120;
constexpr int GF_SEEMAP_PLAYER = 121;
constexpr int GF_CURECUT_PLAYER = 122;
constexpr int GF_CURESTUN_PLAYER = 123;
constexpr int GF_DETECTCREATURE_PLAYER = 124;
constexpr int GF_DETECTDOOR_PLAYER = 125;
constexpr int GF_DETECTTRAP_PLAYER = 126;
constexpr int GF_TELEPORTLVL_PLAYER = 127;
constexpr int GF_RESPOIS_PLAYER = 128;
constexpr int GF_RESELEC_PLAYER = 129;
constexpr int GF_RESACID_PLAYER = 130;
constexpr int GF_HPINCREASE_PLAYER = 131;
constexpr int GF_HERO_PLAYER = 132;
constexpr int GF_SHERO_PLAYER = 133;
constexpr int GF_UNBREATH = 134;
constexpr int GF_WAVE = 135;
constexpr int GF_TELEPORT_PLAYER = 136;
constexpr int GF_RESTORESTATS_PLAYER = 137;
constexpr int GF_RESTORELIFE_PLAYER = 138;
constexpr int GF_CURE_PLAYER = 139;
constexpr int GF_RESURRECT_PLAYER = 140;
constexpr int GF_SANITY_PLAYER = 141;
constexpr int GF_ZEAL_PLAYER = 142;
constexpr int GF_DISP_DEMON = 143;
constexpr int GF_SOULCURE_PLAYER = 144;
constexpr int GF_TELE_TO = 150;
constexpr int GF_HAND_DOOM = 151;
constexpr int GF_STASIS = 152;
constexpr int GF_CURSE = 153;
constexpr int GF_HEALINGCLOUD = 154;
constexpr int GF_WATERPOISON = 155;
constexpr int GF_ICEPOISON = 156;
constexpr int GF_EXTRA_STATS = 157;
constexpr int GF_EXTRA_SPR = 158;

// Projection flags.
constexpr int PROJECT_JUMP = 0x01;   // start at the target grid
constexpr int PROJECT_BEAM = 0x02;
constexpr int PROJECT_THRU = 0x04;
constexpr int PROJECT_STOP = 0x08;
constexpr int PROJECT_GRID = 0x10;
constexpr int PROJECT_ITEM = 0x20;
constexpr int PROJECT_KILL = 0x40;
constexpr int PROJECT_HIDE = 0x80;   // not shown to players

// The colour in which a projection type is drawn.
uint8_t spell_color(int typ);

struct worldpos;

// Carries a projection of the type to the grid; true when anything was
// affected. who: minus a player index, a monster index or a projector code.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, int flg,
             const char *attacker);
