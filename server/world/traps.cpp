/*
 * Places, reveals and sets off traps on grids and in chests, and carries out the effect of each
 * trap kind on the player who set it off. A grid trap is a SPECIAL_TRAP record whose first byte is
 * the kind and whose second byte says whether it was found; a chest keeps its kind in pval.
 * trigger_trap_effect fills a trap_hit_type, apply_trap_effect passes it to the handler of the
 * kind, and the handler reports through it whether the chest is ruined and how likely the trap is
 * to vanish. That vanishing roll and the chest's ruin are settled after the effect has run.
 */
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
#include "object/object_flag_bits.h"
#include "player/recall.h"
#include "player/experience.h"
#include "object/object_make.h"
#include "object/object_magic.h"
#include "object/object_kind.h"
#include "object/flavour.h"
#include "monster/visibility.h"
#include "monster/monster.h"
#include "magic/view_spells.h"
#include "magic/area.h"
#include "data/init.h"
#include "core/intern.h"
#include "cmd/use_item.h"
#include "cmd/move.h"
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

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Traps lie only inside the level's outer wall.
bool trap_grid_inside(int y, int x)
{
    // The outermost row and column on each side are refused, so y runs from 1 to MAX_HGT - 2. The
    // loops that walk a square around a trap rely on this test to drop coordinates off the map
    // before they index the cave.
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

// Bounds the search for a kind, so that placement ends even when no kind suits the depth. Grid
// traps and chest traps share it.
constexpr int TRAP_DRAWS = 100;

} // namespace

// Gate for reading the kind table: gives null for an index out of range, for tables not loaded and
// for an entry without a usable name. Code that gets null must not index tr_info with that kind.
const trap_type *trap_kind_record(int kind)
{
    // The negative test has to come before the cast, since a negative kind would turn into a huge
    // unsigned number. The index must lie under both the fixed table size and the number of
    // records really loaded.
    if (!tr_info || !tr_head || kind < 0 || kind >= MAX_T_IDX ||
        (uint32_t)kind >= tr_head->max_records)
        return nullptr;
    const trap_type *t = &tr_info[kind];
    // A name offset of 0 marks an entry that holds no kind, and an offset past the used name bytes
    // would point outside the text.
    if (t->name == 0 || !tr_name || t->name >= tr_head->name_bytes_used)
        return nullptr;
    return t;
}

// The result points into the shared name table or at a fixed text, so the caller neither frees nor
// changes it.
const char *trap_kind_name(int kind)
{
    const trap_type *t = trap_kind_record(kind);
    return t ? tr_name + t->name : "a trap";
}

namespace {

// What a draw of trap kind k needs to know at one depth for one family: the
// kind's chance when it may be drawn there, NOT_DRAWN when it may not.
constexpr int32_t NOT_DRAWN = INT32_MIN;

// NOT_DRAWN is kept apart from a chance of 0 because draw_trap_kind makes its percent roll for the
// latter and none for the former.
int32_t trap_draw_chance(int kind, int depth, uint32_t family)
{
    const trap_type *t = trap_kind_record(kind);
    // A kind is out when its level lies deeper than the depth, when it shares no bit with the
    // family asked for, or when it is marked for special generation.
    if (!t || t->min_level > depth || !(t->flags & family) || (t->flags & TRAP_SPECIAL_GENE))
        return NOT_DRAWN;
    return t->probability;
}

// The chances of every kind for a depth and family, kept while the game data
// holds still (a level's making asks for some hundreds of traps at one
// depth); a few depths and families at once, the oldest replaced first.
struct trap_chances_type {
    // 0 marks a slot that was not filled yet; it can match no lookup, because a serial of 0 leaves
    // the lookup before the slots are compared.
    uint32_t serial = 0;
    // The table the chances were made from; a table at another address makes the slot stale even
    // under the same serial.
    const trap_type *kinds = nullptr;
    int depth = 0;
    uint32_t family = 0;
    // Indexed by trap kind, with NOT_DRAWN for the kinds that may not lie there.
    int32_t chance[MAX_T_IDX];
};
constexpr int KEPT_TRAP_CHANCES = 4;
trap_chances_type kept_trap_chances[KEPT_TRAP_CHANCES];
// The slot to be overwritten next; it runs 0, 1, 2, 3 and back to 0.
int next_trap_chances;

// The kept chances for the depth and family, made when first asked for;
// null while the game data may change.
const int32_t *kept_trap_chances_for(int depth, uint32_t family)
{
    // A serial of 0 means that the data is not fixed, and then nothing is read from the slots or
    // stored in them.
    uint32_t serial = game_data_fixed_serial();
    if (!serial)
        return nullptr;
    // All four values have to match. A new serial thus retires the old slots without anyone
    // clearing them.
    for (const trap_chances_type &k : kept_trap_chances)
        if (k.serial == serial && k.kinds == tr_info && k.depth == depth && k.family == family)
            return k.chance;
    // The oldest slot is reused in place, so a pointer handed out earlier shows other chances once
    // its slot comes round again after four misses. Callers should use the result at once and not
    // keep it.
    trap_chances_type &k = kept_trap_chances[next_trap_chances];
    next_trap_chances = (next_trap_chances + 1) % KEPT_TRAP_CHANCES;
    k.serial = serial;
    k.kinds = tr_info;
    k.depth = depth;
    k.family = family;
    // Walks the whole table once, after which each draw for this depth and family is a single
    // array read.
    for (int i = 0; i < MAX_T_IDX; i++)
        k.chance[i] = trap_draw_chance(i, depth, family);
    return k.chance;
}

// The draws of a random trap: up to TRAP_DRAWS kinds, each drawn one that
// may lie there rolling against its chance. The kind, or -1 when no draw
// took one.
template <class Below, class Chance> int draw_trap_kind(Below below, Chance chance)
{
    // A draw that hits an unsuitable kind still uses up one of the TRAP_DRAWS, so a depth with few
    // suitable kinds can end with -1.
    for (int n = 0; n < TRAP_DRAWS; n++) {
        int kind = below(MAX_T_IDX);
        int32_t c = chance(kind);
        if (c == NOT_DRAWN)
            continue;
        // The chance is a percentage: at 30 the rolls 0 to 29 take the kind and 30 to 99 pass it
        // over. At 100 or more the kind is taken whenever drawn, at 0 or less it is not taken at
        // all.
        if (below(100) >= c)
            continue;
        return kind;
    }
    return -1;
}

} // namespace

// Puts one hidden random trap on a floor, deep water or door grid. Most refusals are silent, so
// callers may offer it grids freely, as the scattering loops below do.
void place_random_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || !trap_grid_inside(y, x))
        return;
    // The surface of the town sector stays free of random traps; its levels above and below are
    // not covered by this test.
    if (wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)
        return;
    int depth = worldpos_depth(wpos);
    if (depth == 200 && wpos->wz == 1)
        return;
    grid_cell_type *g = &cave[y][x];
    // One special of whatever sort is enough to refuse, so an old trap has to be removed before a
    // new one can take its place. change_trap depends on that order.
    if (g->specials)
        return;
    // The grid decides which family of kinds is drawn from; deep water counts with the floors, and
    // closed to secret doors take door traps. Other features get no trap.
    uint32_t family;
    if ((world_feature_flags[g->feature] & FF_FLOOR) || g->feature == FEAT_DEEP_WATER)
        family = TRAP_FLOOR;
    else if (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_SECRET_DOOR)
        family = TRAP_DOOR;
    else
        return;
    int kind;
    // The kept table serves while the data is fixed and the generator is not in its quick mode.
    // Otherwise each draw works out the chance from the records; both ways go through
    // draw_trap_kind, so the order of the rolls is the same.
    if (const int32_t *kept = kept_trap_chances_for(depth, family); kept && !Rand_quick) {
        // The same draws as rand_int gives, the generator held in registers.
        rand_table_run run;
        kind = draw_trap_kind([&run](int32_t n) { return run.below(n); },
                              [kept](int k) { return kept[k]; });
    } else {
        kind = draw_trap_kind([](int32_t n) { return rand_int(n); },
                              [=](int k) { return trap_draw_chance(k, depth, family); });
    }
    if (kind < 0) {
        server_log("No trap kind suited the grid after %d draws; none was placed.\n", TRAP_DRAWS);
        return;
    }
    grid_special_type *r = add_grid_special(g, SPECIAL_TRAP);
    if (!r)
        return;
    // The kind is stored in a single byte, so a kind of 256 or more would not fit. The second byte
    // at 0 means not yet found; reveal_trap sets it.
    r->data.bytes[0] = (uint8_t)kind;
    r->data.bytes[1] = 0;
}

