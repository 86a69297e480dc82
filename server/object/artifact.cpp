#include "object/artifact.h"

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

void note_artifact_destroyed(int a_idx)
{
    if (artifact_type *a = artifact_row(a_idx))
        if (a->existing > 0)
            a->existing--;
}
