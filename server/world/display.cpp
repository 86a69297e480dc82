#include "world/display.h"

#include "cmd/house_door.h"
#include "core/tick.h"
#include "core/packets_out.h"
#include "core/rand.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/player.h"
#include "world/area_effect.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/panel_index.h"
#include "world/view.h"
#include "world/wilderness.h"
#include "world/world_tables.h"
#include "world/towns.h"

#include <algorithm>
#include <cstring>

const char monster_symbols[] = "@abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char object_symbols[] = "?/|\\\"!$()_-=[]{},~";

const map_priority_type map_priority_table[] = {
    {0, 2},    {88, 3},   {89, 4},   {96, 5},   {187, 6},  {1, 7},    {48, 10},  {51, 11},
    {50, 12},  {49, 13},  {4, 15},   {5, 15},   {32, 17},  {55, 19},  {54, 19},  {187, 20},
    {84, 20},  {85, 20},  {86, 20},  {88, 20},  {89, 20},  {87, 20},  {96, 20},  {97, 20},
    {90, 20},  {91, 20},  {92, 20},  {93, 20},  {94, 20},  {2, 22},   {15, 22},  {6, 25},
    {7, 25},   {180, 25}, {179, 25}, {14, 25},  {13, 25},
};
const int map_priority_count = (int)(sizeof map_priority_table / sizeof map_priority_table[0]);

namespace {

constexpr int MONSTER_SYMBOL_COUNT = 53;
constexpr int OBJECT_SYMBOL_COUNT = 18;
constexpr int SCREEN_ROW_CELLS = 80;

bool one_in(int n)
{
    return rand_int(n) == 0;
}

char random_object_symbol()
{
    return object_symbols[rand_int(OBJECT_SYMBOL_COUNT)];
}

char random_monster_symbol()
{
    return monster_symbols[rand_int(MONSTER_SYMBOL_COUNT)];
}

uint8_t random_color()
{
    return (uint8_t)randint(15);
}

// How the night dims the colours of the terminal.
uint8_t night_color(uint8_t a)
{
    switch (a) {
    case 0: return 0;
    case 1: case 9: return 2;
    case 2: case 8: return 8;
    case 4: case 12: return 4;
    case 5: case 13: return 5;
    case 6: case 14: return 6;
    case 10: return 10;
    case 11: return 15;
    default: return 7;
    }
}

uint8_t trap_color(const grid_special_type *trap, const worldpos *wpos, int feat)
{
    int t = trap->data.bytes[0];
    uint8_t a = world_trap_color[t];
    if (world_trap_flags[t] & TRAP_CHANGE)
        a = (uint8_t)(((wpos->wy + wpos->wx + wpos->wz + feat) % 6 + 6) % 6 + 1);
    if (feat == FEAT_SHAL_WATER || feat == FEAT_DEEP_WATER)
        a = 14;
    return a;
}

// The colour of a staircase: that of the tower or dungeon it leads into.
uint8_t stair_color(const worldpos *wpos, int feat)
{
    const level_stack_type *s = nullptr;
    if (wpos->wz == 0) {
        if (!worldpos_in_world(wpos))
            return 2;
        const wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
        s = (feat == FEAT_DOWN_STAIR || feat == FEAT_PASSAGE_DOWN) ? w->dungeon : w->tower;
    } else {
        s = find_level_stack(wpos);
    }
    if (!s)
        return 2;
    uint8_t a = 1;
    if (s->flags1 & DF1_NO_RECALL) a = 12;
    if (s->flags1 & DF1_NO_UP) a = 4;
    if (s->flags1 & DF1_FORCE_DOWN) a = 3;
    if (s->flags2 & DF2_IRON) a = 8;
    if (s->flags2 & DF2_HELL) a = 18;
    if (s->flags2 & DF2_NO_DEATH) a = 5;
    if (s->flags2 & DF2_NO_RECALL_DOWN) a = 11;
    return a;
}

// The health digit shown in place of a badly hurt player's symbol.
bool health_symbol(const player_type *q, char *cp)
{
    if (q->chp < 0) {
        *cp = '-';
        return true;
    }
    if (q->mhp > 0) {
        int t = q->chp * 95 / (q->mhp * 10);
        if (t <= 6) {
            *cp = (char)('0' + t);
            return true;
        }
    }
    return false;
}

bool mana_symbol(const player_type *q, char *cp)
{
    if (q->tim_manashield && q->msp > 0) {
        int t = q->csp * 100 / (q->msp * 10);
        if (t >= 0 && t <= 9) {
            *cp = (char)('0' + t);
            return true;
        }
    }
    return false;
}

const monster_race_type *form_race(const player_type *q)
{
    int r = q->body_monster;
    return (r > 0 && r < MAX_R_IDX) ? &r_info[r] : nullptr;
}

struct breath_color_type {
    uint32_t flag;
    uint8_t first, second;
    uint8_t alone;  // colour of a race with this breath alone, 0 for none
};

constexpr uint32_t bit(int n) { return 1u << n; }

const breath_color_type breath_colors[] = {
    {RF4_BR_ACID, 2, 8, 20},
    {RF4_BR_ELEC, 6, 14, 21},
    {RF4_BR_FIRE, 4, 12, 18},
    {RF4_BR_COLD, 1, 9, 19},
    {RF4_BR_POIS, 5, 13, 17},
    {RF4_BR_NETH, 13, 5, 0},
    {RF4_BR_LITE, 11, 3, 25},
    {RF4_BR_DARK, 8, 2, 0},
    {RF4_BR_CONF, 15, 7, 22},
    {RF4_BR_SOUN, 11, 15, 23},
    {RF4_BR_DISE, 10, 10, 0},
    {RF4_BR_NEXU, 12, 10, 0},
    {RF4_BR_TIME, 14, 14, 0},
    {RF4_BR_INER, 9, 2, 0},
    {RF4_BR_GRAV, 9, 2, 0},
    {RF4_BR_SHAR, 7, 15, 24},
    {RF4_BR_PLAS, 3, 4, 0},
    {RF4_BR_WALL, 7, 15, 0},
    {RF4_BR_MANA, 14, 1, 0},
    {RF4_BR_DISI, 1, 12, 0},
    {RF4_BR_NUKE, 5, 13, 0},
};

uint8_t multi_hued_color(const monster_race_type *r)
{
    if (r->flags2 & RF2_ATTR_ANY)
        return random_color();
    if (!r->freq_spell && !r->freq_innate)
        return 31;
    uint8_t list[8];
    int listed = 0, breaths = 0;
    const breath_color_type *only = nullptr;
    for (int b = 0; b < 32; b++) {
        uint32_t f = bit(b);
        if (!(r->flags4 & f))
            continue;
        if (f == RF4_BR_CHAO)
            return 16;
        const breath_color_type *bc = nullptr;
        for (const breath_color_type &e : breath_colors)
            if (e.flag == f)
                bc = &e;
        if (!bc)
            continue;
        if (++breaths > 5)
            return 16;
        only = bc;
        bool known = false;
        for (int i = 0; i < listed; i++)
            known = known || list[i] == bc->first;
        if (!known)
            list[listed++] = bc->first;
    }
    if (breaths == 0 || breaths == 5)
        return 31;
    if (breaths == 1) {
        if (only->alone)
            return only->alone;
        list[listed++] = only->second;
    }
    list[listed++] = r->d_attr;
    return list[rand_int(listed)];
}

} // namespace

