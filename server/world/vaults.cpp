#include "world/vaults.h"

#include "core/log.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/object_make.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_alloc.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/maze.h"
#include "world/rooms.h"
#include "world/traps.h"
#include "world/tunnels.h"
#include "world/view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// Grid access shared by the builders: every write goes through these, so no
// room, however placed, reaches past the floor's border (past the grid
// array's inner part when no floor is being built).

// In line: the height maps and the vault contents ask at every grid.
static inline __attribute__((always_inline)) grid_cell_type *vault_cell(const worldpos *wpos,
                                                                        int y, int x)
{
    if (!gen_in_level(y, x))
        return nullptr;
    level_cave cave = gen_level_cave(wpos);
    return cave ? &cave[y][x] : nullptr;
}

static void vault_set_feat(const worldpos *wpos, int y, int x, int feat)
{
    if (vault_cell(wpos, y, x))
        gen_cave_set_feat(wpos, y, x, feat);
}

static void vault_floor(const worldpos *wpos, int y, int x)
{
    if (vault_cell(wpos, y, x))
        place_random_floor(wpos, y, x);
}

static void vault_fill(const worldpos *wpos, int y, int x)
{
    if (vault_cell(wpos, y, x))
        gen_cave_set_feat(wpos, y, x, random_fill_feature());
}

static void vault_bits(const worldpos *wpos, int y, int x, uint16_t set, uint16_t clear = 0)
{
    if (grid_cell_type *c = vault_cell(wpos, y, x))
        c->info = (uint16_t)((c->info & ~clear) | set);
}

static int vault_feature(const worldpos *wpos, int y, int x)
{
    grid_cell_type *c = vault_cell(wpos, y, x);
    return c ? c->feature : FEAT_PERM_SOLID;
}

static bool vault_is_floor(const worldpos *wpos, int y, int x)
{
    grid_cell_type *c = vault_cell(wpos, y, x);
    return c && gen_feat_is(c->feature, FF_FLOOR);
}

static int vault_depth(const worldpos *wpos)
{
    return gen_scratch ? gen_scratch->depth : worldpos_depth(wpos);
}

static void vault_trap(const worldpos *wpos, int y, int x)
{
    if (gen_in_level(y, x))
        place_random_trap(wpos, y, x);
}

// One sleeping level monster with its group, drawn level higher than now.
static void vault_monster(const worldpos *wpos, int y, int x, int raise)
{
    if (!gen_in_level(y, x))
        return;
    int16_t saved = spawn_level;
    spawn_level = (int16_t)std::clamp(spawn_level + raise, 0, 32767);
    place_level_monster(wpos, y, x, true, true);
    spawn_level = saved;
}

static void vault_object(const worldpos *wpos, int y, int x, int raise, bool good, bool great,
                         int Ind)
{
    if (!gen_in_level(y, x))
        return;
    int16_t saved = object_generation_level;
    object_generation_level = (int16_t)std::clamp(object_generation_level + raise, 0, 32767);
    place_random_object(wpos, y, x, good, great, false, !gen_player_is_winner(Ind),
                        default_item_theme, 0, 0);
    object_generation_level = saved;
}

// ---------------------------------------------------------------------------
// Monster pits and nests

// The race a template filter compares with, and the breaths a dragon pit asks
// for (0: any dragon).
static int template_race = 0;
static uint32_t dragon_breaths = 0;

