#include "monster/monster_act.h"

#include "cmd/move.h"
#include "cmd/tunnel.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "monster/monster.h"
#include "monster/monster_blows.h"
#include "monster/monster_fight.h"
#include "monster/monster_make.h"
#include "monster/monster_move.h"
#include "monster/monster_select.h"
#include "monster/monster_spells.h"
#include "monster/monster_turns.h"
#include "monster/step_tests.h"
#include "monster/visibility.h"
#include "object/object.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/trap_kits.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <cstdlib>

namespace {


// Breeding stops once this many breeders live.
constexpr int BREEDERS_MAX = 99;
// A race that wanders at random whatever it sees.
constexpr uint32_t RANDOM_MOVERS = RF1_RAND_50 | RF1_RAND_25;
// The race flags of the second word that a turn may show in action.
constexpr uint32_t SHOWN_IN_ACTION = RF2_OPEN_DOOR | RF2_BASH_DOOR | RF2_TAKE_ITEM | RF2_KILL_ITEM |
                                     RF2_MOVE_BODY | RF2_KILL_BODY | RF2_PASS_WALL | RF2_KILL_WALL;

// Read in place: the steps ask it of every grid they try.
bool feature_flag(int feat, uint32_t flag)
{
    return feat >= 0 && feat < WORLD_FEATURE_COUNT && (world_feature_flags[feat] & flag) != 0;
}

bool has_floor(int feat)
{
    return feature_flag(feat, FF_FLOOR);
}

// One monster's turn in progress: what it is, where, and what the turn has
// done so far.
struct monster_turn {
    int Ind;
    player_type *p;
    int m_idx;
    monster_type *m;
    // The record that governs the monster, made once it is first asked for:
    // a monster that sleeps on seldom needs it, and an ego's is a merge.
    const monster_race_type *r = nullptr;
    // The race table's own entry, where lore is kept: looked up only for
    // lore to write, which most turns have not.
    monster_race_type *lore() const { return monster_lore_of(m); }
    worldpos wpos;
    uint64_t level_key;   // worldpos_key(wpos): the turn asks many times whether it is still there
    level_cave cave;
    int16_t r_idx;
    int cost;
    // The pass's copy of the level's players, null for none (see turn_level).
    const turn_level *level = nullptr;
    bool unseen = false;        // the monster does not see the player
    bool did_something = false;
    bool view_changed = false;  // a door opened or a wall fell in the player's view
    uint32_t used2 = 0;         // race flags of the second word used
    // The last feature whose entry the race was asked about, and the answer:
    // a turn asks it of its own grid and of every grid it tries, nearly all
    // of them the same floor.
    int asked_feat = -1;
    bool asked_ok = false;
    // The last feature judged plain floor for this monster (see
    // plain_floor), and whether other monsters simply stand in its way: it
    // can neither push past nor trample them, and it moves.
    int plain_feat = -1;
    bool blocked_by_monsters = false;

    bool can_enter(int feat)
    {
        if (feat != asked_feat) {
            asked_ok = race_can_enter_feature(feat, r);
            asked_feat = feat;
        }
        return asked_ok;
    }

    // Whether the monster still holds its slot at (y, x) of its level: a
    // trap, a swap, a kill or a blow may have erased or moved it.
    bool still_at(int y, int x) const
    {
        return m->r_idx == r_idx && worldpos_key(m->wpos) == level_key && m->my == y && m->mx == x;
    }
    bool still_here() const { return m->r_idx == r_idx && worldpos_key(m->wpos) == level_key; }

    void spend()
    {
        if (still_here())
            m->energy = (int16_t)(m->energy - cost);
    }

    const monster_race_type *race()
    {
        if (!r)
            r = monster_race_of(m);
        return r;
    }

    bool seen_by_target() const { return p->mon_vis[m_idx] != 0; }

    // The level's copy of its players, as level_player_copies gives it now:
    // the pass's copy while nothing has made it stale.
    const level_player_copy *players_here(int *n) const
    {
        if (level && level->stamp && level_player_copies_held() && level_player_copies_epoch() == level->epoch &&
            level_lists_stamp() == level->stamp) {
            *n = level->count;
            return level->on_level;
        }
        return level_player_copies(&wpos, n);
    }

    // Floor the monster may stand on, no glyph: a step onto it makes no
    // draw before the test of who stands there.
    bool plain_floor(int feat)
    {
        if (feat == plain_feat)
            return true;
        if (feat == FEAT_GLYPH || !feature_flag(feat, FF_FLOOR) || !can_enter(feat))
            return false;
        plain_feat = feat;
        return true;
    }