void monster_symbol(int Ind, const monster_type *m_ptr, const monster_race_type *r_ptr, int y,
                    int x, uint8_t *ap, char *cp)
{
    player_type *p = player_at_index(Ind);
    if (!p || !r_ptr)
        return;
    uint8_t grid_a = *ap;
    char grid_c = *cp;
    uint8_t a = r_ptr->d_attr;
    char c = r_ptr->d_char;
    if (m_ptr && p->custom_monster_visuals && m_ptr->r_idx > 0 && m_ptr->r_idx < MAX_R_IDX) {
        a = p->r_attr[m_ptr->r_idx];
        c = p->r_char[m_ptr->r_idx];
    }
    if (r_ptr->flags9 & RF9_MIMIC) {
        int m = 0;
        level_cave cave = find_level_cave(&p->wpos);
        if (cave && in_cave(y, x) && cave[y][x].occupant > 0)
            m = cave[y][x].occupant;
        c = object_symbols[m % OBJECT_SYMBOL_COUNT];
        a = (uint8_t)(m % 15 + 1);
    }
    bool tile = (a & 0x80) || ((uint8_t)c & 0x80);
    if (!tile) {
        bool clear = (r_ptr->flags1 & (RF1_CHAR_CLEAR | RF1_ATTR_CLEAR)) ||
                     (r_ptr->flags2 & RF2_SHAPECHANGER);
        bool flicker = m_ptr && !clear &&
                       (((r_ptr->flags1 & RF1_UNIQUE) && rand_int(100) < 30) ||
                        (m_ptr->ego && one_in(20)));
        if (flicker) {
            a = (r_ptr->flags2 & RF2_ATTR_ANY) ? 16 : 31;
        } else if (r_ptr->flags1 & RF1_ATTR_MULTI) {
            if (r_ptr->flags2 & RF2_SHAPECHANGER)
                c = rand_int(25) ? random_monster_symbol() : random_object_symbol();
            a = multi_hued_color(r_ptr);
        } else if (r_ptr->flags1 & (RF1_CHAR_CLEAR | RF1_ATTR_CLEAR)) {
            bool grid_tile = (grid_a & 0x80) || ((uint8_t)grid_c & 0x80);
            if (!grid_tile) {
                bool char_clear = r_ptr->flags1 & RF1_CHAR_CLEAR;
                bool attr_clear = r_ptr->flags1 & RF1_ATTR_CLEAR;
                if (char_clear && attr_clear) {
                    a = grid_a;
                    c = grid_c;
                } else if (char_clear) {
                    c = grid_c;
                } else {
                    a = grid_a;
                }
            }
        }
    }
    if (p->image) {
        c = random_monster_symbol();
        a = random_color();
    }
    *ap = a;
    *cp = c;
}

uint8_t player_color(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 1;
    if (p->ghost)
        return p->admin_wiz ? 40 : 8;
    if (p->black_breath && one_in(2))
        return 8;
    int k = class_color(p->pclass);
    const object_type *tool = &p->inventory[INVEN_TOOL];
    if (tool->k_idx && tool->tval == TV_TOOL && tool->sval == 7)
        k = 8;
    const monster_race_type *form = form_race(p);
    auto form_color = [&]() {
        uint8_t a = 0;
        char c = 0;
        monster_symbol(Ind, nullptr, form, p->py, p->px, &a, &c);
        return (int)a;
    };
    if (form)
        k = p->tim_manashield > 10 ? 27 : form_color();
    if (p->tim_mimic)
        k = p->tim_mimic_what;
    if (p->team == 1)
        k = 12;
    else if (p->team == 2)
        k = 14;
    if (p->tim_manashield > 10)
        return 27;
    if (form)
        k = form_color();
    if (p->invuln > 5)
        return 28;
    if (p->martyr || p->admin_wiz)
        k += 32;
    return (uint8_t)k;
}

// While a pass of redraws that changes no player holds it, the part of a
// player's look that is the same for every viewer is worked out once: his
// colour and his symbol with and without the health digit. Only for a player
// whose look draws no random number (no form, no black breath), so that the
// draws of the pass are those of the plain rule.
namespace {

struct player_look_memo_type {
    uint32_t stamp;
    uint8_t a;
    char plain, with_health;
};

bool player_look_memo_held = false;
uint32_t player_look_memo_stamp = 0;
player_look_memo_type player_look_memo[MAX_PLAYERS];

} // namespace

void hold_player_look_memo(bool hold)
{
    player_look_memo_held = hold;
    if (hold && ++player_look_memo_stamp == 0) {
        // After the stamp wraps, no memo of long ago may pass for new.
        std::memset(player_look_memo, 0, sizeof player_look_memo);
        player_look_memo_stamp = 1;
    }
}

// The part of player q_idx's look that every viewer shares, worked out once
// while the memo is held. Only for a player whose look draws no random
// number (no form, no black breath).
static const player_look_memo_type &shared_player_look(int q_idx, const player_type *q)
{
    player_look_memo_type &m = player_look_memo[q_idx];
    if (m.stamp != player_look_memo_stamp) {
        m.stamp = player_look_memo_stamp;
        m.a = player_color(q_idx);
        m.plain = q->fruit_bat ? 'b' : '@';
        m.with_health = m.plain;
        health_symbol(q, &m.with_health);
    }
    return m;
}

// What the viewer p adds to the shared look of q: a blood bond's colour, a
// dungeon master's mana digit.
static void viewer_player_look(const player_type *p, const player_type *q,
                               const player_look_memo_type &m, uint8_t *ap, char *cp)
{
    uint8_t a = m.a;
    if (p->blood_bond && p->blood_bond == q->id)
        a |= 0x20;
    char ch = m.with_health;
    if (p->admin_dm) {
        ch = m.plain;
        if (!mana_symbol(q, &ch))
            health_symbol(q, &ch);
    }
    *ap = a;
    *cp = ch;
}