// Gives a chest a random trap by writing the kind into its pval. The old value stays when no draw
// succeeds.
void pick_object_trap(object_type *o_ptr)
{
    if (!o_ptr)
        return;
    for (int n = 0; n < TRAP_DRAWS; n++) {
        // Starts at 1, since a pval of 0 stands for a chest without a trap.
        int kind = 1 + rand_int(MAX_T_IDX - 1);
        const trap_type *t = trap_kind_record(kind);
        // The chest's level has to reach three quarters of the kind's level, in whole numbers: for
        // a kind of level 20, a chest of level 15 gives 60 against 60 and passes, one of level 14
        // gives 56 and fails.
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

// Marks the trap of the grid as found and shows it to the players of the level. A grid without a
// trap is left alone.
void reveal_trap(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_special_type *t = find_grid_special(&cave[y][x], SPECIAL_TRAP);
    if (!t)
        return;
    // The flag goes first, so that remembering and redrawing already work on a found trap.
    t->data.bytes[1] = 1;
    remember_grid_for_level(wpos, y, x);
    redraw_grid_for_level(wpos, y, x);
}

// Sets off the trap on a grid under the player's feet or hands: his actions are interrupted, the
// trap is shown, its effect runs, and he learns its kind when the effect gave it away.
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
    // Read before the effect runs, because the effect may remove or replace the record or take the
    // player to another level.
    int kind = t->data.bytes[0];
    interrupt_player(Ind, false);
    msg_print(Ind, "You triggered a trap!");
    // Done while p->wpos still names the trap's level; a trap door would change it.
    reveal_trap(&p->wpos, y, x);
    // trap_ident is kept per kind, so the message comes once for each kind the player learns. The
    // effect stands first in the condition and runs whether or not the kind is known.
    if (trigger_trap_effect(Ind, y, x, nullptr, -1) && !p->trap_ident[kind]) {
        p->trap_ident[kind] = 1;
        msg_print_formatted(Ind, "You identified that trap as %s.", trap_kind_name(kind));
    }
}

// Puts a trap of a chosen kind on the player's own grid and tells him why when it refuses. No
// chance is rolled, and kinds marked for special generation are accepted.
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
    // Wider than the doors of place_random_trap: open doors and everything up to FEAT_DOOR_LAST
    // count too.
    bool door = g->feature == FEAT_OPEN_DOOR ||
                (g->feature >= FEAT_CLOSED_DOOR && g->feature <= FEAT_DOOR_LAST);
    if (!(world_feature_flags[g->feature] & FF_FLOOR) && !door) {
        msg_print(Ind, "Inappropriate grid feature type!");
        return;
    }
    // One special per grid, as in place_random_trap, so that no second trap record is added.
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
    // A warning and no more; the trap is still placed if its family fits the grid.
    if (worldpos_depth(&p->wpos) < t->min_level)
        msg_print(Ind, "Warning: The trap is out of depth!");
    // Door grids need a kind with the door flag, floor grids one with the floor flag. A kind with
    // both fits either.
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

// This kind has no effect of its own: trigger_trap_effect swaps it for another kind before the
// effect is chosen.
constexpr int KIND_RANDOM_TRAP = 177;
// Taken when none of the draws finds a suitable kind for KIND_RANDOM_TRAP.
constexpr int KIND_RANDOM_FALLBACK = 171;
constexpr int RANDOM_TRAP_DRAWS = 99;
constexpr int MAX_TRAP_EFFECT = 209;

// The redraw bits a trap's effect leaves behind.
constexpr uint32_t TRAP_REDRAW = PR_VARIOUS | PR_CHAR_INFO;

// What one setting-off of a trap works on.
struct trap_hit_type {
    int Ind;
    // The same player as Ind, looked up once. Handlers change him directly and use Ind for the
    // calls that want an index.
    player_type *p;
    worldpos wpos;      // the trap's level, where the player stood
    int y, x;
    int kind;
    // Worked out once from the level the trap was set off on, so it keeps its value when the
    // effect moves the player.
    int depth;
    bool grid;          // a grid trap rather than a chest's
    // May be null on a trap grid with no object on it. Only an object of the chest type is ruined
    // in the end, whatever lies here.
    object_type *chest; // the chest given, or the object lying on the trap grid
    bool ruin;          // the effect ruins that chest
    // Starts as the record's i_param_9. Handlers overwrite it: 0 keeps the trap for sure, 100
    // removes it for sure.
    int vanish;         // percent chance that the trap goes after its effect
};

// Summons around the trap of summon kind `kind`: the loop runs while its
// counter is below a fresh draw of 1 + rand_int(n). True when any came.
bool summon_up_to(const trap_hit_type &t, int n, int kind, int clone_summon = 0)
{
    // The limit is drawn anew on each pass, which favours small numbers. With n = 3 the first
    // summon is certain, a second follows in 2 of 3 cases and a third in 1 of 3 of those: one with
    // 3/9, two with 4/9, three with 2/9.
    bool any = false;
    for (int c = 0; c < 1 + rand_int(n); c++)
        any |= summon_monster_kind(&t.wpos, t.y, t.x, t.depth, 0, kind, 1, clone_summon);
    return any;
}

// Kind 53 and what shares it: random traps on the square of radius 8 around
// the trap, thinning out near it.
void scatter_random_traps(const trap_hit_type &t)
{
    // At distances 1 to 4 the roll cannot exceed 3, so no trap comes that near. At distance 5 one
    // grid in five passes, at distance 8 half of them. place_random_trap then still drops the
    // unsuitable grids.
    for (int y = t.y - 8; y <= t.y + 8; y++)
        for (int x = t.x - 8; x <= t.x + 8; x++)
            if (trap_grid_inside(y, x) && rand_int(approx_distance(t.y, t.x, y, x)) > 3)
                place_random_trap(&t.wpos, y, x);
}

// Kind 49 and the end of kind 170: a new trap where the old one was.
void change_trap(trap_hit_type &t)
{
    // Works on the grid record or on the chest, according to what was set off. In both cases the
    // new kind may turn out to be the old one again.
    if (t.grid) {
        level_cave cave = find_level_cave(&t.wpos);
        if (!cave)
            return;
        // The old record has to go first, since place_random_trap refuses a grid with a special on
        // it. If the new placement fails, the grid ends up without a trap.
        if (grid_special_type *r = find_grid_special(&cave[t.y][t.x], SPECIAL_TRAP))
            remove_grid_special(&cave[t.y][t.x], r);
        place_random_trap(&t.wpos, t.y, t.x);
        if (player_sees_grid(t.Ind, t.y, t.x)) {
            remember_grid(t.Ind, t.y, t.x);
            redraw_grid(t.Ind, t.y, t.x);
        }
    } else if (t.chest) {
        // Here the old kind stays in the chest when no draw suits it.
        pick_object_trap(t.chest);
    }
}

// The fall through a trap door or into a chasm: n floors down.
void fall_down(trap_hit_type &t, int n)
{
    player_type *p = t.p;
    // Marks the player for a change of level and says how he arrives there; the code below only
    // takes him off the old level and moves his position.
    p->new_level_flag = 1;
    p->new_level_method = ARRIVE_SPOT;
    level_cave cave = find_level_cave(&p->wpos);
    // Grid, light and screen are cleaned up while p->wpos is still the old level. Changing wz
    // earlier would clear the same spot on the wrong level.
    if (cave && p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID)
        cave[p->py][p->px].occupant = 0;
    clear_player_light(t.Ind);
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    // The count of players drops on the old level and rises on the new one, with the change of wz
    // in between. The two calls have to stay paired around it.
    adjust_level_players(&p->wpos, -1, true);
    // Height above the surface is positive, so going down subtracts: from 2 by one floor to 1 in a
    // tower, from -3 by two floors to -5 in a dungeon.
    p->wpos.wz = (int16_t)(p->wpos.wz - n);
    adjust_level_players(&p->wpos, 1, true);
    enforce_final_boss_rule();
}

bool trap_door(trap_hit_type &t)
{
    player_type *p = t.p;
    // Where there is no way down the trap spends itself: the vanish chance becomes 100 and nothing
    // is identified.
    if (!can_go_down_from(&p->wpos, 15)) {
        msg_print(t.Ind, "\xffGYou feel quite certain something really awful just happened..");
        t.vanish = 100;
        return false;
    }
    // A working trap door stays for the next visitor, whatever its record says about vanishing.
    t.vanish = 0;
    // A flying player stays on the level but still learns what the trap is.
    if (p->fly) {
        msg_print(t.Ind, "You found a trap door!");
        return true;
    }
    msg_print(t.Ind, "You fell through a trap door!");
    // The harm is dealt before the fall, while the player is still on the level of the trap. Two
    // separate rolls of 2d8 go to the pack's items and to his hit points.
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
    // A tenth of the gold and a little more: with 1000 coins the thief takes 101 to 125.
    int64_t amount = p->au / 10 + 1 + rand_int(25);
    if (amount < 2)
        amount = 2;
    // For large sums the amount is drawn again at a twentieth: with 100000 coins the first figure
    // passes 5000 and is replaced by 5001 to 8000.
    if (amount > 5000)
        amount = p->au / 20 + 1 + rand_int(3000);
    // The minimum of 2 can exceed a nearly empty purse, so the purse is the last limit. With no
    // gold the amount becomes 0 and the player just feels a touch.
    if (amount > p->au)
        amount = p->au;
    bool noticed = false;
    const object_type *tool = &p->inventory[INVEN_TOOL];
    // A money belt in the tool slot saves the whole amount; the trap then stays unidentified.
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
    // All mana goes at once, the fraction included, so that no remainder is carried on. A player
    // without any left gets one of two messages and does not learn the trap.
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
    // A square that widens with depth: at depth 30 it reaches 18 grids each way. It can stick out
    // over the map, hence the bounds test inside.
    int r = t.depth / 3 + 8;
    bool any = false;
    for (int y = t.y - r; y <= t.y + r; y++)
        for (int x = t.x - r; x <= t.x + r; x++) {
            if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
                continue;
            grid_special_type *g = find_grid_special(&cave[y][x], SPECIAL_TRAP);
            if (!g || !g->data.bytes[1])
                continue;
            // Only the found flag of the grid is cleared. The trap stays active, and the kinds the
            // player has identified stay known.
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
        // A level without a floor record counts as one that allows wanderers; only the flag on an
        // existing record stops them.
        if (!f || !(f->flags & LF_NO_WANDERERS)) {
            spawn_level = t.depth;
            // At depth 40 this makes 15 attempts. The depth is put into the global spawn_level
            // before the spawning calls.
            for (int n = 0; n < t.depth / 4 + 5; n++) {
                if (t.wpos.wz == 0)
                    spawn_wild_monster(&t.wpos);
                else
                    spawn_monster_far(&t.wpos, 25, false);
            }
            msg_print(t.Ind, "You feel uneasy.");
        }
    }
    // Reached by both kinds: 208 adds mimics to its wanderers, 209 brings the mimics alone.
    return summon_up_to(t, 3, SUMMON_MIMIC);
}

// Pack slots a trap may reach: the pack without the quiver's overflow slot.
constexpr int TRAP_PACK_SLOTS = INVEN_PACK;

// The kind's damage as a death text "a <name>".
std::string killer_text(int kind) { return std::string("a ") + trap_kind_name(kind); }

// A fresh roll of the record's dice on each call, and 0 for a kind without a record.
int kind_damage(int kind)
{
    const trap_type *r = trap_kind_record(kind);
    return r ? damroll(r->dice, r->sides) : 0;
}

// A copy of one item of a pack stack: a wand's copy takes its share of the
// charges out of the stack.
object_type split_one(object_type *o)
{
    // The stack's count is left as it was, while a wand stack has already lost charges. The caller
    // must either take one item off the stack or put the whole stack back.
    object_type one = *o;
    one.number = 1;
    // The copy is in no pile and in no monster's hands, so the links taken over from the original
    // are cut.
    one.next_object = 0;
    one.held_by_monster = 0;
    if (o->tval == TV_WAND) {
        int charges = split_wand_charges(o, 1);
        one.pval = charges > 0 ? charges : 0;
    }
    return one;
}

// Whether (y, x) is a floor grid of the level that takes an object: no
// object there and no permanent feature.
bool free_floor_grid(level_cave cave, int y, int x)
{
    // Does no bounds check of its own; callers pass coordinates within the level's size.
    const grid_cell_type *g = &cave[y][x];
    uint32_t ff = world_feature_flags[g->feature];
    return (ff & FF_FLOOR) && !(ff & FF_PERMANENT) && !g->first_object;
}

// Random draws keep the landing place spread over the level; the scan that follows them is the
// answer for a level that is nearly full.
constexpr int TELEPORT_OBJECT_DRAWS = 1000;

// trap_teleport_object's work; *landed is the floor object that holds it now
// (-1 when it went and broke or faded, 0 when it stayed), whatever the
// player noticed.
bool send_object_away(int Ind, const object_type *o_ptr, int y, int x, int *landed)
{
    *landed = 0;
    player_type *p = player_at_index(Ind);
    if (!p || !o_ptr || !o_ptr->k_idx || !trap_grid_inside(y, x))
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    // An anchor at the starting grid holds the object there, and the throne artifact cannot be
    // moved by a trap at all.
    if (!cave || check_st_anchor(&p->wpos, y, x) || o_ptr->name1 == ART_THRONE)
        return false;
    // With the rule against hoarding in force, true artifacts stay in 90 of 100 cases: rolls 10 to
    // 99 refuse. Those with name3 set are exempt.
    if (cfg.anti_arts_hoard && o_ptr->name1 && !o_ptr->name3 && rand_int(100) > 9)
        return false;
    // Levels can be smaller than the full map. A size that makes no sense falls back to the full
    // map, so the draws stay inside the array.
    int hgt = p->cur_hgt > 0 && p->cur_hgt <= MAX_HGT ? p->cur_hgt : MAX_HGT;
    int wid = p->cur_wid > 0 && p->cur_wid <= MAX_WID ? p->cur_wid : MAX_WID;
    int ny = -1, nx = -1;
    for (int n = 0; n < TELEPORT_OBJECT_DRAWS && ny < 0; n++) {
        int ty = rand_int(hgt), tx = rand_int(wid);
        if (free_floor_grid(cave, ty, tx)) {
            ny = ty;
            nx = tx;
        }
    }
    // A level of few free grids: the first one found in a scan will do.
    if (ny < 0) {
        server_log("No free grid in %d draws for a teleported object; the level is scanned.\n",
                   TELEPORT_OBJECT_DRAWS);
        // Goes row by row from the top left corner and stops at the first free grid, so this place
        // is not random.
        for (int ty = 0; ty < hgt && ny < 0; ty++)
            for (int tx = 0; tx < wid && ny < 0; tx++)
                if (free_floor_grid(cave, ty, tx)) {
                    ny = ty;
                    nx = tx;
                }
    }
    if (ny < 0)
        return false;
    *landed = drop_player_object(Ind, o_ptr, 0, &p->wpos, ny, nx);
    // A result of 0 means that nothing was put down; the caller then still has the object and must
    // keep it.
    if (*landed == 0)
        return false;
    // The object has moved by now although false is returned. That is why callers who own the
    // object look at *landed and not at the result.
    if (p->blind) {
        msg_print(Ind, "You hear something move");
        return false;
    }
    remember_grid(Ind, y, x);
    redraw_grid(Ind, y, x);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o_ptr, 0, 0);
    // The new grid is redrawn only when the player can see it; otherwise the message tells him
    // just that the object is gone.
    if (player_sees_grid(Ind, ny, nx)) {
        redraw_grid(Ind, ny, nx);
        msg_print_formatted(Ind, "The %s suddenly stands elsewhere", name);
    } else {
        msg_print_formatted(Ind, "You suddenly don't see the %s anymore!", name);
    }
    return true;
}

