#include "player/special_deaths.h"

// Placeholder: the special deaths are not built; no monster does anything
// special when it dies.
void monster_death_specials(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
}

// Placeholder: the set pieces and the victory are not built; nothing follows
// a kill.
void monster_death_set_pieces(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
}
