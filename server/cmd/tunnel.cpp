/*
 * Turns a dig command into a changed level, spoils or a message. cmd_tunnel sorts out the target
 * first: open ground, doors and occupied grids are dealt with there, and what is left goes to dig,
 * which rolls through dig_succeeds and changes the grid through remove_wall. Rubble and treasure
 * veins then hand over to the found_ helpers. The return value of dig decides whether the command
 * may repeat. Since traps, fights and quakes can take the player away, his level is copied early
 * and checked again after such steps.
 */
#include "cmd/tunnel.h"

#include "cmd/doors.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "cmd/melee.h"
#include "cmd/player_commands.h"
#include "core/intern.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "magic/area.h"
#include "object/drop.h"
#include "object/object.h"
#include "object/object_alloc.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>

namespace {

// Shared by remove_wall and the floor check in cmd_tunnel, so both ways of opening a grid refresh
// the same things.
constexpr uint32_t WALL_UPDATE =
    PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS | PU_VIEW_HOOK;
// However skilled the digger, one treasure vein gives at most this many
// further piles of gold.
constexpr int MAX_EXTRA_GOLD = 10;
constexpr int EARTHQUAKE_RADIUS = 10;

// The feature's text for a failed or forbidden dig; nothing when it has none.
void tell_tunnel_text(int Ind, int feat)
{
    // The feature number is held against the loaded table before it is used as an index, and the
    // text offset against the text size; offset 0 means no text.
    if (!f_info || !f_head || !f_text || feat < 0 || (uint32_t)feat >= f_head->max_records)
        return;
    uint32_t off = f_info[feat].tunnel_text;
    if (off && off < f_head->text_bytes_used && f_text[off])
        msg_print(Ind, f_text + off);
}

void show_grid(const player_type *p, int y, int x)
{
    remember_grid_for_level(&p->wpos, y, x);
    redraw_grid_for_level(&p->wpos, y, x);
}

bool treasure_vein(int f)
{
    // The range test relies on the feature numbers between the two named veins lying together.
    return (f >= FEAT_MAGMA_ORE && f <= FEAT_QUARTZ_TREASURE) || f == FEAT_SAND_ORE ||
           f == FEAT_SAND_TREASURE;
}

// Whether the dig at feature f succeeds with power D (and the full skill for
// the soft treasure veins).
bool dig_succeeds(const player_type *p, int f, int D)
{
    // Digging 50 into rubble wins on rolls 0 to 49 of 200, one in four. Into magma, rand_int(400)
    // + 10 < 50 leaves 40 rolls of 400, one in ten, and a D of 10 or less cannot win at all.
    switch (f) {
    case FEAT_RUBBLE: return rand_int(200) < D;
    case FEAT_MAGMA: case FEAT_MAGMA_ORE: case FEAT_MAGMA_TREASURE:
    case FEAT_SAND:
        return rand_int(400) + 10 < D;
    case FEAT_QUARTZ: case FEAT_QUARTZ_ORE: case FEAT_QUARTZ_TREASURE:
        return rand_int(800) + 20 < D;
    // Uses skill_dig itself, not D, so a missing digger does not halve it here: a skill of 55 wins
    // on 50 of 250 rolls.
    case FEAT_SAND_ORE: case FEAT_SAND_TREASURE: return p->skill_dig > rand_int(250) + 5;
    case FEAT_BRAMBLE: return rand_int(600) < D;
    case FEAT_TREE: return rand_int(400) < D;
    case FEAT_SECRET_DOOR: return false;
    default:
        return f <= FEAT_DOOR_LAST ? rand_int(1200) + 30 < D : rand_int(1600) + 40 < D;
    }
}

void found_in_rubble(int Ind, player_type *p, int y, int x, int S)
{
    // Even S = 0 leaves a ten percent chance of a find. The great roll uses S / 10, so an S below
    // 10 rules it out.
    if (rand_int(100) < S + 10 && !town_sector_surface(&p->wpos)) {
        std::memset(item_theme, 0, sizeof item_theme);
        bool good = rand_int(100) < S;
        bool great = rand_int(100) < S / 10;
        place_random_object(&p->wpos, y, x, good, great, false, p->total_winner != 0,
                            default_item_theme, p->luck_cur, 0);
        if (player_sees_grid(Ind, y, x))
            msg_print(Ind, "You have found something!");
    }
    show_grid(p, y, x);
}

void found_treasure(int Ind, player_type *p, int y, int x, int S)
{
    if (town_sector_surface(&p->wpos)) {
        msg_print(Ind, "You have finished the tunnel.");
        return;
    }
    place_random_gold(&p->wpos, y, x, 0);
    // The first pile is certain; each further one needs a new roll under S.
    for (int i = 0; i < MAX_EXTRA_GOLD && rand_int(100) < S; i++) {
        int before = live_object_count;
        place_random_gold(&p->wpos, y, x, 0);
        if (live_object_count == before)
            break;   // no room for another pile
    }
    show_grid(p, y, x);
    msg_print(Ind, "You have found something!");
}

// One dig at the wall f at (y, x): true when the command may go on.
bool dig(int Ind, player_type *p, int y, int x, int f, int D, int S)
{
    // Handled before the roll, so a hidden door is not cut. The trap may move or kill the digger,
    // hence the check before searching around him.
    if (f == FEAT_SECRET_DOOR) {
        msg_print(Ind, "You tunnel into the granite wall.");
        worldpos wpos = p->wpos;
        hit_grid_trap(Ind, y, x);
        if (player_still_on(Ind, wpos))
            search_around(Ind);
        return true;
    }
    // The roll comes first, so the level changes only after a success; a wall that cannot be
    // removed counts as a failed dig and may be repeated.
    if (!dig_succeeds(p, f, D) || !remove_wall(Ind, y, x)) {
        tell_tunnel_text(Ind, f);
        return true;
    }
    if (f == FEAT_RUBBLE) {
        msg_print(Ind, "You have removed the rubble.");
        found_in_rubble(Ind, p, y, x, S);
    } else if (f == FEAT_BRAMBLE || f == FEAT_TREE) {
        msg_print(Ind, "You hack your way through the vegetation.");
        if (f == FEAT_TREE && p->prace == RACE_ENT)
            msg_print(Ind, "You have a bad feeling about it.");
        show_grid(p, y, x);
    } else if (treasure_vein(f)) {
        found_treasure(Ind, p, y, x, S);
    } else {
        msg_print(Ind, "You have finished the tunnel.");
    }
    return false;
}

// An earthquake weapon in the tool slot may shake the level on any turn.
void maybe_quake(player_type *p, int D)
{
    const object_type *tool = &p->inventory[INVEN_TOOL];
    if (!tool->k_idx)
        return;
    bool impact = p->impact;
    if (!impact && k_info && k_head && (uint32_t)tool->k_idx < k_head->max_records)
        impact = (k_info[tool->k_idx].flags5 & TR5_IMPACT) != 0;
    // With D = 101 the first roll passes for 100 of 200 values and the second for half, so one
    // turn in four shakes the level.
    if (!impact || rand_int(200) + 1 >= D || rand_int(100) >= 50)
        return;
    if (tool->note && inscription_forbids_command(tool->note, 'E'))
        return;
    earthquake(&p->wpos, p->py, p->px, EARTHQUAKE_RADIUS);
}

} // namespace

