// The weighted pick of an object kind for a level from the allocation table,
// and the filter hooks that generation and stores install before a pick.
#pragma once

#include <cstdint>

typedef bool (*object_kind_hook_type)(int k_idx);

extern object_kind_hook_type object_kind_hook;
extern uint8_t item_theme[4];
extern bool opening_chest;

// Rewrites every entry's filtered chance through object_kind_hook.
void prepare_object_allocation();
// The same filter with the same chances, each entry put through the hook only
// when a pick first reaches it (at most once until the next preparation):
// entries above every pick's level cost nothing, and the hook's own random
// rolls come in the order the picks reach the entries. Holds while
// object_kind_hook stays the one it was made for. While the game data holds
// still (game_data_fixed_scope), the kinds that kind_fits_theme (for the
// theme of the moment) or kind_is_good surely refuse are left out of the
// draws, which the odds do not notice.
void prepare_object_allocation_on_demand();
// A kind for level L, or 0 when no entry qualifies.
int16_t pick_object_kind(int level);
struct monster_alloc_type;
// The same pick from another table of count entries, ordered by level as the
// allocation table is, by their filtered chances: a caller that knows which
// few entries its filter passes draws among those alone, with the odds and
// the random rolls of a pick from the whole filtered table.
int16_t pick_object_kind_from(monster_alloc_type *table, int count, int level);
void set_item_theme(uint32_t theme);
bool kind_fits_theme(int k_idx);
bool kind_is_good(int k_idx);