static const monster_race_type *race_of(int r_idx)
{
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

// The common part of the themed filters: a loaded race that is not unique.
static const monster_race_type *themed_race(int r_idx)
{
    const monster_race_type *r = race_of(r_idx);
    return r && !(r->flags1 & RF1_UNIQUE) ? r : nullptr;
}

static bool race_has_symbol(const monster_race_type *r, const char *symbols)
{
    return r->d_char && std::strchr(symbols, r->d_char);
}

// The symbols of the themes that go by symbol alone (orcs, trolls, jellies,
// ...), set with the filter below.
static const char *theme_symbols = "";

static bool filter_symbols(int i)
{
    const monster_race_type *r = themed_race(i);
    return r && race_has_symbol(r, theme_symbols);
}

static race_accept_hook symbol_filter(const char *symbols)
{
    theme_symbols = symbols;
    return filter_symbols;
}

static bool filter_aquatic(int i)
{
    const monster_race_type *r = themed_race(i);
    return r && (r->flags7 & RF7_AQUATIC);
}

static bool filter_nest_animal(int i)
{
    const monster_race_type *r = themed_race(i);
    return r && (r->flags3 & RF3_ANIMAL) && !(r->flags7 & RF7_AQUATIC);
}

static bool filter_nest_undead(int i)
{
    const monster_race_type *r = themed_race(i);
    return r && (r->flags3 & RF3_UNDEAD);
}

static bool filter_holy(int i)
{
    const monster_race_type *r = themed_race(i);
    if (!r)
        return false;
    if (r->d_char == 'A' && r->level <= 70)
        return true;
    const char *name = r_name ? r_name + r->name : "";
    return std::strstr(name, "riest") || std::strstr(name, "aladin") ||
           std::strstr(name, "emplar");
}

static bool filter_nest_mimic(int i)
{
    const monster_race_type *r = themed_race(i);
    return r && ((r->flags9 & RF9_MIMIC) || race_has_symbol(r, "!|$=?"));
}

static bool filter_template_symbol(int i)
{
    const monster_race_type *r = themed_race(i);
    const monster_race_type *t = race_of(template_race);
    if (!r || !t || r->d_char != t->d_char)
        return false;
    return !(r->d_char == 'A' && r->level > 70);
}

static bool filter_dragon(int i)
{
    const monster_race_type *r = themed_race(i);
    if (!r || !race_has_symbol(r, "Dd"))
        return false;
    return !dragon_breaths || r->flags4 == dragon_breaths;
}

static bool filter_template_race(int i) { return i == template_race && race_of(i); }

// The template race of a themed room: a race of the loaded table that is not
// unique and not far above the depth. Only named races are drawn, so a
// sparse table costs no empty draws; 0 when none turned up in the bound.
static int choose_template_race(int depth)
{
    constexpr int TEMPLATE_DRAWS = 10000;
    static std::vector<int> named;
    static const monster_race_type *named_of = nullptr;
    if (named_of != r_info || named.empty()) {
        named.clear();
        named_of = r_info;
        for (int i = 1; r_info && i < GHOST_RACE; i++)
            if (r_info[i].name)
                named.push_back(i);
    }
    if (named.empty())
        return 0;
    for (int n = 0; n < TEMPLATE_DRAWS; n++) {
        int i = named[rand_int((int)named.size())];
        const monster_race_type *r = &r_info[i];
        if (!r->name || (r->flags1 & RF1_UNIQUE))
            continue;
        if (rand_int(5) + depth >= r->level + rand_int(5))
            return i;
    }
    server_log("No template race for a themed room at depth %d after %d draws.\n", depth,
               TEMPLATE_DRAWS);
    return 0;
}

// Sets the template race of a themed room; false (and the room stays empty)
// when there was none.
static bool take_template_race(int depth)
{
    template_race = choose_template_race(depth);
    if (!template_race)
        server_log("EMPTY\n");
    return template_race != 0;
}

// The walls of a pit or nest: the room with an inner part, never lit, with a
// secret door into the inner part. False when its blocks are taken.
static bool build_pit_walls(const worldpos *wpos, int by, int bx, int *yc, int *xc)
{
    if (!reserve_room_blocks(wpos, 25, 11, true, by, bx, xc, yc))
        return false;
    build_walled_inner_room(wpos, *yc, *xc, false);
    place_inner_room_door(wpos, *yc, *xc);
    return true;
}

static void place_pit_monster(const worldpos *wpos, int y, int x, int r_idx)
{
    if (gen_in_level(y, x) && r_idx > 0)
        place_monster_with_company(wpos, y, x, r_idx, false, false, 0, 0);
}

// Draws the n races of a pit or nest through the filter, ten levels below the
// level; without uniques, a unique drawn is drawn again (up to 100 times).
// False, with a logged line, when the filter let nothing through for one.
static bool draw_pit_races(race_accept_hook filter, int depth, int *races, int n,
                           bool without_uniques)
{
    bool empty = false;
    {
        race_hook_guard guard(race_hook, filter);
        for (int i = 0; i < n; i++) {
            int &r = races[i];
            for (int tries = 0; tries < (without_uniques ? 100 : 1); tries++) {
                r = pick_monster_race(depth + 10, gen_scratch->kind);
                if (!r || !(r_info[r].flags1 & RF1_UNIQUE))
                    break;
            }
            empty = empty || !r;
        }
    }
    if (empty)
        server_log("EMPTY\n");
    return !empty;
}

void build_monster_nest(const worldpos *wpos, int by, int bx)
{
    if (!gen_scratch)
        return;
    int depth = gen_scratch->depth;
    int yc, xc;
    if (!build_pit_walls(wpos, by, bx, &yc, &xc))
        return;

    race_accept_hook filter;
    int n = rand_int(depth) + 1;
    if (n <= 24 && rand_int(5) != 0) {
        if (!take_template_race(depth))
            return;
        filter = depth >= rand_int(15) + 26 && rand_int(2) != 0 ? filter_template_symbol
                                                                 : filter_template_race;
    } else if (n > 44) {
        if (rand_int(3) != 0)
            filter = n > 64 ? filter_nest_undead : filter_nest_animal;
        else
            filter = n > 64 ? filter_holy : symbol_filter("ZC");
    } else if (n >= 35) {
        filter = filter_nest_mimic;
    } else {
        filter = symbol_filter("ijm,");
    }

    int races[64];
    if (!draw_pit_races(filter, depth, races, 64, false))
        return;
    for (int y = yc - 2; y <= yc + 2; y++)
        for (int x = xc - 9; x <= xc + 9; x++)
            place_pit_monster(wpos, y, x, races[rand_int(64)]);
}

int pit_slot_of(int dy, int dx)
{
    int ay = std::abs(dy), ax = std::abs(dx);
    if (ay > 2 || ax > 9)
        return -1;
    if (ay == 2 || ax == 9)
        return 0;
    if (ax >= 7)
        return 1;
    if (ax >= 5)
        return 2;
    if (ax >= 3)
        return 3;
    if (ax == 2)
        return 4;
    if (ay == 1)
        return 5;
    return ax == 1 ? 6 : 7;
}

// Moves the run of slots 0 to k along so that slot k ends in slot to; the
// slots the run leaves behind are empty, those after `to` keep their races.
static void shift_pit_run(int slots[8], int k, int to)
{
    if (k < 0 || k >= to)
        return;
    int moved[8];
    std::memcpy(moved, slots, sizeof moved);
    for (int s = 0; s <= to; s++)
        slots[s] = 0;
    for (int s = 0; s <= k; s++)
        slots[s + to - k] = moved[s];
}

static int first_slot_of(const int slots[8], int r_idx)
{
    for (int s = 0; s < 8; s++)
        if (slots[s] == r_idx)
            return s;
    return -1;
}

void arrange_giant_pit(int slots[8])
{
    shift_pit_run(slots, first_slot_of(slots, R_IDX_ELDER_WORLD_SHAPER), 7);
    int k = first_slot_of(slots, R_IDX_OBSIDIAN_TITAN);
    if (k >= 0)
        shift_pit_run(slots, k, slots[7] == R_IDX_ELDER_WORLD_SHAPER ? 6 : 7);
    k = first_slot_of(slots, R_IDX_THUNDERHEAD_GIANT);
    if (k < 0)
        return;
    if (slots[6] == R_IDX_OBSIDIAN_TITAN) {
        if (rand_int(100) < 50)
            slots[k] = R_IDX_OBSIDIAN_TITAN;
        shift_pit_run(slots, k, 6);
    } else if (slots[7] == R_IDX_OBSIDIAN_TITAN || slots[7] == R_IDX_ELDER_WORLD_SHAPER) {
        shift_pit_run(slots, k, 6);
    } else {
        shift_pit_run(slots, k, 7);
    }
}

// How a pit picks its eight races from the 32 it drew, sorted by level.
enum pit_pick_rule { PIT_PICK_EVEN, PIT_PICK_THIRDS, PIT_PICK_DEEP };

void build_monster_pit(const worldpos *wpos, int by, int bx)
{
    if (!gen_scratch)
        return;
    int depth = gen_scratch->depth;
    int yc, xc;
    if (!build_pit_walls(wpos, by, bx, &yc, &xc))
        return;

    bool aquatic = gen_scratch->watery ? rand_int(100) < 50 : rand_int(100) < 10;
    int t = rand_int(depth) + 1;
    race_accept_hook filter;
    pit_pick_rule pick = PIT_PICK_DEEP;
    bool giants = false;
    if (aquatic) {
        filter = filter_aquatic;
    } else if (t <= 14) {
        filter = depth > 30 && rand_int(100) < 50 ? symbol_filter("oO") : symbol_filter("o");
    } else if (t <= 29) {
        filter = symbol_filter("T");
        pick = depth <= 34 ? PIT_PICK_EVEN : depth <= 44 ? PIT_PICK_THIRDS : PIT_PICK_DEEP;
    } else if (t <= 39) {
        filter = symbol_filter("ph");
    } else if (t <= 54) {
        filter = symbol_filter("P");
        giants = true;
    } else if (t <= 69) {
        pick = PIT_PICK_EVEN;
        if (rand_int(4) != 0) {
            if (!take_template_race(depth))
                return;
            filter = filter_template_symbol;
        } else {
            filter = filter_holy;
        }
    } else if (t <= 79) {
        static const uint32_t breaths[7] = {RF4_BR_ACID, RF4_BR_ELEC, RF4_BR_FIRE, RF4_BR_COLD,
                                            RF4_BR_POIS, 0,
                                            RF4_BR_ACID | RF4_BR_ELEC | RF4_BR_FIRE |
                                                RF4_BR_COLD | RF4_BR_POIS};
        dragon_breaths = breaths[rand_int(7)];
        filter = filter_dragon;
        pick = PIT_PICK_EVEN;
    } else {
        filter = symbol_filter("U");
        pick = PIT_PICK_EVEN;
    }

    int drawn[32];
    if (!draw_pit_races(filter, depth, drawn, 32, true))
        return;
    for (int pass = 0; pass < 31; pass++)
        for (int i = 0; i < 31; i++)
            if (r_info[drawn[i + 1]].level < r_info[drawn[i]].level)
                std::swap(drawn[i], drawn[i + 1]);

    int slots[8];
    for (int i = 0; i < 8; i++)
        slots[i] = drawn[pick == PIT_PICK_EVEN ? 2 * i : pick == PIT_PICK_THIRDS ? 3 * i : 3 * i + 10];
    if (giants)
        arrange_giant_pit(slots);
    for (int i = 0; i < 8; i++)
        if (!slots[i])
            server_log("HOLE(%d)\n", i);

    // The edge first, then the middle rows from the outside in, then the
    // centre.
    for (int x = xc - 9; x <= xc + 9; x++) {
        place_pit_monster(wpos, yc - 2, x, slots[0]);
        place_pit_monster(wpos, yc + 2, x, slots[0]);
    }
    for (int dx = 9; dx >= 1; dx--)
        for (int dy = -1; dy <= 1; dy++) {
            place_pit_monster(wpos, yc + dy, xc - dx, slots[pit_slot_of(dy, -dx)]);
            place_pit_monster(wpos, yc + dy, xc + dx, slots[pit_slot_of(dy, dx)]);
        }
    for (int dy = -1; dy <= 1; dy += 2)
        place_pit_monster(wpos, yc + dy, xc, slots[pit_slot_of(dy, 0)]);
    place_pit_monster(wpos, yc, xc, slots[7]);
}

// ---------------------------------------------------------------------------
// Vaults from plans

// The plan's map, or null (with a log line) when v_idx names no plan or its
// map is shorter than height by width.
static const char *vault_plan_map(int v_idx)
{
    if (!v_info || !v_head || !v_text || v_idx <= 0 || v_idx >= (int)v_head->max_records) {
        server_log("There is no vault plan %d.\n", v_idx);
        return nullptr;
    }
    const vault_plan_type *v = &v_info[v_idx];
    uint32_t need = (uint32_t)v->height * v->width;
    uint32_t used = v_head->text_bytes_used;
    size_t have = v->text && v->text <= used ? strnlen(v_text + v->text, used - v->text + 1) : 0;
    if (!need || have < need) {
        server_log("Vault plan %d is refused: its map holds %zu of %u characters.\n", v_idx, have,
                   need);
        return nullptr;
    }
    return v_text + v->text;
}

struct vault_frame {
    int y0, x0;          // the grid of the map's first character
    int sy, sx;          // +1 or -1: -1 when mirrored that way
    bool turned;         // rows and columns exchanged
    int top, bottom, left, right; // the grids the plan may write
};

static void vault_grid_of(const vault_frame &f, int r, int k, int *y, int *x)
{
    int dy = f.turned ? k : r, dx = f.turned ? r : k;
    *y = f.y0 + f.sy * dy;
    *x = f.x0 + f.sx * dx;
}

static void vault_level_flags(const worldpos *wpos, const vault_plan_type *v, int depth)
{
    stack_floor_type *fl = gen_scratch ? gen_scratch->floor : (wpos->wz ? find_stack_floor(wpos) : nullptr);
    if (!fl)
        return;
    static const struct {
        uint32_t vault;
        uint32_t level;
    } flags[] = {{VAULT_NO_GENO, LF_NO_GENO},
                 {VAULT_NOMAP, LF_FORGET},
                 {VAULT_NO_MAGIC_MAP, LF_NO_MAGIC_MAP},
                 {VAULT_NO_DESTROY, LF_NO_DESTROY},
                 {VAULT_NO_MAGIC, LF_NO_MAGIC}};
    for (const auto &f : flags) {
        if (!(v->flags & f.vault))
            continue;
        if (f.vault == VAULT_NO_MAGIC && depth > 99)
            continue;
        if ((v->flags & VAULT_FORCE_FLAGS) || rand_int(100) < 30)
            fl->flags |= f.level;
    }
}

// One gate of a digit's set: the first is remembered, each later one leads
// to the first and the first to the latest.
static void vault_gate(const worldpos *wpos, int y, int x, int digit, int first[8][2])
{
    grid_cell_type *c = vault_cell(wpos, y, x);
    if (!c)
        return;
    bool second = first[digit][0] >= 0;
    grid_special_type *sp = add_grid_special(c, SPECIAL_GATE);
    if (!sp) {
        server_log(second ? "oops, vault between gates generation failed(2nd: %s)!!\n"
                          : "oops, vault between gates generation failed(1st: %s)!!\n",
                   describe_worldpos(0, wpos));
        return;
    }
    gen_cave_set_feat(wpos, y, x, FEAT_GATE);
    if (!second) {
        sp->data.bytes[0] = (uint8_t)y;
        sp->data.bytes[1] = (uint8_t)x;
        first[digit][0] = y;
        first[digit][1] = x;
        return;
    }
    int fy = first[digit][0], fx = first[digit][1];
    sp->data.bytes[0] = (uint8_t)fy;
    sp->data.bytes[1] = (uint8_t)fx;
    if (grid_cell_type *fc = vault_cell(wpos, fy, fx))
        if (grid_special_type *fs = find_grid_special(fc, SPECIAL_GATE)) {
            fs->data.bytes[0] = (uint8_t)y;
            fs->data.bytes[1] = (uint8_t)x;
        }
}

// A feature of the plan laid on the grid: straight on the floor being built
// (`straight` its grids, null elsewhere), as gen_cave_set_feat lays it there.
static void plan_feature(const worldpos *wpos, level_cave straight, int y, int x, int feat)
{
    if (straight)
        set_grid_feature(straight, y, x, feat);
    else
        gen_cave_set_feat(wpos, y, x, feat);
}

static void vault_symbol(const worldpos *wpos, level_cave straight, int y, int x, char ch,
                         uint32_t flags, int Ind, int gates[8][2], bool *sealed)
{
    grid_cell_type *c = vault_cell(wpos, y, x);
    if (!c)
        return;
    if (straight)
        set_grid_feature(straight, y, x, floor_feature_mix[rand_int(100)]);
    else
        place_random_floor(wpos, y, x);
    c->info |= CELL_VAULT | CELL_ROOM | ((flags & VAULT_NO_TELE) ? CELL_JAIL : 0);
    switch (ch) {
    case '#': plan_feature(wpos, straight, y, x, FEAT_WALL_INNER); break;
    case '%': plan_feature(wpos, straight, y, x, FEAT_WALL_OUTER); break;
    case 'X':
        plan_feature(wpos, straight, y, x, FEAT_PERM_MAZE);
        *sealed = true;
        break;
    case '&': vault_monster(wpos, y, x, 5); break;
    case '@': vault_monster(wpos, y, x, 11); break;
    case '9':
        vault_monster(wpos, y, x, 9);
        vault_object(wpos, y, x, 7, true, false, Ind);
        if (rand_int(100) <= 39)
            vault_trap(wpos, y, x);
        break;
    case '8':
        vault_monster(wpos, y, x, 40);
        vault_object(wpos, y, x, 20, true, true, Ind);
        if (rand_int(100) <= 79)
            vault_trap(wpos, y, x);
        break;
    case ',':
        if (rand_int(100) < 50)
            vault_monster(wpos, y, x, 3);
        if (rand_int(100) <= 49)
            vault_object(wpos, y, x, 7, false, false, Ind);
        if (rand_int(100) <= 49)
            vault_trap(wpos, y, x);
        break;
    case '*':
        if (rand_int(100) <= 74)
            vault_object(wpos, y, x, 0, false, false, Ind);
        if (rand_int(100) <= 39)
            vault_trap(wpos, y, x);
        break;
    case '^': vault_trap(wpos, y, x); break;
    case '+':
        make_secret_door(wpos, y, x);
        if (rand_int(100) <= 19)
            vault_trap(wpos, y, x);
        break;
    default:
        if (ch >= '0' && ch <= '7')
            vault_gate(wpos, y, x, ch - '0', gates);
        break;
    }
}

// One copy of the plan about (yc, xc); false when its origin lies off the
// level and nothing was built.
static bool build_plan_once(const worldpos *wpos, int yc, int xc, const vault_plan_type *v,
                            const char *map, int Ind)
{
    uint32_t flags = v->flags;
    bool lr = false, ud = false, turned = false;
    if (flags & VAULT_NO_PENETR) {
        if (gen_scratch)
            gen_scratch->vault_protected = 1;
    }
    if (!(flags & VAULT_HIVES)) {
        if (!(flags & VAULT_NO_MIRROR)) {
            lr = rand_int(100) <= 29;
            ud = rand_int(100) <= 29;
        }
        if (!(flags & VAULT_NO_ROTATE))
            turned = rand_int(100) <= 29;
    }
    int H = turned ? v->width : v->height, W = turned ? v->height : v->width;

    vault_frame f;
    f.turned = turned;
    f.sx = lr ? -1 : 1;
    f.sy = ud ? -1 : 1;
    f.x0 = lr ? xc + W / 2 : xc - W / 2;
    f.y0 = ud ? yc + H / 2 : yc - H / 2;
    int height = MAX_HGT, width = MAX_WID;
    if (gen_scratch) {
        height = gen_scratch->height;
        width = gen_scratch->width;
    } else if (const stack_floor_type *fl = wpos->wz ? find_stack_floor(wpos) : nullptr) {
        height = fl->height;
        width = fl->width;
    }
    f.top = 1;
    f.left = 1;
    f.bottom = std::min(height, MAX_HGT) - 2;
    f.right = std::min(width, MAX_WID) - 2;
    if (f.y0 < f.top || f.y0 > f.bottom || f.x0 < f.left || f.x0 > f.right)
        return false;

    int depth = vault_depth(wpos);
    vault_level_flags(wpos, v, depth);

    int gates[8][2];
    for (auto &g : gates)
        g[0] = g[1] = -1;
    bool sealed = false;
    // The plan's floor and walls go straight to the floor being built.
    level_cave straight = gen_floor_mix_straight(wpos) ? gen_level_cave(wpos) : nullptr;
    auto inside = [&](int y, int x) {
        return y >= f.top && y <= f.bottom && x >= f.left && x <= f.right;
    };
    for (int r = 0; r < v->height; r++)
        for (int k = 0; k < v->width; k++) {
            char ch = map[r * v->width + k];
            int y, x;
            vault_grid_of(f, r, k, &y, &x);
            if (ch == ' ' || !inside(y, x))
                continue;
            vault_symbol(wpos, straight, y, x, ch, flags, Ind, gates, &sealed);
        }
    if (sealed)
        for (int r = 0; r < v->height; r++)
            for (int k = 0; k < v->width; k++) {
                int y, x;
                vault_grid_of(f, r, k, &y, &x);
                if (map[r * v->width + k] != ' ' && inside(y, x))
                    vault_bits(wpos, y, x, CELL_PERMANENT_VAULT);
            }
    return true;
}

bool build_vault_plan(const worldpos *wpos, int yc, int xc, int v_idx, int Ind)
{
    if (!wpos || !gen_level_cave(wpos))
        return false;
    const char *map = vault_plan_map(v_idx);
    if (!map)
        return false;
    const vault_plan_type *v = &v_info[v_idx];
    if (!(v->flags & VAULT_HIVES)) {
        build_plan_once(wpos, yc, xc, v, map, Ind);
        return true;
    }

    // A hive repeats downwards and to the right. Each copy is built once
    // however many neighbours reach it, so the copies stay within the level.
    int depth = vault_depth(wpos);
    int p = depth > 120 ? 60 : depth / 3 + 20;
    int rows = MAX_HGT / v->height + 1, cols = MAX_WID / v->width + 1;
    std::vector<uint8_t> seen((size_t)rows * cols, 0);
    std::vector<std::pair<int, int>> queue{{0, 0}};
    seen[0] = 1;
    for (size_t at = 0; at < queue.size(); at++) {
        int i = queue[at].first, j = queue[at].second;
        if (!build_plan_once(wpos, yc + i * v->height, xc + j * v->width, v, map, Ind))
            continue;
        auto offer = [&](int ni, int nj, int size) {
            if (rand_int(100) < p && rand_int(100) >= size && ni < rows && nj < cols &&
                !seen[(size_t)ni * cols + nj]) {
                seen[(size_t)ni * cols + nj] = 1;
                queue.push_back({ni, nj});
            }
        };
        offer(i + 1, j, v->height);
        offer(i, j + 1, v->width);
    }
    return true;
}

// The plans of the kind, in their order in the table: their count, and
// *plans pointed at their indices. While the game data holds still (a
// floor's making, which asks at each of its vault rooms) the table is sorted
// by kind once.
static int plans_of_kind(int kind, const int16_t **plans)
{
    static int16_t asked[MAX_V_IDX];
    static int16_t order[MAX_V_IDX];
    static int16_t start[257];
    static uint32_t sorted_serial = 0;
    static const vault_plan_type *sorted_table = nullptr;
    static int sorted_records = 0;
    const int records = std::min((int)v_head->max_records, MAX_V_IDX);
    const uint32_t serial = game_data_fixed_serial();
    if (!serial) {
        int n = 0;
        for (int i = 1; i < records; i++)
            if (v_info[i].vault_kind == kind)
                asked[n++] = (int16_t)i;
        *plans = asked;
        return n;
    }
    if (serial != sorted_serial || sorted_table != v_info || sorted_records != records) {
        int count[256] = {};
        for (int i = 1; i < records; i++)
            count[v_info[i].vault_kind]++;
        start[0] = 0;
        for (int k = 0; k < 256; k++)
            start[k + 1] = (int16_t)(start[k] + count[k]);
        int at[256];
        for (int k = 0; k < 256; k++)
            at[k] = start[k];
        for (int i = 1; i < records; i++)
            order[at[v_info[i].vault_kind]++] = (int16_t)i;
        sorted_serial = serial;
        sorted_table = v_info;
        sorted_records = records;
    }
    if (kind < 0 || kind > 255)
        return 0;
    *plans = order + start[kind];
    return start[kind + 1] - start[kind];
}

bool build_vault_room(const worldpos *wpos, int by, int bx, int kind, int Ind)
{
    if (!v_info || !v_head)
        return false;
    const int16_t *plans;
    int n = plans_of_kind(kind, &plans);
    if (!n)
        return false;
    int v_idx = plans[rand_int(n)];
    if (!vault_plan_map(v_idx))
        return false;
    const vault_plan_type *v = &v_info[v_idx];
    int yc, xc;
    if (!reserve_room_blocks(wpos, v->width, v->height, false, by, bx, &xc, &yc))
        return true;
    build_vault_plan(wpos, yc, xc, v_idx, Ind);
    return true;
}

// ---------------------------------------------------------------------------
// The fractal height map and its carving. The heights are kept here, apart
// from the level, so the rectangle may reach past the level's edge: only the
// grids on the level are ever written.

constexpr int HEIGHT_MAP_MAX = 254;
constexpr uint8_t HEIGHT_UNSET = 255;
constexpr int HEIGHT_ROW = HEIGHT_MAP_MAX + 1;

static struct {
    bool made;
    worldpos where;
    int yc, xc, xsize, ysize;
    // Heights and the carving's marks, a row of HEIGHT_ROW a map row.
    uint8_t h[HEIGHT_ROW * HEIGHT_ROW];
    uint8_t mark[HEIGHT_ROW * HEIGHT_ROW];
} hmap;

// The height of map grid (ly, lx).
static inline uint8_t &height_cell(int ly, int lx) { return hmap.h[ly * HEIGHT_ROW + lx]; }

static int clamp_map_size(int size) { return std::clamp(size, 4, HEIGHT_MAP_MAX) & ~1; }

int height_map_at(int dy, int dx)
{
    if (!hmap.made || dy < 0 || dx < 0 || dy > hmap.ysize || dx > hmap.xsize)
        return HEIGHT_UNSET;
    return height_cell(dy, dx);
}

static void set_height(int ly, int lx, int value, int cutoff)
{
    if (ly == 0 || lx == 0 || ly == hmap.ysize || lx == hmap.xsize)
        if (value <= cutoff)
            value = cutoff + 1;
    height_cell(ly, lx) = (uint8_t)std::clamp(value, 0, HEIGHT_MAP_MAX);
}

// The distinct grids a pass reaches along one axis, in the order the pass
// reaches them: positions start, start + step, ... up to max (in 1/256 of a
// grid), each taken to its grid and held inside 0 to size. Positions that
// fall on the grid of the one before add nothing, as every grid a pass
// reaches is set at its first visit; so each grid keeps its first position.
struct height_axis {
    int count = 0;
    int pos[HEIGHT_MAP_MAX + 1];
    int grid[HEIGHT_MAP_MAX + 1];
    height_axis(int start, int step, int max, int size)
    {
        for (int v = start; v <= max; v += step) {
            int g = std::clamp(v / 256, 0, size);
            if (count && grid[count - 1] == g)
                continue;
            if (count == (int)(sizeof pos / sizeof pos[0]))
                break;
            pos[count] = v;
            grid[count] = g;
            count++;
        }
    }
};

// rand_int(n) for a run of draws of one n through the steps given: the same
// value from the same steps, and 0 without a step for n of 1 or less.
struct height_draw {
    bool none;
    repeated_draw draw;
    explicit height_draw(int n) : none(n <= 1), draw(n <= 1 ? 2u : (uint32_t)n) {}
    template <class Step> int operator()(Step &step) const
    {
        return none ? 0 : (int)draw.draw_by(step);
    }
};

// The passes of the height map, their draws taken from `step`. Every grid
// of a row or column a pass walks is visited in the plain order; a row or
// column with no unset grid left is passed over whole, as each of its
// visits would find its grid set and draw nothing (the finer passes of a
// map wider than it is high meet whole rows and columns already set).
template <class Step>
static void height_map_passes(int xsize, int ysize, int grid_size, int roughness, int cutoff,
                              int m, Step step)
{
    static int16_t row_unset[HEIGHT_MAP_MAX + 1], col_unset[HEIGHT_MAP_MAX + 1];
    // The corners and the centre are set already.
    const int xh = xsize / 2, yh = ysize / 2;
    for (int ly = 0; ly <= ysize; ly++)
        row_unset[ly] = (int16_t)(xsize + 1 - (ly == 0 || ly == ysize ? 2 : ly == yh ? 1 : 0));
    for (int lx = 0; lx <= xsize; lx++)
        col_unset[lx] = (int16_t)(ysize + 1 - (lx == 0 || lx == xsize ? 2 : lx == xh ? 1 : 0));
    auto put = [&](int ly, int lx, int v) __attribute__((always_inline)) {
        set_height(ly, lx, v, cutoff);
        row_unset[ly]--;
        col_unset[lx]--;
    };
    // The lines of an axis that still hold an unset grid.
    auto open_lines = [](const height_axis &axis, const int16_t *unset, int *lines) {
        int n = 0;
        for (int k = 0; k < axis.count; k++)
            if (unset[axis.grid[k]])
                lines[n++] = k;
        return n;
    };
    static int lines[HEIGHT_MAP_MAX + 1];

    // Positions in 1/256 of a grid, so the steps halve evenly. Each pass
    // sets the grids it reaches that are still unset, in its order: the
    // midpoints of the rows, of the columns, then of the squares. A grid
    // that positions of either axis reach more than once is visited at its
    // first position only; the later visits find it set.
    int xs = xsize * 256, ys = ysize * 256;
    const int xmax = xsize * 256, ymax = ysize * 256;
    const height_draw any_height(m);
    auto gx = [&](int i) { return std::clamp(i / 256, 0, xsize); };
    auto gy = [&](int j) { return std::clamp(j / 256, 0, ysize); };
    for (;;) {
        int xhs = std::max(xs / 2, 1), yhs = std::max(ys / 2, 1);
        bool coarse = grid_size < xs / 512;
        const height_axis mid_x(xhs, xs, xmax, xsize), mid_y(yhs, ys, ymax, ysize);
        const height_axis on_x(0, xs, xmax, xsize), on_y(0, ys, ymax, ysize);
        const height_draw across(xs / 256), down(ys / 256);
        int n = open_lines(on_y, row_unset, lines);
        for (int a = 0; a < mid_x.count; a++) {
            int i = mid_x.pos[a], lx = mid_x.grid[a];
            if (!col_unset[lx])
                continue;
            int left = gx(i - xhs), right = gx(i + xhs);
            for (int k = 0; k < n; k++) {
                int ly = on_y.grid[lines[k]];
                if (height_cell(ly, lx) != HEIGHT_UNSET)
                    continue;
                int v = coarse ? any_height(step) + 1
                               : (height_cell(ly, left) + height_cell(ly, right)) / 2 +
                                     (across(step) - xs / 512 + 1) * roughness / 16;
                put(ly, lx, v);
            }
        }
        n = open_lines(on_x, col_unset, lines);
        for (int b = 0; b < mid_y.count; b++) {
            int j = mid_y.pos[b], ly = mid_y.grid[b];
            if (!row_unset[ly])
                continue;
            int up = gy(j - yhs), below = gy(j + yhs);
            for (int k = 0; k < n; k++) {
                int lx = on_x.grid[lines[k]];
                if (height_cell(ly, lx) != HEIGHT_UNSET)
                    continue;
                int v = coarse ? any_height(step) + 1
                               : (height_cell(up, lx) + height_cell(below, lx)) / 2 +
                                     (down(step) - ys / 512 + 1) * roughness / 16;
                put(ly, lx, v);
            }
        }
        n = open_lines(mid_y, row_unset, lines);
        for (int a = 0; a < mid_x.count; a++) {
            int i = mid_x.pos[a], lx = mid_x.grid[a];
            if (!col_unset[lx])
                continue;
            int left = gx(i - xhs), right = gx(i + xhs);
            for (int k = 0; k < n; k++) {
                int j = mid_y.pos[lines[k]], ly = mid_y.grid[lines[k]];
                if (height_cell(ly, lx) != HEIGHT_UNSET)
                    continue;
                int v;
                if (coarse) {
                    v = any_height(step) + 1;
                } else {
                    int c = gy(j - yhs), d = gy(j + yhs);
                    v = (height_cell(c, left) + height_cell(c, right) + height_cell(d, left) +
                         height_cell(d, right)) /
                            4 +
                        roughness * ((across(step) - xs / 512 + 1) * 22 / 256);
                }
                put(ly, lx, v);
            }
        }
        bool last = xs / 256 < 2 && ys / 256 < 2;
        xs = xhs;
        ys = yhs;
        if (last)
            break;
    }
}

bool make_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int grid_size,
                     int roughness, int cutoff)
{
    hmap.made = false;
    level_cave cave = wpos ? gen_level_cave(wpos) : nullptr;
    if (!cave)
        return false;
    xsize = clamp_map_size(xsize);
    ysize = clamp_map_size(ysize);
    int xh = xsize / 2, yh = ysize / 2, m = std::max(xsize, ysize);
    hmap.where = *wpos;
    hmap.yc = yc;
    hmap.xc = xc;
    hmap.xsize = xsize;
    hmap.ysize = ysize;
    for (int ly = 0; ly <= ysize; ly++)
        std::memset(hmap.h + ly * HEIGHT_ROW, HEIGHT_UNSET, (size_t)xsize + 1);
    // The rectangle's grids on the level leave any vault.
    const gen_rect on = gen_level_rect();
    const int y_lo = std::max(on.y_lo, yc - yh), y_hi = std::min(on.y_hi, yc - yh + ysize);
    const int x_lo = std::max(on.x_lo, xc - xh), x_hi = std::min(on.x_hi, xc - xh + xsize);
    for (int y = y_lo; y <= y_hi; y++)
        for (int x = x_lo; x <= x_hi; x++)
            cave[y][x].info &= (uint16_t)~CELL_VAULT;
    hmap.made = true;
    for (int ly : {0, ysize})
        for (int lx : {0, xsize})
            set_height(ly, lx, m <= cutoff ? cutoff + 1 : m, cutoff);
    height_cell(yh, xh) = 0;

    // No other draw comes while the passes run: in the table mode they step
    // the generator through a run of their own.
    if (Rand_quick) {
        height_map_passes(xsize, ysize, grid_size, roughness, cutoff, m,
                          [] { return rand_step(); });
    } else {
        rand_table_run run;
        height_map_passes(xsize, ysize, grid_size, roughness, cutoff, m,
                          [&run] { return run.step(); });
    }
    return true;
}