int wall_replacement_feature(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || !in_cave(y, x))
        return 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int ny = y + dy, nx = x + dx;
            // Grids on the level's outer border are left out of the search for water.
            if ((dy || dx) && ny >= 1 && ny <= MAX_HGT - 2 && nx >= 1 && nx <= MAX_WID - 2 &&
                cave[ny][nx].feature == FEAT_DEEP_WATER)
                return FEAT_DEEP_WATER;
        }
    return FEAT_FLOOR;
}

bool remove_wall(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !in_cave(y, x))
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    // Open ground is refused, so removing the same wall twice gives false the second time.
    if (!cave || feature_has_flag(cave[y][x].feature, FF_FLOOR))
        return false;
    set_grid_feature(cave, y, x, wall_replacement_feature(&p->wpos, y, x));
    p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
    show_grid(p, y, x);
    p->update |= WALL_UPDATE;
    return true;
}

void cmd_tunnel(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9 || !find_level_cave(&p->wpos))
        return;
    int D = p->skill_dig;
    const object_type *tool = &p->inventory[INVEN_TOOL];
    // Without a digging tool D is halved, which also makes an earthquake less likely.
    if (!(tool->k_idx && tool->tval == TV_DIGGING))
        D /= 2;
    int S = player_skill_level(p, SKILL_DIG);
    if (p->ghost || p->tim_wraith) {
        msg_print(Ind, "You cannot tunnel.");
        return;
    }
    // Copied before anything happens, because player_still_on compares against the level where the
    // dig began.
    worldpos wpos = p->wpos;
    bool more = false;
    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    if (dir != 0 && in_cave(y, x)) {
        level_cave cave = find_level_cave(&p->wpos);
        int f = cave[y][x].feature;
        bool was_floor = feature_has_flag(f, FF_FLOOR);
        if (was_floor || f == FEAT_BORDER) {
            msg_print(Ind, "You see nothing there to tunnel through.");
        } else if (feature_has_flag(f, FF_DOOR) && f != FEAT_SECRET_DOOR) {
            cmd_open(Ind, dir);
            return;
        } else if (cave[y][x].occupant > 0) {
            spend_action(p);
            msg_print(Ind, "There is a monster in the way!");
            attack_grid(Ind, y, x, 1);
        } else {
            leave_afk(Ind, p);
            spend_action(p);
            // A hidden door is dug at and searched for, though no pick cuts it.
            if (f != FEAT_SECRET_DOOR &&
                (!feature_has_flag(f, FF_TUNNELABLE) || feature_has_flag(f, FF_PERMANENT))) {
                tell_tunnel_text(Ind, f);
                return;
            }
            more = dig(Ind, p, y, x, f, D, S);
        }
        if (!(p = player_still_on(Ind, wpos)))
            return;
        // Catches a floor state changed by something other than remove_wall, such as the trap or
        // the fight.
        if (feature_has_flag(find_level_cave(&p->wpos)[y][x].feature, FF_FLOOR) != was_floor)
            p->update |= WALL_UPDATE;
    } else if (dir != 0) {
        msg_print(Ind, "You see nothing there to tunnel through.");
    }
    maybe_quake(p, D);
    if (!(p = player_still_on(Ind, wpos)))
        return;
    if (more) {
        if (p->auto_repeat)
            p->command_rep = PKT_TUNNEL;
    } else {
        interrupt_player(Ind, false);
    }
}
