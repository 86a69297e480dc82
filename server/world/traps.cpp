#include "world/traps.h"

#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "object/object.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"

#include "core/level_change.h"
#include "data/config.h"
#include "magic/effects.h"
#include "magic/item_damage.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "object/artifact.h"
#include "object/drop.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/timed.h"
#include "world/los.h"
#include "world/wilderness.h"

#include <string>

namespace {

// Traps lie only inside the level's outer wall.
bool trap_grid_inside(int y, int x)
{
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

constexpr int TRAP_DRAWS = 100;

} // namespace

const trap_type *trap_kind_record(int kind)
{
    if (!tr_info || !tr_head || kind < 0 || kind >= MAX_T_IDX ||
        (uint32_t)kind >= tr_head->max_records)
        return nullptr;
    const trap_type *t = &tr_info[kind];
    if (t->name == 0 || !tr_name || t->name >= tr_head->name_bytes_used)
        return nullptr;
    return t;
}

const char *trap_kind_name(int kind)
{
    const trap_type *t = trap_kind_record(kind);
    return t ? tr_name + t->name : "a trap";
}

void place_random_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || !trap_grid_inside(y, x))
        return;
    if (wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)
        return;
    int depth = worldpos_depth(wpos);
    if (depth == 200 && wpos->wz == 1)
        return;
    grid_cell_type *g = &cave[y][x];
    if (g->specials)
        return;
    uint32_t family;
    if ((world_feature_flags[g->feature] & FF_FLOOR) || g->feature == FEAT_DEEP_WATER)
        family = TRAP_FLOOR;
    else if (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_SECRET_DOOR)
        family = TRAP_DOOR;
    else
        return;
    for (int n = 0; n < TRAP_DRAWS; n++) {
        int kind = rand_int(MAX_T_IDX);
        const trap_type *t = trap_kind_record(kind);
        if (!t || t->min_level > depth || !(t->flags & family) || (t->flags & TRAP_SPECIAL_GENE))
            continue;
        if (rand_int(100) >= t->probability)
            continue;
        grid_special_type *r = add_grid_special(g, SPECIAL_TRAP);
        if (!r)
            return;
        r->data.bytes[0] = (uint8_t)kind;
        r->data.bytes[1] = 0;
        return;
    }
    server_log("No trap kind suited the grid after %d draws; none was placed.\n", TRAP_DRAWS);
}

void pick_object_trap(object_type *o_ptr)
{
    if (!o_ptr)
        return;
    for (int n = 0; n < TRAP_DRAWS; n++) {
        int kind = 1 + rand_int(MAX_T_IDX - 1);
        const trap_type *t = trap_kind_record(kind);
        if (!t || 4 * o_ptr->level < 3 * t->min_level || !(t->flags & TRAP_CHEST) ||
            (t->flags & TRAP_SPECIAL_GENE))
            continue;
        if (rand_int(100) >= t->probability)
            continue;
        o_ptr->pval = kind;
        return;
    }
    server_log("No chest trap suited the chest after %d draws; it stays as it was.\n", TRAP_DRAWS);
}

void reveal_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_special_type *t = find_grid_special(&cave[y][x], SPECIAL_TRAP);
    if (!t)
        return;
    t->data.bytes[1] = 1;
    remember_grid_for_level(wpos, y, x);
    redraw_grid_for_level(wpos, y, x);
}

void hit_grid_trap(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !trap_grid_inside(y, x))
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    grid_special_type *t = find_grid_special(&cave[y][x], SPECIAL_TRAP);
    if (!t || t->data.bytes[0] == 0)
        return;
    int kind = t->data.bytes[0];
    interrupt_player(Ind, false);
    msg_print(Ind, "You triggered a trap!");
    reveal_trap(&p->wpos, y, x);
    if (trigger_trap_effect(Ind, y, x, nullptr, -1) && !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        msg_print_formatted(Ind, "You identified that trap as %s.", trap_kind_name(kind));
    }
}

