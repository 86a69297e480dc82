#include "monster/monster_make.h"

#include "core/log.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "monster/visibility.h"
#include "player/player.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_gen.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// The arena floor always brings the border guard; Valinor, the last tower
// floor, is kept for its two warders. The lamplighter lives only in the
// start town's sector, the middle one.
// Bounds of the level's inner part, where monsters may stand.
constexpr int INNER_ROW_MAX = MAX_HGT - 2;
constexpr int INNER_COL_MAX = MAX_WID - 2;
// Surface sectors this shallow keep monsters out of their houses.
constexpr int SHALLOW_SECTOR_LEVEL = 9;
// Levels more than this far below a race's own add experience.
// The page beeps a watching dungeon master gets when the final enemy comes.
constexpr int FINAL_ENEMY_PAGES = 4;
// The level flag of a floor that the final enemy stays away from.
constexpr uint32_t FLOOR_NO_FINAL_ENEMY = LF_NO_DESTROY;
// The largest value a byte field of the blows holds.
constexpr int BYTE_MAX = 255;
// The blow damage a monster's four blows may sum to, and the value from
// which a single blow may be cut.
constexpr int BLOW_DAMAGE_CAP = 700;
constexpr int BLOW_CUT_FROM = 126;
constexpr int INSANITY_BLOW_CAP = 55;

static int64_t clamp64(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// 9 x level cubed: the experience at which a monster reaches the level.
int32_t monster_exp_for_level(int64_t level)
{
    level = clamp64(level, 0, MONSTER_LEVEL_MAX);
    return (int32_t)(9 * level * level * level);
}

// Whether a monster of the race lives on the level. Free entries of the live
// list are passed over; the monster loop drops them.
static bool race_lives_on_level(int r_idx, const worldpos *wpos)
{
    for (int k = live_monster_count - 1; k >= 0; k--) {
        int i = live_monster_list[k];
        if (i <= 0 || i >= MAX_M_IDX)
            continue;
        const monster_type *m = &monster_list[i];
        if (m->r_idx == r_idx && !m->own_race && m->wpos == *wpos)
            return true;
    }
    return false;
}

// The depths from which the deep special races may appear (deeper than the
// given one), and the one sector of the lamplighter.
static bool special_race_allowed_here(int r_idx, const worldpos *wpos, int depth)
{
    switch (r_idx) {
    case R_IDX_LAMPLIGHTER:
        return wpos->wx == WILD_CENTRE_X && wpos->wy == WILD_CENTRE_Y;
    case R_IDX_HELLRAISER:
        return depth > 166;
    case R_IDX_DOR:
        return depth > 174;
    case R_IDX_GATEKEEPER:
    case R_IDX_DROWNED_HERALD:
    case R_IDX_SKY_SHARD:
    case R_IDX_ROOT_EATER:
        return depth > 165;
    case R_IDX_ZU_AON:
        return depth > 195;
    default:
        return true;
    }
}

// The final enemy comes only while a dungeon or tower floor is built, only
// to players (administrators aside) who have slain his lieutenant and have
// not won, and never to a floor that keeps him away.
static bool final_enemy_allowed(const worldpos *wpos)
{
    if (!generating_level)
        return false;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!p || !(p->wpos == *wpos) || is_admin(p))
            continue;
        if (p->total_winner || !p->r_killed[R_IDX_SAURON])
            return false;
    }
    stack_floor_type *floor = find_stack_floor(wpos);
    return !(floor && (floor->flags & FLOOR_NO_FINAL_ENEMY));
}

// A unique comes only to a level where someone has still to kill it: the
// players who are not dungeon masters decide when there are any, else the
// dungeon masters present.
static bool unique_wanted_here(int r_idx, const worldpos *wpos)
{
    int players = 0, players_killed = 0, masters = 0, masters_killed = 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!p || !(p->wpos == *wpos))
            continue;
        bool killed = p->r_killed[r_idx] != 0;
        if (p->admin_dm) {
            masters++;
            masters_killed += killed;
        } else {
            players++;
            players_killed += killed;
        }
    }
    if (players)
        return players_killed < players;
    return masters_killed < masters;
}

