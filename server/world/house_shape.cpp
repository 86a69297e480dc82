/*
 * Turns a house's shape, a rectangle or a closed outline of steps, into the grids it covers and
 * does one job on them, chosen by mode: fill, clear, check, search, or exchange with a file.
 * walk_house_area finds the level's grids and picks the walker for the shape. The outline walker
 * draws the steps on a map of its own, floods the outside and works on what is left.
 * wild_add_uhouse builds a house in a fixed order of walls, inside and door, because a later stage
 * may write over an earlier one.
 */
#include "world/house_shape.h"

#include "cmd/house_door.h"
#include "core/log.h"
#include "object/house.h"
#include "object/object.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Takes the head of the list until none is left, relying on delete_object_index to unlink it. The
// guard ends the loop after MAX_O_IDX rounds should the head stay in place.
void delete_objects_on(grid_cell_type *c)
{
    for (int guard = 0; c->first_object > 0 && guard < MAX_O_IDX; guard++)
        delete_object_index(c->first_object, true);
}

// With HF_NO_FLOOR the terrain already there is kept, but the grid is still marked as vault and
// room.
void fill_interior(const house_type *h, level_cave cave, int gy, int gx)
{
    grid_cell_type *c = &cave[gy][gx];
    if (!(h->flags & HF_NO_FLOOR))
        set_grid_feature(cave, gy, gx, FEAT_FLOOR);
    c->info |= CELL_VAULT | CELL_ROOM;
    if (h->flags & HF_JAIL)
        c->info |= CELL_JAIL;
}

// A grid takes one byte, or three when the first is FEAT_HOUSE_DOOR: the feature, then the key
// code with its high byte first, so code 0x1234 gives 25, 18, 52. An open door with a key record
// is stored as closed. A closed door without one writes two zeros, because read_interior_grid
// expects two bytes after that feature.
void write_interior_grid(FILE *f, grid_cell_type *c)
{
    int feat = c->feature;
    const grid_special_type *key = find_grid_special(c, SPECIAL_KEY_DOOR);
    if ((feat == FEAT_HOUSE_DOOR_OPEN || feat == FEAT_HOUSE_DOOR) && key) {
        uint16_t code = key_door_code(key);
        std::fputc(FEAT_HOUSE_DOOR, f);
        std::fputc(code >> 8, f);
        std::fputc(code & 0xFF, f);
    } else if (feat == FEAT_HOUSE_DOOR) {
        std::fputc(FEAT_HOUSE_DOOR, f);
        std::fputc(0, f);
        std::fputc(0, f);
    } else {
        std::fputc(feat, f);
    }
}

// False once the file has ended: the grids not yet read keep what the level's
// generation gave them instead of taking the end-of-file code as terrain.
bool read_interior_grid(FILE *f, level_cave cave, int gy, int gx)
{
    grid_cell_type *c = &cave[gy][gx];
    int feat = std::fgetc(f);
    if (feat == EOF)
        return false;
    // The code is read before the grid is touched, so a door cut off by the end of the file leaves
    // its grid unchanged.
    int hi = 0, lo = 0;
    if (feat == FEAT_HOUSE_DOOR) {
        hi = std::fgetc(f);
        lo = std::fgetc(f);
        if (hi == EOF || lo == EOF)
            return false;
    }
    set_grid_feature(cave, gy, gx, feat);
    // Grids that block sight or are remembered whenever seen lose the room mark that fill_interior
    // gave them.
    if (!feature_lets_sight_pass(feat) || feature_has_flag(feat, FF_REMEMBER))
        c->info &= (uint16_t)~CELL_ROOM;
    if (feat == FEAT_HOUSE_DOOR) {
        uint16_t code = (uint16_t)((hi << 8) | lo);
        grid_special_type *key = find_grid_special(c, SPECIAL_KEY_DOOR);
        // A door stored with the code 0 had no key: it stays a plain door.
        if (!key && code)
            key = add_grid_special(c, SPECIAL_KEY_DOOR);
        if (key)
            set_key_door_code(key, code);
    }
    return true;
}