    void mark_known1(uint32_t flags)
    {
        if (seen_by_target())
            if (monster_race_type *l = lore())
                l->known_flags1 |= flags;
    }
};

// The unseen-player test: the monster does not notice an invisible player,
// a ghost, or one who hides in the dark, unless its kind sees through that.
bool misses_unseen_player(monster_turn &t)
{
    const player_type *p = t.p;
    int v = p->invis + (p->ghost ? 10 : 0);
    // Halving and thirding keep a hiding power of 0 or less what it is, so a
    // player who does not hide costs no read of his light or aggravation,
    // nor the monster's record.
    if (v <= 0)
        return false;
    const monster_race_type *r = t.race();
    if (p->cur_lite)
        v /= 2;
    if (p->aggravate)
        v /= 3;
    if (v <= 0)
        return false;
    if ((r->flags2 & RF2_INVISIBLE) || (r->flags1 & RF1_QUESTOR) || (r->flags3 & RF3_DRAGONRIDER))
        return false;
    if (t.r_idx == R_IDX_SAURON || t.r_idx == R_IDX_MORGOTH || t.r_idx == R_IDX_ZU_AON)
        return false;
    if ((r->flags3 & RF3_NONLIVING) && (r->flags2 & RF2_EMPTY_MIND))
        return false;
    int s = r->level + r->vision - 2 * t.m->target_distance;
    static const struct {
        uint32_t flag;
        int bonus;
    } kinds[] = {{RF3_NO_SLEEP, 10}, {RF3_DRAGON, 20}, {RF3_UNDEAD, 15}, {RF3_DEMON, 15},
                 {RF3_ANIMAL, 15},   {RF3_ORC, -15},   {RF3_TROLL, -10}};
    for (const auto &k : kinds)
        if (r->flags3 & k.flag)
            s += k.bonus;
    if (r->flags2 & RF2_STUPID)
        s /= 2;
    if (r->flags2 & RF2_SMART)
        s = s * 5 / 4;
    if (s < 1)
        s = 1;
    return rand_int(s * 10 / 7) + 1 <= v;
}

// An aggravating player near the monster wakes it outright.
bool aggravator_near(const monster_turn &t)
{
    int n;
    const level_player_copy *on_level = t.players_here(&n);
    for (int k = 0; k < n; k++) {
        const level_player_copy *q = &on_level[k];
        if (q->connected && q->aggravate && approx_distance(q->py, q->px, t.m->my, t.m->mx) <= 49)
            return true;
    }
    return false;
}

// False when the monster sleeps on (the turn is then spent).
bool wakes(monster_turn &t)
{
    monster_type *m = t.m;
    if (!m->sleep)
        return true;
    int notice = rand_int(1024);
    bool woken = aggravator_near(t);
    if (woken)
        notice = 0;
    uint64_t loudness = (uint64_t)notice * (uint64_t)notice * (uint64_t)notice;
    if (woken || loudness <= target_noise) {
        int d;
        if (woken) {
            d = m->sleep;
        } else {
            if (m->target_distance == 0)
                m->target_distance = 1;
            d = m->target_distance < 50 ? 100 / m->target_distance : 1;
        }
        if (m->sleep > d) {
            m->sleep = (int16_t)(m->sleep - d);
            monster_race_type *lore = t.seen_by_target() ? t.lore() : nullptr;
            if (lore && lore->ignore_count < 255)
                lore->ignore_count++;
        } else {
            m->sleep = 0;
            msg_about_monster(t.m_idx, "wakes up.");
        }
    }
    return m->sleep == 0;
}

// Confusion and fear wear off by a roll of the race's level; they stop at 0.
void recover(monster_turn &t, uint8_t *value, const char *message)
{
    if (!*value)
        return;
    int level = t.r->level > 0 ? t.r->level : 0;
    int drop = 1 + rand_int(level / 10 + 1);
    *value = (uint8_t)(*value > drop ? *value - drop : 0);
    if (!*value)
        msg_about_monster(t.m_idx, message);
}

bool breeds(monster_turn &t)
{
    const monster_race_type *r = t.r;
    monster_type *m = t.m;
    if (!(r->flags7 & RF7_MULTIPLY) || (r->flags5 & RF5_MISSILE))
        return false;
    const worldpos &pw = t.p->wpos;
    if (pw.wz == 0 && worldpos_in_world(&pw) && wild_grid[pw.wy][pw.wx].terrain == TERRAIN_TOWN)
        return false;
    if (t.wpos.wz == 0 && (!worldpos_in_world(&t.wpos) || wild_grid[t.wpos.wy][t.wpos.wx].level <= 2))
        return false;
    if (breeder_count > BREEDERS_MAX || rand_int(100) >= 50)
        return false;
    if (t.wpos.wz != 0) {
        const stack_floor_type *floor = find_stack_floor(&t.wpos);
        if (floor && (floor->flags & LF_NO_BREEDING))
            return false;
    }
    int k = 0;
    for (int y = m->my - 1; y <= m->my + 1; y++)
        for (int x = m->mx - 1; x <= m->mx + 1; x++)
            if (in_cave(y, x) && t.cave[y][x].occupant > 0)
                k++;
    if (k > 3 || rand_int(8 * k) != 0)
        return false;
    return breed_monster(t.m_idx);
}

void fill_random(int dirs[MONSTER_MOVES], int *n)
{
    for (int k = 0; k < 4; k++)
        dirs[k] = 5;
    *n = 4;
}

int choose_moves(monster_turn &t, int dirs[MONSTER_MOVES])
{
    int n = 0;
    const monster_race_type *r = t.r;
    if (t.m->confusion) {
        fill_random(dirs, &n);
        return n;
    }
    if ((r->flags1 & RANDOM_MOVERS) == RANDOM_MOVERS && rand_int(100) < 75) {
        fill_random(dirs, &n);
        t.mark_known1(RANDOM_MOVERS);
        return n;
    }
    if (t.unseen) {
        fill_random(dirs, &n);
        return n;
    }
    if ((r->flags1 & RF1_RAND_50) && rand_int(100) < 50) {
        fill_random(dirs, &n);
        t.mark_known1(RF1_RAND_50);
        return n;
    }
    if ((r->flags1 & RF1_RAND_25) && rand_int(100) < 25) {
        fill_random(dirs, &n);
        t.mark_known1(RF1_RAND_25);
        return n;
    }
    // The feature of its grid was judged at the turn's start, where it
    // still stands.
    bool forbidden = (t.m->terrain_alarm & ALARM_FEATURE) != 0;
    return choose_monster_moves_in_turn(t.Ind, t.p, t.m_idx, t.m, r, t.cave, forbidden, dirs);
}

// The divisor of the chance that a monster without the wits to bash digs
// through the feature: soft ground and rubble give way soonest.
int tunnel_divisor(int feat)
{
    if (feat == FEAT_SAND_ORE || feat == FEAT_SAND_TREASURE)
        return 25;
    if (feat == FEAT_RUBBLE || feat == FEAT_BRAMBLE)
        return 30;
    if (feat == FEAT_TREE)
        return 50;
    if (feat > FEAT_QUARTZ_TREASURE)
        return 200;
    if (feat < FEAT_RUBBLE)
        return 3000;
    return (feat & 1) ? 100 : 50;
}

// The wall at (y, x) gives way to the monster: false when the grid has no
// open ground to become.
bool remove_wall_for(monster_turn &t, int y, int x)
{
    int feat = wall_replacement_feature(&t.wpos, y, x);
    if (!feat)
        return false;
    cave_set_feat(&t.wpos, y, x, feat);
    forget_grid_for_level(&t.wpos, y, x);
    remember_grid_for_level(&t.wpos, y, x);
    redraw_grid_for_level(&t.wpos, y, x);
    if (player_sees_grid(t.Ind, y, x))
        t.view_changed = true;
    return true;
}

enum class door_result { none, tried, entered };

// A door in the monster's way: opened, unlocked or bashed open; trying
// counts as doing something, only bashing lets the monster through.
door_result try_door(monster_turn &t, int y, int x, int feat)
{
    const monster_race_type *r = t.r;
    door_result result = door_result::none;
    bool opened = false, bashed = false;
    int lock = feat & 7;
    if (r->flags2 & RF2_OPEN_DOOR) {
        result = door_result::tried;
        if (feat == FEAT_CLOSED_DOOR || feat == FEAT_SECRET_DOOR) {
            opened = true;
            t.used2 |= RF2_OPEN_DOOR;
        } else if (feat >= FEAT_LOCKED_DOOR && feat < FEAT_STUCK_DOOR && lock < rand_int(t.m->hp / 10)) {
            // Unlocked now, opened on a later turn.
            cave_set_feat(&t.wpos, y, x, FEAT_CLOSED_DOOR);
            return result;
        }
    }
    if (!opened && (r->flags2 & RF2_BASH_DOOR)) {
        result = door_result::tried;
        if (lock < rand_int(t.m->hp / 10)) {
            msg_print_grid_viewers(y, x, &t.wpos, "You hear a door burst open!");
            if (t.p->disturb_minor)
                interrupt_player(t.Ind, false, false);
            t.used2 |= RF2_BASH_DOOR;
            bashed = true;
            result = door_result::entered;
        }
    }
    if (opened || bashed) {
        int now = (bashed && rand_int(100) < 50) ? FEAT_BROKEN_DOOR : FEAT_OPEN_DOOR;
        cave_set_feat(&t.wpos, y, x, now);
        remember_grid_for_level(&t.wpos, y, x);
        redraw_grid_for_level(&t.wpos, y, x);
        if (player_sees_grid(t.Ind, y, x))
            t.view_changed = true;
    }
    return result;
}

// Rule 3 of a step: ground the monster may simply walk onto.
bool open_to(const monster_turn &t, const grid_cell_type *g)
{
    const monster_race_type *r = t.r;
    int feat = g->feature;
    if (has_floor(feat))
        return true;
    if (feature_flag(feat, FF_CAN_LEVITATE | FF_CAN_FLY) &&
        (r->flags7 & RF7_CAN_FLY))
        return true;
    if ((feat == FEAT_BRAMBLE || feat == FEAT_TREE || feat == FEAT_TOADSTOOL) &&
        ((r->flags8 & RF8_WILD_WOOD) || (r->flags3 & RF3_ANIMAL) ||
         (r->flags2 & (RF2_PASS_WALL | RF2_KILL_WALL | RF2_POWERFUL))))
        return true;
    if (feat == FEAT_MOUNTAIN && (r->flags8 & (RF8_WILD_MOUNTAIN | RF8_WILD_VOLCANO)))
        return true;
    return g->occupant < 0;
}

enum class step_result { next, entered, ends };

// Rules 3 to 5: whether the monster gets onto the grid's feature.
step_result enter_terrain(monster_turn &t, int y, int x)
{
    const monster_race_type *r = t.r;
    grid_cell_type *g = &t.cave[y][x];
    int feat = g->feature;
    if (open_to(t, g))
        return step_result::entered;
    bool permanent = feature_flag(feat, FF_PERMANENT);
    bool can_pass = feature_flag(feat, FF_CAN_PASS);
    if (permanent && can_pass && (r->flags2 & RF2_PASS_WALL)) {
        t.used2 |= RF2_PASS_WALL;
        return step_result::entered;
    }
    if (permanent) {
        bool wall_eater = (r->flags2 & RF2_KILL_WALL) && (r->flags2 & RF2_PASS_WALL);
        if (!wall_eater || feat == FEAT_PERM_SOLID || rand_int(100) != 0)
            return step_result::next;
    }
    if (feat == FEAT_BORDER || feat == FEAT_HOUSE_DOOR || feat == FEAT_HOUSE_WALL)
        return step_result::next;
    if (r->flags2 & RF2_KILL_WALL) {
        if (!remove_wall_for(t, y, x))
            return step_result::next;
        t.used2 |= RF2_KILL_WALL;
        return step_result::entered;
    }
    if (!(r->flags2 & (RF2_BASH_DOOR | RF2_EMPTY_MIND | RF2_STUPID)) &&
        rand_int(tunnel_divisor(feat) * 100) == 0 && rand_int(100) < r->level + 5) {
        if (!remove_wall_for(t, y, x))
            return step_result::next;
        return step_result::entered;
    }
    if (can_pass && (r->flags2 & RF2_PASS_WALL)) {
        t.used2 |= RF2_PASS_WALL;
        return step_result::entered;
    }
    if (feat == FEAT_MONSTER_TRAP)
        return step_result::entered;
    if (feat >= FEAT_CLOSED_DOOR && feat <= FEAT_SECRET_DOOR) {
        door_result d = try_door(t, y, x, feat);
        if (d == door_result::entered)
            return step_result::entered;
        if (d == door_result::tried)
            return step_result::ends;
    }
    return step_result::next;
}

// The first object of the pile at (y, x) where the monster now stands.
void handle_object(monster_turn &t, int y, int x)
{
    const monster_race_type *r = t.r;
    if (!(r->flags2 & (RF2_TAKE_ITEM | RF2_KILL_ITEM)))
        return;
    grid_cell_type *g = &t.cave[y][x];
    int o_idx = g->first_object;
    if (o_idx <= 0 || o_idx >= MAX_O_IDX)
        return;
    object_type *o = &o_list[o_idx];
    if (!o->k_idx || o->tval == TV_KEY)
        return;
    if (!(o->wpos == t.wpos) || o->iy != y || o->ix != x)
        return;
    char oname[OBJECT_NAME_LEN], mname[MONSTER_DESC_SIZE];
    describe_object(t.Ind, oname, o, 1, 3);
    describe_monster(t.Ind, mname, t.m_idx, DESC_INDEFINITE);
    bool grid_seen = player_sees_grid(t.Ind, y, x);
    if (!monster_may_take_object(r, o)) {
        if (r->flags2 & RF2_TAKE_ITEM) {
            t.used2 |= RF2_TAKE_ITEM;
            if (t.seen_by_target() && grid_seen)
                msg_print_formatted(t.Ind, "%^s tries to pick up %s, but fails.", mname, oname);
        }
        return;
    }
    if (r->flags2 & RF2_TAKE_ITEM) {
        t.used2 |= RF2_TAKE_ITEM;
        if (o->owner)
            server_log("ITEM_TAKEN: %s by %s\n", oname, mname);
        if (grid_seen)
            msg_print_formatted(t.Ind, "%^s picks up %s.", mname, oname);
        if (rand_int(100) < 30) {
            delete_object_index(o_idx, true);
            return;
        }
        g->first_object = (int16_t)o->next_object;
        o->iy = 0;
        o->ix = 0;
        o->held_by_monster = (uint16_t)t.m_idx;
        o->next_object = t.m->first_object;
        t.m->first_object = (uint16_t)o_idx;
        return;
    }
    t.used2 |= RF2_KILL_ITEM;
    if (o->owner)
        server_log("ITEM_KILLED: %s by %s\n", oname, mname);
    if (grid_seen)
        msg_print_formatted(t.Ind, "%^s crushes %s.", mname, oname);
    delete_object_index(o_idx, true);
}

// The monster moves onto (y, x); whoever stood there (another monster or a
// player it pushes past) takes its old grid.
void step_onto(monster_turn &t, int y, int x)
{
    monster_type *m = t.m;
    int oy = m->my, ox = m->mx;
    int other = t.cave[y][x].occupant;
    t.cave[oy][ox].occupant = (int16_t)other;
    if (other > 0 && other < MAX_M_IDX) {
        monster_list[other].my = (uint8_t)oy;
        monster_list[other].mx = (uint8_t)ox;
        refresh_monster_visibility(other, true);
    } else if (other < 0) {
        if (player_type *q = player_at_index(-other)) {
            q->py = (int16_t)oy;
            q->px = (int16_t)ox;
            level_player_copy_stale(&t.wpos);
            q->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT;
            refresh_player_visibility(-other);
            char mname[MONSTER_DESC_SIZE];
            describe_monster(-other, mname, t.m_idx, DESC_INDEFINITE);
            msg_print_formatted(-other, "\xffo%^s switches place with you!", mname);
        }
    }
    t.cave[y][x].occupant = (int16_t)t.m_idx;
    m->my = (uint8_t)y;
    m->mx = (uint8_t)x;
    refresh_monster_step(t.m_idx, &t.wpos, oy, ox, y, x);
    player_type *p = t.p;
    if (t.seen_by_target() && (p->disturb_move || (p->mon_los[t.m_idx] && p->disturb_near)) &&
        t.r->level != 0 && p->id != m->owner)
        interrupt_player(t.Ind, false, false);
}

// The rules of a step onto (y, x), a grid of the level next to the
// monster's own (oy, ox): `next` when the monster could do nothing there,
// else the turn's directions stop. Kept out of line: most tries in a crowd
// end in try_directions, and need not pay for this one's frame.
[[gnu::noinline]] step_result try_grid(monster_turn &t, int oy, int ox, int y, int x, grid_cell_type *g)
{
    monster_type *m = t.m;
    const monster_race_type *r = t.r;
    if (g->feature == FEAT_STORE_ENTRANCE)
        return step_result::next;
    // Most grids hold no lasting effect: the test is asked only of those.
    if (!(m->terrain_alarm & ALARM_EFFECT) && g->effect && !monster_can_bear_effect(t.m_idx, m, r, g))
        return step_result::next;

    step_result entry = enter_terrain(t, y, x);
    if (entry == step_result::ends) {
        t.did_something = true;
        t.spend();
        return step_result::ends;
    }
    if (entry == step_result::next)
        return step_result::next;

    if (g->feature == FEAT_GLYPH) {
        if (rand_int(550) + 1 >= r->level)
            return step_result::next;
        msg_print_grid_viewers(y, x, &t.wpos, "The rune of protection is broken!");
        cave_set_feat(&t.wpos, y, x, FEAT_FLOOR);
    }

    if (y == t.p->py && x == t.p->px && (r->flags1 & RF1_NEVER_BLOW))
        return step_result::next;

    int own_feat = t.cave[oy][ox].feature;
    bool swap = false;
    if (g->occupant < 0) {
        player_type *q = player_at_index(-g->occupant);
        if (!q)
            return step_result::next;
        if ((m->owner && q->id == m->owner) || wears_hiding_amulet(q))
            return step_result::next;
        if ((r->flags2 & RF2_MOVE_BODY) && has_floor(own_feat) && rand_int(100) < 10 &&
            r->level > rand_int(5 * q->wt + 20 * q->lev) + 1) {
            swap = true;
            t.used2 |= RF2_MOVE_BODY;
        } else {
            // Without blows the attack changes nothing of the player.
            bool strikes = m->blow[0].method != 0 && !(r->flags1 & RF1_NEVER_BLOW);
            monster_melee_player(-g->occupant, t.m_idx);
            if (strikes)
                level_player_copy_stale(&t.wpos);
            t.did_something = true;
            t.spend();
            return step_result::ends;
        }
    }

    if (r->flags1 & RF1_NEVER_MOVE) {
        if (r->d_char == 'Q')
            return step_result::next;
        t.did_something = true;
        t.spend();
        return step_result::ends;
    }

    if (!t.can_enter(g->feature)) {
        if (t.can_enter(own_feat) || rand_int(100) >= 20)
            return step_result::next;
    }

    if (g->occupant > 0 && g->occupant != t.m_idx && !swap) {
        int o_idx = g->occupant;
        monster_type *o = &monster_list[o_idx];
        if (o->pet) {
            monster_melee_monster(o_idx, t.m_idx);
            level_player_copy_stale(&t.wpos);   // the pet's owner may feel it
            t.did_something = true;
            t.spend();
            return step_result::ends;
        }
        // Only a monster that could push past or trample the other needs
        // its worth, and the other's merge.
        if (!(r->flags2 & (RF2_KILL_BODY | RF2_MOVE_BODY)))
            return step_result::next;
        int32_t their_exp = o->r_idx ? monster_race_of(o)->mexp : 0;
        if ((r->flags2 & RF2_KILL_BODY) && r->mexp > their_exp && !o->owner) {
            erase_monster_at(&t.wpos, y, x, true);
            t.used2 |= RF2_KILL_BODY;
            if (!t.still_at(oy, ox))
                return step_result::ends;
        } else if ((r->flags2 & RF2_MOVE_BODY) && r->mexp > their_exp && has_floor(own_feat)) {
            t.used2 |= RF2_MOVE_BODY;
        } else {
            return step_result::next;
        }
    }

    // The monster is still on the turn's level (a trample that moved it
    // ended the try), so the level's copy is its own.
    int n;
    const level_player_copy *on_level = t.players_here(&n);
    if (try_intercept_monster_in_turn(t.m_idx, m, on_level, n, 85, "run")) {
        t.did_something = true;
        t.spend();
        return step_result::ends;
    }
    if (!t.still_at(oy, ox))
        return step_result::ends;

    step_onto(t, y, x);
    t.did_something = true;
    handle_object(t, y, x);

    if (g->feature == FEAT_MONSTER_TRAP) {
        bool took_turn = monster_hits_trap(t.m_idx);
        level_player_copy_stale(&t.wpos);   // its blast may reach players
        if (took_turn)
            return step_result::ends;   // the trap took the turn; nothing is spent
    }
    t.spend();
    return step_result::ends;
}

// The directions of the move list in order, until one ends the turn. Kept
// out of line with few values to hold, so that the tries of a crowd, which
// mostly end here, stay in registers.
[[gnu::noinline]] void try_directions(monster_turn &t, const int *dirs, int n)
{
    const int m_idx = t.m_idx;
    const bool blocked_by_monsters = t.blocked_by_monsters;
    for (int k = 0; k < n; k++) {
        int d = dirs[k];
        if (d == 5)
            d = dir_cycle[rand_int(8)];
        if (d < 1 || d > 9)
            continue;
        int oy = t.m->my, ox = t.m->mx;
        int y = oy + ddy[d], x = ox + ddx[d];
        // A grid outside the level is never read: it blocks.
        if (!in_cave(y, x) || (y == oy && x == ox))
            continue;
        grid_cell_type *g = level_grid(t.cave, y, x);
        // The commonest try in a crowd: plain floor held by another
        // monster, no pet, that this one can neither push past nor trample.
        // Every rule of try_grid comes to `next` there with no draw and
        // nothing changed (the lasting-effect test only turns a try away
        // sooner).
        int occ = g->occupant;
        if (blocked_by_monsters && occ > 0 && occ != m_idx && t.plain_floor(g->feature) &&
            !monster_list[occ].pet)
            continue;
        if (try_grid(t, oy, ox, y, x, g) == step_result::ends)
            return;
    }
}

// The turn, on the level the pass looked up when it gives one.
void take_turn(int Ind, int m_idx, const turn_level *level)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX)
        return;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx || m->my >= MAX_HGT || m->mx >= MAX_WID)
        return;
    // The pass's grids are those of the monster's level, which must be the
    // player's.
    const uint64_t level_key = worldpos_key(m->wpos);
    if (worldpos_key(p->wpos) != level_key)
        return;
    level_cave cave = level ? level->cave : find_level_cave(&p->wpos);
    if (!cave)
        return;

    // The monster's record is merged once for the whole turn. A monster
    // without an ego has its race's own entry, which no merge is made for.
    struct merge_hold {
        bool held;
        explicit merge_hold(int m_idx, bool merged) : held(merged)
        {
            if (held)
                hold_race_merge(m_idx);
        }
        ~merge_hold()
        {
            if (held)
                hold_race_merge(0);
        }
    } hold(m_idx, m->ego && !m->own_race);
    monster_turn t;
    t.Ind = Ind;
    t.p = p;
    t.m_idx = m_idx;
    t.m = m;
    t.r_idx = m->r_idx;
    t.wpos = m->wpos;
    t.level_key = level_key;
    t.cave = cave;
    t.cost = level ? level->cost : level_action_cost(&m->wpos);
    t.level = level;

    // Whether the target sees the monster is asked at the turn's end, far
    // into his record: it is asked for now, to arrive while the turn runs.
    __builtin_prefetch(&p->mon_vis[m_idx]);
    t.unseen = misses_unseen_player(t);

    if (!wakes(t)) {
        t.spend();
        return;
    }
    const monster_race_type *r = t.race();

    if (m->stun) {
        if (rand_int(200) <= r->level)
            m->stun = 0;
        else
            m->stun--;
        if (!m->stun)
            msg_about_monster(m_idx, "is no longer stunned.");
        if (m->stun > 100) {
            t.spend();
            return;
        }
    }
    if (m->confusion)
        recover(t, &m->confusion, "is no longer confused.");
    if (m->fear)
        recover(t, &m->fear, "recovers the courage.");

    if (breeds(t)) {
        t.spend();
        return;
    }

    m->terrain_alarm = 0;
    const grid_cell_type *own = level_grid(cave, m->my, m->mx);
    if (own->effect && !monster_can_bear_effect(m_idx, m, r, own))
        m->terrain_alarm |= ALARM_EFFECT;
    if (!t.can_enter(own->feature))
        m->terrain_alarm |= ALARM_FEATURE;

    if (!t.unseen && monster_cast_spell_in_turn(Ind, p, m_idx, m, r, cave)) {
        level_player_copy_stale(&t.wpos);
        t.spend();
        return;
    }
    if (!t.still_here())
        return;

    t.blocked_by_monsters = !(r->flags1 & RF1_NEVER_MOVE) && !(r->flags2 & (RF2_KILL_BODY | RF2_MOVE_BODY));
    int dirs[MONSTER_MOVES];
    int n = choose_moves(t, dirs);
    if (n > MONSTER_MOVES)
        n = MONSTER_MOVES;
    try_directions(t, dirs, n);

    // The blows or the trap may have ended the player's or the monster's
    // stay; only what is still there is touched.
    p = player_at_index(Ind);
    if (p != t.p)
        return;
    if (t.view_changed)
        p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS | PU_VIEW_HOOK;
    if (!t.still_here())
        return;
    if ((t.used2 & SHOWN_IN_ACTION) && t.seen_by_target())
        if (monster_race_type *lore = t.lore())
            lore->known_flags2 |= t.used2 & SHOWN_IN_ACTION;
    if (!t.did_something && m->fear) {
        m->fear = 0;
        if (t.seen_by_target())
            msg_about_monster(m_idx, "turns to fight!");
    }
}

} // namespace