static void log_special_creation(int r_idx, int depth)
{
    const char *fmt = nullptr;
    switch (r_idx) {
    case R_IDX_SAURON: fmt = "Sauron was created on %d\n"; break;
    case R_IDX_MORGOTH: fmt = "Morgoth was created on %d\n"; break;
    case R_IDX_TIKSVRZLLAT: fmt = "Tik'Svrzllat was created on %d\n"; break;
    case R_IDX_HELLRAISER: fmt = "The Hellraiser was created on %d\n"; break;
    case R_IDX_DOR: fmt = "Dor was created on %d\n"; break;
    case R_IDX_ZU_AON: fmt = "Zu-Aon, The Cosmic Border Guard was created on %d\n"; break;
    default: return;
    }
    server_log(fmt, depth);
}

// The final enemy marks his floor and pages every watching dungeon master.
static void announce_final_enemy(const worldpos *wpos)
{
    if (stack_floor_type *floor = find_stack_floor(wpos))
        floor->flags |= LF_FINAL_ENEMY_CAME;
    if (!watch_morgoth)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!p || p->conn == -1 || !p->admin_dm)
            continue;
        if (!p->afk || std::strcmp(p->afk_msg, "watch") == 0)
            p->paging = FINAL_ENEMY_PAGES;
    }
}

// The grid itself must take a monster: in memory, inside the level, floor,
// free, not barred and not warded.
static bool grid_takes_monster(const worldpos *wpos, level_cave cave, int y, int x)
{
    if (y < 1 || y > INNER_ROW_MAX || x < 1 || x > INNER_COL_MAX)
        return false;
    const grid_cell_type *g = &cave[y][x];
    if (!feature_has_flag(g->feature, FF_FLOOR) || g->occupant || (g->info & CELL_NO_MONSTER) ||
        feature_has_flag(g->feature, FF_SLOW_SWIMMING_1) || g->feature == FEAT_GLYPH)
        return false;
    if (wpos->wz == 0 && worldpos_in_world(wpos)) {
        const wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
        if ((w->level <= SHALLOW_SECTOR_LEVEL || w->terrain == TERRAIN_TOWN) && (g->info & CELL_VAULT))
            return false;
    }
    return true;
}

// The race rules of creation before the record is merged (depth: the
// level's, worldpos_depth(wpos)).
static bool race_may_appear(int *r_idx_io, int e_idx, uint32_t reserved, const worldpos *wpos, int depth)
{
    int r_idx = *r_idx_io;
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX || !r_info[r_idx].name)
        return false;
    if (depth == ARENA_DEPTH) {
        r_idx = R_IDX_ZU_AON;
        if (!r_info[r_idx].name)
            return false;
    }
    if (depth == VALINOR_DEPTH && wpos->wz == 1 && r_idx != R_IDX_SENTINEL && r_idx != R_IDX_HERALD)
        return false;
    if (!special_race_allowed_here(r_idx, wpos, depth))
        return false;
    if (r_idx == R_IDX_GATEKEEPER && race_lives_on_level(r_idx, wpos))
        return false;
    if (r_idx == R_IDX_MORGOTH && !final_enemy_allowed(wpos))
        return false;

    const monster_race_type *race = &r_info[r_idx];
    bool unique = (race->flags1 & RF1_UNIQUE) != 0;
    if (unique) {
        if (wpos->wz == 0)
            return false;
        bool someone_to_kill = false;
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = player_at_index(i);
            if (p && p->wpos == *wpos && !p->r_killed[r_idx])
                someone_to_kill = true;
        }
        if (!someone_to_kill)
            return false;
        if (race->cur_num >= race->max_num || race_lives_on_level(r_idx, wpos))
            return false;
    }
    if ((race->flags1 & RF1_FORCE_DEPTH) && depth < race->level)
        return false;
    if (unique && (e_idx || reserved))
        return false;
    if (unique && !unique_wanted_here(r_idx, wpos))
        return false;
    *r_idx_io = r_idx;
    return true;
}