// The check of a new house at one of its grids: the wall is cleared to dirt
// for the builder; false when the inside holds another house's door.
bool check_house_cell(const house_type *h, level_cave cave, int gy, int gx, bool wall)
{
    if (wall)
        set_grid_feature(cave, gy, gx, FEAT_DIRT);
    else if (find_house_at_door(&h->wpos, gy, gx) >= 0)
        return false;
    return true;
}

// Whether the player (arg, may be null) stands on that grid of the house.
bool player_on_cell(const house_type *h, const void *arg, int gy, int gx)
{
    const player_type *p = (const player_type *)arg;
    return p && p->wpos == h->wpos && p->py == gy && p->px == gx;
}

// Whether the object (arg, may be null) lies on that grid of the house.
bool object_on_cell(const house_type *h, const void *arg, int gy, int gx)
{
    const object_type *o = (const object_type *)arg;
    return o && o->wpos == h->wpos && o->iy == gy && o->ix == gx;
}

// For the two searches true means found; for the other modes it means the walk was not refused.
// HOUSE_FILE reads and writes nothing for a rectangle.
bool walk_rectangle(house_type *h, level_cave cave, int mode, void *arg)
{
    for (int i = 0; i < h->coords.rect.width; i++)
        for (int j = 0; j < h->coords.rect.height; j++) {
            int gx = h->x + i, gy = h->y + j;
            if (!in_cave(gy, gx))
                continue;
            grid_cell_type *c = &cave[gy][gx];
            // The outermost ring is wall: a house 5 wide and 4 high has its inside at i 1 to 3 and
            // j 1 to 2, six grids.
            bool wall = i == 0 || j == 0 || i == h->coords.rect.width - 1 ||
                        j == h->coords.rect.height - 1;
            switch (mode) {
            case HOUSE_FILL:
                if (!wall)
                    fill_interior(h, cave, gy, gx);
                break;
            // Clears the wall grids too, unlike the outline walker, which leaves the outline
            // alone.
            case HOUSE_CLEAR:
                delete_objects_on(c);
                break;
            // Works as it goes: wall grids visited before a refusal have already become dirt.
            case HOUSE_CHECK:
                if (!check_house_cell(h, cave, gy, gx, wall))
                    return false;
                break;
            case HOUSE_PLAYER_IN:
                if (player_on_cell(h, arg, gy, gx))
                    return true;
                break;
            case HOUSE_OBJECT_IN:
                if (object_on_cell(h, arg, gy, gx))
                    return true;
                break;
            case HOUSE_FILE:
                return true;
            default:
                server_log("rect fill house (func: %d\n", mode);
                break;
            }
        }
    // A search that gets here has found nothing, hence false; the other modes have finished, hence
    // true.
    return mode != HOUSE_PLAYER_IN && mode != HOUSE_OBJECT_IN;
}

// Marks of the outline map.
constexpr uint8_t MAP_INSIDE = 0;
// Stops the flood. Cells reached by neither the outline nor the flood keep MAP_INSIDE, the value
// the map starts with.
constexpr uint8_t MAP_OUTLINE = 1;
constexpr uint8_t MAP_OUTSIDE = 6;

// Fills the outside of the outline from one cell, with a stack of its own
// so that a large outline cannot exhaust the call stack.
void flood_outside(std::vector<uint8_t> &map, int cols, int rows, int col, int row)
{
    std::vector<std::pair<int, int>> todo;
    todo.emplace_back(col, row);
    while (!todo.empty()) {
        auto [c, r] = todo.back();
        todo.pop_back();
        // Neighbours are pushed untested and may be pushed twice, so the edges and the mark are
        // tested here. The bounds must come first, as they guard the index.
        if (c < 0 || r < 0 || c >= cols || r >= rows || map[r * cols + c] != MAP_INSIDE)
            continue;
        map[r * cols + c] = MAP_OUTSIDE;
        todo.emplace_back(c, r - 1);
        todo.emplace_back(c, r + 1);
        todo.emplace_back(c - 1, r);
        todo.emplace_back(c + 1, r);
    }
}

