// Random artifacts: ordinary objects with name1 255 whose artifact record is
// rebuilt from the object's seed whenever it is needed.
#pragma once

#include "object/artifact.h"
#include "object/object.h"

// The record built from the object's seed, or null when the object takes no
// random artifact.
artifact_type *build_random_artifact(object_type *o_ptr);
// Writes the random artifact's name ("of ..." or a quoted name).
void name_random_artifact(object_type *o_ptr, char *buf);