// A new monster's clone value and summon generation: generations past the
// setting add 25 each, and the generation is held a little above it.
static void set_clone_values(monster_type *m, const monster_race_type *r, int clone, int clone_summon)
{
    int64_t c = clamp64(clone, 0, 100);
    int64_t g = clamp64(clone_summon, 0, UINT16_MAX);
    int setting = cfg.clone_summoning;
    if (setting == CLONE_SUMMONING_OFF) {
        g = 0;
    } else {
        if (g > setting)
            c += 25 * (g - setting);
        g = clamp64(g, 0, clamp64((int64_t)setting + 4, 0, UINT16_MAX));
    }
    c = clamp64(c, 0, 100);
    if (r->flags1 & RF1_UNIQUE)
        c = 0;
    m->clone = (uint16_t)c;
    m->clone_summon = (uint16_t)g;
}

static int32_t roll_hit_points(const monster_race_type *r)
{
    int64_t most = (int64_t)r->hdice * r->hside;
    if ((r->flags1 & RF1_FORCE_MAXHP) || most > INT32_MAX)
        return (int32_t)clamp64(most, 0, INT32_MAX);
    return damroll(r->hdice, r->hside);
}

monster_type *start_monster_record(int m_idx, const worldpos *wpos, int y, int x, int r_idx,
                                   monster_race_type *r)
{
    monster_type *m = &monster_list[m_idx];
    std::memset((void *)m, 0, sizeof *m);
    m->my = (uint8_t)y;
    m->mx = (uint8_t)x;
    m->wpos = *wpos;
    m->r_idx = (int16_t)r_idx;
    // For an ego monster this counts in the merged copy and leaves the race
    // table alone, exactly as its deletion does.
    if (r->cur_num < BYTE_MAX)
        r->cur_num++;
    m->max_hp = m->hp = roll_hit_points(r);
    m->base_speed = m->speed = r->speed;
    m->ac = r->ac;
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        m->blow[b].method = r->blow[b].method;
        m->blow[b].effect = r->blow[b].effect;
        m->blow[b].d_dice = r->blow[b].d_dice;
        m->blow[b].d_side = r->blow[b].d_side;
    }
    m->level = (int16_t)clamp64(r->level, 0, MONSTER_LEVEL_MAX);
    m->exp = monster_exp_for_level(m->level);
    return m;
}

static bool raise_monster_levels(monster_type *m, const monster_race_type *r, int64_t reached = -1);

// What settle_new_monster does, with the monster's race (merged with its
// ego) and the depth of its level at hand.
static void settle_monster(int m_idx, const monster_race_type *r, int depth)
{
    monster_type *m = &monster_list[m_idx];
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (p && p->conn != -1) {
            p->mon_vis[m_idx] = 0;
            p->mon_los[m_idx] = 0;
        }
    }
    if (depth > m->level + OUT_OF_DEPTH_MARGIN) {
        int64_t reached = clamp64(m->level + (depth - m->level - OUT_OF_DEPTH_MARGIN) / 3, 0,
                                  MONSTER_LEVEL_MAX);
        m->exp = monster_exp_for_level(reached);
        raise_monster_levels(m, r, reached);
    }
    refresh_monster_visibility(m_idx, true);
}

void settle_new_monster(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    settle_monster(m_idx, monster_race_of(&monster_list[m_idx]), worldpos_depth(&monster_list[m_idx].wpos));
}

