// The monster list: every monster of every level in the world lives in one
// fixed table and is named by its index there. Taking a slot, deleting a
// monster, packing the table, clearing or thinning a level, re-linking
// monsters to their grids and the objects monsters carry; and the race record
// that governs a monster (its race, its race merged with its ego, or its own).
#pragma once

#include "monster/monster_race.h"
#include "world/worldpos.h"

#include <cstddef>
#include <cstdint>

struct object_type;

constexpr int MAX_M_IDX = 32768;


// Bits of pet_mode.
constexpr uint16_t PET_ATTACK_TARGET = 0x1;
constexpr uint16_t PET_FOLLOW = 0x2;
constexpr uint16_t PET_FIGHT_ADJACENT = 0x4;

// Bits of monster_type.terrain_alarm.
constexpr uint16_t ALARM_EFFECT = 0x1;    // its grid holds a lasting effect it cannot bear
constexpr uint16_t ALARM_FEATURE = 0x2;   // its race cannot stand on its grid's feature

// The fields the monster pass reads of every monster lie in the record's
// first cache line: the pass visits every monster each time, and most only
// gather energy there. The rest of the record is read by a monster's turn.
struct alignas(64) monster_type {
    int16_t r_idx;          // race index, 0 marks a free slot; a golem's material
    uint8_t my, mx;
    worldpos wpos;
    int16_t energy;
    uint8_t speed;          // 110 is normal
    uint8_t pet;            // a tamed pet of its owner
    uint8_t own_race;       // governed by race_record (player-built golems)
    uint8_t target_distance;
    int16_t sleep;          // 0 is awake
    uint16_t ego;           // into re_info, 0 for none
    int16_t target_player;
    int16_t henc;           // highest maximum level among players it noticed
    int16_t last_adjacent_id;
    int32_t owner;          // character id of the owner, 0 for none
    monster_race_type *race_record; // owned by the monster, freed with it
    int32_t hp, max_hp;
    int32_t exp;
    int16_t level;          // at most 500
    monster_blow_type blow[MONSTER_BLOWS];
    uint8_t base_speed;
    int16_t ac;
    int16_t made_ac;
    int32_t made_max_hp;
    uint8_t stun, confusion, fear;
    uint16_t first_object;  // first object it carries, 0 for none
    uint16_t clone;         // 0..100; rewards are withheld from clones
    uint16_t clone_summon;  // summon generation
    uint16_t pet_mode;
    uint32_t reserved_value;
    uint16_t terrain_alarm; // ALARM_ bits, set at the start of its turn
};
static_assert(offsetof(monster_type, max_hp) + sizeof(int32_t) <= 64,
              "the fields the monster pass reads of every monster share one cache line");


extern monster_type monster_list[MAX_M_IDX];
// One past the highest slot handed out since the last packing.
extern int32_t m_max;
// Where the search for a free slot resumes once m_max reached the end.
extern int32_t monster_slot_cursor;
// The indices the monster loop walks; freed entries are pruned by the loop.
extern int16_t live_monster_list[MAX_M_IDX];
extern int32_t live_monster_count;
// Live monsters whose race breeds.
extern uint16_t breeder_count;

// A free slot, already in the live list, or 0 when the list is full.
int16_t alloc_monster_slot();
void erase_monster(int m_idx, bool release_artifacts);
// Deletes at least `size` monsters by the compaction rules (none for 0), then
// packs the list. With purge_unloaded the monsters of unloaded surface levels
// go too.
void compress_monster_list(int size, bool purge_unloaded);
void thin_level_monsters(const worldpos *wpos, int chance);
void clear_level_monsters(const worldpos *wpos);
void erase_monster_at(const worldpos *wpos, int y, int x, bool release_artifacts);
void relink_monster_grids();
void drop_monster_objects(monster_type *m_ptr);
// The monster carries a copy of the object at the head of its chain; false
// when no object slot was free and the copy is lost.
bool monster_hold_object(monster_type *m_ptr, int m_idx, const object_type *o_ptr);
// Forgets every monster (start-up and tests).
void reset_monster_list();

