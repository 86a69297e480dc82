// Magic on jewellery, devices and the other classes that apply_magic hands
// on: bonuses and curses of amulets and rings by subtype, charges of staffs
// and wands, fuel of lights, chest traps, the creature of a polymorph ring
// and the spell of a one-spell book.
#pragma once

#include "object/object.h"

// Amulets and rings at power -2 .. 2 (a bad or great one also gets an ego
// type); other classes are left alone.
void apply_jewellery_magic(object_type *o_ptr, int level, int power);
// Chests, lights, golem parts, staffs, wands, rods and one-spell books; other
// classes only get the ego choice of powers 2 and -2.
void apply_misc_magic(object_type *o_ptr, int level, int power);

// How many draws the polymorph ring makes before it looks through every race.
constexpr int POLYMORPH_RACE_DRAWS = 1000;