// The carving's marks. EDGE_UNSEEN: a grid of the rectangle's edge the flood
// has not reached (to the carving, unmarked); the flood marks it MARK_EDGE
// when it does.
enum : uint8_t { UNMARKED = 0, MARK_FLOOR = 1, MARK_WALL = 2, MARK_EDGE = 3, EDGE_UNSEEN = 4 };

// The carving on the floor being built, its features laid straight, with its
// marks laid for the edge and the grids off the level; true when it carved.
// The flood marks the grids and draws each floor grid's feature when it
// reaches it, keeping the feature in the map in place of the height it has
// read (no later step reads that height); the pass then gives each grid of
// the rectangle's part on the level its feature, a row at a time. The walls
// the flood meets take their feature in the pass, as every grid there does,
// so the flood lays none. The draws are those of the carving grid by grid,
// in its order, taken from `step`.
template <class Step>
static bool carve_straight(level_cave cave, int y1, int x1, int xsize, int ysize, int cutoff,
                           bool light, bool room, int ly_lo, int ly_hi, int lx_lo, int lx_hi,
                           Step step)
{
    constexpr int S = HEIGHT_ROW;
    uint8_t *mark = hmap.mark;
    uint8_t *h = hmap.h;
    // The flood from the centre, walked with a list of its own (a whole cave
    // level is far too many grids for the call stack), each grid by its
    // place in the map.
    static uint16_t stack[S * S];
    int top = 0, count = 0;
    auto visit = [&](int i) __attribute__((always_inline)) {
        uint8_t &mk = mark[i];
        if (mk != UNMARKED) {
            if (mk == EDGE_UNSEEN)
                mk = MARK_EDGE;
            return;
        }
        if (h[i] > cutoff) {
            mk = MARK_WALL;
            return;
        }
        mk = MARK_FLOOR;
        h[i] = (uint8_t)floor_feature_mix[rand_below(100, step)];
        count++;
        stack[top++] = (uint16_t)i;
    };
    visit((ysize / 2) * S + xsize / 2);
    while (top > 0) {
        // The eight neighbours row by row, as the flood has always met them.
        int i = stack[--top];
        visit(i - S - 1);
        visit(i - S);
        visit(i - S + 1);
        visit(i - 1);
        visit(i + 1);
        visit(i + S - 1);
        visit(i + S);
        visit(i + S + 1);
    }

    const uint16_t glow = light ? CELL_GLOW : 0;
    const bool carved = count > 9;
    const uint8_t wall = outer_wall_feature;
    auto fill = [&]() __attribute__((always_inline)) {
        return (uint8_t)fill_feature_mix[rand_below(100, step)];
    };
    uint8_t feats[S];
    for (int ly = ly_lo; ly <= ly_hi; ly++) {
        grid_cell_type *row = cave[y1 + ly];
        const uint8_t *mrow = mark + ly * S, *frow = h + ly * S;
        for (int lx = lx_lo; lx <= lx_hi; lx++) {
            uint16_t &info = row[x1 + lx].info;
            uint8_t mk = mrow[lx];
            uint8_t f;
            if (!carved) {
                f = fill();
                info &= (uint16_t)~(CELL_VAULT | CELL_ROOM);
            } else if (mk == UNMARKED || mk == EDGE_UNSEEN) {
                f = fill();
                info &= (uint16_t)~(CELL_VAULT | CELL_ROOM);
            } else if (mk != MARK_FLOOR) {
                // A wall the flood met, or the edge it reached (no floor grid
                // lies on the edge).
                if (room) {
                    f = wall;
                    info = (uint16_t)((info & ~CELL_VAULT) | CELL_ROOM | glow);
                } else {
                    f = fill();
                    info = (uint16_t)((info & ~(CELL_VAULT | CELL_ROOM)) | glow);
                }
            } else {
                f = frow[lx];
                info = (uint16_t)((info & ~CELL_VAULT) | glow | (room ? CELL_ROOM : 0));
            }
            feats[lx - lx_lo] = f;
        }
        if (lx_lo <= lx_hi)
            set_grid_row_features(cave, y1 + ly, x1 + lx_lo, lx_hi - lx_lo + 1, feats);
    }
    return carved;
}