// How the viewer p sees the player q_idx on grid y, x (who stands in his
// view): *ap and *cp come in as the look of the grid beneath, which a form
// whose race is clear lets show through.
static void player_look(int Ind, player_type *p, int q_idx, int y, int x, uint8_t *ap, char *cp)
{
    player_type *q = player_at_index(q_idx);
    const monster_race_type *form = form_race(q);
    uint8_t a;
    char ch = *cp;
    if (player_look_memo_held && !form && !q->black_breath && q_idx < MAX_PLAYERS) {
        viewer_player_look(p, q, shared_player_look(q_idx, q), &a, &ch);
    } else {
        a = player_color(q_idx);
        if (form) {
            uint8_t fa = a;
            monster_symbol(Ind, nullptr, form, y, x, &fa, &ch);
        } else {
            ch = q->fruit_bat ? 'b' : '@';
        }
        if (p->blood_bond && p->blood_bond == q->id)
            a |= 0x20;
        if (!(p->admin_dm && mana_symbol(q, &ch)))
            health_symbol(q, &ch);
    }
    if (p->image) {
        ch = random_monster_symbol();
        a = random_color();
    }
    *ap = a;
    *cp = ch;
}

// Whether a player the viewer sees stands on the grid and covers it whole,
// so that the look of what lies beneath cannot show: he has no form (a clear
// race lets the grid through), and working out the look beneath would draw
// no random number (the viewer's hallucination, a shimmering feature) and
// call no grid special's own drawing. Then the player alone is drawn, with
// the same result and the same draws as the whole look.
// The player who stands on the grid and would cover it for any viewer who
// sees him (seen_player_covers_grid without the viewer), 0 when none would.
static int player_covering_grid(const grid_cell_type *c, int f)
{
    int who = c->occupant;
    if (who >= 0 || -who > NumPlayers || -who >= MAX_PLAYERS)
        return 0;
    const player_type *q = player_at_index(-who);
    if (!q || form_race(q))
        return 0;
    if (feature_has_flag(f, FF_ATTR_MULTI) && !c->effect)
        return 0;
    return feature_lets_sight_pass(f) || !c->specials ? -who : 0;
}

static bool seen_player_covers_grid(const player_type *p, const grid_cell_type *c, int f)
{
    int who = c->occupant;
    if (who >= 0 || -who > NumPlayers || -who >= MAX_PLAYERS || !p->play_vis[-who] || p->image)
        return false;
    return player_covering_grid(c, f) != 0;
}

// The grid's special of the kind; most grids have none, and are passed over
// without the call.
static const grid_special_type *special_on(const grid_cell_type *c, int kind)
{
    return c->specials ? find_grid_special(c, kind) : nullptr;
}

// The look of a grid of the player's level (in memory, the grid inside it):
// map_info without the look-ups, for a caller that draws many grids.
static void grid_look(int Ind, player_type *p, level_cave cave, int y, int x, uint8_t *ap,
                      char *cp)
{
    grid_cell_type *c = &cave[y][x];
    int f = c->feature;
    if (seen_player_covers_grid(p, c, f)) {
        player_look(Ind, p, -c->occupant, y, x, ap, cp);
        return;
    }
    uint8_t g = p->cave_flag[y][x];
    bool visible = (g & GRID_REMEMBERED) ||
                   ((c->info & (CELL_LIT | CELL_GLOW)) && (g & GRID_IN_VIEW) && !p->blind) ||
                   p->admin_dm;
    int shown = f;
    uint8_t a;
    char ch;

    if (feature_lets_sight_pass(f)) {
        if (!visible) {
            a = p->f_attr[0];
            ch = p->f_char[0];
        } else {
            a = p->f_attr[f];
            ch = p->f_char[f];
            const grid_special_type *trap = special_on(c, SPECIAL_TRAP);
            if (trap && trap->data.bytes[1]) {
                ch = '^';
                a = trap_color(trap, &p->wpos, f);
                if (p->image) {
                    ch = random_object_symbol();
                    a = random_color();
                }
            }
            // A store entrance keeps its store's own look, lit or not.
            if (!special_on(c, SPECIAL_STORE) && p->view_special_lite && a == 1) {
                if (p->blind)
                    a = 8;
                else if ((c->info & CELL_LIT) && (g & GRID_IN_VIEW)) {
                    if (p->view_yellow_lite)
                        a = 11;
                } else if (!(c->info & CELL_GLOW))
                    a = 8;
                else if (!(g & GRID_IN_VIEW)) {
                    if (p->view_bright_lite)
                        a = 2;
                }
            }
        }
    } else if (!(g & GRID_REMEMBERED) && !p->admin_dm) {
        a = p->f_attr[0];
        ch = p->f_char[0];
    } else {
        const grid_special_type *disguise = special_on(c, SPECIAL_SECRET_DOOR);
        shown = disguise ? disguise->data.value : feature_mimic(f);
        if (shown < 0 || shown >= MAX_F_IDX)
            shown = f;
        a = p->f_attr[shown];
        ch = p->f_char[shown];
        const grid_special_type *trap = special_on(c, SPECIAL_TRAP);
        if (trap && trap->data.bytes[1] && f != 189) {
            a = trap_color(trap, &p->wpos, f);
            if (p->image) {
                ch = random_object_symbol();
                a = random_color();
            }
        }
        const grid_special_type *door = special_on(c, SPECIAL_HOUSE_DOOR);
        if (door) {
            const house_owner_type *owner = (const house_owner_type *)door->data.ptr;
            if (owner && may_use_house_door(Ind, owner))
                a = 13;
            else if (owner && owner->owner && owner->owner_type)
                a = 8;
        }
        if (p->view_granite_lite && a == 1 && shown >= 48) {
            if (p->blind)
                a = 8;
            else if (g & GRID_OWN_LIGHT) {
                if (p->view_yellow_lite)
                    a = 11;
            } else if (p->view_bright_lite) {
                int yy = y < p->py ? y + 1 : y > p->py ? y - 1 : y;
                int xx = x < p->px ? x + 1 : x > p->px ? x - 1 : x;
                bool lit_room = (g & GRID_IN_VIEW) && (c->info & CELL_GLOW) && in_cave(yy, xx) &&
                                (cave[yy][xx].info & CELL_GLOW);
                if (!lit_room)
                    a = 2;
            }
        }
        for (const grid_special_type *r = c->specials; r; r = r->next)
            if (r->kind < GRID_SPECIAL_KINDS)
                grid_special_handlers[r->kind].see(r, &ch, &a, Ind);
    }

    bool night = p->wpos.wz == 0 && night_surface && !(c->info & CELL_GLOW);
    if (night && a <= 15)
        a = night_color(a);

    if (visible) {
        if (c->effect) {
            a = spell_color(area_effects[c->effect].typ);
        } else if (feature_has_flag(f, FF_ATTR_MULTI)) {
            a = world_feature_shimmer[f][rand_int(7)];
            if (night && !one_in(8) && a <= 15)
                a = night_color(a);
        }
        if (f == 6 || f == 7 || f == 179 || f == 180)
            a = stair_color(&p->wpos, f);
    }

    if (p->image && shown <= 62 && one_in(256)) {
        ch = rand_int(4) ? random_monster_symbol() : random_object_symbol();
        a = random_color();
    }

    int o = c->first_object;
    if (o > 0 && o < MAX_O_IDX && o_list[o].k_idx && (p->obj_vis[o] || p->admin_dm)) {
        int k = o_list[o].k_idx;
        if (k > 0 && k < MAX_K_IDX) {
            if (p->obj_aware[k]) {
                a = p->k_attr[k];
                ch = p->k_char[k];
            } else {
                a = p->d_attr[k];
                ch = p->d_char[k];
            }
            if (f == 84 || f == 187)
                a = 14;
            if (k_info && k < max_k_idx && (k_info[k].flags5 & TR5_ATTR_MULTI))
                a = 31;
            if (p->image) {
                ch = random_object_symbol();
                a = random_color();
            }
        }
    }

    int who = c->occupant;
    if (who > 0 && who < MAX_M_IDX && p->mon_vis[who] && monster_list[who].r_idx) {
        const monster_type *m = &monster_list[who];
        monster_symbol(Ind, m, monster_race_of(m), y, x, &a, &ch);
    } else if (who < 0 && -who <= NumPlayers && -who < MAX_PLAYERS && p->play_vis[-who] &&
               player_at_index(-who)) {
        player_look(Ind, p, -who, y, x, &a, &ch);
    }
    *ap = a;
    *cp = ch;
}