void place_trap_kind(int Ind, int kind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int y = p->py, x = p->px;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || !trap_grid_inside(y, x))
        return;
    grid_cell_type *g = &cave[y][x];
    bool door = g->feature == FEAT_OPEN_DOOR ||
                (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_DOOR_LAST);
    if (!(world_feature_flags[g->feature] & FF_FLOOR) && !door) {
        msg_print(Ind, "Inappropriate grid feature type!");
        return;
    }
    if (g->specials) {
        msg_print(Ind, "Cave-Special already exists!");
        return;
    }
    // Kind 0 is no trap at all: a record holding it would never go off.
    if (kind < 1 || kind >= MAX_T_IDX) {
        msg_print(Ind, "Trap index is out of range!");
        return;
    }
    const trap_type *t = trap_kind_record(kind);
    if (!t) {
        msg_print(Ind, "Specified no. of trap does not exist!");
        return;
    }
    if (worldpos_depth(&p->wpos) < t->min_level)
        msg_print(Ind, "Warning: The trap is out of depth!");
    if (!(t->flags & (door ? TRAP_DOOR : TRAP_FLOOR))) {
        msg_print(Ind, "Feature type(door/floor) is not proper!");
        return;
    }
    grid_special_type *r = add_grid_special(g, SPECIAL_TRAP);
    if (!r)
        return;
    r->data.bytes[0] = (uint8_t)kind;
    r->data.bytes[1] = 0;
}