bool carve_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int cutoff,
                      bool light, bool room)
{
    xsize = clamp_map_size(xsize);
    ysize = clamp_map_size(ysize);
    level_cave cave = wpos ? gen_level_cave(wpos) : nullptr;
    if (!hmap.made || !cave || !(hmap.where == *wpos) || hmap.yc != yc || hmap.xc != xc ||
        hmap.xsize != xsize || hmap.ysize != ysize)
        return false;
    hmap.made = false;
    int xh = xsize / 2, yh = ysize / 2;
    int y1 = yc - yh, x1 = xc - xh;
    // The marks are laid before the flood: the edge, and the grids off the
    // level, which hold the flood back like walls.
    // The level's part of the rectangle: rows ly_lo to ly_hi, columns lx_lo
    // to lx_hi (none when a bound passes the other).
    const gen_rect on = gen_level_rect();
    const int ly_lo = std::max(0, on.y_lo - y1), ly_hi = std::min(ysize, on.y_hi - y1);
    const int lx_lo = std::max(0, on.x_lo - x1), lx_hi = std::min(xsize, on.x_hi - x1);
    for (int ly = 0; ly <= ysize; ly++) {
        uint8_t *mk = hmap.mark + ly * HEIGHT_ROW;
        if (ly == 0 || ly == ysize) {
            std::memset(mk, EDGE_UNSEEN, (size_t)xsize + 1);
            continue;
        }
        std::memset(mk + 1, MARK_WALL, (size_t)xsize - 1);
        mk[0] = mk[xsize] = EDGE_UNSEEN;
        int from = std::max(lx_lo, 1), to = std::min(lx_hi, xsize - 1);
        if (ly >= ly_lo && ly <= ly_hi && from <= to)
            std::memset(mk + from, UNMARKED, (size_t)(to - from + 1));
    }

    // On the floor being built the features are laid straight, unless one
    // would need cave_set_feat's own rules (a glyph, a feature outside the
    // table).
    auto plain_mix = [](const int16_t *mix) {
        return std::all_of(mix, mix + 100, [](int16_t f) {
            return f >= 0 && f < WORLD_FEATURE_COUNT && f != FEAT_GLYPH;
        });
    };
    const bool straight = generating_level && gen_scratch && gen_scratch->cave == cave &&
                          gen_scratch->wpos == *wpos && outer_wall_feature != FEAT_GLYPH &&
                          plain_mix(floor_feature_mix) && plain_mix(fill_feature_mix);
    if (straight) {
        // No other draw comes while it runs: in the table mode it steps the
        // generator through a run of its own.
        if (Rand_quick)
            return carve_straight(cave, y1, x1, xsize, ysize, cutoff, light, room, ly_lo, ly_hi,
                                  lx_lo, lx_hi, [] { return rand_step(); });
        rand_table_run run;
        return carve_straight(cave, y1, x1, xsize, ysize, cutoff, light, room, ly_lo, ly_hi, lx_lo,
                              lx_hi, [&run] { return run.step(); });
    }
    auto lay = [&](int y, int x, int feat) { gen_cave_set_feat(wpos, y, x, feat); };
    auto lay_floor = [&](int y, int x) { place_random_floor(wpos, y, x); };
    auto lay_fill = [&](int y, int x) { gen_cave_set_feat(wpos, y, x, random_fill_feature()); };

    // The flood from the centre, walked with a list of its own: a whole cave
    // level is far too many grids for the call stack.
    static gen_coord stack[(HEIGHT_MAP_MAX + 1) * (HEIGHT_MAP_MAX + 1)];
    int top = 0, count = 0;
    auto visit = [&](int ly, int lx) __attribute__((always_inline)) {
        uint8_t &mk = hmap.mark[ly * HEIGHT_ROW + lx];
        if (mk != UNMARKED) {
            if (mk == EDGE_UNSEEN)
                mk = MARK_EDGE;
            return;
        }
        int y = y1 + ly, x = x1 + lx;
        if (height_cell(ly, lx) > cutoff) {
            mk = MARK_WALL;
            lay(y, x, outer_wall_feature);
            return;
        }
        mk = MARK_FLOOR;
        lay_floor(y, x);
        count++;
        stack[top++] = gen_coord{(uint8_t)ly, (uint8_t)lx};
    };
    visit(yh, xh);
    while (top > 0) {
        gen_coord g = stack[--top];
        // The eight neighbours row by row, as the flood has always met them
        // (the grid itself, in the middle, is marked already).
        int ly = g.y, lx = g.x;
        visit(ly - 1, lx - 1);
        visit(ly - 1, lx);
        visit(ly - 1, lx + 1);
        visit(ly, lx - 1);
        visit(ly, lx + 1);
        visit(ly + 1, lx - 1);
        visit(ly + 1, lx);
        visit(ly + 1, lx + 1);
    }

    uint16_t glow = light ? CELL_GLOW : 0;
    bool carved = count > 9;
    // Row by row over the rectangle's part on the level, each grid read and
    // written in place.
    for (int ly = ly_lo; ly <= ly_hi; ly++) {
        int y = y1 + ly;
        for (int lx = lx_lo; lx <= lx_hi; lx++) {
            int x = x1 + lx;
            grid_cell_type &c = cave[y][x];
            uint8_t mk = hmap.mark[ly * HEIGHT_ROW + lx];
            if (mk == EDGE_UNSEEN)
                mk = UNMARKED;
            bool edge = ly == 0 || lx == 0 || ly == ysize || lx == xsize;
            if (!carved) {
                lay_fill(y, x);
                c.info &= (uint16_t)~(CELL_VAULT | CELL_ROOM);
                continue;
            }
            c.info &= (uint16_t)~CELL_VAULT;
            if (mk == UNMARKED) {
                lay_fill(y, x);
                c.info &= (uint16_t)~CELL_ROOM;
            } else if (edge || mk == MARK_WALL) {
                if (room) {
                    lay(y, x, outer_wall_feature);
                    c.info |= (uint16_t)(CELL_ROOM | glow);
                } else {
                    lay_fill(y, x);
                    c.info = (uint16_t)((c.info & ~CELL_ROOM) | glow);
                }
            } else {
                c.info |= (uint16_t)(glow | (room ? CELL_ROOM : 0));
            }
        }
    }
    return carved;
}