// Kind 30: the objects around the trap are sent away; only an object that
// really went leaves its grid.
bool scatter_objects_around(const trap_hit_type &t)
{
    level_cave cave = find_level_cave(&t.wpos);
    if (!cave)
        return false;
    // Radius 0 up to depth 59 would be too small a reading: depth 39 gives 0, depth 40 gives 1 and
    // depth 60 gives 2. Negative values are raised to 0, large ones cut at DIST_MAX to stay within
    // dist_count.
    int r = t.depth / 20 - 1;
    r = r < 0 ? 0 : r > DIST_MAX ? DIST_MAX : r;
    bool noticed = false;
    for (int i = 0; i < dist_count[r]; i++) {
        int y = t.y + dist_offset_y[i], x = t.x + dist_offset_x[i];
        if (!trap_grid_inside(y, x))
            continue;
        // The pile is listed before anything moves, because sending and deleting objects changes
        // the next_object links. The size limit ends the walk even if the links should form a
        // ring.
        std::vector<int> pile;
        for (int o = cave[y][x].first_object; o > 0 && o < MAX_O_IDX && pile.size() < MAX_O_IDX;
             o = o_list[o].next_object)
            pile.push_back(o);
        for (int o : pile) {
            // An entry of the list may have been emptied since it was written down, as objects are
            // being moved and deleted meanwhile.
            if (!o_list[o].k_idx)
                continue;
            int landed = 0;
            noticed = send_object_away(t.Ind, &o_list[o], y, x, &landed);
            // The copy holds the object now (or took its artifact with it when
            // it faded): the original goes without releasing anything.
            if (landed != 0 && landed != o)
                delete_object_index(o, false);
        }
    }
    return noticed;
}

// Kind 31.
bool mind_probe(trap_hit_type &t)
{
    player_type *p = t.p;
    // A quarter of the experience is drained before the stats are attacked.
    drain_experience(t.Ind, p->exp / 4);
    // The results are joined with |=, which does not skip the right side, so intelligence is
    // attacked even if wisdom already dropped.
    bool noticed = dec_stat(t.Ind, A_WIS, 10 + rand_int(20), STAT_LOSS_NORMAL);
    noticed |= dec_stat(t.Ind, A_INT, 10 + rand_int(20), STAT_LOSS_NORMAL);
    if (!p->resist_conf && set_confused(t.Ind, p->confused + 50 + rand_int(100)))
        noticed = true;
    msg_print(t.Ind, noticed ? "You suddenly don't remember what you were doing."
                             : "You feel an alien force probing your mind.");
    return noticed;
}

// Kind 33.
bool stomach_gas(trap_hit_type &t)
{
    player_type *p = t.p;
    if (p->sensible_life)
        return false;
    msg_print(t.Ind, "A wretched smelling gas cloud upsets your stomach.");
    take_hit(t.Ind, 1, "bowel cramps", 0);
    // Looked at after the one point of damage, so it normally holds. Food is set to 199 whatever
    // it was before.
    if (p->chp < p->mhp)
        set_food(t.Ind, 199);
    // The cramps also end a poisoning, as the counter is set to 0.
    set_poisoned(t.Ind, 0);
    // Either free action or slow digestion is enough to escape the paralysis.
    if (!p->free_act && !p->slow_digest)
        set_paralyzed(t.Ind, p->paralyzed + 10 + rand_int(10));
    return true;
}

// How well dexterity keeps a thief's fingers out of the pack, by stat index.
const int dex_theft_safety[38] = {0,  1,  2,  3,  4,  5,  5,  6,  6,  7,  7,  8,  8,
                                  9,  9,  10, 10, 15, 15, 20, 25, 30, 35, 40, 45, 50,
                                  55, 60, 65, 70, 75, 80, 85, 90, 90, 95, 95, 100};

