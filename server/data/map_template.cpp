/*
 * Turns a text template into level terrain by reading it line by line: F lines fill the shared
 * legend, and D lines draw a row of characters through that legend at the caller's current row.
 * The legend is global, so an entry must come before the rows that use it and lasts into later
 * loads unless they reset it. Lines starting with '%' load another template recursively with the
 * same position, limits and legend, so its rows continue where the outer file stopped. An error
 * ends the file it occurs in, but grids already drawn stay as they are.
 */
#include "data/map_template.h"

#include "core/files.h"
#include "core/log.h"
#include "core/rand.h"
#include "core/sockbuf.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "object/object_make.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/traps.h"
#include "world/view.h"

#include <cstdlib>
#include <cstring>

// Indexed by the character as an unsigned char; users must first refuse values of MAP_LEGEND_SIZE
// or more.
map_legend_entry map_legend[MAP_LEGEND_SIZE];
int8_t template_monsters_asleep = 1;

static constexpr size_t TEMPLATE_LINE_SIZE = 1024;

// What one outside call shares with the templates it includes.
struct template_load_type {
    const worldpos *wpos;
    // Points at the caller's own counter, so included files and the caller all see the row
    // advance.
    int *row;
    int *col;
    // Both limits are exclusive: a row or column equal to its limit is not drawn.
    int row_limit;
    int col_limit;
    bool rows_clipped_logged;
    // Counts the outermost file too, but not names that failed to open.
    int files_read;
    // The characters without a legend entry already warned of: a map row
    // full of one would otherwise put a log line for every cell.
    bool undefined_logged[MAP_LEGEND_SIZE];
};

static void reset_legend()
{
    template_monsters_asleep = 1;
    for (int i = 0; i < MAP_LEGEND_SIZE; i++) {
        map_legend[i].defined = 0;
        // Kept apart from defined, because the blank counts as defined below without any F line
        // having given it a meaning.
        map_legend[i].defined_by_line = 0;
    }
    // A blank never draws the warning.
    map_legend[(unsigned char)' '].defined = 1;
}

// A number after an optional leading '*'; the star is reported.
static int32_t starred_number(const char *field, bool *star)
{
    *star = field[0] == '*';
    // "*12" gives 12 with the star set, "12" gives 12 without it, and a lone "*" gives 0.
    return (int32_t)std::atoi(*star ? field + 1 : field);
}

// The legend character of a field: its first character, or the character a
// quote protects.
static unsigned char legend_char(const char *field)
{
    // A quote with nothing after it stands for itself. After a quote, a backslash yields the next
    // character literally, so '\n' means the letter n and not a line break.
    if (field[0] == '\'' && field[1]) {
        if (field[1] == '\\' && field[2])
            return (unsigned char)field[2];
        return (unsigned char)field[1];
    }
    return (unsigned char)field[0];
}

// 0, or 1 for a line that is refused.
static int parse_legend_line(char *text)
{
    char *f[10] = {};
    int n = split_fields(text, 10, f, ':', '/');
    // The character and its feature are required; the fields after them may be left off.
    if (n < 2)
        return 1;
    unsigned char c = legend_char(f[0]);
    if (c >= MAP_LEGEND_SIZE) {
        server_log("Map template: the character 0xFF cannot be a legend character\n");
        return 1;
    }
    map_legend_entry *e = &map_legend[c];
    // A later F line replaces the whole entry, so fields it leaves off become 0 and do not keep
    // their earlier values.
    std::memset(e, 0, sizeof *e);
    e->defined = 1;
    e->defined_by_line = 1;
    bool star;

    e->feature = starred_number(f[1], &star);
    if (star)
        e->random_marks |= MAP_RANDOM_FEATURE;
    if (n > 2)
        e->info = (int32_t)std::atoi(f[2]);
    if (n > 3) {
        e->monster = starred_number(f[3], &star);
        if (star)
            e->random_marks |= MAP_RANDOM_MONSTER;
    }
    if (n > 4) {
        e->object = starred_number(f[4], &star);
        if (star)
            e->random_marks |= MAP_RANDOM_OBJECT;
    }
    if (n > 5) {
        e->ego = starred_number(f[5], &star);
        if (star)
            e->random_marks |= MAP_RANDOM_EGO;
    }
    if (n > 6) {
        e->artifact = starred_number(f[6], &star);
        if (star)
            e->random_marks |= MAP_RANDOM_ARTIFACT;
    }
    if (n > 7) {
        e->trap = starred_number(f[7], &star);
        if (star)
            e->random_marks |= MAP_RANDOM_TRAP;
    }
    // A field opening with a double quote is not read as a number, and special stays 0.
    if (n > 8 && f[8][0] != '"')
        e->special = (int32_t)std::atoi(f[8]);
    if (n > 9)
        e->extra = (int32_t)std::atoi(f[9]);
    return 0;
}