// Height maps with fresh roughness and cut-off until one carves; the bound
// leaves the rectangle as rock. True when it carved.
static bool carve_cavern(const worldpos *wpos, int yc, int xc, int xsize, int ysize,
                         bool fractal_room, bool light)
{
    constexpr int CARVE_TRIES = 20;
    for (int t = 0; t < CARVE_TRIES; t++) {
        int grid = fractal_room ? 1 << (rand_int(4) + 1) : rand_int(4) ^ 2;
        int rough = (rand_int(8) + 1) * (rand_int(4) + 1);
        int cutoff = rand_int(xsize / 4) + rand_int(ysize / 4) + rand_int(xsize / 4) +
                     rand_int(ysize / 4) + 4;
        if (make_height_map(wpos, yc, xc, xsize, ysize, grid, rough, cutoff) &&
            carve_height_map(wpos, yc, xc, xsize, ysize, cutoff, light, true))
            return true;
    }
    server_log("Level (%d,%d,%d): the cavern at (%d,%d) could not be carved; it stays rock.\n",
               wpos->wx, wpos->wy, wpos->wz, yc, xc);
    return false;
}

void build_fractal_cave_room(const worldpos *wpos, int by, int bx, int Ind)
{
    (void)Ind;
    if (!gen_scratch)
        return;
    int xsize = 2 * rand_int(22) + 8, ysize = 2 * rand_int(15) + 8;
    int yc, xc;
    if (!reserve_room_blocks(wpos, xsize + 1, ysize + 1, false, by, bx, &xc, &yc))
        return;
    bool light = rand_int(25) + 1 >= gen_scratch->depth;
    carve_cavern(wpos, yc, xc, xsize, ysize, true, light);
}

