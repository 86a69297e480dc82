// The grid stage of a projection: acid and fire ruin trees, water floods,
// light and darkness, stone to mud, door and trap destruction, door and trap
// creation and stone walls.
#include "magic/project.h"
#include "magic/project_stage.h"

#include "cmd/tunnel.h"
#include "core/message.h"
#include "core/rand.h"
#include "monster/visibility.h"
#include "object/object_make.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/grid_special.h"
#include "world/traps.h"
#include "world/towns.h"
#include "world/tunnels.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

// What a changed grid asks of the caster's view.
constexpr uint32_t PU_GRID_CHANGED = PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;

namespace {

// The casting player as the stage sees him: quiet when the caster is no
// player, or a player who is not on this level.
struct grid_caster {
    // Ind and p are set together, and only for a casting player who stands on this level;
    // otherwise they stay 0 and null, so the methods need to test p alone.
    int Ind = 0;
    player_type *p = nullptr;
    const worldpos *wpos;
    int y, x;
    bool noticed = false;

    bool quiet() const { return p == nullptr; }
    bool sees() const { return p && player_sees_grid(Ind, y, x); }
    // Memory is wider than sight: a remembered grid may be out of view. The index relies on the
    // bounds check project_on_grid makes before it fills y and x.
    bool remembers() const { return p && (p->cave_flag[y][x] & GRID_REMEMBERED); }
    void tell(const char *text) const
    {
        if (p)
            msg_print(Ind, text);
    }
    // The flash of a trap or door destroyed, when the caster sees it go.
    void flash(bool seen)
    {
        // The caller decides what counts as seen: kill_trap passes sight, GF_KILL_DOOR passes
        // memory for the door.
        if (!seen)
            return;
        tell("There is a bright flash of light!");
        noticed = true;
    }
    // Refreshes the grid in the caster's memory and on every screen.
    void refresh() const
    {
        // With no caster here neither half runs, so code that must redraw for onlookers in any
        // case calls redraw_grid_for_level itself.
        if (!p)
            return;
        remember_grid(Ind, y, x);
        redraw_grid_for_level(wpos, y, x);
    }
};

bool is_tree(int feat)
{
    return feat == FEAT_TREE;
}

bool is_wall(int feat)
{
    // An inclusive range that leans on the numeric order of the FEAT_ constants, as is_closed_door
    // does; renumbering them changes what counts.
    return feat >= FEAT_GRANITE && feat <= FEAT_WALL_SOLID;
}

bool is_closed_door(int feat)
{
    return feat >= FEAT_CLOSED_DOOR && feat <= FEAT_SECRET_DOOR;
}

void refresh_monster_on(const grid_cell_type *c)
{
    // Only a positive occupant is passed on as a monster index; an empty grid holds 0.
    if (c->occupant > 0)
        refresh_monster_visibility(c->occupant, false);
}

// Takes the grid's trap away, with the flash for a caster who sees the grid;
// false when the grid has none.
bool kill_trap(grid_caster &k, grid_cell_type *c)
{
    grid_special_type *trap = find_grid_special(c, SPECIAL_TRAP);
    if (!trap)
        return false;
    k.flash(k.sees());
    remove_grid_special(c, trap);
    return true;
}

// One roll yields at most one change, either a fixed feature or a random floor. Permanent features
// and damage below 30 leave the grid as it is, and flooding never counts as noticed.
void flood(grid_caster &k, const grid_cell_type *c, int dam)
{
    if (feature_is_permanent(c->feature) || dam < 30)
        return;
    int roll = rand_int(100);
    int feat = c->feature;
    int becomes = -1;
    bool random_floor = false;
    switch (feat) {
    case FEAT_FLOOR:
    case FEAT_DIRT:
    case FEAT_GRASS:
        // Rolls 0 to 39 flood the ground, so 39 makes shallow water and 40 leaves the grass
        // standing.
        if (roll < 40)
            becomes = FEAT_SHAL_WATER;
        break;
    case FEAT_MAGMA:
    case FEAT_MAGMA_ORE:
    case FEAT_MAGMA_TREASURE:
    case FEAT_DEEP_LAVA:
        random_floor = roll < 15;
        break;
    case FEAT_SHAL_LAVA:
        if (roll < 10)
            becomes = FEAT_DEEP_LAVA;
        else
            random_floor = roll < 15;
        break;
    case FEAT_SHAL_WATER:
    case FEAT_CHASM:
        if (roll < 10)
            becomes = FEAT_DEEP_WATER;
        break;
    default:
        break;
    }
    // When neither outcome was chosen the grid is neither set nor redrawn.
    if (becomes < 0 && !random_floor)
        return;
    if (random_floor)
        place_random_floor(k.wpos, k.y, k.x);
    else
        cave_set_feat(k.wpos, k.y, k.x, becomes);
    if (k.p)
        remember_grid(k.Ind, k.y, k.x);
    redraw_grid_for_level(k.wpos, k.y, k.x);
}

// Acid and fire on a tree (when `tree`) and on grass.
void ruin_plants(grid_caster &k, const grid_cell_type *c, bool tree, const char *seen_text,
                 int tree_becomes, int grass_becomes)
{
    // The caller decides what burns or decays as a tree: acid takes trees only, fire takes
    // brambles too. A tree struck by acid becomes a bramble, and a later fire turns that into
    // dirt.
    if (tree) {
        if (k.sees()) {
            k.tell(seen_text);
            k.refresh();
            k.noticed = true;
        }
        cave_set_feat(k.wpos, k.y, k.x, tree_becomes);
        redraw_grid_for_level(k.wpos, k.y, k.x);
    }
    // c points at the live cell, so this reads the feature left by the step above. Grass changes
    // without a message and without being noticed.
    if (c->feature == FEAT_GRASS)
        cave_set_feat(k.wpos, k.y, k.x, grass_becomes);
}

// Stone to mud on a grid that stops projections.
void dissolve_wall(grid_caster &k, grid_cell_type *c)
{
    // Feature, town and memory are read once, before the cell changes, so every branch below
    // judges the grid as it stood when struck.
    int feat = c->feature;
    bool in_town = town_sector_surface(k.wpos);
    bool remembered = k.remembers();
    auto say = [&](const char *text) {
        if (remembered) {
            k.tell(text);
            k.noticed = true;
        }
    };
    if (feat == FEAT_SAND || feat == FEAT_SAND_ORE || feat == FEAT_SAND_TREASURE) {
        say("The sandwall collapses!");
        bool treasure = feat != FEAT_SAND;
        // The message is held back in town along with the gold, so a find is announced only where
        // gold is placed.
        if (treasure && !in_town)
            say("You have found something!");
        // The ground is laid first, so the gold lands on the new gravel and not in the wall.
        cave_set_feat(k.wpos, k.y, k.x, FEAT_GRAVEL);
        if (treasure && !in_town)
            place_random_gold(k.wpos, k.y, k.x, 0);
    } else if (is_wall(feat)) {
        say("The wall turns into mud!");
        int becomes = wall_replacement_feature(k.wpos, k.y, k.x);
        // Only a plain floor is turned to dirt; any other replacement is kept as it comes.
        cave_set_feat(k.wpos, k.y, k.x, becomes == FEAT_FLOOR ? FEAT_DIRT : becomes);
    } else if (feat >= FEAT_MAGMA_ORE && feat <= FEAT_QUARTZ_TREASURE) {
        say("The vein turns into mud!");
        if (!in_town)
            say("You have found something!");
        cave_set_feat(k.wpos, k.y, k.x, FEAT_DIRT);
        if (!in_town)
            place_random_gold(k.wpos, k.y, k.x, 0);
    } else if (feat == FEAT_MAGMA || feat == FEAT_QUARTZ) {
        say("The vein turns into mud!");
        cave_set_feat(k.wpos, k.y, k.x, FEAT_DIRT);
    } else if (feat == FEAT_RUBBLE) {
        say("The rubble turns into mud!");
        cave_set_feat(k.wpos, k.y, k.x, FEAT_DIRT);
        // Rolls 0 to 9 pass, ten in a hundred.
        if (rand_int(100) <= 9 && !in_town) {
            // Unlike the other messages here, this one asks for sight and not memory.
            if (k.sees()) {
                k.tell("There was something buried in the rubble!");
                k.noticed = true;
            }
            // Without a casting player the object is made as for a non-winner with luck 0.
            bool nonwinner = !(k.p && k.p->total_winner);
            int luck = k.p ? k.p->luck_cur : 0;
            place_random_object(k.wpos, k.y, k.x, false, false, false, nonwinner,
                                default_item_theme, luck, 0);
        }
    } else if (feat == FEAT_HOUSE_DOOR) {
        say("The door resists.");
    } else if (is_closed_door(feat)) {
        say("The door turns into mud!");
        cave_set_feat(k.wpos, k.y, k.x, FEAT_DIRT);
    }
    // Everyone on the level forgets the old grid first; the refresh then gives the caster alone
    // his memory of it back.
    forget_grid_for_level(k.wpos, k.y, k.x);
    if (k.p) {
        k.refresh();
        k.p->update |= PU_GRID_CHANGED | PU_VIEW_HOOK;
    }
}

// Whether a new door or wall may rise on the grid.
bool open_and_empty(const grid_cell_type *c)
{
    // Both a monster and a player make occupant non-zero, and an object also bars the way, so
    // nothing is walled in.
    return feature_has_flag(c->feature, FF_FLOOR) && !feature_is_permanent(c->feature) &&
           c->first_object == 0 && c->occupant == 0;
}

} // namespace