bool create_monster_at(const worldpos *wpos, int y, int x, int r_idx, int e_idx, uint32_t reserved,
                       bool asleep, int clone, int clone_summon)
{
    if (!wpos || e_idx < 0 || e_idx >= MAX_RE_IDX || (e_idx && (!re_info || !re_info[e_idx].name)))
        return false;
    level_cave cave = find_level_cave(wpos);
    if (!cave || !grid_takes_monster(wpos, cave, y, x))
        return false;
    int depth = worldpos_depth(wpos);
    if (!race_may_appear(&r_idx, e_idx, reserved, wpos, depth))
        return false;

    monster_race_type merged;
    monster_race_type *r = race_with_ego(r_idx, e_idx, reserved, &merged);
    if (!race_can_enter_feature(cave[y][x].feature, r))
        return false;

    int m_idx = alloc_monster_slot();
    if (!m_idx)
        return false;
    cave[y][x].occupant = (int16_t)m_idx;

    monster_type *m = start_monster_record(m_idx, wpos, y, x, r_idx, r);
    m->ego = (uint16_t)e_idx;
    m->reserved_value = reserved;
    if ((r->flags7 & RF7_MULTIPLY) && breeder_count < UINT16_MAX)
        breeder_count++;

    if (!(r->flags1 & RF1_UNIQUE)) {
        int i = speed_energy_table[m->base_speed] / 10;
        if (i)
            m->speed = (uint8_t)clamp64((int)m->speed + rand_int(2 * i + 1) - i, 0, BYTE_MAX);
    }
    m->energy = (int16_t)((r->flags1 & RF1_FORCE_SLEEP) ? rand_int(10) : rand_int(100));
    set_clone_values(m, r, clone, clone_summon);
    settle_monster(m_idx, r, depth);

    m->sleep = 0;
    if (asleep && r->sleep > 0) {
        int64_t s = r->sleep;
        m->sleep = (int16_t)clamp64(2 * s + 1 + rand_int((int32_t)(10 * s)), 0, INT16_MAX);
    }
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        m->blow[b].made_dice = r->blow[b].d_dice;
        m->blow[b].made_side = r->blow[b].d_side;
    }
    m->made_ac = m->ac;
    m->made_max_hp = m->max_hp;

    log_special_creation(r_idx, depth);
    if (r_idx == R_IDX_MORGOTH)
        announce_final_enemy(wpos);
    return true;
}

// The growth of the blows starts from a value that shrinks by 1000/1320 a
// step (rounded down) until it is 1000 or less, and the factor is 1149
// raised once a step (kept to six digits). Both depend on the number of
// steps alone, and the number of steps on how many of the bounds below the
// value exceeds: bound k is the largest value that k steps bring to 1000.
struct blow_growth_table_type {
    static constexpr int STEPS = 80;
    int64_t bound[STEPS];
    int64_t factor[STEPS + 1];
    blow_growth_table_type()
    {
        int64_t b = 1000;
        for (int k = 0; k < STEPS; k++) {
            bound[k] = b;
            // The largest v whose step v * 1000 / 1320 stays at or below b.
            b = ((b + 1) * 1320 - 1) / 1000;
        }
        int64_t e = 1;
        for (int k = 0; k <= STEPS; k++) {
            factor[k] = e / 100;
            e *= 1149;
            if (e > 999999)
                e /= 1000;
        }
    }
};

// The factor (in hundredths) by which the blows grow for n counted levels:
// about 105 for none, 160 for twenty at level 30.
static int64_t blow_growth(int n, int race_level)
{
    static const blow_growth_table_type table;
    if (n > 0)
        n = 100000 / (100000 / n + 1000);
    int64_t a = 4 * (int64_t)n;
    int64_t divisor = race_level + 10 > 0 ? race_level + 10 : 1;
    int64_t d = (a + 100 + 57 * a / divisor) * 1000;
    // The bounds rise, so the steps are the bounds below d.
    int steps = (int)(std::lower_bound(table.bound, table.bound + blow_growth_table_type::STEPS, d) -
                      table.bound);
    if (steps < blow_growth_table_type::STEPS)
        return table.factor[steps];
    // Beyond the table (a value no level count gives) the steps are walked.
    int64_t e = 1;
    while (d > 1000) {
        d = d * 1000 / 1320;
        e *= 1149;
        if (e > 999999)
            e /= 1000;
    }
    return e / 100;
}

