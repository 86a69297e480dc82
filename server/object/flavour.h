// Flavours: the colours, materials and made-up titles that unidentified
// potions, scrolls, rings, amulets, wands, staffs, rods and mushrooms show in
// place of their kind. The mapping is shuffled once per world from a stored
// seed, so it is the same on every start and for every player.
#pragma once

#include "object/object.h"

#include <cstdint>

struct flavour_type {
    const char *name;
    uint8_t colour;
};

constexpr int MUSHROOM_FLAVOURS = 20;
constexpr int POTION_FLAVOURS = 68;
constexpr int WAND_FLAVOURS = 39;
constexpr int ROD_FLAVOURS = 39;
constexpr int STAFF_FLAVOURS = 36;
constexpr int RING_FLAVOURS = 62;
constexpr int AMULET_FLAVOURS = 41;
constexpr int SCROLL_TITLES = 65;
constexpr int SCROLL_TITLE_SIZE = 16;
constexpr int SCROLL_SYLLABLES = 164;

extern uint32_t flavour_seed;

extern flavour_type mushroom_flavours[MUSHROOM_FLAVOURS];
extern flavour_type potion_flavours[POTION_FLAVOURS];
extern flavour_type wand_flavours[WAND_FLAVOURS];
extern flavour_type rod_flavours[ROD_FLAVOURS];
extern flavour_type staff_flavours[STAFF_FLAVOURS];
extern flavour_type ring_flavours[RING_FLAVOURS];
extern flavour_type amulet_flavours[AMULET_FLAVOURS];
extern char scroll_titles[SCROLL_TITLES][SCROLL_TITLE_SIZE];
extern uint8_t scroll_title_colours[SCROLL_TITLES];
extern uint8_t tval_colour_table[128];

void init_object_flavours();
void reset_object_visuals();

// The flavour text of a kind's class at an sval ("" when the sval lies
// beyond its table, so a bad kind or object never reads past one).
const char *flavour_name(int tval, int sval);

void mark_object_known(object_type *o_ptr);
void mark_kind_aware(int Ind, const object_type *o_ptr);
void mark_kind_tried(int Ind, const object_type *o_ptr);
// The player knows the object: IDENT_KNOWN, or an aware easy-known kind with
// no artifact or ego. With no player (0) only IDENT_KNOWN counts.
bool object_known_to(int Ind, const object_type *o_ptr);
// Whether the player is aware of the object's kind; no player is aware of all.
bool object_aware_to(int Ind, const object_type *o_ptr);