// Kind 37: things leave the pack for elsewhere on the level.
bool pack_theft(trap_hit_type &t)
{
    player_type *p = t.p;
    // A paralyzed player gets neither the dexterity roll nor the help of a satchel lock.
    if (!p->paralyzed) {
        int penalty = impairment_penalty(p);
        int ind = p->stat_ind[A_DEX];
        ind = ind < 0 ? 0 : ind > 37 ? 37 : ind;
        const object_type *tool = &p->inventory[INVEN_TOOL];
        bool lock = tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_SATCHEL_LOCK;
        // At level 30 and stat index 25 the right side is 30 + 50 = 80, which stops the theft in
        // half the cases when there is no penalty. A penalty widens the roll and lowers that
        // share. A satchel lock gives a second, separate chance of 50 in 100.
        if (rand_int(penalty + 160) < p->lev + dex_theft_safety[ind] ||
            (lock && rand_int(100) <= 49)) {
            msg_print(t.Ind, "Your backpack seems to vibrate strangely!");
            return false;
        }
    }
    // The limit is drawn anew on each pass, so long runs are rare and nine passes are the most.
    // One time in ten nothing is taken, since the first limit can be 0.
    for (int c = 0; c < rand_int(10); c++) {
        int slot = rand_int(TRAP_PACK_SLOTS);
        object_type *o = &p->inventory[slot];
        // An empty slot or an artifact uses up the pass without a second pick.
        if (!o->k_idx || o->name1)
            continue;
        char name[OBJECT_NAME_LEN];
        describe_object(t.Ind, name, o, 0, 3);
        bool several = o->number >= 2;
        // Kept because split_one takes charges out of a wand stack before it is known whether the
        // item finds a place.
        object_type before = *o;
        object_type one = split_one(o);
        int landed = 0;
        // Its result only tells what the player noticed, so landed decides whether the item has
        // left the pack.
        send_object_away(t.Ind, &one, t.y, t.x, &landed);
        if (!landed) {
            // Nowhere to go: the item stays, charges and all.
            *o = before;
            continue;
        }
        msg_print_formatted(t.Ind, "%sour %s (%c) was stolen!", several ? "One of y" : "Y", name,
                            'a' + slot);
        // The count falls first, then the slot is reported, and the emptied slot is removed last,
        // since removal can move later slots down.
        change_inventory_count(t.Ind, slot, -1);
        report_inventory_item(t.Ind, slot);
        remove_empty_inventory_item(t.Ind, slot);
    }
    return true;
}

// Kind 43: worn items change places with the pack's single items that would
// be worn in their slots.
bool swap_equipment(trap_hit_type &t)
{
    player_type *p = t.p;
    bool any = false;
    for (int e = INVEN_WIELD; e < INVEN_TOTAL; e++) {
        if (!p->inventory[e].k_idx)
            continue;
        for (int i = 0; i < INVEN_PACK; i++) {
            object_type *o = &p->inventory[i];
            // Only single items are exchanged, because a whole stack would end up in an equipment
            // slot. The item must belong in exactly this slot.
            if (!o->k_idx || o->number >= 2 || get_wield_slot(t.Ind, o) != e || e == 0)
                continue;
            // The first exchange has a chance of 80 in 100, each later one 40 in 100. A slot just
            // exchanged can be exchanged again further along the pack.
            if (rand_int(100) >= (any ? 40 : 80))
                continue;
            object_type held = p->inventory[e];
            p->inventory[e] = *o;
            *o = held;
            any = true;
        }
    }
    if (!any) {
        msg_print(t.Ind, "You feel a lack of useful items.");
        return false;
    }
    // The items moved without going through the usual wielding, so bonuses, light and mana have to
    // be recalculated here.
    p->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_MANA;
    p->window |= PW_PACK_WINDOWS;
    msg_print(t.Ind, "You somehow feel an other person.");
    return true;
}

// Kind 45: the mightiest monster of the level comes to the player.
bool call_the_mightiest(trap_hit_type &t)
{
    player_type *p = t.p;
    level_cave cave = find_level_cave(&p->wpos);
    int best = 0;
    // An anchor at the player's grid leaves best at 0, and the trap falls through to its
    // nightmare.
    if (cave && !check_st_anchor(&p->wpos, p->py, p->px)) {
        for (int i = 1; i < m_max; i++) {
            const monster_type *m = &monster_list[i];
            // The test with >= lets the later entry win between monsters of equal level.
            if (m->r_idx && m->wpos == p->wpos && (!best || m->level >= monster_list[best].level))
                best = i;
        }
    }
    bool came = false;
    // A best monster exists only if the level was found, so cave can be used without another test.
    if (best) {
        monster_type *m = &monster_list[best];
        // Tries the eight neighbouring grids in turn; direction 5 is the player's own grid.
        for (int d = 1; d <= 9 && !came; d++) {
            if (d == 5)
                continue;
            int y = p->py + ddy[d], x = p->px + ddx[d];
            if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
                continue;
            grid_cell_type *g = &cave[y][x];
            if (!grid_is_replaceable(cave, y, x) || !(world_feature_flags[g->feature] & FF_FLOOR) ||
                g->occupant || g->feature == FEAT_GLYPH)
                continue;
            int oy = m->my, ox = m->mx;
            // The old grid is cleared only if it still names this monster, so that another
            // occupant is not wiped out.
            if (oy < MAX_HGT && ox < MAX_WID && cave[oy][ox].occupant == best)
                cave[oy][ox].occupant = 0;
            m->my = (uint8_t)y;
            m->mx = (uint8_t)x;
            g->occupant = (int16_t)best;
            redraw_grid_for_level(&p->wpos, oy, ox);
            redraw_grid_for_level(&p->wpos, y, x);
            // The seen flags are reset before the refresh, so that they are worked out for the new
            // position and not carried over.
            p->mon_vis[best] = 0;
            p->mon_los[best] = 0;
            refresh_monster_visibility(best, true);
            came = true;
        }
    }
    if (came) {
        char name[MONSTER_DESC_SIZE];
        describe_monster(t.Ind, name, best, DESC_ARTICLE_A);
        msg_print_formatted(t.Ind, "You hear a rapid-shifting wail, and %s appears!", name);
        return true;
    }
    // Fear resistance and the saving throw come in this order, and each ends the matter with its
    // own message. None of these outcomes identifies the trap.
    if (p->resist_fear)
        msg_print(t.Ind, "You feel as if you had a nightmare!");
    else if (rand_int(100) < p->skill_sav)
        msg_print(t.Ind, "You remember having a nightmare!");
    else if (set_afraid(t.Ind, p->afraid + 4 + rand_int(40)))
        msg_print(t.Ind, "You have a vision of a powerful enemy.");
    return false;
}

// Kind 47: the magic devices of the pack lose charges.
bool drain_devices(trap_hit_type &t)
{
    player_type *p = t.p;
    bool noticed = false;
    // Ten random picks, of which those on other items are simply lost, so a pack with few devices
    // often gets away.
    for (int n = 0; n < 10; n++) {
        int slot = rand_int(TRAP_PACK_SLOTS);
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || (o->tval != TV_WAND && o->tval != TV_STAFF) || o->pval <= 0)
            continue;
        // Divides by 2 to 5, rounding down: 10 charges become 5, 3, 2 or 2, and a single charge
        // becomes 0.
        o->pval /= 2 + rand_int(4);
        report_inventory_item(t.Ind, slot);
        noticed = true;
        // After each drained device the trap stops in 70 of 100 cases, so more than one loss is
        // uncommon.
        if (1 + rand_int(10) > 3)
            break;
    }
    msg_print(t.Ind, noticed ? "Your backpack seems to be turned upside down."
                             : "You hear a wail of great disappointment.");
    return noticed;
}

// Kind 52: wands turn into lesser wands, only into kinds that exist.
bool turn_wands(trap_hit_type &t)
{
    player_type *p = t.p;
    bool noticed = false;
    // Draws the new sort from 0 to below - 1 and leaves the wand alone if that sort has no kind.
    // sval and k_idx are changed together, as they must describe the same kind; the charges are
    // kept.
    auto turn = [&](object_type *o, int below, int slot) {
        int sval = rand_int(below);
        int k = find_kind_index(TV_WAND, sval);
        if (!k)
            return;
        o->sval = (uint8_t)sval;
        o->k_idx = (int16_t)k;
        report_inventory_item(t.Ind, slot);
        if (object_known_to(t.Ind, o))
            noticed = true;
    };
    for (int i = 0; i < TRAP_PACK_SLOTS; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->tval != TV_WAND)
            continue;
        // One chance in five for each test. A wand turned here ends at sort 2 or lower and so
        // fails the next test; one that escaped and is above 3 gets a second roll.
        if (o->sval > 2 && rand_int(5) == 1)
            turn(o, 3, i);
        if (o->sval > 3 && rand_int(5) == 1)
            turn(o, 4, i);
    }
    msg_print(t.Ind, noticed ? "You have lost trust in your backpack!"
                             : "You hear an echoing cry of rage.");
    return noticed;
}

// Kinds 153 to 155: age and height.
bool transmute(trap_hit_type &t)
{
    player_type *p = t.p;
    const player_race_type *race = p->race_ptr;
    if (t.kind == 153) {
        msg_print(t.Ind, "Colors are scintillating around you, you see your past running before your eyes.");
        int age = race ? race->b_age : 0;
        // With a base age of 14 the player grows 1 to 14 years older. The sum is cut at 32767
        // before it goes into the 16-bit field.
        p->age = (int16_t)std::min(32767, p->age + 1 + rand_int(age));
    } else {
        msg_print(t.Ind, "Heavy fumes sprout out... you feel you transmute.");
        // A quarter of the race's base height for the player's sex: a base of 72 gives 18, so the
        // height changes by 1 to 18.
        int b = race ? (p->male ? race->m_b_ht : race->f_b_ht) / 4 : 0;
        if (t.kind == 154) {
            p->ht = (int16_t)std::min(32767, p->ht + 1 + rand_int(b));
        } else {
            // Shrinking stops at that same quarter, which keeps the height from falling to zero or
            // below.
            int ht = p->ht - 1 - rand_int(b);
            p->ht = (int16_t)(ht < b ? b : ht);
        }
    }
    take_hit(t.Ind, kind_damage(t.kind), killer_text(t.kind).c_str(), 0);
    p->redraw |= PR_VARIOUS;
    return true;
}

