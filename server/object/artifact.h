// Fixed artifacts: the rows of the artifact data file. Row 0 is no artifact;
// row 255 stands for random artifacts.
#pragma once

#include "data/parse.h"

struct object_type;

#include <cstdint>

constexpr int MAX_A_IDX = 256;
// The row that stands for random artifacts.
constexpr int ART_RANDART = 255;
// The artifact that no trap takes, drops or moves ('of the Shadowed Throne').
constexpr int ART_THRONE = 13;
// The artifact that keeps its bearer from teleporting ('Rootbind').
constexpr int ART_ANTI_TELE = 14;
// The artifacts a winner may drop without their fading.
constexpr int ART_MORGOTH = 34;
constexpr int ART_GROND = 111;
constexpr int ART_LAST_SHORE = 203;
// The artifacts that certain monsters leave when they die.
constexpr int ART_EVENING_STAR = 2;
constexpr int ART_SKYBORNE_RIDERS = 26;
constexpr int ART_REBELS_OATH = 27;
constexpr int ART_BALEFIRE = 71;
constexpr int ART_SHADOWSLIP = 84;
constexpr int ART_HOARDKEEPER = 99;
constexpr int ART_ASHEN_DOMINION = 123;
constexpr int ART_DRAGON_HOARD = 233;
// Artifacts whose activation the selection of activations singles out.
constexpr int ART_KINDLER = 126;      // lights a stack of bolts
constexpr int ART_VIGIL = 232;        // blesses, unless a blessing runs

struct artifact_type {
    uint32_t name_offset;  // into a_name; 0 marks an undefined row
    uint8_t tval, sval;
    int16_t pval;
    int16_t to_h, to_d, to_a, ac;
    uint8_t dd, ds;
    int16_t weight;
    int32_t cost;
    uint32_t flags1, flags2, flags3, flags4, flags5;
    uint8_t level;
    uint8_t rarity;
    uint8_t existing;      // objects of this artifact in the world, 0 to 255
    uint32_t esp;
    uint8_t known;         // an object of it has been identified
};

extern artifact_type *a_info;
extern info_header_type *a_head;
extern char *a_name;
extern char *a_text;
// One past the last artifact row read.
extern uint16_t max_a_idx;

// The existing-counters of the rows (0 to 255; rows outside the table are
// ignored). The count never passes 255 nor drops below 0.
// Makes sure the artifact counts as existing in the world.
void ensure_artifact_counted(int a_idx);
// One more object of the artifact exists.
void count_artifact_created(int a_idx);
// One more exists, and the artifact is known.
void note_artifact_created(int a_idx);
// Whether the object is one of the three kinds that the true-artifact
// removals spare: the two of the victory and the ring of sovereignty.
bool is_spared_true_artifact(const object_type *o_ptr);
// One object of it is gone (the known mark stays).
void note_artifact_destroyed(int a_idx);
// The object takes the artifact's own values: its bonus, armour class,
// dice, combat bonuses and weight, and the curse when the artifact carries
// one.
void take_artifact_values(object_type *o_ptr, const artifact_type *a);