// ---------------------------------------------------------------------------
// Random vaults

void pierce_vault_wall(const worldpos *wpos, int x, int y)
{
    if (!vault_cell(wpos, y, x) || vault_feature(wpos, y, x) != outer_wall_feature)
        return;
    auto outer = [&](int gy, int gx) { return vault_feature(wpos, gy, gx) == outer_wall_feature; };
    if (vault_is_floor(wpos, y - 1, x) && vault_is_floor(wpos, y + 1, x) && outer(y, x - 1) &&
        outer(y, x + 1)) {
        make_secret_door(wpos, y, x);
        vault_fill(wpos, y, x - 1);
        vault_fill(wpos, y, x + 1);
    }
    if (outer(y - 1, x) && outer(y + 1, x) && vault_is_floor(wpos, y, x - 1) &&
        vault_is_floor(wpos, y, x + 1)) {
        make_secret_door(wpos, y, x);
        vault_fill(wpos, y - 1, x);
        vault_fill(wpos, y + 1, x);
    }
}

void fill_vault_contents(const worldpos *wpos, int x1, int x2, int y1, int y2, int difficulty,
                         int Ind)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    int d = std::max(1, (x2 - x1) + (y2 - y1));
    int depth = vault_depth(wpos);
    int cy = (y1 + y2) / 2, cx = (x1 + x2) / 2;
    auto monster = [&](int y, int x, int plus) {
        int16_t saved = spawn_level;
        spawn_level = (int16_t)(depth + plus);
        place_level_monster(wpos, y, x, true, true);
        spawn_level = saved;
    };
    auto object = [&](int y, int x, int plus, bool good) {
        int16_t saved = object_generation_level;
        object_generation_level = (int16_t)(depth + plus);
        place_random_object(wpos, y, x, good, false, false, !gen_player_is_winner(Ind),
                            default_item_theme, 0, 0);
        object_generation_level = saved;
    };
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            grid_cell_type *c = vault_cell(wpos, y, x);
            if (!c || (!gen_feat_is(c->feature, FF_FLOOR) && c->feature != FEAT_DEEP_WATER))
                continue;
            int h = approx_distance(cy, cx, y, x) * 100 / d;
            int v = rand_int(100) - 3 * difficulty + 1 > 50 ? 20
                                                            : h + rand_int(10) - difficulty + 1;
            if (v < 0) {
                monster(y, x, 40);
                object(y, x, 20, true);
            } else if (v <= 4) {
                monster(y, x, 20);
                object(y, x, 10, true);
            } else if (v < 10) {
                monster(y, x, 9);
            } else if (v <= 16) {
            } else if (v <= 22) {
                if (rand_int(100) < 25)
                    object(y, x, 0, false);
                if (rand_int(100) <= 74)
                    place_random_trap(wpos, y, x);
            } else if (v <= 29) {
                monster(y, x, 5);
                place_random_trap(wpos, y, x);
            } else if (v <= 39) {
                if (rand_int(100) < 50)
                    monster(y, x, 3);
                if (rand_int(100) <= 49)
                    object(y, x, 7, false);
            } else if (v <= 49) {
                place_random_trap(wpos, y, x);
            } else if (rand_int(100) <= 19) {
                monster(y, x, 0);
            } else if (rand_int(100) > 49) {
                if (rand_int(100) <= 49)
                    object(y, x, 0, false);
            } else {
                place_random_trap(wpos, y, x);
            }
        }
}

