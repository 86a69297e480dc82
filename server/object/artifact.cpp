#include "object/artifact.h"

void ensure_artifact_counted(int a_idx)
{
    if (!a_info || !a_head || a_idx < 1 || (uint32_t)a_idx >= a_head->max_records)
        return;
    if (a_info[a_idx].existing == 0)
        a_info[a_idx].existing = 1;
}