namespace {

constexpr int KIND_RANDOM_TRAP = 177;
constexpr int KIND_RANDOM_FALLBACK = 171;
constexpr int RANDOM_TRAP_DRAWS = 99;
constexpr int MAX_TRAP_EFFECT = 209;

// The redraw bits a trap's effect leaves behind.
constexpr uint32_t TRAP_REDRAW = PR_VARIOUS | PR_CHAR_INFO;

// What one setting-off of a trap works on.
struct trap_hit_type {
    int Ind;
    player_type *p;
    worldpos wpos;      // the trap's level, where the player stood
    int y, x;
    int kind;
    int depth;
    bool grid;          // a grid trap rather than a chest's
    object_type *chest; // the chest given, or the object lying on the trap grid
    bool ruin;          // the effect ruins that chest
    int vanish;         // percent chance that the trap goes after its effect
};

// Summons around the trap of summon kind `kind`: the loop runs while its
// counter is below a fresh draw of 1 + rand_int(n). True when any came.
bool summon_up_to(const trap_hit_type &t, int n, int kind, int clone_summon = 0)
{
    bool any = false;
    for (int c = 0; c < 1 + rand_int(n); c++)
        any |= summon_monster_kind(&t.wpos, t.y, t.x, t.depth, 0, kind, 1, clone_summon);
    return any;
}

// Kind 53 and what shares it: random traps on the square of radius 8 around
// the trap, thinning out near it.
void scatter_random_traps(const trap_hit_type &t)
{
    for (int y = t.y - 8; y <= t.y + 8; y++)
        for (int x = t.x - 8; x <= t.x + 8; x++)
            if (trap_grid_inside(y, x) && rand_int(approx_distance(t.y, t.x, y, x)) > 3)
                place_random_trap(&t.wpos, y, x);
}

// Kind 49 and the end of kind 170: a new trap where the old one was.
void change_trap(trap_hit_type &t)
{
    if (t.grid) {
        level_cave cave = find_level_cave(&t.wpos);
        if (!cave)
            return;
        if (grid_special_type *r = find_grid_special(&cave[t.y][t.x], SPECIAL_TRAP))
            remove_grid_special(&cave[t.y][t.x], r);
        place_random_trap(&t.wpos, t.y, t.x);
        if (player_sees_grid(t.Ind, t.y, t.x)) {
            remember_grid(t.Ind, t.y, t.x);
            redraw_grid(t.Ind, t.y, t.x);
        }
    } else if (t.chest) {
        pick_object_trap(t.chest);
    }
}

// The fall through a trap door or into a chasm: n floors down.
void fall_down(trap_hit_type &t, int n)
{
    player_type *p = t.p;
    p->new_level_flag = 1;
    p->new_level_method = ARRIVE_SPOT;
    level_cave cave = find_level_cave(&p->wpos);
    if (cave && p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID)
        cave[p->py][p->px].occupant = 0;
    clear_player_light(t.Ind);
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    adjust_level_players(&p->wpos, -1, true);
    p->wpos.wz = (int16_t)(p->wpos.wz - n);
    adjust_level_players(&p->wpos, 1, true);
    enforce_final_boss_rule();
}

bool trap_door(trap_hit_type &t)
{
    player_type *p = t.p;
    if (!can_go_down_from(&p->wpos, 15)) {
        msg_print(t.Ind, "\xffGYou feel quite certain something really awful just happened..");
        t.vanish = 100;
        return false;
    }
    t.vanish = 0;
    if (p->fly) {
        msg_print(t.Ind, "You found a trap door!");
        return true;
    }
    msg_print(t.Ind, "You fell through a trap door!");
    if (!p->feather_fall) {
        inven_damage(t.Ind, set_cold_destroy, damroll(2, 8));
        take_hit(t.Ind, damroll(2, 8), "a trap door", 0);
        take_sanity_hit(t.Ind, damroll(1, 2), "a trap door");
    } else {
        msg_print(t.Ind, "You float gently down to the next level.");
    }
    fall_down(t, 1);
    return true;
}

bool resists_poison(const player_type *p)
{
    return p->resist_pois || p->oppose_pois || p->immune_poison;
}

bool gold_theft(trap_hit_type &t)
{
    player_type *p = t.p;
    int64_t amount = p->au / 10 + 1 + rand_int(25);
    if (amount < 2)
        amount = 2;
    if (amount > 5000)
        amount = p->au / 20 + 1 + rand_int(3000);
    if (amount > p->au)
        amount = p->au;
    bool noticed = false;
    const object_type *tool = &p->inventory[INVEN_TOOL];
    if ((tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_MONEY_BELT) || amount <= 0) {
        msg_print(t.Ind, "You feel something touching you.");
    } else {
        p->au = (int32_t)(p->au - amount);
        if (p->au <= 0) {
            msg_print(t.Ind, "Your purse feels empty.");
            msg_print(t.Ind, "All of your coins were stolen!");
        } else {
            msg_print(t.Ind, "Your purse feels lighter.");
            msg_print_formatted(t.Ind, "%ld coins were stolen!", (long)amount);
        }
        noticed = true;
    }
    p->redraw |= PR_GOLD;
    return noticed;
}

bool mana_drain(trap_hit_type &t)
{
    player_type *p = t.p;
    if (p->csp > 0) {
        p->csp = 0;
        p->csp_frac = 0;
        p->redraw |= PR_MANA;
        msg_print(t.Ind, "You sense a great loss.");
        return true;
    }
    if (p->msp == 0)
        msg_print_formatted(t.Ind, "Suddenly you feel glad you're only a %s.", player_title(p->pclass, p->lev, p->male));
    else
        msg_print(t.Ind, "Your head feels dizzy for a moment.");
    return false;
}

// Kind 207: found traps around the trap are hidden again.
void hide_found_traps(const trap_hit_type &t)
{
    level_cave cave = find_level_cave(&t.wpos);
    if (!cave)
        return;
    int r = t.depth / 3 + 8;
    bool any = false;
    for (int y = t.y - r; y <= t.y + r; y++)
        for (int x = t.x - r; x <= t.x + r; x++) {
            if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
                continue;
            grid_special_type *g = find_grid_special(&cave[y][x], SPECIAL_TRAP);
            if (!g || !g->data.bytes[1])
                continue;
            g->data.bytes[1] = 0;
            redraw_grid_for_level(&t.wpos, y, x);
            any = true;
        }
    if (any)
        msg_print(t.Ind, "The floor vibrates in a strange way.");
}

// Kinds 208 and 209.
bool call_company(trap_hit_type &t, bool wanderers)
{
    if (wanderers) {
        const stack_floor_type *f = find_stack_floor(&t.wpos);
        if (!f || !(f->flags & LF_NO_WANDERERS)) {
            spawn_level = t.depth;
            for (int n = 0; n < t.depth / 4 + 5; n++) {
                if (t.wpos.wz == 0)
                    spawn_wild_monster(&t.wpos);
                else
                    spawn_monster_far(&t.wpos, 25, false);
            }
            msg_print(t.Ind, "You feel uneasy.");
        }
    }
    return summon_up_to(t, 3, SUMMON_MIMIC);
}

// The kind's effect; true when it showed the player what the trap was.
bool apply_trap_effect(trap_hit_type &t)
{
    static const int ball_types[22] = {
        GF_ELEC,  GF_POIS,    GF_ACID,  GF_COLD,  GF_FIRE,   GF_PLASMA,   GF_WATER, GF_LITE,
        GF_DARK,  GF_SHARDS,  GF_SOUND, GF_CONFUSION, GF_FORCE, GF_INERTIA, GF_MANA, GF_ICE,
        GF_CHAOS, GF_NETHER,  GF_DISENCHANT, GF_NEXUS, GF_TIME, GF_GRAVITY};
    // Which of the 22 types ruin a chest, for radius 1 and radius 3.
    static const bool ball_ruins_small[22] = {0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0,
                                              0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1};
    static const bool ball_ruins_large[22] = {0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0,
                                              0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};
    int Ind = t.Ind;
    player_type *p = t.p;
    int k = t.kind;
    if (k >= 1 && k <= 18)
        return do_dec_stat(Ind, (k - 1) / 3, (k - 1) % 3 + 1);
    if (k >= 60 && k <= 81) {
        t.ruin = ball_ruins_small[k - 60];
        return trap_project_ball(Ind, 1, ball_types[k - 60], k);
    }
    if (k >= 82 && k <= 103) {
        t.ruin = ball_ruins_large[k - 82];
        return trap_project_ball(Ind, 3, ball_types[k - 82], k);
    }
    switch (k) {
    case 20: case 21: case 42: case 48: case 50: case 54: case 150: case 151: case 152:
    case 157: case 158: case 159: case 173: case 179: case 186: case 187:
        return false;
    case 23:
        if (!resists_poison(p)) {
            msg_print(Ind, "You prick yourself on a poisoned needle.");
            set_poisoned(Ind, p->poisoned + 10 + rand_int(15));
            return true;
        }
        msg_print(Ind, "You prick yourself on a needle.");
        return false;
    case 24:
        msg_print(Ind, "A spell hangs in the air.");
        return summon_up_to(t, 3, SUMMON_ANY, 100);
    case 25:
        msg_print(Ind, "A mighty spell hangs in the air.");
        return summon_up_to(t, 3, SUMMON_UNDEAD);
    case 26:
        t.ruin = true;
        msg_print(Ind, "An old and evil spell hangs in the air.");
        return summon_up_to(t, 3, SUMMON_HI_UNDEAD);
    case 27:
        if (p->anti_tele || check_st_anchor(&p->wpos, p->py, p->px) ||
            (p->res_tele && rand_int(100) <= 66))
            return false;
        msg_print(Ind, "The world whirls around you.");
        teleport_player(Ind, 201);
        return true;
    case 28:
        if (!p->free_act) {
            msg_print(Ind, "You touch a poisoned part and can't move.");
            set_paralyzed(Ind, p->paralyzed + 10 + rand_int(10));
            return true;
        }
        msg_print(Ind, "You prick yourself on a needle.");
        return false;
    case 29:
        t.ruin = true;
        msg_print(Ind, "A hidden explosive device explodes in your face.");
        take_hit(Ind, damroll(5, 8), "an explosion", 0);
        return true;
    case 32: {
        t.ruin = true;
        msg_print(Ind, "An age-old and hideous sounding spell reverbs off the walls.");
        bool any = false;
        for (int stat : {A_DEX, A_WIS, A_CON, A_STR, A_CHR, A_INT})
            any |= dec_stat(Ind, stat, 25, 2);
        return any;
    }
    case 34: {
        bool noticed = false;
        msg_print(Ind, "A powerful magic protected this.");
        if (!p->resist_blind) {
            set_blind(Ind, p->blind + 100 + rand_int(100));
            noticed = true;
        }
        if (!p->resist_conf && set_confused(Ind, p->confused + 15 + rand_int(20)))
            noticed = true;
        return noticed;
    }
    case 36:
        msg_print(Ind, "You hear a loud click.");
        for (int y = t.y - 1; y <= t.y + 1; y++)
            for (int x = t.x - 1; x <= t.x + 1; x++) {
                level_cave cave = find_level_cave(&t.wpos);
                if (cave && trap_grid_inside(y, x) &&
                    !find_grid_special(&cave[y][x], SPECIAL_TRAP))
                    place_random_trap(&t.wpos, y, x);
            }
        return true;
    case 38:
        if (summon_up_to(t, 3, SUMMON_PULSER_TOO)) {
            msg_print(Ind, "You suddenly have company.");
            set_slow(Ind, p->slow + 16 + rand_int(25));
        }
        return false;
    case 39:
        return trap_door(t);
    case 40:
        return mana_drain(t);
    case 41:
        return gold_theft(t);
    case 46: case 51:
        t.ruin = true;
        return false;
    case 49:
        change_trap(t);
        msg_print(Ind, "You hear a noise, and then it's echo.");
        return false;
    case 53:
        scatter_random_traps(t);
        msg_print(Ind, "The floor vibrates in a strange way.");
        return false;
    case 140:
        t.ruin = true;
        return trap_drop_pack(Ind, 20, true);
    case 141:
        t.ruin = true;
        return trap_drop_pack(Ind, 70, true);
    case 142:
        t.ruin = true;
        return trap_drop_pack(Ind, 90, true);
    case 160:
        msg_print(Ind, "Scintillating colours hypnotize you for a moment.");
        set_image(Ind, 80);
        return false;
    case 161: t.ruin = true; return trap_project_ball(Ind, 1, GF_ROCKET, k);
    case 162: return trap_project_ball(Ind, 1, GF_NUKE, k);
    case 164: return trap_project_ball(Ind, 1, GF_HOLY_FIRE, k);
    case 165: t.ruin = true; return trap_project_ball(Ind, 1, GF_HELL_FIRE, k);
    case 166: return trap_project_ball(Ind, 1, GF_PSI, k);
    case 168: t.ruin = true; return trap_project_ball(Ind, 3, GF_NUKE, k);
    case 44: return trap_project_ball(Ind, t.depth / 40 + 1, GF_STONE_WALL, k);
    case 174:
        if (p->sensible_life)
            return false;
        msg_print(Ind, "You are treated to a marvellous elven cuisine!");
        set_food(Ind, t.depth * 50 + 16000 + rand_int(1000));
        return true;
    case 189:
        // The despair of the monsters has no counter to live in: only the
        // message remains.
        msg_print(Ind, "You feel very despondent..");
        return false;
    case 192: {
        int ty = p->py, tx = p->px;
        scatter(&p->wpos, &ty, &tx, p->py, p->px, 15, 0);
        p->target_who = -1002;
        p->target_row = (int16_t)ty;
        p->target_col = (int16_t)tx;
        msg_print(Ind, "You feel uneasy.");
        return false;
    }
    case 195:
        if (p->fly) {
            t.vanish = 0;
            return false;
        }
        cave_set_feat(&t.wpos, t.y, t.x, FEAT_DEEP_WATER);
        if (!p->blind)
            msg_print(Ind, "A pool of water appears under you!");
        return false;
    case 197: t.ruin = true; return trap_project_ball(Ind, 5, GF_DISINTEGRATE, k);
    case 198: t.ruin = true; return trap_project_ball(Ind, 3, GF_DISINTEGRATE, k);
    case 199: {
        t.ruin = true;
        bool noticed = trap_project_ball(Ind, 5, GF_DISINTEGRATE, k);
        noticed |= summon_up_to(t, 3, SUMMON_ANY);
        return noticed;
    }
    case 204:
        msg_print(Ind, "Ouch! You get your finger caught!");
        take_hit(Ind, damroll(tr_info[k].dice, tr_info[k].sides),
                 (std::string("a ") + trap_kind_name(k)).c_str(), 0);
        set_cut(Ind, p->cut + 6 + rand_int(t.depth > 0 ? t.depth : 1));
        if (rand_int(2)) {
            msg_print(Ind, "Your dominant hand gets hurt!");
            do_dec_stat(Ind, A_DEX, 1);
        }
        return true;
    case 207:
        hide_found_traps(t);
        return false;
    case 208:
        return call_company(t, true);
    case 209:
        return call_company(t, false);
    // Placeholder: the effects of kinds 22, 30, 31, 33, 35, 37, 43, 45, 47, 52, 110 to 133,
    // 153 to 155, 170 to 172, 175, 176, 178, 180 to 185, 188, 190, 191, 193, 194, 196, 200 to
    // 203, 205 and 206 are not built; they do nothing and teach nothing.
    case 22: case 30: case 31: case 33: case 35: case 37: case 43: case 45: case 47: case 52:
    case 153: case 154: case 155: case 170: case 171: case 172: case 175: case 176: case 178:
    case 180: case 181: case 182: case 183: case 184: case 185: case 188: case 190: case 191:
    case 193: case 194: case 196: case 200: case 201: case 202: case 203: case 205: case 206:
        return false;
    default:
        if (k >= 110 && k <= 133)
            return false;
        server_log("Executing unknown trap %d\n", k);
        return false;
    }
}

} // namespace

