// Terrain features: the numbers of the feature data file's records that the
// code tests or places by number, and the bits of a feature's flag word. Each
// number is the index of one record of lib/game/f_info.txt (its N: line); the
// names here are the only ones the code uses for them.
#pragma once

#include <cstdint>

// Bits of a feature's flag word, as named in the feature data file.
constexpr uint32_t FF_NO_WALK = 1u << 0;
constexpr uint32_t FF_NO_VISION = 1u << 1;
constexpr uint32_t FF_CAN_LEVITATE = 1u << 2;
constexpr uint32_t FF_CAN_PASS = 1u << 3;
constexpr uint32_t FF_FLOOR = 1u << 4;          // sight and projections pass; objects may lie
constexpr uint32_t FF_WALL = 1u << 5;
constexpr uint32_t FF_PERMANENT = 1u << 6;      // never overwritten
constexpr uint32_t FF_CAN_FLY = 1u << 7;
constexpr uint32_t FF_REMEMBER = 1u << 8;       // remembered whenever seen
constexpr uint32_t FF_NOTICE = 1u << 9;
constexpr uint32_t FF_DONT_NOTICE_RUNNING = 1u << 10;
constexpr uint32_t FF_CAN_RUN = 1u << 11;
constexpr uint32_t FF_DOOR = 1u << 12;
constexpr uint32_t FF_SUPPORT_LIGHT = 1u << 13;
constexpr uint32_t FF_CAN_CLIMB = 1u << 14;
constexpr uint32_t FF_TUNNELABLE = 1u << 15;
constexpr uint32_t FF_WEB = 1u << 16;
constexpr uint32_t FF_ATTR_MULTI = 1u << 17;    // shimmers through its seven colours
constexpr uint32_t FF_SLOW_RUNNING_1 = 1u << 18;
constexpr uint32_t FF_SLOW_RUNNING_2 = 1u << 19;
constexpr uint32_t FF_SLOW_FLYING_1 = 1u << 20;
constexpr uint32_t FF_SLOW_FLYING_2 = 1u << 21;
constexpr uint32_t FF_SLOW_CLIMBING_1 = 1u << 22;
constexpr uint32_t FF_SLOW_CLIMBING_2 = 1u << 23;
constexpr uint32_t FF_SLOW_WALKING_1 = 1u << 24;
constexpr uint32_t FF_SLOW_WALKING_2 = 1u << 25;
// Also read as "no monster is placed or teleported here".
constexpr uint32_t FF_SLOW_SWIMMING_1 = 1u << 26;
constexpr uint32_t FF_SLOW_SWIMMING_2 = 1u << 27;
constexpr uint32_t FF_PROTECTED = 1u << 28;

