/*
 * Keeps the count of existing objects for each artifact in the shared a_info table, and copies an
 * artifact's values onto an object. The counter functions all go through one bounds-checked
 * lookup, so an index without a row changes nothing.
 */
#include "object/artifact.h"

#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"

// Both the fixed limit and the record count in a_head bound the index, so a short data file cannot
// lead past its rows; row 0 is refused too.
static artifact_type *artifact_row(int a_idx)
{
    if (!a_info || !a_head || a_idx < 1 || a_idx >= MAX_A_IDX ||
        (uint32_t)a_idx >= a_head->max_records)
        return nullptr;
    return &a_info[a_idx];
}

void ensure_artifact_counted(int a_idx)
{
    if (artifact_type *a = artifact_row(a_idx))
        if (a->existing == 0)
            a->existing = 1;
}

void count_artifact_created(int a_idx)
{
    if (artifact_type *a = artifact_row(a_idx))
        if (a->existing < 255)
            a->existing++;
}

void note_artifact_created(int a_idx)
{
    if (artifact_type *a = artifact_row(a_idx)) {
        if (a->existing < 255)
            a->existing++;
        a->known = 1;
    }
}

bool is_spared_true_artifact(const object_type *o_ptr)
{
    static const struct {
        uint8_t tval, sval;
    } spared[] = {{TV_HAFTED, SV_HAFTED_DEEP_MAUL},
                  {TV_CROWN, SV_CROWN_MASSIVE_IRON},
                  {TV_RING, SV_RING_SOVEREIGNTY}};
    for (const auto &s : spared)
        if (o_ptr->tval == s.tval && o_ptr->sval == s.sval)
            return true;
    return false;
}

void note_artifact_destroyed(int a_idx)
{
    if (artifact_type *a = artifact_row(a_idx))
        if (a->existing > 0)
            a->existing--;
}

void take_artifact_values(object_type *o_ptr, const artifact_type *a)
{
    o_ptr->pval = a->pval;
    o_ptr->ac = a->ac;
    o_ptr->dd = a->dd;
    o_ptr->ds = a->ds;
    o_ptr->to_a = a->to_a;
    o_ptr->to_h = a->to_h;
    o_ptr->to_d = a->to_d;
    o_ptr->weight = a->weight;
    // The curse is only ever added: an object already marked cursed keeps its mark when the
    // artifact carries none.
    if (a->flags3 & TR3_CURSED)
        o_ptr->ident |= IDENT_CURSED;
}
