// Random artifacts: ordinary objects with name1 255 whose artifact record is
// rebuilt from the object's seed whenever it is needed.
#pragma once

#include "object/artifact.h"
#include "object/object.h"

#include <cstddef>

// Builds the record of a random artifact from the object's seed (name3), its
// kind and the inputs kept at its creation, into *out, drawing only from the
// quick generator (the caller's own mode and quick state come back
// unchanged). The object is not changed. False, with *out cleared, when the
// object's kind takes no random artifact. With clears_curse given, it is set
// to whether the build's ordinary path takes the object's curse mark away
// (apply_magic does that once, at creation).
bool build_random_artifact(const object_type *o_ptr, artifact_type *out,
                           bool *clears_curse = nullptr);
// Writes the random artifact's name ("of ..." or a quoted name), at most size
// characters with the zero; empty when "randarts.txt" gives no line.
void name_random_artifact(const object_type *o_ptr, char *buf, size_t size);
// Adds curses to the record: drains, aggravation, teleportation, lowered
// bonuses and the curse flags.
void curse_random_artifact(artifact_type *a);

// Keeps what the build reads of the object (bpval, to_h, to_d, to_a and the
// curse mark) in the object's spare saved fields, so that every later build
// gives the record of the creation even after the object itself has changed.
void keep_random_artifact_inputs(object_type *o_ptr);
// The object as the build reads it: a copy with the kept inputs put back, or
// a plain copy when nothing was kept (objects saved before they were kept).
object_type random_artifact_inputs(const object_type *o_ptr);