// Kind 171: ale for the gold the player can spare.
bool sell_ale(trap_hit_type &t)
{
    player_type *p = t.p;
    // The price per ale is the square of the depth, held between 5 and 5000: 900 at depth 30.
    int64_t price = (int64_t)t.depth * t.depth;
    price = price < 5 ? 5 : price > 5000 ? 5000 : price;
    int64_t n = p->au / price;
    if (n <= 0) {
        msg_print(t.Ind, "You feel as if it's the day before the payday.");
        return false;
    }
    // At most ten ales and no more than the player can pay for: 5000 coins at a price of 900 give
    // 1 to 5. The limit of 10 is applied before the conversion to int, so a large quotient cannot
    // overflow.
    int k = 1 + rand_int((int)std::min<int64_t>(n, 10));
    int kind = find_kind_index(TV_FOOD, SV_FOOD_DARK_ALE);
    int placed = 0;
    for (int i = 0; kind && i < k; i++) {
        object_type ale;
        prepare_object(&ale, kind);
        ale.number = 1;
        if (drop_object_near(&ale, -1, &p->wpos, p->py, p->px) > 0)
            placed++;
    }
    if (!placed)
        return false;
    // Only the ales that reached the floor are charged. As their number does not exceed what the
    // purse can pay, the gold cannot go below zero.
    p->au = (int32_t)(p->au - placed * price);
    msg_print(t.Ind, "You feel like having a shot.");
    p->redraw |= PR_GOLD;
    return true;
}

// Kind 176: a swarm of breeders all around.
void breeder_swarm(trap_hit_type &t)
{
    level_cave cave = find_level_cave(&t.wpos);
    if (!cave)
        return;
    bool any = false;
    // At depth 30 this gives 31 to 80 attempts. The lower bound of 1 keeps the roll valid for odd
    // depths.
    int n = 31 + rand_int(t.depth + 20 > 0 ? t.depth + 20 : 1);
    for (int i = 0; i < n; i++) {
        int y = t.y + 20 - rand_int(40), x = t.x + 20 - rand_int(40);
        // A spot that is off the map, no floor or occupied is replaced by the trap's own grid, so
        // the attempt is not lost but crowds the centre.
        if (!trap_grid_inside(y, x) || !(world_feature_flags[cave[y][x].feature] & FF_FLOOR) ||
            cave[y][x].occupant) {
            y = t.y;
            x = t.x;
        }
        any |= summon_monster_kind(&t.wpos, y, x, t.depth, 0, SUMMON_BREEDER, 1, 0);
    }
    if (any)
        msg_print(t.Ind, "You suddenly feel itchy.");
}

// Kind 180: the next recall leads to the sector's surface.
bool recall_home(trap_hit_type &t)
{
    player_type *p = t.p;
    // The target is the same sector with wz at 0, and it is set even when a recall is already
    // running.
    p->recall_pos = {p->wpos.wx, p->wpos.wy, 0};
    // A running recall keeps its timer; setting it again could delay or stop it. At depth 60 a new
    // one takes 40 to 129. The max holds the roll's range at 1 for great depths.
    if (!p->word_recall)
        set_recall_timer(t.Ind, 40 + rand_int(std::max(1, 120 - t.depth / 2)));
    return true;
}

// Kind 183: a chasm several floors deep.
bool chasm(trap_hit_type &t)
{
    player_type *p = t.p;
    // The value for the early exits, where the chasm leads nowhere; it is set back to 0 once a
    // fall is possible.
    t.vanish = 100;
    int room;
    // Counts the floors below the player: in a tower down to the surface, in a dungeon down to its
    // last floor. With 10 floors and wz at -7 there are 3 left.
    if (p->wpos.wz > 0) {
        room = p->wpos.wz;
    } else {
        const level_stack_type *d = wild_grid[p->wpos.wy][p->wpos.wx].dungeon;
        if (!d)
            return false;
        room = d->floor_count + p->wpos.wz;
    }
    if (room <= 0) {
        msg_print(t.Ind, "\xffGYou feel quite certain something really awful just happened..");
        return false;
    }
    // One floor per ten levels of depth, from 1 to 3, and the draw below also stays within room so
    // that the player cannot land under the last floor.
    int m = t.depth / 10;
    m = m < 1 ? 1 : m > 3 ? 3 : m;
    int n = 1 + rand_int(std::min(room, m));
    t.vanish = 0;
    if (p->fly) {
        msg_print(t.Ind, "You notice a deep chasm below you.");
        return true;
    }
    msg_print(t.Ind, "You fell into a chasm!");
    if (!p->feather_fall) {
        msg_print(t.Ind, "You fall head over heels!!");
        inven_damage(t.Ind, set_cold_destroy, 15 * n);
        inven_damage(t.Ind, set_all_destroy, 3 * n);
        // The shift doubles the roll once per floor fallen: times 2, 4 or 8. The sanity loss grows
        // in the same way, while the damage to the pack grows in step with n.
        take_hit(t.Ind, damroll(2, 8) << n, "a chasm", 0);
        take_sanity_hit(t.Ind, 1 << n, "a chasm");
    } else {
        msg_print(t.Ind, "You float gently down the chasm.");
    }
    fall_down(t, n);
    return true;
}

// Kind 184: a pit, spiked deeper down.
bool pit(trap_hit_type &t)
{
    player_type *p = t.p;
    // A pit stays where it is, and a flying player passes over it without a message but may
    // identify it.
    t.vanish = 0;
    if (p->fly)
        return true;
    msg_print(t.Ind, "You fell into a pit!");
    if (p->feather_fall) {
        msg_print(t.Ind, "You float gently to the bottom of the pit.");
        return true;
    }
    // One roll serves both the pack and the player, so a bad fall is bad for both.
    int d = damroll(1, 8);
    inven_damage(t.Ind, set_impact_destroy, d);
    take_hit(t.Ind, d, "a pit", 0);
    take_sanity_hit(t.Ind, 1, "a pit");
    // Spikes start at depth 30 and their poison at depth 50. Feather fall has already returned
    // above and avoids both.
    if (t.depth > 29) {
        msg_print(t.Ind, "You are pierced by the spikes!");
        set_cut(t.Ind, p->cut + 31 + rand_int(2 * t.depth));
        if (t.depth > 49 && !resists_poison(p)) {
            msg_print(t.Ind, "The spikes were poisoned!");
            set_poisoned(t.Ind, p->poisoned + 51 + rand_int(2 * t.depth));
        }
    }
    return true;
}

// Kind 185: stacks of cheap things shrink.
bool shrink_stacks(trap_hit_type &t)
{
    player_type *p = t.p;
    bool first = true, noticed = false;
    for (int i = 0; i < TRAP_PACK_SLOTS; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->number < 2 || o->name1 == ART_THRONE)
            continue;
        // Kinds costing 151 or more are spared, as are indexes past the kind table, which must not
        // be read.
        if (o->k_idx >= max_k_idx || k_info[o->k_idx].cost >= 151)
            continue;
        // The saving throw is rolled against 999 for each stack, so a skill of 80 saves about 8 in
        // 100.
        if (rand_int(999) < p->skill_sav)
            continue;
        // A stack of 2 to 8 shrinks to one item; above that an eighth plus one stays: 9 becomes 2
        // and 40 becomes 6. At least one remains, so no slot empties and the loop index stays
        // right.
        int keep = o->number > 8 ? o->number / 8 + 1 : 1;
        // This has to happen before the count changes, because the share of the charges depends on
        // the number of wands still in the stack.
        if (o->tval == TV_WAND) {
            // The charges of the wands that go leave with them.
            o->pval = split_wand_charges(o, keep);
        }
        change_inventory_count(t.Ind, i, keep - o->number);
        report_inventory_item(t.Ind, i);
        // The roll for the message is made once, at the first stack that shrinks, however many
        // follow.
        if (first) {
            first = false;
            if (rand_int(100) < 15) {
                msg_print(t.Ind, "You suddenly feel nimble and light.");
                noticed = true;
            }
        }
    }
    if (!noticed)
        msg_print(t.Ind, "You feel displaced.");
    return noticed;
}

// Kind 188: a healing mist over the whole level.
void healing_mist(trap_hit_type &t)
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        // Monsters and players of the whole level are healed, at whatever distance from the trap;
        // the one who set it off is among them.
        if (m->r_idx && m->wpos == t.wpos) {
            m->hp = m->max_hp;
            refresh_monster_health(i);
        }
    }
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (!q || !(q->wpos == t.wpos))
            continue;
        msg_print(i, "A fragrant mist fills the air...");
        hp_player(i, 9999);
        // Each player under the Black Breath has an even chance of being freed.
        if (q->black_breath && rand_int(2)) {
            q->black_breath = 0;
            msg_print(i, "The hold of the Black Breath on you is broken!");
        }
    }
}

// A new object of the kind for the player's pack: no discount, no level,
// his own.
bool give_to_pack(trap_hit_type &t, int tval, int sval, int number, const char *inscription)
{
    int k = find_kind_index(tval, sval);
    // A kind missing from the game data gives nothing and changes nothing.
    if (!k)
        return false;
    object_type o;
    prepare_object(&o, k);
    o.number = (uint8_t)number;
    o.discount = 100;
    o.level = 0;
    o.owner = t.p->id;
    o.owner_mode = t.p->mode;
    if (inscription)
        o.note = (uint16_t)intern_string(inscription);
    // A negative result means that the pack did not take it. Unlike trap_give_objects, this
    // function does not try the floor afterwards.
    return carry_into_pack(t.Ind, &o) >= 0;
}