void map_info(int Ind, int y, int x, uint8_t *ap, char *cp)
{
    *ap = 0;
    *cp = ' ';
    player_type *p = player_at_index(Ind);
    if (!p || !in_cave(y, x))
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (cave)
        grid_look(Ind, p, cave, y, x, ap, cp);
}

namespace {

// The cache slot of a grid, -1 when it falls outside the screen.
int cache_index(const player_type *p, int y, int x)
{
    int row = y - p->panel_row_prt, col = x - p->panel_col_prt;
    if (row < 0 || row >= SCREEN_CACHE_HGT || col < 0 || col >= SCREEN_CACHE_WID)
        return -1;
    return row * SCREEN_CACHE_WID + col;
}

// How the player sees himself.
void own_grid(int Ind, player_type *p, uint8_t *ap, char *cp)
{
    // Before the race file is read (a bare test world) a player is a white '@'.
    static const monster_race_type plain = [] {
        monster_race_type r{};
        r.d_attr = 1;
        r.d_char = '@';
        return r;
    }();
    const monster_race_type *form = form_race(p);
    const monster_race_type *r = form ? form : r_info ? &r_info[0] : &plain;
    int a = r->d_attr;
    char c = r->d_char;
    if (p->martyr)
        a += 32;
    if (p->admin_wiz)
        a += 32;
    if (p->invis)
        a = 10;
    if (p->tim_manashield > 10) {
        if (one_in(2))
            a = (a == 10) ? (one_in(2) ? 3 : 12) : (one_in(2) ? 3 : 10);
    } else if (p->invuln > 5) {
        if (rand_int(4))
            a = 10 + rand_int(5);
    }
    if (p->team == 1 && one_in(4))
        a = 12;
    else if (p->team == 2 && one_in(4))
        a = 14;
    if (!form && p->fruit_bat)
        c = 'b';
    if (!(p->tim_manashield && mana_symbol(p, &c)))
        health_symbol(p, &c);
    (void)Ind;
    *ap = (uint8_t)a;
    *cp = c;
}

} // namespace

namespace {

// A grid's look as the viewers of one pass of redraws share it. On a grid
// where working out the look draws no random number and reads nothing of
// the viewer but a few facts (a floor with nothing hung on it, no lasting
// effect, no object, not shimmering, no staircase; nobody on it, an unseen
// player, or a monster whose symbol draws nothing), the look of a viewer
// who neither hallucinates nor is a dungeon master, and uses the game's own
// monster symbols, follows from: his mark of the grid, his mark of the
// monster there, his blindness, his three light options and his symbols for
// the floor and for an unknown grid. Viewers with the same facts are given
// the look worked out for the first of them, for as long as the pass
// changes nothing on the grid.
constexpr int SHARED_LOOKS = 8;

struct shared_look_type {
    bool usable = false;
    int count = 0;
    uint64_t key[SHARED_LOOKS];
    uint8_t a[SHARED_LOOKS];
    char c[SHARED_LOOKS];
};

// Whether the viewers may share the look of the grid (y, x), which lies on
// the level.
bool look_can_be_shared(level_cave cave, int y, int x)
{
    const grid_cell_type *c = &cave[y][x];
    int f = c->feature;
    if (c->specials || c->effect || c->first_object || !feature_lets_sight_pass(f) ||
        feature_has_flag(f, FF_ATTR_MULTI) || f == 6 || f == 7 || f == 179 || f == 180)
        return false;
    int who = c->occupant;
    if (who <= 0)
        return true;
    if (who >= MAX_M_IDX)
        return false;
    const monster_type *m = &monster_list[who];
    if (!m->r_idx)
        return true;
    // A unique's and an ego's symbol flicker, a multi-hued one's colour is
    // drawn; a golem's own record may be anything.
    if (m->ego || m->own_race)
        return false;
    return !(monster_race_of(m)->flags1 & (RF1_UNIQUE | RF1_ATTR_MULTI));
}

// The parts of shared_look_key: the viewer's own facts, whatever the grid
// (never 0), and his facts of the grid (y, x) of feature f.
inline uint64_t viewer_look_key(const player_type *p)
{
    return 1ull << 63 | (uint64_t)(p->blind != 0) << 8 | (uint64_t)(p->view_special_lite != 0) << 9 |
           (uint64_t)(p->view_yellow_lite != 0) << 10 | (uint64_t)(p->view_bright_lite != 0) << 11 |
           (uint64_t)p->f_attr[0] << 16 | (uint64_t)(uint8_t)p->f_char[0] << 24;
}
inline uint64_t grid_look_key(const player_type *p, int f, int y, int x)
{
    return (uint64_t)p->cave_flag[y][x] | (uint64_t)p->f_attr[f] << 32 |
           (uint64_t)(uint8_t)p->f_char[f] << 40;
}

// The facts of viewer p that his look of a grid whose look can be shared
// follows from, never 0; 0 when his look is his own.
uint64_t shared_look_key(const player_type *p, const grid_cell_type *c, int y, int x)
{
    if (p->image || p->admin_dm)
        return 0;
    int who = c->occupant;
    uint64_t sees_monster = 0;
    if (who > 0) {
        if (p->custom_monster_visuals)
            return 0;
        sees_monster = p->mon_vis[who] != 0;
    } else if (who < 0 && -who < MAX_PLAYERS && p->play_vis[-who]) {
        return 0;
    }
    return viewer_look_key(p) | sees_monster << 12 | grid_look_key(p, c->feature, y, x);
}

} // namespace