// The outline is a list of dx, dy pairs starting at the house's own grid and ended by a pair of
// zeros. A step runs along one axis: when dx is not zero, dy is ignored. The first pass finds the
// bounds and the second draws. An outline with no steps encloses nothing, since the flood then
// takes the whole map.
bool walk_polygon(house_type *h, level_cave cave, int mode, void *arg)
{
    const int8_t *steps = h->coords.poly;
    if (!steps)
        return false;
    int n = 0;
    int cx = h->x, cy = h->y, min_x = cx, max_x = cx, min_y = cy, max_y = cy;
    for (; steps[n * 2] || steps[n * 2 + 1]; n++) {
        if (n >= HOUSE_OUTLINE_MAX_STEPS) {
            server_log("House outline at (%d, %d) has more than %d steps; not walked\n", h->x, h->y,
                       HOUSE_OUTLINE_MAX_STEPS);
            return false;
        }
        if (steps[n * 2])
            cx += steps[n * 2];
        else
            cy += steps[n * 2 + 1];
        min_x = std::min(min_x, cx);
        max_x = std::max(max_x, cx);
        min_y = std::min(min_y, cy);
        max_y = std::max(max_y, cy);
    }
    // An outline leaving the level cannot enclose grids of it.
    if (min_x < 0 || min_y < 0 || max_x >= MAX_WID || max_y >= MAX_HGT) {
        server_log("House outline at (%d, %d) leaves its level; not walked\n", h->x, h->y);
        return false;
    }
    // The span needs one cell more than the difference, and a free margin adds one on both sides:
    // x from 10 to 14 gives 7 columns, with x 10 in column 1.
    int cols = max_x - min_x + 3, rows = max_y - min_y + 3;
    std::vector<uint8_t> map((size_t)cols * rows, MAP_INSIDE);
    // Takes x before y, the reverse of cave[y][x]. The added 1 skips the margin.
    auto cell = [&](int gx, int gy) -> uint8_t & {
        return map[(size_t)(gy - min_y + 1) * cols + (gx - min_x + 1)];
    };
    cx = h->x;
    cy = h->y;
    for (int i = 0; i < n; i++) {
        // Must choose the axis just as the first pass did, or the drawing would leave the bounds
        // the map was sized for.
        int dx = steps[i * 2], dy = dx ? 0 : steps[i * 2 + 1];
        int len = dx ? std::abs(dx) : std::abs(dy);
        int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
        // Marks the start of the step but not its end, which the next step marks: 4 to the right
        // from x 10 marks 10 to 13, and 14 is left to the next one. The outline must therefore
        // return to its start; a gap would let the flood inside.
        for (int k = 0; k < len; k++)
            cell(cx + sx * k, cy + sy * k) = MAP_OUTLINE;
        cx += dx;
        cy += dy;
    }
    // The corner is marked by hand and the flood starts from its two neighbours. No outline lies
    // in the margin, so the flood can run round the whole house.
    map[0] = MAP_OUTSIDE;
    flood_outside(map, cols, rows, 1, 0);
    flood_outside(map, cols, rows, 0, 1);

    FILE *file = nullptr;
    bool writing = false;
    if (mode == HOUSE_FILE) {
        // Here arg is a house_file_type; without a stream the walk is refused before a grid is
        // touched.
        const house_file_type *hf = (const house_file_type *)arg;
        if (!hf || !hf->stream)
            return false;
        file = hf->stream;
        writing = hf->writing;
    }
    bool file_ended = false;
    bool result = mode != HOUSE_PLAYER_IN && mode != HOUSE_OBJECT_IN;
    // The file holds no coordinates, so reading must visit the grids in the order they were
    // written, row by row, and with the same outline.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            uint8_t m = map[(size_t)r * cols + c];
            if (m == MAP_OUTSIDE)
                continue;
            int gx = min_x - 1 + c, gy = min_y - 1 + r;
            if (!in_cave(gy, gx))
                continue;
            grid_cell_type *g = &cave[gy][gx];
            bool outline = m == MAP_OUTLINE;
            switch (mode) {
            case HOUSE_FILL:
                if (outline)
                    set_grid_feature(cave, gy, gx, FEAT_HOUSE_WALL);
                else
                    fill_interior(h, cave, gy, gx);
                break;
            case HOUSE_CLEAR:
                if (!outline)
                    delete_objects_on(g);
                break;
            case HOUSE_CHECK:
                if (!check_house_cell(h, cave, gy, gx, outline))
                    return false;
                break;
            // A player on the outline counts as in the house, while an object must lie inside it.
            case HOUSE_PLAYER_IN:
                if (player_on_cell(h, arg, gy, gx))
                    return true;
                break;
            case HOUSE_OBJECT_IN:
                if (!outline && object_on_cell(h, arg, gy, gx))
                    return true;
                break;
            case HOUSE_FILE:
                // The outline is not stored. Once the file has ended, the remaining grids are
                // passed over and keep their terrain.
                if (outline || file_ended)
                    break;
                if (writing)
                    write_interior_grid(file, g);
                else if (!read_interior_grid(file, cave, gy, gx))
                    file_ended = true;
                break;
            default:
                if (!outline)
                    server_log("poly fill house (func: %d)\n", mode);
                break;
            }
        }
    return result;
}

} // namespace