// Works only from the random marks. The levels it changes are globals that the placing functions
// use, so each branch puts back the saved value before other code can see it.
static void place_random_things(const map_legend_entry *e, const worldpos *wpos, int y, int x)
{
    int depth = worldpos_depth(wpos);
    if (e->random_marks & MAP_RANDOM_MONSTER) {
        int16_t saved = spawn_level;
        // The depth is added to the current spawn level, not put in its place.
        spawn_level = (int16_t)(spawn_level + depth);
        place_level_monster(wpos, y, x, template_monsters_asleep != 0, false);
        spawn_level = saved;
    }
    bool object = (e->random_marks & MAP_RANDOM_OBJECT) != 0;
    bool trap = (e->random_marks & MAP_RANDOM_TRAP) != 0;
    // With both marks the two rolls are independent: 0 to 74 places an object (75 %) and 0 to 24 a
    // trap (25 %), so a grid may get both, one or neither.
    if (object && trap) {
        int16_t saved = object_generation_level;
        object_generation_level = (int16_t)depth;
        if (rand_int(100) <= 74)
            place_random_object(wpos, y, x, false, false, false, true, default_item_theme, 0, 1);
        if (rand_int(100) <= 24)
            place_random_trap(wpos, y, x);
        object_generation_level = saved;
    } else if (object) {
        int16_t saved = object_generation_level;
        // The number after the star is added to the depth: "*5" at depth 10 generates at level 15.
        // With 0 the current generation level stands.
        if (e->object)
            object_generation_level = (int16_t)(depth + e->object);
        bool good = false, great = false;
        // A quarter of the objects are good, and a fifth of those are great as well, which is 5 %
        // of all.
        if (rand_int(100) > 74) {
            good = true;
            great = rand_int(100) > 79;
        }
        place_random_object(wpos, y, x, good, great, false, true, default_item_theme, 0, 1);
        object_generation_level = saved;
    } else if (trap) {
        place_random_trap(wpos, y, x);
    }
}

// 0, or 1 for a row that is refused.
static int draw_map_row(template_load_type *ld, const char *file, const char *text, int col0)
{
    level_cave cave = find_level_cave(ld->wpos);
    int y = *ld->row;
    int row_end = ld->row_limit < MAX_HGT ? ld->row_limit : MAX_HGT;
    int col_end = ld->col_limit < MAX_WID ? ld->col_limit : MAX_WID;
    // A row outside the limits is still walked for bad characters and still advances the row
    // counter, so the rows after it keep their places.
    bool row_drawn = y >= 0 && y < row_end;
    if (!row_drawn && text[0] && !ld->rows_clipped_logged) {
        server_log("Map template '%s': row %d lies outside the rows it may draw; not drawn\n",
                   file, y);
        ld->rows_clipped_logged = true;
    }
    *ld->col = col0;
    int x = col0;
    for (const char *s = text; *s && x < ld->col_limit; s++, x++) {
        unsigned char c = (unsigned char)*s;
        // Must come before the lookup, as this value would index past the legend.
        if (c >= MAP_LEGEND_SIZE) {
            server_log("Map template '%s': the character 0xFF has no legend entry\n", file);
            return 1;
        }
        const map_legend_entry *e = &map_legend[c];
        if (!e->defined && !ld->undefined_logged[c]) {
            server_log("Warning '%c' not defined but used.\n", c);
            ld->undefined_logged[c] = true;
        }
        // A skipped blank leaves the existing grid untouched. At wz 0 that holds even if an F line
        // defines the blank; elsewhere such a definition makes it draw.
        if (c == ' ' && (ld->wpos->wz == 0 || !e->defined_by_line))
            continue;
        if (!row_drawn || x < 0 || x >= col_end)
            continue;
        grid_cell_type *g = &cave[y][x];
        // Old flags go before the feature is set and the legend's are added afterwards, so they
        // join whatever the feature change leaves there.
        g->info = 0;
        cave_set_feat(ld->wpos, y, x, e->feature);
        // Goes by the feature the grid now holds. With several stairs of one kind, the last one
        // drawn gives the level's position.
        if (g->feature == FEAT_UP_STAIR) {
            set_level_up_y(ld->wpos, (uint8_t)y);
            set_level_up_x(ld->wpos, (uint8_t)x);
        } else if (g->feature == FEAT_DOWN_STAIR) {
            set_level_down_y(ld->wpos, (uint8_t)y);
            set_level_down_x(ld->wpos, (uint8_t)x);
        }
        g->info |= (uint16_t)(e->info & 0xFFFF);
        place_random_things(e, ld->wpos, y, x);
        // A special of -1 leaves the entrance without a store number. A grid that already has a
        // store record keeps it, so none is added twice.
        if (e->special != -1 && e->feature == FEAT_STORE_ENTRANCE &&
            !find_grid_special(g, SPECIAL_STORE)) {
            grid_special_type *r = add_grid_special(g, SPECIAL_STORE);
            if (r)
                r->data.value = e->special;
        }
    }
    (*ld->row)++;
    return 0;
}