// grid_look, or the look another viewer of the pass with the same facts was
// given: key is shared_look_key's for the viewer and grid, 0 for none.
static void keyed_grid_look(int Ind, player_type *p, level_cave cave, int y, int x,
                            shared_look_type *share, uint64_t key, uint8_t *ap, char *cp)
{
    if (key) {
        for (int k = 0; k < share->count; k++)
            if (share->key[k] == key) {
                *ap = share->a[k];
                *cp = share->c[k];
                return;
            }
    }
    grid_look(Ind, p, cave, y, x, ap, cp);
    if (key && share->count < SHARED_LOOKS) {
        share->key[share->count] = key;
        share->a[share->count] = *ap;
        share->c[share->count] = *cp;
        share->count++;
    }
}

// grid_look, or the look another viewer of the pass with the same facts was
// given (share null: none kept).
static void shared_grid_look(int Ind, player_type *p, level_cave cave, int y, int x,
                             shared_look_type *share, uint8_t *ap, char *cp)
{
    uint64_t key = share && share->usable ? shared_look_key(p, &cave[y][x], y, x) : 0;
    keyed_grid_look(Ind, p, cave, y, x, share, key, ap, cp);
}

// The look (a, c) of the grid (y, x) at the cache slot of the viewer's
// screen: sent when it differs from what the screen shows there, and always
// when `always` (his own grid while he is not away).
static inline void put_screen_cell(int Ind, player_type *p, int slot, int y, int x, uint8_t a,
                                   char c, bool always)
{
    screen_cell_type *cell = &p->screen_cache[slot];
    if (cell->a == a && cell->c == c && !always)
        return;
    cell->a = a;
    cell->c = c;
    send_map_grid(Ind, x - p->panel_col_prt, y - p->panel_row_prt, a, c);
}

// redraw_grid of a grid in the viewer's panel, cave his level's grids (null
// when not in memory); share as for shared_grid_look.
static void redraw_panel_grid(int Ind, player_type *p, level_cave cave, int y, int x,
                              shared_look_type *share = nullptr)
{
    int slot = cache_index(p, y, x);
    if (slot < 0)
        return;
    uint8_t a = 0;
    char c = ' ';
    bool own = y == p->py && x == p->px;
    if (own)
        own_grid(Ind, p, &a, &c);
    else if (cave && in_cave(y, x))
        shared_grid_look(Ind, p, cave, y, x, share, &a, &c);
    put_screen_cell(Ind, p, slot, y, x, a, c, own && !p->afk);
}

void redraw_grid(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !in_panel(p, y, x))
        return;
    redraw_panel_grid(Ind, p, find_level_cave(&p->wpos), y, x);
}

void redraw_grid_of(int Ind, player_type *p, level_cave cave, int y, int x)
{
    if (in_panel(p, y, x))
        redraw_panel_grid(Ind, p, cave, y, x);
}

bool draw_grid_glyph(int Ind, int y, int x, uint8_t a, char c)
{
    player_type *p = player_at_index(Ind);
    if (!p || !in_panel(p, y, x))
        return false;
    int slot = cache_index(p, y, x);
    if (slot < 0)
        return false;
    p->screen_cache[slot].a = a;
    p->screen_cache[slot].c = c;
    send_map_grid(Ind, x - p->panel_col_prt, y - p->panel_row_prt, a, c);
    return true;
}

void prefetch_grid_view(const player_type *p, int y, int x)
{
    if (!p)
        return;
    __builtin_prefetch(&p->wpos);
    __builtin_prefetch(&p->panel_row_min);
    if (in_cave(y, x))
        __builtin_prefetch(&p->cave_flag[y][x]);
}

// The lines of the viewer's record that a redraw of the grid (y, x), which
// lies on the map, reads when it is on his screen: his mark of the grid, his
// screen's cell of it, and his mark of its occupant `who` (a monster index,
// or minus a player index). Only the cache is touched.
static void prefetch_panel_grid(const player_type *p, int y, int x, int who)
{
    if (!p || !in_panel(p, y, x))
        return;
    __builtin_prefetch(&p->cave_flag[y][x]);
    int slot = cache_index(p, y, x);
    if (slot >= 0)
        __builtin_prefetch(&p->screen_cache[slot]);
    if (who > 0 && who < MAX_M_IDX)
        __builtin_prefetch(&p->mon_vis[who]);
    else if (who < 0 && -who < MAX_PLAYERS)
        __builtin_prefetch(&p->play_vis[-who]);
}

// How many players ahead a pass over the players asks for their records.
constexpr int PREFETCH_AHEAD = 4;