// Kind 190.
bool despair(trap_hit_type &t)
{
    msg_print(t.Ind, "You are driven to despair.");
    bool any = false;
    // All six stats are attacked in turn; |= keeps the loop from stopping at the first loss. The
    // two potions follow whether or not a stat was lost.
    for (int stat : {A_DEX, A_WIS, A_CON, A_STR, A_CHR, A_INT})
        any |= dec_stat(t.Ind, stat, 10, STAT_LOSS_PERMANENT);
    give_to_pack(t, TV_POTION, SV_POTION_DEATH, 1, nullptr);
    give_to_pack(t, TV_POTION, SV_POTION_ASCENSION, 1, nullptr);
    t.p->window |= PW_PACK_WINDOWS;
    return any;
}

// Kind 193: the unowned objects around the trap vanish.
bool vanish_objects(trap_hit_type &t)
{
    player_type *p = t.p;
    // At depth 50 the reach is 15 grids.
    int r = t.depth / 5 + 5;
    bool noticed = false;
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        // Things that have an owner and things carried by monsters stay, as do objects on other
        // levels.
        if (!o->k_idx || !(o->wpos == t.wpos) || o->owner || o->held_by_monster)
            continue;
        if (o->iy >= MAX_HGT || o->ix >= MAX_WID || approx_distance(t.y, t.x, o->iy, o->ix) > r)
            continue;
        // Artifacts marked for special generation are spared. The index is checked before the
        // artifact table is read.
        if (o->name1 && a_info && o->name1 < MAX_A_IDX && (a_info[o->name1].flags4 & TR4_SPECIAL_GENE))
            continue;
        // Position, sight and name are taken while the object still exists; after the deletion its
        // entry can no longer be relied on.
        int y = o->iy, x = o->ix;
        bool seen = !p->blind && player_sees_grid(t.Ind, y, x);
        char name[OBJECT_NAME_LEN];
        describe_object(t.Ind, name, o, 0, 0);
        // A vanished artifact is released so that it is no longer counted as existing, and the
        // player feels the loss even if he did not see the object.
        if (o->name1 && o->name1 != 255) {
            release_artifact(o->name1);
            msg_print(t.Ind, "You have an accute feeling of loss!");
        }
        delete_object_index(i, false);
        if (seen) {
            remember_grid(t.Ind, y, x);
            redraw_grid(t.Ind, y, x);
            msg_print_formatted(t.Ind, "You suddenly don't see the %s anymore!", name);
            noticed = true;
        }
    }
    // Waits for the end of the loop, since compacting could move entries that the loop's index has
    // not reached yet.
    compact_object_list(0, false);
    return noticed;
}

// Kind 194: every object of the level may hide a trap.
void trap_the_objects(trap_hit_type &t)
{
    for (int i = 1; i < o_max; i++) {
        // The depth is the chance in percent for each object: 30 in 100 at depth 30, certain from
        // 100 on. Grids that cannot hold a trap are refused by place_random_trap.
        const object_type *o = &o_list[i];
        if (o->k_idx && o->wpos == t.wpos && !o->held_by_monster && rand_int(100) < t.depth)
            place_random_trap(&t.wpos, o->iy, o->ix);
    }
    msg_print(t.Ind, "You feel uneasy.");
}

// Kinds 200 and 201: a ring of monsters of one race around the player.
bool siege(trap_hit_type &t, const char *race)
{
    player_type *p = t.p;
    level_cave cave = find_level_cave(&p->wpos);
    // The race is found by name; if the data has no such race, nothing appears.
    int r_idx = find_race_by_name(race);
    if (!cave || !r_idx)
        return false;
    int r = 1 + rand_int(2);
    bool noticed = false;
    // The offsets are sorted by distance, so the stretch between two neighbouring counts is a
    // single ring. The nearer grids stay free of these monsters.
    for (int i = dist_count[r]; i < dist_count[r + 1]; i++) {
        int y = p->py + dist_offset_y[i], x = p->px + dist_offset_x[i];
        if (!trap_grid_inside(y, x) || !(world_feature_flags[cave[y][x].feature] & FF_FLOOR) ||
            cave[y][x].occupant)
            continue;
        // Only a monster that the player can see in place counts as noticed; the others still
        // stand there.
        if (place_monster_with_company(&p->wpos, y, x, r_idx, false, false, 0, 0) &&
            player_sees_grid(t.Ind, y, x))
            noticed = true;
    }
    if (noticed)
        msg_print(t.Ind, "You suddenly see a siege of malice!");
    return noticed;
}

// Kind 202: darkness, and the light's fuel runs out.
bool darkness(trap_hit_type &t)
{
    player_type *p = t.p;
    unlite_area(t.Ind, 0, 3);
    object_type *l = &p->inventory[INVEN_LITE];
    if (l->k_idx) {
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(l, &f1, &f2, &f3, &f4, &f5, &esp);
        // Lights that burn no fuel are not touched, and artifact lights resist. Others keep a
        // timeout of 1 and so are left to go out in the usual way.
        if (f4 & TR4_FUEL_LITE) {
            if (l->name1) {
                if (!p->blind)
                    msg_print(t.Ind, "Your light resists the effects!");
            } else if (l->timeout > 0) {
                l->timeout = 1;
                report_inventory_item(t.Ind, INVEN_LITE);
            }
        }
    }
    return true;
}

// Kind 203: potions are bought back as empty bottles.
bool bottle_potions(trap_hit_type &t)
{
    player_type *p = t.p;
    int total = 0;
    // The total stops at MAX_STACK_SIZE, because all the bottles have to fit into a single stack.
    for (int i = 0; i < TRAP_PACK_SLOTS && total < MAX_STACK_SIZE; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || (o->tval != TV_POTION && o->tval != TV_POTION2))
            continue;
        // A stack of 20 loses 1 to 10 potions, and no stack loses more than 15. The next line also
        // holds the loss to what is in the stack and what the total still allows.
        int n = 1 + rand_int(std::min(o->number / 2, 15));
        n = std::min({n, (int)o->number, MAX_STACK_SIZE - total});
        total += n;
        change_inventory_count(t.Ind, i, -n);
        report_inventory_item(t.Ind, i);
    }
    // Emptied slots are removed after the first loop, which would otherwise have its slots move
    // under it. Going from the back means that a removal moves only slots already checked.
    for (int i = TRAP_PACK_SLOTS - 1; i >= 0; i--)
        if (p->inventory[i].k_idx && !p->inventory[i].number)
            remove_empty_inventory_item(t.Ind, i);
    if (!total)
        return false;
    int k = find_kind_index(TV_BOTTLE, SV_BOTTLE_EMPTY);
    if (k) {
        object_type o;
        prepare_object(&o, k);
        o.number = (uint8_t)total;
        o.level = (int16_t)(t.depth / 2 + 1);
        o.note = (uint16_t)intern_string("Thank you");
        o.owner = p->id;
        o.owner_mode = p->mode;
        carry_into_pack(t.Ind, &o);
    }
    // Ten coins for each potion, added in 64 bits and cut at the largest value the purse can hold.
    p->au = (int32_t)std::min<int64_t>(INT32_MAX, (int64_t)p->au + 10 * total);
    p->redraw |= PR_GOLD;
    p->window |= PW_PACK_WINDOWS;
    msg_print(t.Ind, "Your backpack makes a clattering noise.");
    return true;
}

// Kind 205: treasure that costs the purse.
bool purse_summons(trap_hit_type &t)
{
    player_type *p = t.p;
    int64_t price = (int64_t)t.depth * t.depth;
    // The square of the depth held between 200 and 1000: 400 at depth 20.
    price = price < 200 ? 200 : price > 1000 ? 1000 : price;
    // The smallest of what the purse can pay, 20, and a third of the depth. At depth 20 with 3000
    // coins these are 7, 20 and 6, so 6 attempts; above depth 3 the number is 0.
    int64_t n = std::min<int64_t>({p->au / price, 20, t.depth / 3});
    bool any = false;
    for (int64_t i = 0; i < n; i++) {
        // Each summon is paid for only when it succeeds, and n already fits the purse, so the gold
        // cannot go below zero.
        if (summon_monster_kind(&t.wpos, t.y, t.x, t.depth, 0, SUMMON_TREASURE, 1, 0)) {
            p->au = (int32_t)(p->au - price);
            any = true;
        }
    }
    if (!any) {
        msg_print(t.Ind, "Your purse tickles.");
        return false;
    }
    msg_print(t.Ind, "Your purse suddenly squirms!");
    p->redraw |= PR_GOLD;
    t.ruin = true;
    return false;
}

// Kind 206: gifts to every other player in the game.
void generosity(trap_hit_type &t)
{
    player_type *p = t.p;
    if (p->admin_wiz || p->admin_dm)
        return;
    bool any = false;
    bool lasting = p->mode & MODE_EVERLASTING;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (!q || i == t.Ind)
            continue;
        // The gift follows the receiver's level: 2000 coins at level 20, 2100 at level 21 and
        // 30000 at level 30, where 3000 is multiplied by 10.
        int64_t g = (int64_t)q->lev * 100;
        if (q->lev > 20)
            g *= q->lev - 20;
        // When the purse cannot cover the gift it gives half of what it holds. The purse shrinks
        // with each gift, so players later in the list may get less.
        if (p->au < g)
            g = p->au / 2;
        // Gifts between everlasting and other characters depend on the trading rule; an
        // everlasting giver needs a lower setting than another one does.
        bool same = (q->mode & MODE_EVERLASTING) == (p->mode & MODE_EVERLASTING);
        bool allowed = same || cfg.charmode_trading_restrictions < (lasting ? 1 : 2);
        if (g < 100 || !allowed)
            continue;
        p->au = (int32_t)(p->au - g);
        // The receiver's purse is cut at its largest value instead of overflowing.
        q->au = (int32_t)std::min<int64_t>(INT32_MAX, (int64_t)q->au + g);
        q->redraw |= PR_GOLD;
        msg_print(i, "Your purse feels heavier.");
        any = true;
    }
    if (any) {
        p->redraw |= PR_GOLD;
        msg_print(t.Ind, "You feel very generous!");
    }
}