// The growth of the blows by the factor g (in hundredths) and the cap of
// the blows that drive mad, for a race above level 20 (deep) or not: a pure
// function of the blows' dice, sides and effects.
static void grow_and_cap_blows(monster_blow_type *blow, int64_t g, bool deep)
{
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        monster_blow_type *bl = &blow[b];
        int old = bl->d_dice;
        if (!old)
            continue;
        // Dice and sides are bytes: they stop at 255 rather than wrap.
        int now = (int)clamp64(old + old * (g - 100) / 100, 0, BYTE_MAX);
        bl->d_dice = (uint8_t)now;
        int64_t divisor = (int64_t)(now - old) * 100 / old + 100;
        if (divisor <= 0)
            continue;
        int64_t q = g * g / divisor;
        int64_t grown = (q - 100) * bl->d_side;
        int64_t t = grown / 100;
        if (grown % 100 && deep)
            t++;
        bl->d_side = (uint8_t)clamp64(bl->d_side + t, 0, BYTE_MAX);
    }

    for (int b = 0; b < MONSTER_BLOWS; b++) {
        monster_blow_type *bl = &blow[b];
        if (bl->effect != RBE_INSANITY || !bl->d_dice || !bl->d_side)
            continue;
        while ((bl->d_dice + 1) * bl->d_side / 2 > INSANITY_BLOW_CAP) {
            if (bl->d_dice >= bl->d_side)
                bl->d_dice--;
            else
                bl->d_side--;
        }
    }
}

// grow_and_cap_blows' answers for the blows and factors met last: the
// monsters of a pack have the same blows and, gaining about as many levels,
// often the same factor. Each answer is kept with all it was made from: the
// blows' bytes with their methods and made dice masked out (what is left is
// each blow's effect, dice and sides), the factor and the race's depth.
struct grown_blows_type {
    uint64_t blows[3];
    int64_t g;
    bool deep;
    bool made;
    bool within_cap;  // the grown blows need no cut (blows_need_cut false)
    uint8_t dice[MONSTER_BLOWS], sides[MONSTER_BLOWS];
};
static_assert(sizeof(monster_blow_type) == 6 && offsetof(monster_blow_type, effect) == 1 &&
                  offsetof(monster_blow_type, d_dice) == 2 && offsetof(monster_blow_type, d_side) == 3 &&
                  MONSTER_BLOWS == 4,
              "the four blows fill three words, each blow's effect, dice and sides its bytes 1 to 3");
// The words that keep bytes 1 to 3 of each six, in the machine's byte order.
struct blow_key_mask_type {
    uint64_t word[3];
    blow_key_mask_type()
    {
        uint8_t bytes[sizeof word] = {};
        for (int b = 0; b < MONSTER_BLOWS; b++)
            for (int i = 1; i <= 3; i++)
                bytes[6 * b + i] = 0xff;
        std::memcpy(word, bytes, sizeof word);
    }
};

// Whether the blows' damage is over the cap with a blow big enough to cut:
// the sum of (dice + 1) * sides / 2, and which blows reach BLOW_CUT_FROM.
static bool blows_need_cut(const monster_blow_type *blow, int *big, int *nbig)
{
    int sum = 0;
    *nbig = 0;
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        const monster_blow_type *bl = &blow[b];
        if (!bl->d_side)
            continue;
        int v = (bl->d_dice + 1) * bl->d_side / 2;
        sum += v;
        if (v >= BLOW_CUT_FROM)
            big[(*nbig)++] = b;
    }
    return sum > BLOW_DAMAGE_CAP && *nbig;
}

// grow_and_cap_blows on the blows; true when they then need no cut.
static bool grow_blows_kept(monster_blow_type *blow, int64_t g, bool deep)
{
    static const blow_key_mask_type mask;
    uint64_t blows[3];
    std::memcpy(blows, blow, sizeof blows);
    for (int w = 0; w < 3; w++)
        blows[w] &= mask.word[w];
    constexpr unsigned KEPT = 32;
    static grown_blows_type kept[KEPT];
    uint64_t h = (blows[0] ^ blows[1] * 31 ^ blows[2] * 977 ^ (uint64_t)g * 0x9e3779b97f4a7c15ull) *
                 0xff51afd7ed558ccdull;
    grown_blows_type &k = kept[h >> 59];
    if (!k.made || k.g != g || k.deep != deep || std::memcmp(k.blows, blows, sizeof blows) != 0) {
        monster_blow_type grown[MONSTER_BLOWS];
        std::memcpy(grown, blow, sizeof grown);
        grow_and_cap_blows(grown, g, deep);
        int big[MONSTER_BLOWS], nbig;
        k = {{blows[0], blows[1], blows[2]}, g, deep, true, !blows_need_cut(grown, big, &nbig), {}, {}};
        for (int b = 0; b < MONSTER_BLOWS; b++) {
            k.dice[b] = grown[b].d_dice;
            k.sides[b] = grown[b].d_side;
        }
    }
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        blow[b].d_dice = k.dice[b];
        blow[b].d_side = k.sides[b];
    }
    return k.within_cap;
}