static void vault_rect_feat(const worldpos *wpos, int y1, int x1, int y2, int x2, int feat)
{
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            vault_set_feat(wpos, y, x, feat);
}

void divide_room_recursively(const worldpos *wpos, int x1, int y1, int x2, int y2, int depth)
{
    // Each turn of the loop shrinks the rectangle or ends the call, and every
    // recursion works on a strip of it.
    for (int guard = 0; guard < 256; guard++) {
        if (x2 < x1 || y2 < y1)
            return;
        int m = x2 - x1, n = y2 - y1;
        bool inner = false;
        if (depth > 2 || m <= 12 || n <= 12) {
            if (depth <= 9 && m < 8 && n < 8 && rand_int(10) + 1 > 2) {
                inner = true;
            } else {
                int k = rand_int(depth <= 9 ? 2 : 3);
                if (k == 0) {
                    if (m < 3) {
                        vault_rect_feat(wpos, y1, x1, y2 - 1, x2 - 1, inner_wall_feature);
                        return;
                    }
                    int v = rand_int(m - 2);
                    divide_room_recursively(wpos, x1, y1, x1 + v + 2, y2, depth - 2);
                    x1 += v + 3;
                    depth -= 2;
                    continue;
                }
                if (k == 1) {
                    if (n < 3) {
                        vault_rect_feat(wpos, y1, x1, y2 - 1, x2 - 1, inner_wall_feature);
                        return;
                    }
                    int v = rand_int(n - 2);
                    divide_room_recursively(wpos, x1, y1, x2, y1 + v + 2, depth - 2);
                    y1 += v + 3;
                    depth -= 2;
                    continue;
                }
                inner = true;
            }
        } else {
            for (int x = x1; x <= x2; x++) {
                vault_set_feat(wpos, y1, x, outer_wall_feature);
                vault_set_feat(wpos, y2, x, outer_wall_feature);
            }
            for (int y = y1; y <= y2; y++) {
                vault_set_feat(wpos, y, x1, outer_wall_feature);
                vault_set_feat(wpos, y, x2, outer_wall_feature);
            }
            if (rand_int(2) != 0) {
                int x = x1 + 1 + rand_int(m);
                vault_floor(wpos, y1, x);
                vault_floor(wpos, y2, x);
            } else {
                int y = y1 + 1 + rand_int(n);
                vault_floor(wpos, y, x1);
                vault_floor(wpos, y, x2);
            }
            int p = rand_int(n / 3), q = rand_int(n / 3), u = rand_int(m / 3), w = rand_int(m / 3);
            divide_room_recursively(wpos, x1 + 1, y1 + 1, x2 - 1, y1 + p + 1, depth + 1);
            divide_room_recursively(wpos, x1 + 1, y2 - q - 1, x2 - 1, y2, depth + 1);
            divide_room_recursively(wpos, x1 + 1, y1 + p + 2, x1 + u + 1, y2 - q - 2, depth + 3);
            divide_room_recursively(wpos, x2 - w - 1, y1 + p + 2, x2 - 1, y2 - q - 2, depth + 3);
            x1 += u + 1;
            y1 += p + 1;
            x2 -= w + 1;
            y2 -= q + 1;
            depth += 2;
            inner = true;
            if (x2 < x1 || y2 < y1)
                return;
            m = x2 - x1;
            n = y2 - y1;
        }
        if (!inner)
            continue;
        if (m < 3 || n < 3) {
            vault_rect_feat(wpos, y1, x1, y2, x2, inner_wall_feature);
            return;
        }
        for (int x = x1 + 1; x <= x2 - 1; x++) {
            vault_set_feat(wpos, y1 + 1, x, inner_wall_feature);
            vault_set_feat(wpos, y2 - 1, x, inner_wall_feature);
        }
        for (int y = y1 + 1; y <= y2 - 1; y++) {
            vault_set_feat(wpos, y, x1 + 1, inner_wall_feature);
            vault_set_feat(wpos, y, x2 - 1, inner_wall_feature);
        }
        int door_y = y1 + 2 + rand_int(n - 3);
        vault_floor(wpos, door_y, rand_int(2) ? x2 - 1 : x1 + 1);
        x1 += 2;
        y1 += 2;
        x2 -= 2;
        y2 -= 2;
        depth += 3;
    }
    server_log("A divided vault stopped dividing after 256 turns.\n");
}

static void vault_bubbles(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    int x1 = xc - xsize / 2, y1 = yc - ysize / 2;
    int x2 = x1 + xsize - 1, y2 = y1 + ysize - 1;
    constexpr int SEEDS = 10;
    int sy[SEEDS], sx[SEEDS];
    for (int i = 0; i < SEEDS; i++) {
        bool placed = false;
        for (int t = 0; t < 2000 && !placed; t++) {
            sx[i] = x1 + rand_int(xsize - 3) + 2;
            sy[i] = y1 + rand_int(ysize - 3) + 2;
            placed = true;
            for (int j = 0; j < i; j++)
                if (sx[j] == sx[i] || sy[j] == sy[i])
                    placed = false;
        }
        if (!placed) {
            server_log("A bubble vault found no room for its seed %d; it is left unbuilt.\n", i);
            return;
        }
    }
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            if (!vault_cell(wpos, y, x))
                continue;
            vault_bits(wpos, y, x, CELL_VAULT | CELL_ROOM);
            if (y == y1 || y == y2 || x == x1 || x == x2) {
                vault_set_feat(wpos, y, x, outer_wall_feature);
                continue;
            }
            int near1 = 1 << 20, near2 = 1 << 20;
            for (int i = 0; i < SEEDS; i++) {
                int dd = approx_distance(y, x, sy[i], sx[i]);
                if (dd < near1) {
                    near2 = near1;
                    near1 = dd;
                } else if (dd < near2) {
                    near2 = dd;
                }
            }
            if (near2 - near1 < 3 && near1 > 2)
                vault_fill(wpos, y, x);
            else
                vault_floor(wpos, y, x);
        }
    for (int i = 0; i < 500; i++)
        pierce_vault_wall(wpos, x1 + rand_int(xsize - 3) + 2, y1 + rand_int(ysize - 3) + 2);
    fill_vault_contents(wpos, x1 + 1, x2 - 1, y1 + 1, y2 - 1, rand_int(5) + 1, Ind);
}