void monster_take_turn(int Ind, int m_idx)
{
    take_turn(Ind, m_idx, nullptr);
}

void monster_take_turn_on_level(int Ind, int m_idx, const turn_level &level)
{
    take_turn(Ind, m_idx, &level);
}

namespace {

// What a pet or golem goes for: a grid of its level and who stands there.
struct owned_target {
    bool set = false;
    worldpos wpos;
    int y = 0, x = 0;
};

bool valid_monster_target(int who, const monster_type *m)
{
    return who > 0 && who < MAX_M_IDX && monster_list[who].r_idx && monster_list[who].wpos == m->wpos;
}

// The target the owner's own target gives: a live monster slot of the
// pet's level, or a player index he is hostile to. A grid target and
// anything out of range give none.
owned_target owner_target(int owner, const monster_type *m)
{
    owned_target t;
    const player_type *o = player_at_index(owner);
    int who = o->target_who;
    if (valid_monster_target(who, m)) {
        const monster_type *q = &monster_list[who];
        t = {true, q->wpos, q->my, q->mx};
    } else if (who <= -1 && who >= -1000 && -who <= NumPlayers && -who != owner) {
        const player_type *q = player_at_index(-who);
        if (q && is_hostile_to(owner, -who))
            t = {true, q->wpos, q->py, q->px};
    }
    return t;
}

// The neighbour with the most maximum hit points, the owner excepted.
owned_target strongest_neighbour(const monster_type *m, level_cave cave, int owner)
{
    owned_target t;
    int32_t best = 0;
    for (int d = 0; d < 8; d++) {
        int y = m->my + ddy[dir_cycle[d]], x = m->mx + ddx[dir_cycle[d]];
        if (y < 1 || y > 64 || x < 1 || x > 196 || !in_cave(y, x))
            continue;
        int occ = cave[y][x].occupant;
        int32_t hp;
        if (occ < 0) {
            if (-occ == owner)
                continue;
            const player_type *q = player_at_index(-occ);
            if (!q)
                continue;
            hp = q->mhp;
        } else if (occ > 0 && occ < MAX_M_IDX && monster_list[occ].r_idx) {
            hp = monster_list[occ].max_hp;
        } else {
            continue;
        }
        if (!t.set || hp > best) {
            t = {true, m->wpos, y, x};
            best = hp;
        }
    }
    return t;
}

bool blocks_owned_monsters(int f)
{
    switch (f) {
    case FEAT_HOUSE_DOOR_OPEN: case FEAT_BORDER: case FEAT_DWELLING_WALL: case FEAT_HOUSE_DOOR:
    case FEAT_HOUSE_WALL: case FEAT_PERM_MAZE: case FEAT_PERM_INNER: case FEAT_PERM_SOLID:
    case FEAT_WARDED_GATE: case FEAT_PALISADE: return true;
    default: return f > FEAT_WALL_SOLID;
    }
}

void redraw_for_level(const worldpos *wpos, int y, int x)
{
    remember_grid_for_level(wpos, y, x);
    redraw_grid_for_level(wpos, y, x);
}

// One turn of a pet or of a player-built golem.
void owned_monster_turn(int m_idx, bool pet)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX)
        return;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return;
    int owner = find_player_by_id(m->owner);
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || !in_cave(m->my, m->mx))
        return;
    const monster_race_type *r = monster_race_of(m);
    int lev = r->level;
    int cost = level_action_cost(&m->wpos);
    int16_t r_idx = m->r_idx;
    worldpos wpos = m->wpos;
    auto spend = [&] {
        if (m->r_idx == r_idx && m->wpos == wpos)
            m->energy = (int16_t)(m->energy - cost);
    };

    if (pet)
        m->pet_mode |= PET_ATTACK_TARGET | PET_FOLLOW | PET_FIGHT_ADJACENT;
    if (m->stun) {
        if (rand_int(5000) <= lev * lev)
            m->stun = 0;
        else
            m->stun--;
        if (m->stun) {
            spend();
            return;
        }
    }
    if (m->confusion && !(pet && (r->flags3 & RF3_NO_CONF))) {
        int d = 1 + rand_int(lev / 10 + 1);
        m->confusion = (uint8_t)(m->confusion > d ? m->confusion - d : 0);
    }

    int dirs[MONSTER_MOVES];
    int n = MONSTER_MOVES;
    if (m->confusion) {
        // Four random steps.
        n = 4;
        for (int &d : dirs)
            d = 5;
    } else {
        owned_target t;
        if (owner && (m->pet_mode & PET_ATTACK_TARGET) && player_at_index(owner)->target_who)
            t = owner_target(owner, m);
        if (!t.set && (pet || (m->pet_mode & PET_FIGHT_ADJACENT)))
            t = strongest_neighbour(m, cave, owner);
        if (!t.set && owner && (m->pet_mode & PET_FOLLOW)) {
            const player_type *o = player_at_index(owner);
            t = {true, o->wpos, o->py, o->px};
        }
        if (!t.set || !(t.wpos == m->wpos))
            return;
        monster_move_order(m->my - t.y, m->mx - t.x, dirs);
    }

    bool tried_door = false;
    for (int k = 0; k < n; k++) {
        int d = dirs[k] == 5 ? dir_cycle[rand_int(8)] : dirs[k];
        int y = m->my + ddy[d], x = m->mx + ddx[d];
        if (!in_cave(y, x))
            continue;
        grid_cell_type *g = &cave[y][x];
        int f = g->feature;
        bool enter = (pet && f == FEAT_STORE_ENTRANCE) || has_floor(f) || g->occupant < 0;
        if (!enter) {
            bool flyable = f == FEAT_BRAMBLE || f == FEAT_TREE || f == FEAT_TOADSTOOL;
            if (pet && flyable) {
                enter = r->flags7 & RF7_CAN_FLY;
            } else if (blocks_owned_monsters(f) && !(flyable && !pet)) {
                enter = false;
            } else if (r->flags2 & RF2_PASS_WALL) {
                enter = true;
            } else if (r->flags2 & RF2_KILL_WALL) {
                enter = true;
                cave_set_feat(&m->wpos, y, x, wall_replacement_feature(&m->wpos, y, x));
                forget_grid_for_level(&m->wpos, y, x);
                redraw_for_level(&m->wpos, y, x);
            } else if (f >= FEAT_CLOSED_DOOR && f <= FEAT_SECRET_DOOR) {
                tried_door = true;
                bool opened = false;
                if (r->flags2 & RF2_OPEN_DOOR) {
                    if (f == FEAT_CLOSED_DOOR || f == FEAT_SECRET_DOOR) {
                        opened = true;
                    } else if (f <= FEAT_LOCKED_DOOR_FAST && (f & 7) < rand_int(m->hp / 10)) {
                        cave_set_feat(&m->wpos, y, x, FEAT_CLOSED_DOOR);
                        redraw_for_level(&m->wpos, y, x);
                    }
                }
                if (opened) {
                    cave_set_feat(&m->wpos, y, x, FEAT_OPEN_DOOR);
                    redraw_for_level(&m->wpos, y, x);
                } else if ((r->flags2 & RF2_BASH_DOOR) && (f & 7) < rand_int(m->hp / 10)) {
                    cave_set_feat(&m->wpos, y, x, rand_int(100) < 50 ? FEAT_BROKEN_DOOR : FEAT_OPEN_DOOR);
                    redraw_for_level(&m->wpos, y, x);
                    enter = true;
                }
            }
        }
        if (pet && !owner)
            return;
        if (enter) {
            if (g->occupant < 0) {
                int q = -g->occupant;
                if (q != owner) {
                    if (!pet || is_hostile_to(q, owner)) {
                        monster_melee_player(q, m_idx);
                    } else {
                        if (rand_int(100) < 10)
                            msg_print_formatted(owner, "\xffgYour pet is staring at %s.",
                                                player_at_index(q)->name);
                        if (rand_int(100) < 10)
                            msg_print_formatted(q, "\xffg%s's pet is staring at you.",
                                                player_at_index(owner)->name);
                    }
                }
            } else if (g->occupant > 0) {
                if (monster_list[g->occupant].owner != m->owner)
                    monster_melee_monster(g->occupant, m_idx);
            } else {
                int oy = m->my, ox = m->mx;
                cave[oy][ox].occupant = 0;
                g->occupant = (int16_t)m_idx;
                m->my = (uint8_t)y;
                m->mx = (uint8_t)x;
                refresh_monster_step(m_idx, &m->wpos, oy, ox, y, x);
            }
            spend();
            return;
        }
        if (tried_door) {
            spend();
            return;
        }
    }
    m->fear = 0;
}

} // namespace

void pet_take_turn(int m_idx)
{
    owned_monster_turn(m_idx, true);
}

void golem_take_turn(int m_idx)
{
    owned_monster_turn(m_idx, false);
}
