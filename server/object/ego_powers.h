// The random part of ego items, rebuilt from the object's seed into a flag
// and bonus record whenever it is needed.
#pragma once

#include "object/artifact.h"
#include "object/object.h"
#include "object/object_kind.h"

// Builds the record of the object's ego types (name2, then name2b when it
// differs) into *out: flag words in flags1 .. flags5 and esp, and the
// additions to pval, to_h, to_d, to_a, dd and ds. Draws only from the quick
// generator seeded with name3; the caller's mode and quick state come back
// unchanged. The object is not changed. An object without a valid kind or
// ego gets an empty record.
void build_ego_powers(const object_type *o_ptr, artifact_type *out);
// Applies one group's power bits to the record, for the object o_ptr of kind
// k at level; *limit_blows is toggled by LIMIT_BLOWS, *bias is the theme of
// the build.
void add_ego_power(artifact_type *a, uint32_t powers, bool *limit_blows, int level,
                   const object_type *o_ptr, const object_kind_type *k, int *bias);