static void vault_rooms(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    int x1 = xc - xsize / 2, y1 = yc - ysize / 2;
    int x2 = x1 + xsize, y2 = y1 + ysize;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            vault_set_feat(wpos, y, x, outer_wall_feature);
            vault_bits(wpos, y, x, 0, CELL_VAULT);
        }
    for (int t = 0; t < 10; t++) {
        int ax = 2 * rand_int(xsize / 2) + 2, bx = 2 * rand_int(xsize / 2) + 2;
        int ay = 2 * rand_int(ysize / 2) + 2, by = 2 * rand_int(ysize / 2) + 2;
        if (ax == bx || ay == by)
            continue;
        int rx1 = x1 + std::min(ax, bx), rx2 = x1 + std::max(ax, bx);
        int ry1 = y1 + std::min(ay, by), ry2 = y1 + std::max(ay, by);
        for (int y = ry1; y <= ry2; y++)
            for (int x = rx1; x <= rx2; x++) {
                if (y == ry1 || y == ry2 || x == rx1 || x == rx2)
                    vault_set_feat(wpos, y, x, outer_wall_feature);
                else if (vault_feature(wpos, y, x) == outer_wall_feature)
                    vault_floor(wpos, y, x);
                vault_bits(wpos, y, x, CELL_VAULT | CELL_ROOM);
            }
    }
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            grid_cell_type *c = vault_cell(wpos, y, x);
            if (c && c->feature == outer_wall_feature && !(c->info & CELL_VAULT))
                vault_fill(wpos, y, x);
        }
    for (int i = 0; i < 500; i++)
        pierce_vault_wall(wpos, x1 + rand_int(xsize - 2) + 2, y1 + rand_int(ysize - 2) + 2);
    fill_vault_contents(wpos, x1, x2, y1, y2, rand_int(5) + 6, Ind);
}

static void vault_cave(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    int xs = (xsize / 2) * 2, ys = (ysize / 2) * 2;
    if (!carve_cavern(wpos, yc, xc, xs, ys, false, false))
        return;
    int x1 = xc - xs / 2, x2 = xc + xs / 2, y1 = yc - ys / 2, y2 = yc + ys / 2;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            vault_bits(wpos, y, x, CELL_VAULT);
    fill_vault_contents(wpos, x1, x2, y1, y2, rand_int(5) + 1, Ind);
}

// Carves a maze into the inside of the rectangle from a random cell.
static void vault_maze_inside(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    static int32_t visited[(MAX_HGT / 2 + 1) * (MAX_WID / 2 + 1)];
    int rows = (y2 - y1 - 2) / 2 + 1, cols = (x2 - x1 - 2) / 2 + 1;
    if (rows < 1 || cols < 1 || rows * cols > (int)(sizeof visited / sizeof visited[0]))
        return;
    std::memset(visited, 0, sizeof(int32_t) * (size_t)(rows * cols));
    carve_vault_maze(wpos, y1 + 1, x1 + 1, y2 - 1, x2 - 1, rand_int(rows * cols), rand_int(4),
                     visited);
}

static void vault_maze(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    bool light = rand_int(25) + 1 >= vault_depth(wpos);
    int x1 = xc - xsize / 2, x2 = xc + xsize / 2, y1 = yc - ysize / 2, y2 = yc + ysize / 2;
    uint16_t bits = (uint16_t)(CELL_VAULT | CELL_ROOM | (light ? CELL_GLOW : 0));
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            bool edge = y == y1 || y == y2 || x == x1 || x == x2;
            vault_set_feat(wpos, y, x, edge ? outer_wall_feature : inner_wall_feature);
            vault_bits(wpos, y, x, bits);
        }
    vault_maze_inside(wpos, y1, x1, y2, x2);
    fill_vault_contents(wpos, x1 + 1, x2 - 1, y1 + 1, y2 - 1, rand_int(5) + 1, Ind);
}

static void vault_permanent_maze(const worldpos *wpos, int yc, int xc, int xsize, int ysize,
                                 int Ind)
{
    int x1 = xc - xsize / 2, x2 = xc + xsize / 2, y1 = yc - ysize / 2, y2 = yc + ysize / 2;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            vault_set_feat(wpos, y, x, FEAT_PERM_MAZE);
            vault_bits(wpos, y, x, CELL_PERMANENT_VAULT | CELL_VAULT | CELL_ROOM);
        }
    vault_maze_inside(wpos, y1, x1, y2, x2);
    for (int y = y1 + 1; y <= y2 - 1; y++)
        for (int x = x1 + 1; x <= x2 - 1; x++)
            if (((y - y1 - 1) + (x - x1 - 1)) % 2 == 1 && vault_is_floor(wpos, y, x))
                vault_set_feat(wpos, y, x, inner_wall_feature);
    int xh = xsize / 2, yh = ysize / 2;
    if (rand_int(2) != 0) {
        int x = x1 + 1 + rand_int(xh - 1) + (xh - 1) / 2 + 1;
        vault_set_feat(wpos, y1, x, outer_wall_feature);
        vault_set_feat(wpos, y2, x, outer_wall_feature);
    } else {
        int y = y1 + 1 + rand_int(yh - 1) + (yh - 1) / 2 + 1;
        vault_set_feat(wpos, y, x1, outer_wall_feature);
        vault_set_feat(wpos, y, x2, outer_wall_feature);
    }
    fill_vault_contents(wpos, x1 + 1, x2 - 1, y1 + 1, y2 - 1, 10, Ind);
}

static void vault_divided(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    int x1 = xc - xsize / 2, x2 = xc + xsize / 2, y1 = yc - ysize / 2, y2 = yc + ysize / 2;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            vault_floor(wpos, y, x);
            vault_bits(wpos, y, x, CELL_VAULT | CELL_ROOM);
        }
    divide_room_recursively(wpos, x1 + 1, y1 + 1, x2 - 1, y2 - 1, rand_int(5) + 1);
    fill_vault_contents(wpos, x1, x2, y1, y2, rand_int(3) + 1, Ind);
}

static void vault_shaped(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int Ind)
{
    int w = std::min(xsize, ysize) / 2;
    int s1 = rand_int(32) - 15, s2 = rand_int(16) + 1, s3 = rand_int(32) + 1,
        s4 = rand_int(32) - 15;
    auto dist = [&](int y, int x) { return shape_distance(y - yc, x - xc, s1, s2, s3, s4); };
    for (int y = yc - w; y <= yc + w; y++)
        for (int x = xc - w; x <= xc + w; x++) {
            grid_cell_type *c = vault_cell(wpos, y, x);
            if (!c)
                continue;
            c->info = (uint16_t)((c->info | CELL_VAULT) & ~CELL_ROOM);
            if (dist(y, x) > w - 1)
                set_grid_feature(find_level_cave(wpos), y, x, FEAT_GRANITE);
            else
                place_random_floor(wpos, y, x);
        }
    for (int i = -w; i <= w; i++) {
        vault_set_feat(wpos, yc - w, xc + i, outer_wall_feature);
        vault_set_feat(wpos, yc + w, xc + i, outer_wall_feature);
        vault_set_feat(wpos, yc + i, xc - w, outer_wall_feature);
        vault_set_feat(wpos, yc + i, xc + w, outer_wall_feature);
    }
    mark_room_flood(wpos, xc, yc, false, xc - w - 1, yc - w - 1, xc + w + 1, yc + w + 1);
    for (int y = yc - w; y <= yc + w; y++)
        for (int x = xc - w; x <= xc + w; x++)
            if (dist(y, x) == w / 2)
                vault_set_feat(wpos, y, x, inner_wall_feature);
    for (int i = -w; i <= w; i++) {
        vault_set_feat(wpos, yc, xc + i, inner_wall_feature);
        vault_set_feat(wpos, yc + i, xc, inner_wall_feature);
    }
    vault_rect_feat(wpos, yc - 1, xc - 1, yc + 1, xc + 1, inner_wall_feature);
    vault_floor(wpos, yc, xc);
    int q = (w - 2) / 4 + 1;
    for (int s = -1; s <= 1; s += 2) {
        pierce_vault_wall(wpos, xc + s * q, yc);
        pierce_vault_wall(wpos, xc + s * (w / 2 + q), yc);
        pierce_vault_wall(wpos, xc, yc + s * q);
        pierce_vault_wall(wpos, xc, yc + s * (w / 2 + q));
    }
    fill_vault_contents(wpos, xc - w, xc + w, yc - w, yc + w, rand_int(3) + 4, Ind);
}

void build_random_vault(const worldpos *wpos, int by, int bx, int Ind)
{
    if (!gen_scratch)
        return;
    int xsize = rand_int(22) + 23, ysize = rand_int(11) + 12;
    int yc, xc;
    if (!reserve_room_blocks(wpos, xsize + 1, ysize + 1, false, by, bx, &xc, &yc))
        return;
    typedef void (*vault_builder)(const worldpos *, int, int, int, int, int);
    static const vault_builder builders[8] = {vault_bubbles, vault_rooms,   vault_cave,
                                              vault_maze,    vault_permanent_maze,
                                              vault_divided, vault_shaped,  nullptr};
    vault_builder b = builders[rand_int(8)];
    if (b)
        b(wpos, yc, xc, xsize, ysize, Ind);
}