static void grow_blows(monster_type *m, const monster_race_type *r, int n)
{
    if (grow_blows_kept(m->blow, blow_growth(n, r->level), r->level > 20))
        return;
    // Each cut lowers a byte by one, so the four blows' 2040 units bound it.
    for (int cuts = 0;; cuts++) {
        int big[MONSTER_BLOWS], nbig;
        if (!blows_need_cut(m->blow, big, &nbig))
            break;
        if (cuts > MONSTER_BLOWS * 2 * BYTE_MAX) {
            int sum = 0;
            for (const monster_blow_type &bl : m->blow)
                if (bl.d_side)
                    sum += (bl.d_dice + 1) * bl.d_side / 2;
            server_log("monster_level_up: blow damage still %d after %d cuts\n", sum, cuts);
            break;
        }
        monster_blow_type *bl = &m->blow[big[rand_int(nbig)]];
        if (bl->d_dice <= 10)
            bl->d_side--;
        else if (bl->d_side <= 10)
            bl->d_dice--;
        else if (rand_int(2))
            bl->d_dice--;
        else
            bl->d_side--;
    }
}

// What each of a level's 4,000 outcomes gains: the hit points (bit 0), the
// armour (bit 1), a counted level of blow growth (bit 2) and the speed (bits
// 3 and up); a byte each, so the table stays small in the cache. Each gain
// also spreads into four 16-bit counts that add up across levels without
// carrying (500 levels gain at most 1,000 of speed): the hit points (bits
// 0-15), the armour (16-31), the counted levels (32-47) and the speed
// (48-63).
struct level_gain_table_type {
    uint8_t gain[4000];
    uint64_t counts[32];
    // The experience at which a monster reaches each level.
    int64_t threshold[MONSTER_LEVEL_MAX + 1];
    level_gain_table_type()
    {
        for (int roll = 0; roll < 4000; roll++) {
            int hp = roll % 10 < 9;
            int ac = roll / 10 % 10 < 3;
            int counted = roll / 100 % 10 < 8;
            int speed = roll / 1000 >= 2 ? roll / 1000 - 1 : 0;
            gain[roll] = (uint8_t)(hp | ac << 1 | counted << 2 | speed << 3);
        }
        for (uint64_t g = 0; g < 32; g++)
            counts[g] = (g & 1) | (g >> 1 & 1) << 16 | (g >> 2 & 1) << 32 | (g >> 3) << 48;
        for (int64_t level = 0; level <= MONSTER_LEVEL_MAX; level++)
            threshold[level] = 9 * level * level * level;
    }
};

bool monster_level_up(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    monster_type *m = &monster_list[m_idx];
    return raise_monster_levels(m, monster_race_of(m));
}