// Feature numbers, with the name of their record in the feature data file.
constexpr int FEAT_NONE = 0;               // unknown grid
constexpr int FEAT_FLOOR = 1;              // open floor
constexpr int FEAT_FOUNTAIN = 2;           // fountain
constexpr int FEAT_GLYPH = 3;              // glyph of warding
constexpr int FEAT_OPEN_DOOR = 4;          // open door
constexpr int FEAT_BROKEN_DOOR = 5;        // broken door
constexpr int FEAT_UP_STAIR = 6;           // up staircase
constexpr int FEAT_DOWN_STAIR = 7;         // down staircase
constexpr int FEAT_SHAFT_UP = 13;          // shaft leading up
constexpr int FEAT_SHAFT_DOWN = 14;        // shaft leading down
constexpr int FEAT_DRY_FOUNTAIN = 15;      // dry fountain
constexpr int FEAT_HOUSE_DOOR_OPEN = 20;   // opened house door: admits anybody
constexpr int FEAT_CROP_ROW = 18;          // crop row
constexpr int FEAT_CROP_FIELD = 19;        // crop field
constexpr int FEAT_SIGNPOST = 21;          // signpost
constexpr int FEAT_BORDER = 22;            // permanent border wall
constexpr int FEAT_DWELLING_WALL = 23;     // dwelling wall
constexpr int FEAT_BRIDGE = 24;            // bridge
constexpr int FEAT_HOUSE_DOOR = 25;        // house door: admits whom its owner allows
constexpr int FEAT_HOUSE_WALL = 26;        // house wall
constexpr int FEAT_CLOSED_DOOR = 32;       // closed door
constexpr int FEAT_LOCKED_DOOR = 33;       // door with a flimsy lock; to 39 ever stronger
constexpr int FEAT_LOCKED_DOOR_FAST = 39;  // the strongest lock a door can take
constexpr int FEAT_STUCK_DOOR = 40;        // sticking door; to 47 ever harder
constexpr int FEAT_DOOR_LAST = 47;         // sealed door, the last of the doors
constexpr int FEAT_SECRET_DOOR = 48;       // secret door
constexpr int FEAT_RUBBLE = 49;            // pile of rubble
constexpr int FEAT_MAGMA = 50;             // magma vein
constexpr int FEAT_QUARTZ = 51;            // quartz vein
constexpr int FEAT_MAGMA_ORE = 52;         // magma vein with hidden ore
constexpr int FEAT_QUARTZ_ORE = 53;        // quartz vein with hidden ore
constexpr int FEAT_MAGMA_TREASURE = 54;    // magma vein with treasure
constexpr int FEAT_QUARTZ_TREASURE = 55;   // quartz vein with treasure
constexpr int FEAT_GRANITE = 56;           // granite wall
constexpr int FEAT_WALL_INNER = 57;        // inner wall
constexpr int FEAT_WALL_OUTER = 58;        // outer wall
constexpr int FEAT_WALL_SOLID = 59;        // unpierceable wall
constexpr int FEAT_BUILDING_WALL = 60;     // permanent building wall
constexpr int FEAT_PERM_MAZE = 61;         // maze wall
constexpr int FEAT_PERM_INNER = 62;        // inner permanent wall
constexpr int FEAT_PERM_SOLID = 63;        // level border wall
constexpr int FEAT_STORE_ENTRANCE = 74;    // store entrance
constexpr int FEAT_SHAL_WATER = 84;        // shallow water
constexpr int FEAT_SHAL_LAVA = 85;         // lava crust
constexpr int FEAT_DEEP_LAVA = 86;         // molten lava
constexpr int FEAT_CHASM = 87;             // tar seep: crossed only flying or floating
constexpr int FEAT_DIRT = 88;              // dirt
constexpr int FEAT_GRASS = 89;             // grass
constexpr int FEAT_ICE = 90;               // sheet of ice
constexpr int FEAT_GRAVEL = 91;            // gravel
constexpr int FEAT_BRAMBLE = 92;           // bramble thicket
constexpr int FEAT_CINDERS = 93;           // cinders
constexpr int FEAT_MARSH = 94;             // marsh
constexpr int FEAT_DEAD_TREE = 95;         // dead tree
constexpr int FEAT_TREE = 96;              // tree
constexpr int FEAT_MOUNTAIN = 97;          // mountain
constexpr int FEAT_SAND = 98;              // sand vein
constexpr int FEAT_SAND_ORE = 99;          // sand vein with hidden ore
constexpr int FEAT_SAND_TREASURE = 100;    // sand vein with treasure
constexpr int FEAT_SEA_MIST = 101;         // mists of the western sea
constexpr int FEAT_STAGNANT_POOL = 103;    // stagnant pool
constexpr int FEAT_GATE = 160;             // void jumpgate
constexpr int FEAT_RIVER_SHALLOWS = 174;   // river shallows
constexpr int FEAT_MONSTER_TRAP = 175;     // monster trap
constexpr int FEAT_WAY_STONE = 176;        // way-stone
constexpr int FEAT_EMBERS = 178;          // smouldering embers
constexpr int FEAT_PASSAGE_DOWN = 179;     // down passage
constexpr int FEAT_PASSAGE_UP = 180;       // up passage
constexpr int FEAT_DEEP_WATER = 187;       // deep water
constexpr int FEAT_TOWER_FLOOR = 199;      // tower flagstones
constexpr int FEAT_TOADSTOOL = 202;        // giant toadstool
constexpr int FEAT_WARDED_GATE = 161;      // warded iron gate
constexpr int FEAT_PALISADE = 171;         // palisade fence
constexpr int FEAT_BRIMSTONE = 205;       // brimstone
constexpr int FEAT_GOAL_RED = 208;         // crimson goal
constexpr int FEAT_GOAL_BLUE = 209;        // azure goal

// A closed door a step may bump into: a house door or any of the closed,
// locked and stuck doors.
inline bool feature_is_closed_door(int feat)
{
    return feat == FEAT_HOUSE_DOOR || (feat >= FEAT_CLOSED_DOOR && feat <= FEAT_DOOR_LAST);
}
