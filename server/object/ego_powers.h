// The random part of ego items, rebuilt from the object's seed into a flag
// and bonus record whenever it is needed.
#pragma once

#include "object/artifact.h"
#include "object/object.h"

// The record of the object's ego types (name2, then name2b): the flag words
// in flags1 .. flags5 and esp.
artifact_type *build_ego_powers(object_type *o_ptr);