// The monster's shown name, in a shared buffer valid until the next call.
const char *monster_full_name(const monster_type *m_ptr);
// Whether monster_full_name(m_ptr) is `name`, told without building the
// name for a monster without an ego.
bool monster_full_name_is(const monster_type *m_ptr, const char *name);

// The record that governs a monster. For a monster of the list with an ego it
// is that slot's own merge, so two ego monsters can be compared side by side;
// it stays valid until the next call for the same slot. Changes made through
// a merge (counts, lore) are not kept.
monster_race_type *monster_race_of(const monster_type *m_ptr);
// While held, monster_race_of hands out the merge already made for the slot
// m_idx, as long as that slot still holds the race, ego and value it was
// made for, instead of making it again: one monster's turn asks for its
// record many times over, and the tables the merge is made from do not change
// in a turn (the counts and lore it copies are only ever written, never
// read through it). 0 releases the hold.
void hold_race_merge(int m_idx);
// The race table entry that keeps what players learn of the monster (sightings,
// flags): an ego monster's merge is built anew at every use, so lore written
// there would be lost. Null for a race index out of the table.
monster_race_type *monster_lore_of(const monster_type *m_ptr);
// Whether the record that governs the monster has NEVER_ACT: the flag of
// monster_race_of(m_ptr), read without building an ego's merge.
bool monster_never_acts(const monster_type *m_ptr);
// The vision range of the record that governs the monster: that of
// monster_race_of(m_ptr), read without building an ego's merge.
int monster_vision(const monster_type *m_ptr);
// The race table entry itself for ego 0 (or an ego out of range); otherwise
// `buf` filled with the race changed by the ego, and `buf` is returned.
// `value` is kept with a monster and passed here; it changes nothing.
monster_race_type *race_with_ego(int r_idx, int e_idx, uint32_t value, monster_race_type *buf);
// A new monster's ego: none for a race of level 0 or a unique, else with 18
// in 100 up to 138 tries of an ego drawn among all, each try taken by an ego
// that fits the race and passes its level and rarity rolls; 0 for none.
int roll_monster_ego(int r_idx, int dlev);

// The first race 1..GHOST_RACE whose name is exactly `name`, or 0.
int find_race_by_name(const char *name);
void reveal_race_flags(int m_idx);
void note_monster_drops(int m_idx, int items, int gold);

// Bits of a description's mode.
constexpr int DESC_OBJECTIVE = 0x01;    // objective or reflexive form
constexpr int DESC_POSSESSIVE = 0x02;   // "'s"; with DESC_OBJECTIVE reflexive
constexpr int DESC_INDEFINITE = 0x04;   // "something", "someone" when not seen
constexpr int DESC_ARTICLE_A = 0x08;    // "a "/"an " instead of "the "
constexpr int DESC_PRONOUN_UNSEEN = 0x10;
constexpr int DESC_PRONOUN_SEEN = 0x20;
constexpr int DESC_ASSUME_UNSEEN = 0x40;
constexpr int DESC_ASSUME_SEEN = 0x80;
constexpr int DESC_TRUE_NAME = 0x100;   // no hallucinated name
// The buffer a description is written into; longer names are cut.
constexpr int MONSTER_DESC_SIZE = 80;

// The monster as the player sees it (Ind 0 or less: no particular viewer),
// written into buf of MONSTER_DESC_SIZE bytes. A free or impossible index
// reads "it".
void describe_monster(int Ind, char *buf, int m_idx, int mode);
// The same for a race without an individual; the viewer sees it.
void describe_race(int Ind, char *buf, int r_idx, int mode);
// Another player as the viewer sees him.
void describe_player_for(int Ind, char *buf, int other, int mode);
// Tells the player how the monster takes the damage; impossible indices are
// ignored.
void message_pain(int Ind, int m_idx, int dam);
// The last pet of the live-monster list that the character owns becomes an
// ordinary monster.
void release_pet_of(int32_t owner_id);