// The missile traps, kinds 110 to 121 (one missile) and 122 to 133 (a
// volley): the missile, its damage for one and for a volley, and poison of
// base plus up to spread more.
struct missile_trap_type {
    int tval, sval;
    int dice1, sides1, dice2, sides2;
    int poison, poison_spread;
    // Used with "a " in front of it as the cause of death.
    const char *name;
};

// The order of the rows is fixed by the trap kinds, as fire_trap_missiles picks the row by
// position. A row moved or inserted would change what existing kinds shoot.
const missile_trap_type missile_traps[12] = {
    {TV_ARROW, 1, 4, 8, 4, 8, 0, 0, "Arrow Trap"},
    {TV_BOLT, 1, 10, 8, 5, 8, 0, 0, "Bolt Trap"},
    {TV_ARROW, 2, 12, 12, 6, 9, 0, 0, "Seeker Arrow Trap"},
    {TV_BOLT, 2, 12, 16, 8, 10, 0, 0, "Seeker Bolt Trap"},
    {TV_ARROW, 1, 4, 8, 4, 8, 11, 20, "Poison Arrow Trap"},
    {TV_BOLT, 1, 10, 8, 5, 8, 16, 30, "Poison Bolt Trap"},
    {TV_ARROW, 2, 12, 12, 6, 8, 31, 50, "Poison Seeker Arrow Trap"},
    {TV_BOLT, 2, 12, 16, 8, 10, 41, 70, "Poison Seeker Bolt Trap"},
    {TV_SWORD, 1, 4, 8, 2, 8, 0, 0, "Dagger Trap"},
    {TV_SWORD, 4, 10, 8, 3, 8, 0, 0, "Dagger Trap"},
    {TV_SWORD, 1, 4, 8, 2, 8, 16, 20, "Poison Dagger Trap"},
    {TV_SWORD, 4, 10, 8, 3, 8, 21, 30, "Poison Dagger Trap"},
};

bool fire_trap_missiles(const trap_hit_type &t)
{
    bool volley = t.kind >= 122;
    // Both ranges share the twelve rows: kind 126 gives 16 % 12 = 4, the same poison arrow row as
    // kind 114.
    const missile_trap_type &m = missile_traps[(t.kind - 110) % 12];
    // Rolled once for the whole volley. The poison arrow row gives 11 + 0 to 19, thus 11 to 30 for
    // each hit.
    int poison = m.poison ? m.poison + rand_int(m.poison_spread) : 0;
    // A volley has two missiles and one more per 30 levels of depth: 4 at depth 60.
    return trap_fire_missiles(t.Ind, volley ? t.depth / 30 + 2 : 1, m.tval, m.sval,
                              volley ? m.dice2 : m.dice1, volley ? m.sides2 : m.sides1, poison,
                              m.name);
}

// The kind's effect; true when it showed the player what the trap was.
bool apply_trap_effect(trap_hit_type &t)
{
    // The order is tied to the kinds: entry 0 belongs to kind 60 with radius 1 and to kind 82 with
    // radius 3. The two tables of ruined chests run in the same order.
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
    // Three kinds for each of six stats: kind 8 gives stat 7 / 3 = 2 and strength 7 % 3 + 1 = 2.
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
    // Known kinds without an effect here. They are listed so that they do not reach the default
    // branch and its log line.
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
        // Three things hold the player in place: his own ban on teleporting, an anchor on the
        // grid, and teleport resistance in 67 of 100 cases. The trap then stays silent.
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
        // Covers the trap's grid and its eight neighbours. Grids that already have a trap keep it,
        // which includes the trap just set off when it lies on a grid.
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
        // The slowness comes only if at least one monster answered the summons.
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
        // ty and tx start at the player's own grid and are handed over for scatter to change; the
        // player's target is then set to the grid they name.
        scatter(&p->wpos, &ty, &tx, p->py, p->px, 15, 0);
        p->target_who = -1002;
        p->target_row = (int16_t)ty;
        p->target_col = (int16_t)tx;
        msg_print(Ind, "You feel uneasy.");
        return false;
    }
    case 195:
        // Flying keeps both the trap and the floor as they are; otherwise the grid turns into deep
        // water.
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
        // The record can be read directly, since trigger_trap_effect lets only existing kinds
        // through.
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
    case 22:
        t.ruin = true;
        msg_print(Ind, "As you touch the trap, the ground starts to shake.");
        earthquake(&t.wpos, t.y, t.x, 10);
        return true;
    case 30:
        t.ruin = true;
        return scatter_objects_around(t);
    case 31: return mind_probe(t);
    case 33: return stomach_gas(t);
    case 35:
        msg_print(Ind, "You hear a hollow noise echoing through the dungeons.");
        aggravate_monsters(Ind, 0);
        return false;
    case 37: return pack_theft(t);
    case 43: return swap_equipment(t);
    case 45: return call_the_mightiest(t);
    case 47:
        t.ruin = true;
        return drain_devices(t);
    case 52: return turn_wands(t);
    case 153: case 154: case 155: return transmute(t);
    case 170: {
        msg_print(Ind, "You notice something falling off the trap.");
        place_random_objects(&t.wpos, t.y, t.x, 1, false, false, false);
        level_cave cave = find_level_cave(&t.wpos);
        if (grid_special_type *r = cave ? find_grid_special(&cave[t.y][t.x], SPECIAL_TRAP) : nullptr)
            remove_grid_special(&cave[t.y][t.x], r);
        change_trap(t);
        return false;
    }
    case 171: return sell_ale(t);
    case 172:
        t.ruin = true;
        // At depth 30 this is 390 draws; most of the kinds drawn may be unsuitable, so the number
        // says little about how many objects come.
        trap_give_objects(Ind, 3 * t.depth + 300);
        return false;
    case 175: return dispel_timed_effects(Ind);
    case 176:
        breeder_swarm(t);
        return false;
    case 178:
        if (rand_int(100) < p->skill_sav)
            msg_print(Ind, "You resist the effects!");
        else if (lose_all_info(Ind))
            msg_print(Ind, "Your memories fade away.");
        return false;
    case 180: return recall_home(t);
    case 181: {
        // Dropping comes before giving, so that the new objects are not thrown out of the pack
        // again by the same trap.
        bool noticed = trap_drop_pack(Ind, 50, true);
        noticed |= trap_give_objects(Ind, 3 * t.depth + 300);
        return noticed;
    }
    case 182:
        trap_give_objects(Ind, 3 * t.depth + 300);
        scatter_random_traps(t);
        return false;
    case 183: return chasm(t);
    case 184: return pit(t);
    case 185: return shrink_stacks(t);
    case 188:
        healing_mist(t);
        return false;
    case 190: return despair(t);
    case 191: {
        msg_print(Ind, "Suddenly you felt something really splendid just happened to you!");
        // One of the sorts 0 to 11; if the data lacks the one drawn, the message has still been
        // shown and no book arrives.
        give_to_pack(t, TV_BOOK, rand_int(12), 1, "!*");
        p->window |= PW_PACK_WINDOWS;
        return false;
    }
    case 193:
        t.ruin = true;
        return vanish_objects(t);
    case 194:
        trap_the_objects(t);
        return false;
    case 196:
        t.ruin = true;
        msg_print(Ind, "As you touch the trap, the ground starts to shake.");
        destroy_area(&t.wpos, t.y, t.x, 10, false, FEAT_DEEP_WATER);
        cave_set_feat(&t.wpos, t.y, t.x, FEAT_DEEP_WATER);
        return false;
    case 200: return siege(t, "Death mold");
    case 201: return siege(t, "Death sword");
    case 202: return darkness(t);
    case 203: return bottle_potions(t);
    case 205: return purse_summons(t);
    case 206:
        generosity(t);
        return false;
    default:
        // The missile kinds are a whole range and are caught here; anything else is logged and has
        // no effect.
        if (k >= 110 && k <= 133)
            return fire_trap_missiles(t);
        server_log("Executing unknown trap %d\n", k);
        return false;
    }
}

} // namespace

// Sets off a ball of the given radius and type, with the damage taken from the kind's dice. The
// centre is the player's grid, which for a chest need not be the grid of the trap.
bool trap_project_ball(int Ind, int rad, int typ, int kind)
{
    player_type *p = player_at_index(Ind);
    const trap_type *t = trap_kind_record(kind);
    if (!p || !t)
        return false;
    int depth = worldpos_depth(&p->wpos);
    int dice = t->dice, sides = t->sides;
    // Past twice the kind's level, depth adds to both the dice and the sides: at depth 45 a kind
    // of level 10 with 2d6 rolls 5d9.
    if (2 * t->min_level < depth) {
        dice += depth / 15;
        sides += depth / 15;
    }
    return project(PROJECTOR_TRAP, rad, &p->wpos, p->py, p->px, damroll(dice, sides), typ,
                   PROJECT_KILL | PROJECT_ITEM | PROJECT_GRID | PROJECT_JUMP, "");
}