// False also comes back for a null house or a level whose grids are not found, so a search's false
// does not prove that the place was looked at.
bool walk_house_area(house_type *h, int mode, void *arg)
{
    if (!h)
        return false;
    level_cave cave = find_level_cave(&h->wpos);
    if (!cave)
        return false;
    // The flag tells which member of coords holds the shape.
    if (h->flags & HF_RECT)
        return walk_rectangle(h, cave, mode, arg);
    return walk_polygon(h, cave, mode, arg);
}

void wild_add_uhouse(house_type *h)
{
    if (!h || (h->flags & HF_DELETED))
        return;
    level_cave cave = find_level_cave(&h->wpos);
    if (!cave)
        return;
    // HOUSE_FILL leaves a rectangle's wall ring alone, so it is drawn here; for an outline the
    // fill draws the walls itself.
    if (h->flags & HF_RECT) {
        int w = h->coords.rect.width, ht = h->coords.rect.height;
        auto wall = [&](int y, int x) {
            if (in_cave(y, x))
                set_grid_feature(cave, y, x, FEAT_HOUSE_WALL);
        };
        for (int x = h->x; x < h->x + w; x++) {
            wall(h->y, x);
            wall(h->y + ht - 1, x);
        }
        for (int y = h->y + 1; y < h->y + ht; y++) {
            wall(y, h->x);
            wall(y, h->x + w - 1);
        }
    }
    walk_house_area(h, HOUSE_FILL, nullptr);
    // The door is kept as an offset from the house's own grid: y 20 with dy 3 puts it at 23. It
    // comes after the walls and the fill, which would otherwise turn it into wall or floor.
    int dy = h->y + h->dy, dx = h->x + h->dx;
    grid_special_type *door = nullptr;
    if (in_cave(dy, dx))
        door = ensure_grid_special(&cave[dy][dx], SPECIAL_HOUSE_DOOR);
    if (!door) {
        server_log("House creation failed!! (wild_add_uhouse)\n");
        return;
    }
    set_grid_feature(cave, dy, dx, FEAT_HOUSE_DOOR);
    // The door borrows the house's owner record, which must outlive it; remove_grid_special does
    // not free it. The pointer is set on a reused record as well, so running this again refreshes
    // it.
    door->data.ptr = h->owner_record;
}
