#include "object/ego_powers.h"

#include "object/ego.h"

#include <cstring>

static artifact_type ego_scratch;

// Placeholder: the ego power groups are not built; the record holds the groups that every object of
// the ego has (chance 100 or more), which need no draw.
artifact_type *build_ego_powers(object_type *o_ptr)
{
    std::memset(&ego_scratch, 0, sizeof ego_scratch);
    if (!e_info)
        return &ego_scratch;
    int egos[2] = {o_ptr->name2, o_ptr->name2b != o_ptr->name2 ? o_ptr->name2b : 0};
    for (int e : egos) {
        if (e < 1 || e >= MAX_E_IDX)
            continue;
        const ego_item_type *ego = &e_info[e];
        for (int g = 0; g < EGO_GROUPS; g++) {
            if (ego->group_chance[g] < 100)
                continue;
            ego_scratch.flags1 |= ego->group_flags1[g];
            ego_scratch.flags2 |= ego->group_flags2[g];
            ego_scratch.flags3 |= ego->group_flags3[g];
            ego_scratch.flags4 |= ego->group_flags4[g];
            ego_scratch.flags5 |= ego->group_flags5[g];
            ego_scratch.esp |= ego->group_esp[g];
        }
    }
    return &ego_scratch;
}
