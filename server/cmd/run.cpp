#include "cmd/run.h"

#include "cmd/move.h"
#include "data/config.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/view.h"
#include "world/world_tables.h"

namespace {

bool is_water_feature(int feat)
{
    return feat == FEAT_SHAL_WATER || feat == FEAT_STAGNANT_POOL || feat == FEAT_RIVER_SHALLOWS ||
           feat == FEAT_DEEP_WATER;
}

} // namespace

int effective_running_speed(int Ind)
{
    int s = cfg.running_speed;
    player_type *p = player_at_index(Ind);
    level_cave cave = p ? find_level_cave(&p->wpos) : nullptr;
    if (p && cave && !p->admin_wiz && !p->admin_dm && !p->ghost && !p->tim_wraith &&
        p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID) {
        int feat = cave[p->py][p->px].feature;
        uint32_t one = FF_SLOW_RUNNING_1, two = FF_SLOW_RUNNING_2;
        if (p->can_swim && is_water_feature(feat) &&
            !(p->fly && feature_has_flag(feat, FF_CAN_FLY | FF_CAN_RUN))) {
            one = FF_SLOW_WALKING_1;
            two = FF_SLOW_WALKING_2;
        }
        if (feature_has_flag(feat, one))
            s /= 2;
        if (feature_has_flag(feat, two))
            s /= 4;
    }
    // The run's energy test divides by it: a crawl is still one step a turn.
    return s > 0 ? s : 1;
}

// Placeholder: running is not built; a run is its first step.
void advance_run(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (valid_direction(dir))
        step_player(Ind, dir, p->always_pickup);
    p->running = 0;
}

bool wall_in_direction(int Ind, int dir, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !valid_direction(dir) || !find_level_cave(&p->wpos))
        return false;
    if (p->ghost || p->tim_wraith)
        return false;
    int gy = y + ddy[dir], gx = x + ddx[dir];
    if (p->wpos.wz == 0) {
        if (gy < 1 || gy > 64 || gx < 1 || gx > 196)
            return false;
    } else if (gy < 1 || gy > 65 || gx < 1 || gx > 197) {
        return false;
    }
    int feat = find_level_cave(&p->wpos)[gy][gx].feature;
    if (feature_has_flag(feat, FF_FLOOR) || feature_has_flag(feat, FF_CAN_RUN))
        return false;
    if (p->fly && feature_has_flag(feat, FF_CAN_FLY))
        return false;
    if (p->pass_trees && (feat == FEAT_BRAMBLE || feat == FEAT_TREE || feat == FEAT_TOADSTOOL))
        return false;
    if (p->can_swim && is_water_feature(feat))
        return false;
    return p->cave_flag[gy][gx] & GRID_REMEMBERED;
}
