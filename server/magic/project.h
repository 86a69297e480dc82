// The projection engine: every bolt, beam, ball, breath, cloud, wave and
// storm of players, monsters, traps, potions and terrain goes through
// project(), which traces the path, draws it, spreads the blast and hands
// every grid it reached to the stages on grids, objects, monsters and
// players, in that order. Also the projection types, their colours and the
// codes of the casters that are no creature.
#pragma once

#include <cstdint>

struct worldpos;

// Projection types (0 to 158; a value a stage does not name does nothing
// there). 92 to 106 have no names: shattered potions project them at
// monsters.
constexpr int GF_MAX = 158;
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
// Types without a script name: what shattered potions do to monsters. They
// give back courage, heal, strike undead as holy fire, wear a monster's
// blows, armour, health, or all three down, restore or strengthen them, or
// teach it experience.
constexpr int GF_POTION_COURAGE = 92;
constexpr int GF_POTION_HEAL = 93;
constexpr int GF_POTION_HOLY = 94;
constexpr int GF_WEAKEN_BLOWS = 95;
constexpr int GF_WEAKEN_ARMOUR = 96;
constexpr int GF_WEAKEN_HEALTH = 97;
constexpr int GF_RESTORE_BLOWS = 98;
constexpr int GF_RESTORE_ARMOUR = 99;
constexpr int GF_RESTORE_HEALTH = 100;
constexpr int GF_STRENGTHEN_BLOWS = 101;
constexpr int GF_STRENGTHEN_ARMOUR = 102;
constexpr int GF_STRENGTHEN_HEALTH = 103;
constexpr int GF_STRENGTHEN_ALL = 104;
constexpr int GF_WEAKEN_ALL = 105;
constexpr int GF_POTION_EXPERIENCE = 106;

// Projection flags.
constexpr uint32_t PROJECT_JUMP = 0x1;       // the path starts at the target itself
constexpr uint32_t PROJECT_BEAM = 0x2;       // every grid of the path is struck
constexpr uint32_t PROJECT_THRU = 0x4;       // the path goes on past the target
constexpr uint32_t PROJECT_STOP = 0x8;       // the path stops at the first creature in the way
constexpr uint32_t PROJECT_GRID = 0x10;      // the grid stage runs
constexpr uint32_t PROJECT_ITEM = 0x20;      // the object stage runs
constexpr uint32_t PROJECT_KILL = 0x40;      // the monster and player stages run
constexpr uint32_t PROJECT_HIDE = 0x80;      // nothing is drawn
constexpr uint32_t PROJECT_LASTING = 0x10000;        // with PROJECT_GRID: a lasting effect
constexpr uint32_t PROJECT_DRINK = 0x20000;          // a potion given to drink, not cast
constexpr uint32_t PROJECT_HITS_CASTER = 0x80000000u; // may strike the casting player too

// Casters that are no creature. A caster code is otherwise a monster index
// (1 and up), minus a player index (-1 to -999) or 0 for none.
constexpr int32_t PROJECTOR_UNUSUAL = -1000;
constexpr int32_t PROJECTOR_TRAP = -1001;
constexpr int32_t PROJECTOR_POTION = -1002;
constexpr int32_t PROJECTOR_TERRAIN = -1003;
constexpr int32_t PROJECTOR_MON_TRAP = -1004;
// The radius the scripts use for a spell that reaches as far as the eye.
constexpr int DEFAULT_RADIUS = 18;
constexpr int32_t PROJECTOR_EFFECT = -1005;   // a lasting effect whose caster is gone

// Kinds of lasting effect (project_effect_flags).
constexpr int32_t EFF_WAVE = 1;
constexpr int32_t EFF_LAST = 2;
constexpr int32_t EFF_STORM = 4;

// The longest path: a trace that needs more steps fizzles.
constexpr int PROJECT_PATH_STEPS = 18;
// The largest blast radius a caller may ask for; 16 covers what 15 covers.
constexpr int PROJECT_MAX_RADIUS = 16;

// Turns and kind of the next lasting projection: set by the caller just
// before it, read and zeroed by the call that starts the effect.
extern int32_t project_time;
extern int32_t project_effect_flags;
// Projections since the monster loop last zeroed it; only the first eight
// are drawn.
extern int16_t bolt_anim_count;
// Monsters struck by the monster stage of the current call, and the grid of
// the last one.
extern int32_t monsters_hit_count;
extern int32_t last_monster_hit_y, last_monster_hit_x;
// The stamp of the projection whose player stage runs. The player stage
// skips a player whose hit_by_projection equals it and sets it when it
// strikes him, so a player is struck once per projection, also when a nested
// projection (a reflection, a shattered potion) runs in between.
extern uint32_t projection_stamp;

// Carries a projection of type typ from the caster `who` towards (y, x) on
// the level, with a blast of radius rad (clamped to 0..16) and damage dam at
// the centre. True when the caster or an onlooker noticed something. False,
// with nothing done, for a level not in memory, a target outside the level's
// cells, a caster code that names no live monster, no player in play and no
// projector, or a type outside 0..158; also when the path ran out or no grid
// was reached.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, uint32_t flg,
             const char *attacker);

// The colour in which a projection of the type is drawn; some types pick
// among colours at random. White for every type while colours are off.
int spell_color(int typ);

// The object stage on one grid: true when the casting player (Ind 1 to 999,
// else none) was aware of an object it affected. False for a level not in
// memory, an empty grid or a pile whose first object does not lie here.
bool project_on_objects(int Ind, int who, int r, const worldpos *wpos, int y, int x, int dam,
                        int typ);

// A potion of the sval breaks at the grid and releases its projection there.
void project_shattered_potion(int who, const worldpos *wpos, int y, int x, int sval);