bool trap_project_ball(int Ind, int rad, int typ, int kind)
{
    player_type *p = player_at_index(Ind);
    const trap_type *t = trap_kind_record(kind);
    if (!p || !t)
        return false;
    int depth = worldpos_depth(&p->wpos);
    int dice = t->dice, sides = t->sides;
    if (2 * t->min_level < depth) {
        dice += depth / 15;
        sides += depth / 15;
    }
    return project(PROJECTOR_TRAP, rad, &p->wpos, p->py, p->px, damroll(dice, sides), typ,
                   PROJECT_KILL | PROJECT_ITEM | PROJECT_GRID | PROJECT_JUMP, "");
}

bool trap_drop_pack(int Ind, int chance, bool noisy)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->inval)
        return false;
    bool dropped = false;
    for (int i = 0; i < INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || chance < 1 + rand_int(100) || o->name1 == ART_THRONE)
            continue;
        if (cfg.anti_arts_hoard && o->name1 && !o->name3 && rand_int(100) > 9) {
            char name[160];
            describe_object(Ind, name, o, 0, 0);
            msg_print_formatted(Ind, "%s resists the effect!", name);
            continue;
        }
        // The stack stays in the pack unless it really reached the floor.
        if (drop_player_object(Ind, o, 0, &p->wpos, p->py, p->px) == 0)
            continue;
        change_inventory_count(Ind, i, -o->number);
        remove_empty_inventory_item(Ind, i);
        if (noisy && !dropped)
            msg_print(Ind, "You are startled by a sudden sound.");
        dropped = true;
    }
    if (noisy && !dropped)
        msg_print(Ind, "You hear a sudden, strange sound.");
    return dropped;
}