// Sets up the caster, then lets the type choose one case. The result is whether the caster noticed
// something, so it is false for a caster who is no player on this level; r has no effect.
bool project_on_grid(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ)
{
    (void)r;
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    grid_cell_type *c = &cave[y][x];
    grid_caster k;
    k.wpos = wpos;
    k.y = y;
    k.x = x;
    // Codes from -1000 down are projectors and must not be negated into a player index: -5 gives
    // player 5, while PROJECTOR_TRAP (-1001) leaves the caster quiet.
    if (who <= -1 && who >= -999) {
        player_type *p = player_at_index(-who);
        // A player's cave_flag describes the level he is on, so one who has left must not be asked
        // about this grid.
        if (p && p->wpos == *wpos) {
            k.Ind = -who;
            k.p = p;
        }
    }
    bool spared = projection_protected_level(wpos);
    // The stricter test adds the arena; water, new doors and stone walls use it, while plants,
    // stone to mud and new traps use the plain one.
    bool spared_depth = spared || worldpos_depth(wpos) == ARENA_DEPTH;

    switch (typ) {
    case GF_ACID:
        if (!spared)
            ruin_plants(k, c, is_tree(c->feature), "The tree decays!", FEAT_BRAMBLE, FEAT_DIRT);
        break;

    case GF_FIRE:
    case GF_PLASMA:
    case GF_METEOR:
    case GF_HELL_FIRE:
        if (!spared)
            ruin_plants(k, c, is_tree(c->feature) || c->feature == FEAT_BRAMBLE,
                        "The tree burns to the ground!", FEAT_DIRT, FEAT_CINDERS);
        break;

    case GF_WATER:
    case GF_WAVE:
    case GF_WATERPOISON:
        if (!spared_depth)
            flood(k, c, dam);
        break;

    case GF_LITE:
    case GF_LITE_WEAK:
        c->info |= CELL_GLOW;
        if (k.p) {
            remember_grid_for_level(wpos, y, x);
            redraw_grid_for_level(wpos, y, x);
            if (k.sees())
                k.noticed = true;
        }
        refresh_monster_on(c);
        break;

    case GF_DARK:
    case GF_DARK_WEAK:
        // Sight is tested before the glow goes, since the grid may drop out of view once dark; the
        // light case tests after lighting.
        if (k.sees())
            k.noticed = true;
        c->info &= (uint16_t)~CELL_GLOW;
        // Floor without FF_REMEMBER is forgotten by all; other grids stay in memory and are only
        // redrawn.
        if (feature_has_flag(c->feature, FF_FLOOR) && !feature_has_flag(c->feature, FF_REMEMBER)) {
            forget_grid_for_level(wpos, y, x);
            k.refresh();
        } else if (k.p) {
            redraw_grid_for_level(wpos, y, x);
        }
        refresh_monster_on(c);
        break;

    case GF_KILL_WALL:
        if (spared || feature_has_flag(c->feature, FF_FLOOR))
            break;
        if ((c->feature <= FEAT_WALL_SOLID && c->feature != FEAT_BORDER) ||
            (c->feature >= FEAT_SAND && c->feature <= FEAT_SAND_TREASURE))
            dissolve_wall(k, c);
        break;

    case GF_KILL_DOOR: {
        // A trap does not end the case: a door on the same grid is destroyed as well.
        if (kill_trap(k, c)) {
            forget_grid_for_level(wpos, y, x);
            k.refresh();
        }
        bool open = c->feature == FEAT_OPEN_DOOR || c->feature == FEAT_BROKEN_DOOR;
        bool closed = c->feature >= FEAT_CLOSED_DOOR && c->feature <= FEAT_DOOR_LAST;
        if (open || closed) {
            // Memory must be asked before the grid is forgotten below.
            k.flash(k.remembers());
            cave_set_feat(wpos, y, x, FEAT_FLOOR);
            forget_grid_for_level(wpos, y, x);
            k.refresh();
            if (closed && k.p)
                k.p->update |= PU_GRID_CHANGED;
        }
        break;
    }

    case GF_KILL_TRAP: {
        // A trap comes first; only a grid without one has its door looked at. A secret door, or
        // one numbered 1 to 7 above FEAT_CLOSED_DOOR, becomes a plain closed door.
        if (kill_trap(k, c)) {
        } else if (c->feature == FEAT_SECRET_DOOR ||
                   (c->feature > FEAT_CLOSED_DOOR && c->feature <= FEAT_CLOSED_DOOR + 7)) {
            if (k.remembers()) {
                k.tell("Click!");
                k.noticed = true;
            }
            cave_set_feat(wpos, y, x, FEAT_CLOSED_DOOR);
        }
        k.refresh();
        break;
    }

    case GF_MAKE_DOOR:
        if (spared_depth || !open_and_empty(c))
            break;
        cave_set_feat(wpos, y, x, FEAT_CLOSED_DOOR);
        if (k.p) {
            // The refresh puts the new door into the caster's memory before that memory is asked.
            k.refresh();
            if (k.remembers())
                k.noticed = true;
            k.p->update |= PU_GRID_CHANGED;
        }
        break;

    case GF_MAKE_TRAP:
        if (spared)
            break;
        // Permanent features refuse a trap, with up and down stairs as the exceptions.
        if (feature_is_permanent(c->feature) && c->feature != FEAT_UP_STAIR &&
            c->feature != FEAT_DOWN_STAIR)
            break;
        place_random_trap(wpos, y, x);
        k.refresh();
        break;

    case GF_STONE_WALL:
        if (spared_depth || !open_and_empty(c) || c->feature == FEAT_HOUSE_DOOR_OPEN)
            break;
        // Vault cells refuse the wall only at wz 0; at other depths they take it.
        if (wpos->wz == 0 && (c->info & CELL_VAULT))
            break;
        cave_set_feat(wpos, y, x, FEAT_GRANITE);
        if (k.p)
            remember_grid(k.Ind, y, x);
        redraw_grid_for_level(wpos, y, x);
        break;

    default:
        break;
    }
    return k.noticed;
}