// The redraw of one grid for the viewers panel_viewers found for it (found:
// what it returned), the level's grids given.
static inline void redraw_grid_for_viewers(const worldpos *wpos, level_cave cave,
                                           const panel_viewers_type &v, bool found, int y,
                                           int x)
{
    shared_look_type share;
    auto can_share = [&] { return cave && in_cave(y, x) && look_can_be_shared(cave, y, x); };
    auto draw_for = [&](int i) {
        player_type *p = player_at_index(i);
        if (p && p->wpos == *wpos && in_panel(p, y, x))
            redraw_panel_grid(i, p, cave, y, x, &share);
    };
    if (!found) {
        share.usable = can_share();
        for (int k = 0; k < v.count; k++)
            draw_for(v.on_level[k]);
        return;
    }
    // Each viewer's redraw waits first for his mark of the grid, his
    // screen's cell of it and his mark of whoever stands there, three lines
    // of his large record: they are asked for, for all the viewers, before
    // the first is drawn, so that the waits overlap.
    int16_t viewers[MAX_PLAYERS];
    int n = 0;
    for (int w = 0; w < v.words; w++)
        for (uint64_t bits = v.shown[w]; bits && n < MAX_PLAYERS; bits &= bits - 1)
            viewers[n++] = (int16_t)(w * 64 + __builtin_ctzll(bits));
    // Most grids a monster steps off or onto are on nobody's screen: whether
    // their look can be shared is asked only when someone may draw it.
    if (!n)
        return;
    share.usable = can_share();
    if (cave) {
        int who = cave[y][x].occupant;
        for (int k = 0; k < n; k++)
            prefetch_panel_grid(player_at_index(viewers[k]), y, x, who);
    }
    // The redraws move nobody: a player there shows every viewer the same
    // colour and symbol, worked out once (see hold_player_look_memo).
    bool held = player_look_memo_held;
    if (!held)
        hold_player_look_memo(true);
    for (int k = 0; k < n; k++)
        draw_for(viewers[k]);
    if (!held)
        hold_player_look_memo(false);
}

void redraw_grid_for_level(const worldpos *wpos, int y, int x)
{
    // The level's grids are found once for all its viewers, and only the
    // viewers whose panel can hold the grid are looked at: most players of
    // a crowded level have it off their screen. They come in the order of
    // their indices, as a pass over every player would take them.
    level_cave cave = find_level_cave(wpos);
    panel_viewers_type v;
    bool found = panel_viewers(wpos, y, x, &v);
    redraw_grid_for_viewers(wpos, cave, v, found, y, x);
}

void redraw_two_grids_for_level(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    // A redraw changes no panel, level or player slot, so what was found for
    // the first grid holds for the second; a second grid in the same panel
    // block has the same viewers.
    level_cave cave = find_level_cave(wpos);
    panel_viewers_type v;
    bool found = panel_viewers(wpos, y1, x1, &v);
    redraw_grid_for_viewers(wpos, cave, v, found, y1, x1);
    if (!found || !in_cave(y2, x2) || panel_block_of(y2, x2) != panel_block_of(y1, x1))
        found = panel_viewers(wpos, y2, x2, &v);
    redraw_grid_for_viewers(wpos, cave, v, found, y2, x2);
}

void redraw_two_grids_with_viewers(const worldpos *wpos, level_cave cave,
                                   const panel_viewers_type &second, int y1, int x1, int y2,
                                   int x2)
{
    // The first grid has the second's viewers when both lie in one panel
    // block (a step's two grids nearly always do).
    if (in_cave(y1, x1) && panel_block_of(y1, x1) == panel_block_of(y2, x2)) {
        redraw_grid_for_viewers(wpos, cave, second, true, y1, x1);
    } else {
        panel_viewers_type first;
        bool found = panel_viewers(wpos, y1, x1, &first);
        redraw_grid_for_viewers(wpos, cave, first, found, y1, x1);
    }
    redraw_grid_for_viewers(wpos, cave, second, true, y2, x2);
}

