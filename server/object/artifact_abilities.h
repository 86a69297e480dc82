// The abilities that random artifacts grow one at a time, the power rating
// that measures them, and the numbered resistances the ego powers draw from.
#pragma once

#include "object/artifact.h"
#include "object/object_kind.h"

// Adds one ability suited to the record's class and tidies the record.
void add_artifact_ability(artifact_type *a);
// The power rating of the record built on kind k.
int rate_random_artifact(const artifact_type *a, const object_kind_type *k);
// Adds resistance n (5 to 38; others add nothing). *bias is the theme of the
// build in progress: while it is 0 some resistances set it.
void add_theme_ability(artifact_type *a, int n, int *bias);
// Takes away what the record's other flags make pointless (resistances under
// immunities, slays under kills, ...); with telepathy also the telepathy
// flags that a wider one covers.
void clean_artifact_record(artifact_type *a, bool telepathy);
// One telepathy flag from the roll over n (29 for abilities; 27 for the ego
// power, whose last entry is ESP_ALL alone).
uint32_t roll_telepathy(int n);