// reached: the level the experience reaches when the caller knows it (it is
// checked against the marks), else -1.
static bool raise_monster_levels(monster_type *m, const monster_race_type *r, int64_t reached)
{
    static const level_gain_table_type gains;
    int start = m->level;
    // The level rises to the last one the experience reaches, or to the top:
    // level L takes 9 L^3, and the marks rise, so a search of them finds it.
    if (start < MONSTER_LEVEL_MAX && m->exp >= gains.threshold[start + 1]) {
        const int64_t *marks = gains.threshold;
        if (reached > start && reached <= MONSTER_LEVEL_MAX && m->exp >= marks[reached] &&
            (reached == MONSTER_LEVEL_MAX || m->exp < marks[reached + 1]))
            m->level = (int16_t)reached;
        else
            m->level = (int16_t)(std::upper_bound(marks + start + 1, marks + MONSTER_LEVEL_MAX + 1,
                                                  (int64_t)m->exp) -
                                 marks - 1);
    }
    // Each level gained has four chances of its own: the hit points (9 in
    // 10), the armour (3 in 10), the blows' growth (8 in 10), and 1 or 2 more
    // speed (a quarter each, none half the time). 4,000 outcomes hold them
    // apart, a digit each and a quarter for the speed, and one draw serves
    // two levels: exactly the odds of a roll each.
    static const repeated_draw two_levels(4000 * 4000), one_level(4000);
    int gained = m->level - start;
    uint64_t sums = 0;
    int n = 0;
    if (gained >= 2 && !Rand_quick) {
        // The table mode's steps held in registers for the run: a step's top
        // 28 bits x give the roll x / 16 (2^28 / 16,000,000 is 16), taken
        // when x is below 256,000,000, exactly as two_levels.draw() does.
        rand_table_run run;
        for (; n + 2 <= gained; n += 2) {
            uint32_t x;
            do
                x = run.step() >> 4;
            while (x >= 256000000u);
            uint32_t roll = x >> 4;
            uint32_t second = roll / 4000;
            sums += gains.counts[gains.gain[roll - second * 4000]] + gains.counts[gains.gain[second]];
        }
    }
    for (; n + 2 <= gained; n += 2) {
        uint32_t roll = two_levels.draw();
        uint32_t second = roll / 4000;
        sums += gains.counts[gains.gain[roll - second * 4000]] + gains.counts[gains.gain[second]];
    }
    if (n < gained)
        sums += gains.counts[gains.gain[one_level.draw()]];
    int hp_gains = (int)(sums & 0xffff), ac_gains = (int)(sums >> 16 & 0xffff);
    int counted = (int)(sums >> 32 & 0xffff), speed = (int)(sums >> 48);
    // Every gain adds, so the sums are held at the records' limits as the
    // gains one by one would be (the speed at 255, as creation holds it).
    int64_t hp_gain = (int64_t)r->hdice * r->hside / 20 * hp_gains;
    m->hp = (int32_t)clamp64((int64_t)m->hp + hp_gain, INT32_MIN, INT32_MAX);
    m->max_hp = (int32_t)clamp64((int64_t)m->max_hp + hp_gain, INT32_MIN, INT32_MAX);
    m->speed = (uint8_t)clamp64(m->speed + speed, 0, BYTE_MAX);
    m->base_speed = (uint8_t)clamp64(m->base_speed + speed, 0, BYTE_MAX);
    int64_t ac_gain = (int64_t)(r->ac / 15 ? r->ac / 15 : 1) * ac_gains;
    m->ac = (int16_t)clamp64((int64_t)m->ac + ac_gain, INT16_MIN, INT16_MAX);
    grow_blows(m, r, counted);
    return m->level != start;
}

void give_monster_exp(int m_idx, int32_t amount)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    monster_type *m = &monster_list[m_idx];
    m->exp = (int32_t)clamp64((int64_t)m->exp + amount, 0, INT32_MAX);
    monster_level_up(m_idx);
}

// Tries at finding a free grid next to a breeder.
constexpr int BREED_TRIES = 18;

bool breed_monster(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    monster_type *m = &monster_list[m_idx];
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || m->clone > BREED_CLONE_LIMIT || m->own_race)
        return false;
    if (monster_race_of(m)->flags1 & RF1_UNIQUE)
        return false;
    if (m->wpos.wz == 0 && worldpos_in_world(&m->wpos) &&
        wild_grid[m->wpos.wy][m->wpos.wx].terrain == TERRAIN_TOWN)
        return false;

    worldpos wpos = m->wpos;
    int y = 0, x = 0;
    bool found = false;
    for (int tries = 0; tries < BREED_TRIES && !found; tries++) {
        scatter(&wpos, &y, &x, m->my, m->mx, 1, 0);
        if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
            continue;
        found = feature_has_flag(cave[y][x].feature, FF_FLOOR) && !cave[y][x].occupant;
    }
    if (!found)
        return false;

    int r_idx = m->r_idx;
    int e_idx = (m->ego && rand_int(100) < 50) ? m->ego : roll_monster_ego(r_idx, worldpos_depth(&wpos));
    int clone = m->clone + 10;
    int generation = m->clone_summon + 1;
    return create_monster_at(&wpos, y, x, r_idx, e_idx, 0, false, clone, generation);
}