bool trigger_trap_effect(int Ind, int y, int x, object_type *o_ptr, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p || !trap_grid_inside(y, x))
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    trap_hit_type t = {};
    t.Ind = Ind;
    t.p = p;
    t.wpos = p->wpos;
    t.y = y;
    t.x = x;
    t.depth = worldpos_depth(&p->wpos);
    t.grid = !o_ptr;
    grid_special_type *record = nullptr;
    int32_t kind;
    if (o_ptr) {
        kind = o_ptr->pval;
        t.chest = o_ptr;
    } else {
        record = find_grid_special(&cave[y][x], SPECIAL_TRAP);
        if (!record)
            return false;
        kind = record->data.bytes[0];
        int first = cave[y][x].first_object;
        if (first > 0 && first < MAX_O_IDX && o_list[first].k_idx)
            t.chest = &o_list[first];
    }
    (void)item;
    // A chest's pval comes from saved data: only an existing kind is read.
    if (!trap_kind_record(kind)) {
        server_log("Trap kind %ld does not exist; nothing happens.\n", (long)kind);
        return false;
    }
    bool may_identify = !(tr_info[kind].flags & TRAP_NO_ID);
    if (kind == KIND_RANDOM_TRAP) {
        may_identify = false;
        int drawn = KIND_RANDOM_FALLBACK;
        for (int n = 0; n < RANDOM_TRAP_DRAWS; n++) {
            int k = rand_int(MAX_T_IDX);
            const trap_type *r = trap_kind_record(k);
            if (r && k != 170 && k != KIND_RANDOM_TRAP && r->min_level <= t.depth) {
                drawn = k;
                break;
            }
            if (n == RANDOM_TRAP_DRAWS - 1)
                server_log("No random trap kind after %d draws; kind %d is used.\n",
                           RANDOM_TRAP_DRAWS, KIND_RANDOM_FALLBACK);
        }
        kind = drawn;
        if (!trap_kind_record(kind))
            return false;
    }
    t.kind = (int)kind;
    t.vanish = tr_info[kind].i_param_9;
    server_log("Trap %d triggered by %s.\n", t.kind, p->name);

    bool noticed = apply_trap_effect(t);

    if (t.ruin && t.chest && t.chest->tval == TV_CHEST) {
        t.chest->sval = 0;
        t.chest->pval = 0;
        t.chest->bpval = 0;
    }
    if (rand_int(100) < t.vanish) {
        if (t.grid) {
            level_cave c = find_level_cave(&t.wpos);
            grid_special_type *r = c ? find_grid_special(&c[y][x], SPECIAL_TRAP) : nullptr;
            if (r) {
                remove_grid_special(&c[y][x], r);
                redraw_grid_for_level(&t.wpos, y, x);
            }
        } else if (o_ptr) {
            o_ptr->pval = 0;
        }
        noticed = false;
    }
    p->redraw |= TRAP_REDRAW;
    if (!noticed || !may_identify || p->image || p->confused || p->blind || no_lite(Ind))
        return false;
    return has_line_of_sight(&p->wpos, p->py, p->px, y, x);
}

// Placeholder: scattering the pack is not built; nothing moves.
bool trap_scatter_pack(int Ind, int chance, int radius)
{
    (void)Ind;
    (void)chance;
    (void)radius;
    return false;
}