void redraw_grids_for_their_viewers(const level_grid_type *grids, int count)
{
    if (count <= 0)
        return;
    if (count > MAX_PLAYERS)
        count = MAX_PLAYERS;
    hold_player_look_memo(true);
    // What every viewer shares of each grid, worked out once for the pass
    // (a redraw moves nobody): its level's grids, and the player whose look
    // covers it for a viewer who sees him, with that look.
    struct shared_grid_type {
        level_cave cave;
        int q;   // 0: no player covers the grid for every viewer alike
        int feature;
        const player_type *qp;
        const player_look_memo_type *look;
        shared_look_type beneath;   // the grid's look for those who do not see him
    };
    static shared_grid_type shared[MAX_PLAYERS];
    for (int k = 0; k < count; k++) {
        shared_grid_type &s = shared[k];
        s = {find_level_cave(&grids[k].wpos), 0, 0, nullptr, nullptr, {}};
        int y = grids[k].y, x = grids[k].x;
        if (!s.cave || !in_cave(y, x))
            continue;
        s.beneath.usable = look_can_be_shared(s.cave, y, x);
        const grid_cell_type *c = &s.cave[y][x];
        int q = player_covering_grid(c, c->feature);
        const player_type *qp = q ? player_at_index(q) : nullptr;
        if (!qp || qp->black_breath)
            continue;
        s.q = q;
        s.feature = c->feature;
        s.qp = qp;
        s.look = &shared_player_look(q, qp);
    }
    // Which viewers show which grids. What decides it is a viewer's level
    // and panel, and many viewers share them (a crowded town has a few
    // dozen panels among hundreds of players): each viewer's are read once,
    // and the grids are matched once for each level and panel, its viewers
    // given the result.
    int viewers = std::min(NumPlayers, MAX_PLAYERS - 1);
    constexpr int WORDS = (MAX_PLAYERS + 63) / 64;
    int blocks = (count + 63) / 64;
    struct panel_kind_type {
        uint32_t pass;   // the pass that last used the entry
        uint64_t level, panel;
        uint64_t grids[WORDS];   // bit k % 64 of word k / 64: grid k is on it
    };
    // Twice as many entries as there can be viewers: a probe always ends.
    static panel_kind_type kinds[2 * MAX_PLAYERS];
    constexpr uint32_t KIND_SLOTS = sizeof kinds / sizeof kinds[0];
    static uint32_t pass = 0;
    // The grids of each level, found in one sweep, so that a level and
    // panel's match looks only at the grids of its level: with many levels
    // of a few players each, a sweep over every grid for each panel would
    // cost more than the redraws.
    struct level_grids_type {
        uint32_t pass;
        worldpos wpos;
        uint64_t grids[WORDS];
    };
    static level_grids_type level_grids[2 * MAX_PLAYERS];
    if (++pass == 0) {
        for (panel_kind_type &e : kinds)
            e.pass = 0;
        for (level_grids_type &e : level_grids)
            e.pass = 0;
        pass = 1;
    }
    // At most one entry a grid: a probe always ends. Without make, nullptr
    // for a level with no grid.
    auto grids_of_level = [&](const worldpos &w, bool make) -> level_grids_type * {
        uint64_t key = worldpos_key(w);
        uint32_t at = (uint32_t)((key * 0x9e3779b97f4a7c15ull) >> 40) % KIND_SLOTS;
        while (level_grids[at].pass == pass && !(level_grids[at].wpos == w))
            at = at + 1 == KIND_SLOTS ? 0 : at + 1;
        level_grids_type &e = level_grids[at];
        if (e.pass != pass) {
            if (!make)
                return nullptr;
            e.pass = pass;
            e.wpos = w;
            std::fill(e.grids, e.grids + blocks, 0);
        }
        return &e;
    };
    // A filter of the levels with grids due: a level whose bit is clear has
    // none (a set bit may be another level's).
    auto level_filter_bit = [](uint64_t level) {
        return (uint32_t)((level * 0x9e3779b97f4a7c15ull) >> 54);
    };
    uint64_t levels_due[1024 / 64] = {};
    for (int k = 0; k < count; k++) {
        const worldpos &w = grids[k].wpos;
        grids_of_level(w, true)->grids[k / 64] |= 1ull << (k % 64);
        uint32_t bit = level_filter_bit(worldpos_key(w));
        levels_due[bit / 64] |= 1ull << (bit % 64);
    }
    // Viewer v's grids: those of kind kind_of[v]; bit v % 64 of drawn[v / 64]:
    // he shows some grid.
    static const panel_kind_type *kind_of[MAX_PLAYERS];
    uint64_t drawn[WORDS] = {};
    for (int v = 1; v <= viewers; v++) {
        if (v + PREFETCH_AHEAD <= viewers)
            prefetch_grid_view(player_at_index(v + PREFETCH_AHEAD), -1, -1);
        const player_type *p = player_at_index(v);
        if (!p)
            continue;
        uint64_t level = worldpos_key(p->wpos);
        // A viewer on a level with no grid due shows none: his panel's kind
        // is not made.
        if (!((levels_due[level_filter_bit(level) / 64] >> (level_filter_bit(level) % 64)) & 1))
            continue;
        uint64_t panel = (uint64_t)(uint16_t)p->panel_row_min |
                         (uint64_t)(uint16_t)p->panel_row_max << 16 |
                         (uint64_t)(uint16_t)p->panel_col_min << 32 |
                         (uint64_t)(uint16_t)p->panel_col_max << 48;
        uint64_t h = (level * 0x9e3779b97f4a7c15ull) ^ (panel * 0xc2b2ae3d27d4eb4full);
        uint32_t at = (uint32_t)(h >> 40) % KIND_SLOTS;
        while (kinds[at].pass == pass && (kinds[at].level != level || kinds[at].panel != panel))
            at = at + 1 == KIND_SLOTS ? 0 : at + 1;
        panel_kind_type &e = kinds[at];
        if (e.pass != pass) {
            e.pass = pass;
            e.level = level;
            e.panel = panel;
            int r0 = p->panel_row_min, r1 = p->panel_row_max;
            int c0 = p->panel_col_min, c1 = p->panel_col_max;
            std::fill(e.grids, e.grids + blocks, 0);
            if (const level_grids_type *on_level = grids_of_level(p->wpos, false))
                for (int b = 0; b < blocks; b++)
                    for (uint64_t bits = on_level->grids[b]; bits; bits &= bits - 1) {
                        int k = b * 64 + __builtin_ctzll(bits);
                        const level_grid_type &g = grids[k];
                        e.grids[b] |= (uint64_t)((r0 <= g.y) & (g.y <= r1) & (c0 <= g.x) &
                                                 (g.x <= c1))
                                      << (k % 64);
                    }
        }
        kind_of[v] = &e;
        uint64_t any = 0;
        for (int b = 0; b < blocks; b++)
            any |= e.grids[b];
        if (any)
            drawn[v / 64] |= 1ull << (v % 64);
    }
    // The viewers who show a grid, in the order of their indices.
    static int16_t order[MAX_PLAYERS];
    int n = 0;
    for (int w = 0; w < WORDS; w++)
        for (uint64_t bits = drawn[w]; bits; bits &= bits - 1)
            order[n++] = (int16_t)(w * 64 + __builtin_ctzll(bits));
    // The grids viewer v shows, in their order.
    auto for_each_shown = [&](int v, auto &&draw) {
        const uint64_t *shown = kind_of[v]->grids;
        for (int b = 0; b < blocks; b++)
            for (uint64_t bits = shown[b]; bits; bits &= bits - 1)
                draw(b * 64 + __builtin_ctzll(bits));
    };
    for (int j = 0; j < n; j++) {
        int v = order[j];
        // The next viewer's marks of the grids he shows are on the way while
        // this one's are drawn.
        if (j + 1 < n) {
            const player_type *next = player_at_index(order[j + 1]);
            for_each_shown(order[j + 1], [&](int k) {
                int y = grids[k].y, x = grids[k].x;
                if (shared[k].q)
                    __builtin_prefetch(&next->play_vis[shared[k].q]);
                __builtin_prefetch(&next->cave_flag[y][x]);
                int slot = cache_index(next, y, x);
                if (slot >= 0)
                    __builtin_prefetch(&next->screen_cache[slot]);
            });
        }
        player_type *p = player_at_index(v);
        // His facts of the grids beneath unseen players, those that do not
        // hang on the grid (see shared_look_key), once for his grids.
        uint64_t facts = p->image || p->admin_dm ? 0 : viewer_look_key(p);
        for_each_shown(v, [&](int k) {
            int y = grids[k].y, x = grids[k].x;
            shared_grid_type &s = shared[k];
            bool own = y == p->py && x == p->px;
            if (!s.q || own || p->image) {
                redraw_panel_grid(v, p, s.cave, y, x, &s.beneath);
                return;
            }
            int slot = cache_index(p, y, x);
            if (slot < 0)
                return;
            uint8_t a = 0;
            char ch = ' ';
            if (p->play_vis[s.q]) {
                // A viewer who sees the player there, and sees him as
                // everyone does (no hallucination), is shown the shared look
                // with his own touches: what grid_look gives him, without
                // working it out.
                viewer_player_look(p, s.qp, *s.look, &a, &ch);
            } else {
                // One who does not is shown the grid as redraw_panel_grid
                // shows it; an unseen player there adds nothing to the key.
                uint64_t key = s.beneath.usable && facts
                                   ? facts | grid_look_key(p, s.feature, y, x)
                                   : 0;
                keyed_grid_look(v, p, s.cave, y, x, &s.beneath, key, &a, &ch);
            }
            put_screen_cell(v, p, slot, y, x, a, ch, false);
        });
    }
    hold_player_look_memo(false);
}