static void set_arrival(const char *file, char *text, const worldpos *wpos)
{
    char *f[2] = {};
    // The fields are row, then column: "10:20" means y 10, x 20. A bad spot leaves the earlier
    // arrival in place and does not fail the load.
    if (split_fields(text, 2, f, ':', '/') != 2)
        return;
    int y = std::atoi(f[0]), x = std::atoi(f[1]);
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID) {
        server_log("Map template '%s': arrival spot (%d,%d) lies outside the level\n", file, y, x);
        return;
    }
    set_level_arrive_y(wpos, (uint8_t)y);
    set_level_arrive_x(wpos, (uint8_t)x);
}

static int load_template_file(template_load_type *ld, const char *name, int depth)
{
    char path[MAX_PATH_LEN];
    join_path(path, sizeof path, lib_dir_game ? lib_dir_game : "", name);
    FILE *fp = open_stream(path, "r");
    if (!fp) {
        server_log("Cannot find file %s at %s\n", name, path);
        return -1;
    }
    ld->files_read++;
    // Each row of this file starts at this column.
    int col0 = *ld->col;
    char buf[TEMPLATE_LINE_SIZE];
    char work[TEMPLATE_LINE_SIZE];
    // The first line is therefore number 0 in the error message, and skipped lines count too.
    int line = -1;
    int err = 0;
    while (read_text_line(fp, buf, sizeof buf, false) == 0) {
        line++;
        if (!buf[0] || buf[0] == ' ' || buf[0] == '#' || (buf[0] == '?' && buf[1] == ':'))
            continue;
        if (buf[0] == '%') {
            // The name starts after the '%' and one separator; a bare '%' gives an empty name
            // without reading past the line's end.
            const char *inner = buf[1] ? buf + 2 : "";
            // The depth limit stops a file that includes itself, while the file limit bounds the
            // total work when files at each depth include several others.
            if (depth + 1 >= MAP_TEMPLATE_MAX_DEPTH)
                server_log("Map template '%s': include of '%s' refused, templates may nest only "
                           "%d deep\n",
                           name, inner, MAP_TEMPLATE_MAX_DEPTH);
            else if (ld->files_read >= MAP_TEMPLATE_MAX_FILES)
                server_log("Map template '%s': include of '%s' refused, one load reads at most "
                           "%d files\n",
                           name, inner, MAP_TEMPLATE_MAX_FILES);
            else
                load_template_file(ld, inner, depth + 1);
            continue;
        }
        // Tested for each line because drawing a row indexes the cave without a check of its own.
        if (!find_level_cave(ld->wpos)) {
            err = -1;
            break;
        }
        if (buf[1] != ':') {
            err = 1;
            break;
        }
        // The parsers get a copy to split, so buf stays whole for the error log. It fits, being
        // shorter than buf, which has the same size.
        std::strcpy(work, buf + 2);
        switch (buf[0]) {
        case 'F':
            err = parse_legend_line(work);
            break;
        case 'D':
            err = draw_map_row(ld, name, buf + 2, col0);
            break;
        case 'N':
            // Affects only the rows drawn after it; 0 places their monsters awake.
            template_monsters_asleep = (int8_t)std::atoi(work);
            break;
        case 'P':
            set_arrival(name, work, ld->wpos);
            break;
        // Accepted without effect, whereas an unknown letter ends the file with error 1.
        case 'W':
        case 'M':
            break;
        default:
            err = 1;
            break;
        }
        if (err)
            break;
    }
    if (err) {
        server_log("Error %d in line %d of file '%s'.\n", err, line, name);
        server_log("Parsing '%s'\n", buf);
    }
    close_stream(fp);
    return err;
}

// On return *row is one past the last row processed: starting at 5 with three D lines leaves 8, so
// another template can follow directly below.
int load_map_template(const char *name, const worldpos *wpos, int *row, int *col, int row_limit,
                      int col_limit, bool reset)
{
    if (!name || !wpos || !row || !col || !find_level_cave(wpos))
        return -1;
    // Without a reset, the legend and the sleep setting of the previous load carry over.
    if (reset)
        reset_legend();
    template_load_type ld = {wpos, row, col, row_limit, col_limit, false, 0, {}};
    return load_template_file(&ld, name, 0);
}