// Tries to drop each pack stack at the player's feet with the given chance in percent and tells
// whether anything fell. Noisy adds one message, whichever way it ends.
bool trap_drop_pack(int Ind, int chance, bool noisy)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->inval)
        return false;
    bool dropped = false;
    for (int i = 0; i < INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        // With a chance of 20 the rolls 21 to 100 keep the stack, so 20 in 100 fall.
        if (!o->k_idx || chance < 1 + rand_int(100) || o->name1 == ART_THRONE)
            continue;
        // The same rule as in send_object_away: 90 in 100 true artifacts stay where they are.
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

// Sends the object to a random free floor grid of the player's level. The result says only whether
// he noticed it; where the object landed is not passed on.
bool trap_teleport_object(int Ind, object_type *o_ptr, int y, int x)
{
    int landed = 0;
    return send_object_away(Ind, o_ptr, y, x, &landed);
}

// Shoots count missiles of one kind at the player, each dodged or suffered on its own, and leaves
// the stack near him. It returns true even when the missile kind does not exist.
bool trap_fire_missiles(int Ind, int count, int tval, int sval, int dice, int sides, int poison,
                        const char *name)
{
    player_type *p = player_at_index(Ind);
    int k = find_kind_index(tval, sval);
    if (!p || !k)
        return true;
    // Held to a stack's limit, because the missiles are a single object and its count is one byte.
    count = count < 1 ? 1 : count > MAX_STACK_SIZE ? MAX_STACK_SIZE : count;
    // Half of the largest possible damage is taken off the dodging skill: 16 for 4d8, 96 for
    // 12d16. Heavy missiles are thus hard to dodge, and at 0 or below no dodge is rolled.
    int dodge = p->dodge_level - dice * sides / 2;
    object_type o;
    prepare_object(&o, k);
    o.number = (uint8_t)count;
    apply_magic(&p->wpos, &o, worldpos_depth(&p->wpos), true, false, false, false, false);
    // A trap shoots nothing better than plain missiles.
    if (o.pval > 0 || o.to_a > 0 || o.to_h > 0 || o.to_d > 0) {
        o.dd = k_info[k].dd;
        o.ds = k_info[k].ds;
        if (o.name1 >= 1 && o.name1 <= 254)
            release_artifact(o.name1);
        o.name1 = 0;
        o.name2 = 0;
        o.name2b = 0;
        o.name3 = 0;
    }
    if (o.bpval > 0)
        o.bpval = 0;
    if (o.pval > 0)
        o.pval = 0;
    if (o.to_a > 0)
        o.to_a = 0;
    // Bonuses to hit and to damage are turned round rather than cleared: +5 becomes -5. Penalties
    // that were rolled stay.
    if (o.to_h > 0)
        o.to_h = (int16_t)-o.to_h;
    if (o.to_d > 0)
        o.to_d = (int16_t)-o.to_d;
    char stack[OBJECT_NAME_LEN];
    describe_object(Ind, stack, &o, 1, 0);
    msg_print_formatted(Ind, count == 1 ? "Suddenly %s is shot at you!" : "Suddenly %s are shot at you!",
                        stack);
    std::string killer = std::string("a ") + (name ? name : "trap");
    for (int i = 0; i < count; i++) {
        // Reflection is rolled first, at one in two, and dodging only if that did not help.
        if (p->reflect && rand_int(100) < 50) {
            msg_print(Ind, "You deflect the attack!");
        } else if (dodge > 0 && rand_int(100) < dodge) {
            msg_print(Ind, "You dodge the attack!");
        } else {
            msg_print(Ind, "You are hit!");
            // Three quarters of the dice, rounded down: 12 become 9, 10 become 7 and 2 become 1.
            take_hit(Ind, damroll(dice * 3 / 4, sides), killer.c_str(), 0);
            // Each hit adds to the running poison, so a volley piles it up. Resistance is asked
            // for at each missile.
            if (poison > 0 && !resists_poison(p))
                set_poisoned(Ind, p->poisoned + poison);
        }
    }
    // All missiles land, those that hit as well, so the player can gather the whole stack.
    drop_object_near(&o, -1, &p->wpos, p->py, p->px);
    return true;
}

// Throws pack stacks onto floor grids around the player, each with the given chance, and tells
// whether any moved. A stack with no fitting grid in ten tries stays in the pack.
bool trap_scatter_pack(int Ind, int chance, int radius)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->inval)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    bool moved = false;
    for (int i = 0; i < TRAP_PACK_SLOTS; i++) {
        object_type *o = &p->inventory[i];
        // The comparison lets the equal roll through: a chance of 50 moves a stack on 0 to 50,
        // that is 51 times in 100.
        if (!o->k_idx || chance < rand_int(100))
            continue;
        for (int n = 0; n < 10; n++) {
            // The offset runs from 1 - radius to radius: with radius 3 from -2 to 3. The radius
            // has to be at least 1 for the roll to have a range.
            int y = p->py + radius - rand_int(2 * radius), x = p->px + radius - rand_int(2 * radius);
            if (!trap_grid_inside(y, x) || !(world_feature_flags[cave[y][x].feature] & FF_FLOOR))
                continue;
            char name[OBJECT_NAME_LEN];
            describe_object(Ind, name, o, 1, 0);
            if (cfg.anti_arts_hoard && o->name1 && !o->name3 && rand_int(100) > 9) {
                msg_print_formatted(Ind, "%s resists the effect!", name);
                continue;
            }
            // Noted before the count is taken down, as the message at the end needs it for its
            // grammar.
            bool single = o->number == 1;
            if (drop_player_object(Ind, o, 0, &p->wpos, y, x) == 0)
                continue;
            change_inventory_count(Ind, i, -o->number);
            // The later slots move down: this slot is looked at again.
            if (remove_empty_inventory_item(Ind, i))
                i--;
            if (!moved)
                msg_print(Ind, "You feel light-footed.");
            moved = true;
            if (player_sees_grid(Ind, y, x)) {
                remember_grid(Ind, y, x);
                redraw_grid(Ind, y, x);
                msg_print_formatted(Ind, "Suddenly %s appear%s!", name, single ? "s" : "");
            }
            // The stack has gone, so the remaining tries must not be spent on what now lies in
            // this slot.
            break;
        }
    }
    return moved;
}

// Draws random object kinds and hands the suitable ones to the player, on the floor if the pack
// refuses. The number counts draws, not objects, and the result tells whether at least one
// arrived.
bool trap_give_objects(int Ind, int draws)
{
    player_type *p = player_at_index(Ind);
    if (!p || !k_info || max_k_idx < 2)
        return false;
    int depth = worldpos_depth(&p->wpos);
    bool given = false;
    for (int n = 0; n < draws; n++) {
        int k = rand_int(max_k_idx);
        const object_kind_type *kind = &k_info[k];
        // Only kinds without a cost pass, and only up to the level's depth, with 30 as the limit.
        // A failed draw is not repeated.
        if (!kind->tval || kind->cost != 0 || kind->level > depth || kind->level > 30)
            continue;
        if (kind->flags3 & TR3_INSTA_ART)
            continue;
        object_type o;
        prepare_object(&o, k);
        o.owner = p->id;
        o.owner_mode = p->mode;
        // The floor is tried only if the pack did not take the object. If that fails too, the
        // object is dropped from the count and is gone.
        if (carry_into_pack(Ind, &o) < 0 && drop_object_near(&o, 0, &p->wpos, p->py, p->px) == 0)
            continue;
        given = true;
    }
    return given;
}

// Runs one trap from start to end and returns true when the player could identify it. Without an
// object the trap comes from the grid's record, with one it comes from the object's pval.
// Afterwards the chest may be ruined and the trap removed.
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
    // A copy, because a fall changes p->wpos while the clean-up at the end still has to find the
    // trap's level.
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
        // The top object on the trap's grid stands in as the chest, so a ruinous effect can also
        // reach a chest that lies there.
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
    // The draw replaces only the local kind. The grid or chest keeps kind 177, so each setting off
    // can bring another effect, and the player never learns which one it was.
    if (kind == KIND_RANDOM_TRAP) {
        may_identify = false;
        int drawn = KIND_RANDOM_FALLBACK;
        for (int n = 0; n < RANDOM_TRAP_DRAWS; n++) {
            int k = rand_int(MAX_T_IDX);
            const trap_type *r = trap_kind_record(k);
            // The kind itself is excluded, or the draw could come back to where it started; kind
            // 170 is excluded as well. Neither the family nor the chance is looked at, only the
            // level.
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
    // Taken from the kind that really acts, which after a random draw is not the one on the grid.
    // The effect may change it.
    t.vanish = tr_info[kind].i_param_9;
    server_log("Trap %d triggered by %s.\n", t.kind, p->name);

    bool noticed = apply_trap_effect(t);

    // Objects of other types are spared, even if they lay on the grid of a ruinous trap.
    if (t.ruin && t.chest && t.chest->tval == TV_CHEST) {
        t.chest->sval = 0;
        t.chest->pval = 0;
        t.chest->bpval = 0;
    }
    // The roll comes after the effect, since handlers set the chance themselves. At 0 no roll is
    // low enough, at 100 each one is.
    if (rand_int(100) < t.vanish) {
        if (t.grid) {
            level_cave c = find_level_cave(&t.wpos);
            // Looked up anew, as the effect may have removed or replaced the record found at the
            // start; that older pointer must not be used any more.
            grid_special_type *r = c ? find_grid_special(&c[y][x], SPECIAL_TRAP) : nullptr;
            if (r) {
                remove_grid_special(&c[y][x], r);
                redraw_grid_for_level(&t.wpos, y, x);
            }
        } else if (o_ptr) {
            o_ptr->pval = 0;
        }
        // A trap that has gone is not identified, even if its effect was plain to see.
        noticed = false;
    }
    p->redraw |= TRAP_REDRAW;
    // To learn the kind the player must have noticed the effect and be able to see clearly: no
    // hallucination, confusion or blindness, and some light.
    if (!noticed || !may_identify || p->image || p->confused || p->blind || no_lite(Ind))
        return false;
    return has_line_of_sight(&p->wpos, p->py, p->px, y, x);
}