[[gnu::flatten]] void send_full_map(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    for (int y = p->panel_row_min; y <= p->panel_row_max; y++) {
        int row = y - p->panel_row_prt;
        if (row < 0 || row >= SCREEN_CACHE_HGT)
            continue;
        screen_cell_type *line = &p->screen_cache[row * SCREEN_CACHE_WID];
        std::memset(line, 0, SCREEN_ROW_CELLS * sizeof *line);
        for (int x = p->panel_col_min; x <= p->panel_col_max; x++) {
            int col = x - p->panel_col_prt;
            if (col < 0 || col >= SCREEN_ROW_CELLS)
                continue;
            if (cave && in_cave(y, x))
                grid_look(Ind, p, cave, y, x, &line[col].a, &line[col].c);
            else
                map_info(Ind, y, x, &line[col].a, &line[col].c);
        }
        send_line_info(Ind, row);
    }
    redraw_grid(Ind, p->py, p->px);
}

namespace {

constexpr int OVERVIEW_WID = 68;
constexpr int OVERVIEW_HGT = 24;

struct overview_type {
    uint8_t a[OVERVIEW_HGT][OVERVIEW_WID];
    char c[OVERVIEW_HGT][OVERVIEW_WID];
    int prio[OVERVIEW_HGT][OVERVIEW_WID];
};

void frame(overview_type *o)
{
    for (int r = 0; r < OVERVIEW_HGT; r++)
        for (int j = 0; j < OVERVIEW_WID; j++) {
            o->a[r][j] = 0;
            o->c[r][j] = ' ';
            o->prio[r][j] = -1;
        }
    for (int j = 1; j < OVERVIEW_WID - 1; j++) {
        o->c[0][j] = o->c[OVERVIEW_HGT - 1][j] = '-';
        o->a[0][j] = o->a[OVERVIEW_HGT - 1][j] = 1;
    }
    for (int r = 1; r < OVERVIEW_HGT - 1; r++) {
        o->c[r][0] = o->c[r][OVERVIEW_WID - 1] = '|';
        o->a[r][0] = o->a[r][OVERVIEW_WID - 1] = 1;
    }
    for (int r : {0, OVERVIEW_HGT - 1})
        for (int j : {0, OVERVIEW_WID - 1}) {
            o->c[r][j] = '+';
            o->a[r][j] = 1;
        }
}

void terrain_pair(int terrain, uint8_t *a, char *c)
{
    struct pair {
        int terrain;
        char c;
        uint8_t a;
    };
    static const pair table[] = {
        {0, '~', 6},  {1, '.', 5},  {2, '*', 5},   {3, '^', 4},  {7, '.', 7},
        {9, 'C', 4},  {10, 'T', 11}, {11, '%', 6}, {12, '~', 14}, {13, ',', 11},
        {14, '^', 8}, {15, '*', 8}, {20, '%', 10},
    };
    for (const pair &e : table)
        if (e.terrain == terrain) {
            *a = e.a;
            *c = e.c;
            return;
        }
    *a = 11;
    *c = 'O';
}

void build_world_map(player_type *p, overview_type *o)
{
    for (int r = 1; r < OVERVIEW_HGT - 1; r++)
        for (int j = 1; j < OVERVIEW_WID - 1; j++) {
            int wx = p->wpos.wx - 34 + j, wy = p->wpos.wy + 12 - r;
            if (wx < 0 || wx >= MAX_WILD_X || wy < 0 || wy >= MAX_WILD_Y)
                continue;
            int bit_no = wy * MAX_WILD_X + wx;
            if (!p->admin_dm && !(p->wild_map[bit_no / 8] & (1 << (bit_no % 8))))
                continue;
            // A sector nobody has visited yet is decided now, as its level
            // would be.
            worldpos w = {(int16_t)wx, (int16_t)wy, 0};
            terrain_pair(determine_sector_terrain(&w), &o->a[r][j], &o->c[r][j]);
        }
    o->a[12][34] = 1;
    o->c[12][34] = '@';
}

int pair_priority(const player_type *p, uint8_t a, char c)
{
    for (int i = 0; i < map_priority_count; i++) {
        int f = map_priority_table[i].feature;
        if (p->f_attr[f] == a && p->f_char[f] == c)
            return map_priority_table[i].priority;
    }
    return 20;
}

void build_level_overview(int Ind, player_type *p, overview_type *o)
{
    int hgt = std::min<int>(p->cur_hgt, MAX_HGT), wid = std::min<int>(p->cur_wid, MAX_WID);
    for (int y = 0; y < hgt; y++)
        for (int x = 0; x < wid; x++) {
            int r = y / 3 + 1, j = x / 3 + 1;
            if (r >= OVERVIEW_HGT - 1 || j >= OVERVIEW_WID - 1)
                continue;
            uint8_t a;
            char c;
            int prio;
            if (y == p->py && x == p->px) {
                prio = 99;
                a = player_color(Ind);
                const monster_race_type *form = form_race(p);
                c = form ? form->d_char : p->fruit_bat ? 'b' : '@';
                health_symbol(p, &c);
            } else {
                map_info(Ind, y, x, &a, &c);
                prio = pair_priority(p, a, c);
            }
            if (prio > o->prio[r][j]) {
                o->prio[r][j] = prio;
                o->a[r][j] = a;
                o->c[r][j] = c;
            }
        }
}

} // namespace

void send_overview_map(int Ind, bool world)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int8_t special = p->view_special_lite, granite = p->view_granite_lite;
    p->view_special_lite = 0;
    p->view_granite_lite = 0;

    static overview_type o;
    frame(&o);
    bool town = p->wpos.wz == 0 && worldpos_in_world(&p->wpos) &&
                wild_grid[p->wpos.wy][p->wpos.wx].terrain == TERRAIN_TOWN;
    if (world || (p->wpos.wz == 0 && !town))
        build_world_map(p, &o);
    else
        build_level_overview(Ind, p, &o);

    for (int r = 0; r < OVERVIEW_HGT; r++) {
        screen_cell_type *line = &p->screen_cache[r * SCREEN_CACHE_WID];
        std::memset(line, 0, SCREEN_ROW_CELLS * sizeof *line);
        for (int j = 0; j < OVERVIEW_WID; j++) {
            line[j].a = o.a[r][j];
            line[j].c = o.c[r][j];
        }
        send_minimap_line(Ind, r);
        // The next redraw must send these positions again.
        for (int j = 0; j < SCREEN_ROW_CELLS; j++) {
            line[j].a = 255;
            line[j].c = 0;
        }
    }
    p->view_special_lite = special;
    p->view_granite_lite = granite;
}
