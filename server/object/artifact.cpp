#include "object/artifact.h"

#include "object/object.h"
#include "object/tval.h"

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
