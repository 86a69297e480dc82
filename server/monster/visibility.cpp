#include "monster/visibility.h"

#include "core/memory.h"
#include "core/message.h"
#include "core/rand.h"
#include "magic/effects.h"
#include "monster/monster.h"
#include "monster/monster_turns.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/panel_index.h"
#include "world/view.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

// The telepathy bits and the race flags each one reveals.
struct esp_reveal_type {
    int32_t esp;
    int word;        // 1 or 3 or 7: the race flag word
    uint32_t flags;
};
static const esp_reveal_type esp_reveals[] = {
    {ESP_ORC, 3, RF3_ORC},
    {ESP_TROLL, 3, RF3_TROLL},
    {ESP_DRAGON, 3, RF3_DRAGON | RF3_DRAGONRIDER},
    {ESP_GIANT, 3, RF3_GIANT},
    {ESP_DEMON, 3, RF3_DEMON},
    {ESP_UNDEAD, 3, RF3_UNDEAD},
    {ESP_EVIL, 3, RF3_EVIL},
    {ESP_ANIMAL, 3, RF3_ANIMAL},
    {ESP_DRAGONRIDER, 3, RF3_DRAGONRIDER},
    {ESP_GOOD, 3, RF3_GOOD},
    {ESP_NONLIVING, 3, RF3_NONLIVING},
    {ESP_UNIQUE, 1, RF1_UNIQUE},
    {ESP_UNIQUE, 3, RF3_UNIQUE_4},
    {ESP_SPIDER, 7, RF7_SPIDER},
};

// Telepathy of a hard-mode character reaches no farther than this.
constexpr int HARD_ESP_RANGE = 20;
// A drider's own sense of monsters, from this level on.
constexpr int DRIDER_SENSE_LEVEL = 5;
// The most rounds a horror's blast lowers one stat.
constexpr int BLAST_STAT_ROUNDS = 20;

static const char *const horrible_words[] = {
    "abominable", "abysmal", "appalling", "baleful", "blasphemous", "disgusting", "dreadful",
    "filthy", "grisly", "hideous", "hellish", "horrible", "infernal", "loathsome", "nightmarish",
    "repulsive", "sacrilegious", "terrible", "unclean", "unspeakable",
};
static const char *const silly_words[] = {
    "silly", "hilarious", "absurd", "insipid", "ridiculous", "laughable", "ludicrous", "far-out",
    "groovy", "postmodern", "fantastic", "dadaistic", "cubistic", "cosmic", "awesome",
    "incomprehensible", "fabulous", "amazing", "incredible", "chaotic", "wild", "preposterous",
};
static const char *const funny_comments[] = {
    "Wow, cosmic, man!", "Rad!", "Groovy!", "Cool!", "Far out!",
};

template <typename T, int N> static constexpr int count_of(T (&)[N]) { return N; }

static bool esp_reveals_race(int32_t telepathy, const monster_race_type *r)
{
    // Most players have no telepathy at all: nothing to look up.
    if (!telepathy)
        return false;
    if (telepathy & ESP_ALL)
        return true;
    for (const esp_reveal_type &e : esp_reveals) {
        if (!(telepathy & e.esp))
            continue;
        uint32_t word = e.word == 1 ? r->flags1 : e.word == 3 ? r->flags3 : r->flags7;
        if (word & e.flags)
            return true;
    }
    return false;
}

// Counts the blasts begun: a blast can change its victim's sight in the
// middle of a level's refresh (his bonuses are made again at once).
static uint32_t blasts_begun = 0;

// The blast of a horror that comes into the player's direct sight.
static void sanity_blast(int Ind, int m_idx)
{
    blasts_begun++;
    player_type *p = player_at_index(Ind);
    const monster_type *m = &monster_list[m_idx];
    monster_race_type *r = monster_race_of(m);
    if (!p || p->admin_dm)
        return;
    int power = m->level + 10;
    if (r->flags1 & RF1_UNIQUE)
        power *= 2;
    if (r->flags1 & RF1_FRIENDS)
        power /= 2;
    auto saved = [&]() { return 1 + rand_int(power) < p->skill_sav; };
    if (saved())
        return;

    // What follows may change the player's hit points or equipment.
    level_player_copy_stale(&p->wpos);
    char name[80];
    describe_monster(Ind, name, m_idx, 0);
    if (p->image) {
        msg_print_formatted(Ind, "You behold the %s visage of %s!",
                            silly_words[rand_int(count_of(silly_words))], name);
        if (rand_int(3) == 0) {
            msg_print(Ind, funny_comments[rand_int(count_of(funny_comments))]);
            set_image(Ind, p->image + 1 + rand_int(m->level));
        }
        return;
    }
    msg_print_formatted(Ind, "You behold the %s visage of %s!",
                        horrible_words[rand_int(count_of(horrible_words))], name);
    if (monster_race_type *lore = monster_lore_of(m))
        lore->known_flags2 |= RF2_ELDRITCH_HORROR;

    if (saved()) {
        if (!p->resist_conf)
            set_confused(Ind, p->confused + 4 + rand_int(4));
        if (!p->resist_chaos && rand_int(3) == 0)
            set_image(Ind, p->image + 150 + rand_int(250));
        return;
    }
    if (saved()) {
        do_dec_stat(Ind, A_INT, 2);
        do_dec_stat(Ind, A_WIS, 2);
        return;
    }
    if (saved()) {
        if (!p->resist_conf)
            set_confused(Ind, p->confused + 4 + rand_int(4));
        if (!p->free_act)
            set_paralyzed(Ind, p->paralyzed + 4 + rand_int(4));
        // A stat that no longer falls (sustained, or at its floor) ends the
        // rounds, and no stat is lowered more than a fixed number of times:
        // a poor saving throw must not hold the game turn forever.
        for (int stat : {A_INT, A_WIS})
            for (int k = 0; k < BLAST_STAT_ROUNDS && rand_int(100) > p->skill_sav; k++)
                if (!do_dec_stat(Ind, stat, 2))
                    break;
        if (!p->resist_chaos)
            set_image(Ind, p->image + 150 + rand_int(250));
        return;
    }
    if (saved()) {
        bool lowered = dec_stat(Ind, A_INT, 10, 1);
        lowered |= dec_stat(Ind, A_WIS, 10, 1);
        if (lowered)
            msg_print(Ind, "You feel much less sane than before.");
        return;
    }
    if (saved()) {
        if (lose_all_info(Ind))
            msg_print(Ind, "You forget everything in your utmost terror!");
        return;
    }
    p->update |= PU_RECALC_BONUS;
    flush_player_state(Ind);
}

// Whether the change of a monster's marks interrupts the player.
static bool disturbs(const monster_type *m, const monster_race_type *r, uint8_t disturb_flag)
{
    return !m->own_race && r->d_char != 't' && disturb_flag;
}

// One monster on a level in memory, as the players there see it.
struct seen_monster {
    int m_idx;
    monster_type *m;
    monster_race_type *r;   // the governing record, null until first needed
    level_cave cave;

    // An ego monster's merge is built anew at each look-up: only the visits
    // that read the record ask for it.
    monster_race_type *race()
    {
        if (!r)
            r = monster_race_of(m);
        return r;
    }
};

// Whether the refreshes pass over the pairs that cannot change (off: every
// pair is visited, as the plain rule does).
static bool narrowing = true;

namespace {

// Which players may hold a mark of each monster slot, so that a monster's
// refresh need not read every player's marks: bit i of a slot's words for
// the player of index i below MARKED_PLAYERS (those from there on are looked
// at directly). A visit here sets the bit of a mark it leaves and clears the
// bit of one it leaves none; a slot's bits are trusted only while its stamp
// is the current one, and are made again from every player's marks when it
// is not: a write of the marks elsewhere (monster_marks_changed) drops the
// stamp, and any change of the player slots (a leaver's index taken by
// another) moves the current one on.
constexpr int MARKED_PLAYERS = 256;
constexpr int MARKER_WORDS = MARKED_PLAYERS / 64;
uint64_t markers[MAX_M_IDX][MARKER_WORDS];
uint32_t markers_made_at[MAX_M_IDX];
uint32_t markers_stamp = 1;
// The player slots' writes and count as the current stamp found them.
uint64_t markers_slot_writes = 0;
int markers_players = -1;
#ifndef NDEBUG
// The slots themselves, to catch a write that went around set_player_slot.
player_type *markers_slots[MARKED_PLAYERS];
#endif

inline void note_marks(int i, const player_type *p, int m_idx)
{
    if (i <= 0 || i >= MARKED_PLAYERS)
        return;
    uint64_t bit = 1ull << (i % 64);
    if (p->mon_vis[m_idx] || p->mon_los[m_idx])
        markers[m_idx][i / 64] |= bit;
    else
        markers[m_idx][i / 64] &= ~bit;
}

// Whether player i may hold a mark of the monster: false only when the
// slot's bits are to be trusted and say he holds none.
inline bool may_hold_mark(int i, int m_idx)
{
    return i <= 0 || i >= MARKED_PLAYERS || markers_made_at[m_idx] != markers_stamp ||
           ((markers[m_idx][i / 64] >> (i % 64)) & 1);
}

// Whether the player slots are as the current stamp found them (no slot
// written since, the same count); moves the stamp on when they are not.
void check_marker_slots()
{
    int n = std::min(NumPlayers, MARKED_PLAYERS - 1);
    if (n == markers_players && player_slot_writes == markers_slot_writes) {
        assert(std::memcmp(markers_slots, Players_real, sizeof(player_type *) * (size_t)(n + 1)) == 0);
        return;
    }
    markers_stamp++;
    if (markers_stamp == 0)
        markers_stamp = 1;
    markers_slot_writes = player_slot_writes;
    markers_players = n;
#ifndef NDEBUG
    std::memcpy(markers_slots, Players_real, sizeof(player_type *) * (size_t)(n + 1));
#endif
}

// The slot's bits made from every player's marks.
void make_markers(int m_idx)
{
    std::memset(markers[m_idx], 0, sizeof markers[m_idx]);
    for (int i = 1; i <= NumPlayers && i < MARKED_PLAYERS; i++)
        if (const player_type *p = Players_real[i])
            note_marks(i, p, m_idx);
    markers_made_at[m_idx] = markers_stamp;
}

// make_markers for a monster new to its level, whose refresh has cleared
// the marks of every connected player elsewhere: bits holds those of the
// disconnected players (no visit touches their marks), and on_level the
// connected players of its level, whose marks are read again after their
// visits. The others hold none.
void finish_markers(int m_idx, const uint64_t *bits, const uint64_t *on_level)
{
    for (int w = 0; w < MARKER_WORDS; w++) {
        markers[m_idx][w] = bits[w];
        for (uint64_t b = on_level[w]; b; b &= b - 1) {
            int i = w * 64 + __builtin_ctzll(b);
            if (const player_type *p = Players_real[i])
                note_marks(i, p, m_idx);
        }
    }
    markers_made_at[m_idx] = markers_stamp;
}

void forget_markers()
{
    markers_stamp++;
    if (markers_stamp == 0)
        markers_stamp = 1;
}

}  // namespace

// Whether player p's visit of the monster at (y, x) can change anything:
// outside his panel a player neither sees nor senses a monster, and one who
// holds no mark of it has none to clear. A dungeon master's mark is set
// wherever it stands.
static inline bool visit_can_matter(const player_type *p, int m_idx, int y, int x)
{
    return p->admin_dm || p->mon_vis[m_idx] || p->mon_los[m_idx] || in_panel(p, y, x);
}

static void refresh_mark_in_reach(int i, player_type *p, seen_monster &s);


// The monster keeps the distance to the player measured last.
static inline void measure_distance(const player_type *p, monster_type *m)
{
    int d = approx_distance(p->py, p->px, m->my, m->mx);
    m->target_distance = (uint8_t)(d > 255 ? 255 : d < 0 ? 0 : d);
}

// Player i's marks of the monster, which stands on his level; full measures
// the distance between them again (the monster keeps the distance measured
// last).
static inline void refresh_one_mark(int i, player_type *p, seen_monster &s, bool full)
{
    monster_type *m = s.m;
    if (full)
        measure_distance(p, m);
    if (!narrowing || visit_can_matter(p, s.m_idx, m->my, m->mx))
        refresh_mark_in_reach(i, p, s);
}

// The visit itself, at the monster's distance as it stands.
static void refresh_mark_in_reach(int i, player_type *p, seen_monster &s)
{
    int m_idx = s.m_idx;
    monster_type *m = s.m;
    level_cave cave = s.cave;
    int fy = m->my, fx = m->mx;
    monster_race_type *r = s.race();
    int d = m->target_distance;

    bool seen = false, direct = false;
    uint32_t learnt = 0;
    if (in_panel(p, fy, fx)) {
        if ((p->cave_flag[fy][fx] & GRID_IN_VIEW) && !p->blind) {
            if ((r->flags9 & RF9_HAS_LITE) && !m->sleep && !(r->flags2 & RF2_INVISIBLE))
                direct = true;
            if (d <= p->see_infra) {
                if (r->flags2 & RF2_COLD_BLOOD)
                    learnt |= RF2_COLD_BLOOD;
                else
                    direct = true;
            }
            if (cave[fy][fx].info & (CELL_LIT | CELL_GLOW)) {
                if (!(r->flags2 & RF2_INVISIBLE)) {
                    direct = true;
                } else {
                    learnt |= RF2_INVISIBLE;
                    if (p->see_inv)
                        direct = true;
                }
            }
        }
        bool match = esp_reveals_race(p->telepathy, r);
        if (match && (p->mode & MODE_HARD) && d > HARD_ESP_RANGE)
            match = false;
        if (!match && p->prace == RACE_DRIDER && p->lev > DRIDER_SENSE_LEVEL && d <= p->lev / 3 + 5)
            match = true;
        if (match) {
            if (r->flags2 & RF2_EMPTY_MIND) {
                learnt |= RF2_EMPTY_MIND;
            } else if (r->flags2 & RF2_WEIRD_MIND) {
                learnt |= RF2_WEIRD_MIND;
                if (rand_int(100) < 10)
                    seen = true;
            } else {
                seen = true;
                learnt |= r->flags2 & (RF2_SMART | RF2_STUPID);
            }
        }
    }
    if (direct)
        seen = true;

    // The slot's bits follow the marks written here.
    bool written = false;
    if (p->admin_dm || seen) {
        if (!p->mon_vis[m_idx]) {
            p->mon_vis[m_idx] = 1;
            written = true;
            redraw_grid(i, fy, fx);
            if (p->health_who == m_idx)
                p->redraw |= PR_HEALTH;
            monster_race_type *lore = monster_lore_of(m);
            if (lore && lore->seen_count < INT16_MAX)
                lore->seen_count++;
            if (disturbs(m, r, p->disturb_move))
                interrupt_player(i, true, false);
        }
        if (learnt)
            if (monster_race_type *lore = monster_lore_of(m))
                lore->known_flags2 |= learnt;
        if ((r->flags1 & (RF1_ATTR_MULTI | RF1_UNIQUE)) || m->ego)
            shimmer_seen = 1;
    } else if (p->mon_vis[m_idx]) {
        p->mon_vis[m_idx] = 0;
        written = true;
        redraw_grid(i, fy, fx);
        if (p->health_who == m_idx)
            p->redraw |= PR_HEALTH;
        if (disturbs(m, r, p->disturb_move))
            interrupt_player(i, true, false);
    }

    if (direct && !p->mon_los[m_idx]) {
        p->mon_los[m_idx] = 1;
        written = true;
        if (disturbs(m, r, p->disturb_near))
            interrupt_player(i, true, false);
        if (r->flags2 & RF2_ELDRITCH_HORROR)
            sanity_blast(i, m_idx);
    } else if (!direct && p->mon_los[m_idx]) {
        p->mon_los[m_idx] = 0;
        written = true;
        if (disturbs(m, r, p->disturb_near))
            interrupt_player(i, true, false);
    }
    if (written)
        note_marks(i, p, m_idx);
}

// The monster as its level's players see it; false when it is not in use or
// not on a grid of a level in memory.
static bool monster_to_refresh(int m_idx, seen_monster *s)
{
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return false;
    *s = {m_idx, m, nullptr, find_level_cave(&m->wpos)};
    return s->cave && m->my < MAX_HGT && m->mx < MAX_WID;
}

// The same for a monster listed under the level wpos, whose grids are cave:
// false also when it is no longer there.
static bool monster_on_level(int m_idx, const worldpos &wpos, level_cave cave, seen_monster *s)
{
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx || !(m->wpos == wpos) || !cave)
        return false;
    *s = {m_idx, m, nullptr, cave};
    return m->my < MAX_HGT && m->mx < MAX_WID;
}

namespace {

// The monsters in use, grouped by level: made again when the list was
// compacted (m_max moved), or when a monster's refresh finds its slot not
// listed under its level (a monster made, or come from another level: every
// new monster is refreshed). A slot whose monster died stays listed until
// then; each use checks the slot and the level.
struct level_monster_lists {
    int32_t m_max = -1;
    bool stale = true;
    std::unordered_map<uint64_t, std::vector<int16_t>> by_level;
    uint64_t listed_under[MAX_M_IDX];   // each slot's level key plus one, 0: not listed
};
level_monster_lists level_monsters;

const std::vector<int16_t> &monsters_on_level(const worldpos &w)
{
    level_monster_lists &l = level_monsters;
    if (l.stale || l.m_max != m_max) {
        for (auto &entry : l.by_level) {
            for (int16_t m_idx : entry.second)
                l.listed_under[m_idx] = 0;
            entry.second.clear();
        }
        for (int m_idx = 1; m_idx < m_max && m_idx < MAX_M_IDX; m_idx++) {
            if (!monster_list[m_idx].r_idx)
                continue;
            uint64_t key = worldpos_key(monster_list[m_idx].wpos);
            l.by_level[key].push_back((int16_t)m_idx);
            l.listed_under[m_idx] = key + 1;
        }
        l.stale = false;
        l.m_max = m_max;
    }
    return l.by_level[worldpos_key(w)];
}

// The level each monster slot was on at its last refresh, as its key plus
// one (0: never refreshed).
uint64_t refreshed_on[MAX_M_IDX];

// Who stood in each player slot when his monster marks were last refreshed,
// and where.
int32_t marks_id[MAX_PLAYERS];
worldpos marks_wpos[MAX_PLAYERS];

} // namespace

namespace {

// What refresh_one_mark reads of a viewer, and of a monster with its grid:
// a pair neither of whose sides has changed since a level's last refresh
// comes out as it did then, so that refresh need not visit it. The viewer's
// marks of the grids in view are stood for by his count of view changes.
// A side is kept only while every pair it has on its level is known to
// agree with it: a refresh of one monster alone, a viewer's own refresh
// that finds a monster changed within his reach, and any write of the marks
// outside these refreshes drop it. A changed side's pairs are then visited
// only where the visit can change something (see visit_can_matter).
// Laid out without padding, so that two sides compare word by word.
struct viewer_side_type {
    int32_t id;
    uint32_t view_changes;
    int32_t telepathy;
    int16_t wx, wy, wz, py, px;
    int16_t panel[4];
    int16_t see_infra, lev;
    uint8_t prace, blind, see_inv, hard, admin_dm, kept;
};
static_assert(sizeof(viewer_side_type) == 40);

struct monster_side_type {
    const void *cave;
    int16_t r_idx, ego, wx, wy, wz;
    int16_t distance;   // the one it is seen at when not measured, or -1
    uint16_t light;     // the grid's lit bits
    uint8_t my, mx, awake, kept;
    uint8_t spare[6];
};
static_assert(sizeof(monster_side_type) == 32);

// Compared a word at a time: both sides are a whole number of words.
template <typename T> bool same_side(const T &a, const T &b)
{
    static_assert(sizeof(T) % 8 == 0);
    uint64_t wa[sizeof(T) / 8], wb[sizeof(T) / 8];
    std::memcpy(wa, &a, sizeof a);
    std::memcpy(wb, &b, sizeof b);
    uint64_t diff = 0;
    for (size_t k = 0; k < sizeof(T) / 8; k++)
        diff |= wa[k] ^ wb[k];
    return diff == 0;
}

// Whether the panel of the side holds the grid.
bool in_side_panel(const viewer_side_type &v, int y, int x)
{
    return y >= v.panel[0] && y <= v.panel[1] && x >= v.panel[2] && x <= v.panel[3];
}

// The distance a monster at (y, x) of the given side's distance is seen at
// by the viewer: its own when the side measures it for each viewer (-1).
int distance_seen(const viewer_side_type &v, int side_distance, int y, int x)
{
    if (side_distance >= 0)
        return side_distance;
    int d = approx_distance(v.py, v.px, y, x);
    return d > 255 ? 255 : d;
}

// Whether the viewer's visit of a monster at (y, x) can come out otherwise
// at the one distance than at the other: the distance counts only against
// his infravision, the reach of a hard-mode telepathy and a drider's sense.
bool distance_can_matter(const viewer_side_type &v, int distance_a, int distance_b, int y, int x)
{
    int a = distance_seen(v, distance_a, y, x), b = distance_seen(v, distance_b, y, x);
    if (a == b)
        return false;
    auto differ = [&](auto within) { return within(a) != within(b); };
    if (!v.blind && differ([&](int d) { return d <= v.see_infra; }))
        return true;
    if (v.hard && v.telepathy && differ([](int d) { return d > HARD_ESP_RANGE; }))
        return true;
    return v.prace == RACE_DRIDER && v.lev > DRIDER_SENSE_LEVEL &&
           differ([&](int d) { return d <= v.lev / 3 + 5; });
}

// Whether two sides of a monster differ in the distance it is seen at alone.
bool differ_in_distance_alone(monster_side_type a, const monster_side_type &b)
{
    a.distance = b.distance;
    return same_side(a, b);
}

viewer_side_type viewer_side_of(const player_type *q)
{
    viewer_side_type v;
    std::memset(&v, 0, sizeof v);
    v.id = q->id;
    v.wx = q->wpos.wx;
    v.wy = q->wpos.wy;
    v.wz = q->wpos.wz;
    v.py = q->py;
    v.px = q->px;
    v.panel[0] = q->panel_row_min;
    v.panel[1] = q->panel_row_max;
    v.panel[2] = q->panel_col_min;
    v.panel[3] = q->panel_col_max;
    v.see_infra = q->see_infra;
    v.lev = q->lev;
    v.view_changes = q->view_changes;
    v.telepathy = q->telepathy;
    v.prace = (uint8_t)q->prace;
    v.blind = q->blind != 0;
    v.see_inv = q->see_inv != 0;
    v.hard = (q->mode & MODE_HARD) != 0;
    v.admin_dm = q->admin_dm != 0;
    v.kept = 1;
    return v;
}

monster_side_type monster_side_of(const seen_monster &s, bool full)
{
    const monster_type *m = s.m;
    monster_side_type k;
    std::memset(&k, 0, sizeof k);
    k.cave = s.cave;
    k.r_idx = m->r_idx;
    k.ego = m->ego;
    k.wx = m->wpos.wx;
    k.wy = m->wpos.wy;
    k.wz = m->wpos.wz;
    k.distance = full ? (int16_t)-1 : (int16_t)m->target_distance;
    k.light = (uint16_t)(s.cave[m->my][m->mx].info & (CELL_LIT | CELL_GLOW));
    k.my = m->my;
    k.mx = m->mx;
    k.awake = m->sleep == 0;
    k.kept = 1;
    return k;
}

// Each player slot's and each monster slot's side at the last level refresh
// that visited it; kept 0 when it must be visited again in full.
viewer_side_type kept_viewer[MAX_PLAYERS];
monster_side_type kept_monster[MAX_M_IDX];
int refresh_depth = 0;

// Whether every pair of the monster must be visited whatever its side: a
// golem's own record can change under it.
bool always_visited(const seen_monster &s)
{
    return s.m->own_race;
}

// A weird mind is perceived by a roll at each visit of a player who senses
// minds: those pairs are visited whatever their sides.
bool rolls_to_be_sensed(seen_monster &s)
{
    return (s.race()->flags2 & RF2_WEIRD_MIND) != 0;
}

bool senses_minds(const player_type *q)
{
    return q->telepathy != 0 || (q->prace == RACE_DRIDER && q->lev > DRIDER_SENSE_LEVEL);
}

bool senses_minds(const viewer_side_type &v)
{
    return v.telepathy != 0 || (v.prace == RACE_DRIDER && v.lev > DRIDER_SENSE_LEVEL);
}

}  // namespace

namespace {

// What a monster's refresh found of the viewers of its grid, for the redraws
// of its step.
struct step_viewers_type {
    bool valid = false;   // found, and nothing changed since
    level_cave cave = nullptr;
    panel_viewers_type v;
};

}  // namespace

// refresh_monster_visibility; found (when not null) is given the viewers of
// the monster's grid if they were found and still hold at the end.
static inline void refresh_monster_marks(int m_idx, bool full, step_viewers_type *found)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    seen_monster s;
    bool on_grid = monster_to_refresh(m_idx, &s);
    // The players elsewhere lose their marks of the slot when the monster is
    // new to its level (made, or come from another); while it stays there,
    // only the players on its level are visited.
    uint64_t key = worldpos_key(s.m->wpos) + 1;
    if (level_monsters.listed_under[m_idx] != key)
        level_monsters.stale = true;
    // A monster new to its level: its marker bits are made in the same walk
    // (see finish_markers), from the disconnected players' marks and, after
    // the visits, from those of the level's players.
    uint64_t kept_bits[MARKER_WORDS] = {}, level_bits[MARKER_WORDS] = {};
    bool fresh = refreshed_on[m_idx] != key;
    if (fresh) {
        refreshed_on[m_idx] = key;
        for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
            player_type *p = Players_real[i];
            if (!p)
                continue;
            if (p->conn == -1) {
                if (i < MARKED_PLAYERS && (p->mon_vis[m_idx] || p->mon_los[m_idx]))
                    kept_bits[i / 64] |= 1ull << (i % 64);
                continue;
            }
            if (p->wpos == s.m->wpos) {
                if (i < MARKED_PLAYERS)
                    level_bits[i / 64] |= 1ull << (i % 64);
                continue;
            }
            // Unmarked players' lines are not written.
            if (p->mon_vis[m_idx])
                p->mon_vis[m_idx] = 0;
            if (p->mon_los[m_idx])
                p->mon_los[m_idx] = 0;
        }
    }
    // Its pairs now agree with it as it is, not with its kept side.
    kept_monster[m_idx].kept = 0;
    if (!on_grid)
        return;
    check_marker_slots();
    panel_viewers_type v;
    bool narrowed = narrowing && markers_made_at[m_idx] == markers_stamp &&
                    panel_viewers(&s.m->wpos, s.m->my, s.m->mx, &v);
    if (!narrowed)
        v.on_level = players_on_level(&s.m->wpos, &v.count);
    const int16_t *on_level = v.on_level;
    int n = v.count;
    // Each visit that can change something finds the distance measured to
    // its player; one that cannot (see visit_can_matter) needs none. The
    // monster keeps the distance measured last, that of the level's last
    // player when every player is visited: it is measured once at the end.
    auto visit = [&](int i) {
        player_type *p = player_at_index(i);
        if (!p || p->conn == -1 || !(p->wpos == s.m->wpos))
            return false;
        if (!narrowing) {
            refresh_one_mark(i, p, s, full);
        } else if (visit_can_matter(p, m_idx, s.m->my, s.m->mx)) {
            if (full)
                measure_distance(p, s.m);
            refresh_mark_in_reach(i, p, s);
        }
        return true;
    };
    auto measure_last = [&] {
        if (!full || !narrowing)
            return;
        for (int k = n - 1; k >= 0; k--) {
            const player_type *p = player_at_index(on_level[k]);
            if (p && p->conn != -1 && p->wpos == s.m->wpos) {
                measure_distance(p, s.m);
                return;
            }
        }
    };
    if (!narrowed) {
        for (int k = 0; k < n; k++)
            visit(on_level[k]);
        measure_last();
        if (narrowing && fresh)
            finish_markers(m_idx, kept_bits, level_bits);
        else if (narrowing)
            make_markers(m_idx);
        return;
    }
    // Only the players of the level whose visit can change something, in
    // the order of their indices: those whose panel can hold its grid (and
    // the dungeon masters), and those who may hold a mark of it (every one
    // from MARKED_PLAYERS on).
    const uint64_t *marked = markers[m_idx];
    uint32_t blasts = blasts_begun;
    for (int w = 0; w < v.words; w++) {
        uint64_t may_mark = w < MARKER_WORDS ? marked[w] : ~0ull;
        for (uint64_t bits = v.members[w] & (v.shown[w] | may_mark); bits; bits &= bits - 1) {
            int i = w * 64 + __builtin_ctzll(bits);
            visit(i);
            if (blasts != blasts_begun) {
                // His sight may have changed: the rest as the plain rule
                // visits them.
                for (int k = 0; k < n; k++)
                    if (on_level[k] > i)
                        visit(on_level[k]);
                measure_last();
                return;
            }
        }
    }
    measure_last();
    // Nothing but a blast changes a panel, a level or a player slot during
    // the visits.
    if (found)
        *found = {true, s.cave, v};
}

void refresh_monster_visibility(int m_idx, bool full)
{
    refresh_monster_marks(m_idx, full, nullptr);
}

void refresh_monster_step(int m_idx, const worldpos *wpos, int oy, int ox, int y, int x)
{
    step_viewers_type found;
    refresh_monster_marks(m_idx, true, &found);
    // The viewers found serve the redraws when they are those of the new
    // grid of this level.
    const monster_type *m = m_idx > 0 && m_idx < MAX_M_IDX ? &monster_list[m_idx] : nullptr;
    if (found.valid && m->wpos == *wpos && m->my == y && m->mx == x)
        redraw_two_grids_with_viewers(wpos, found.cave, found.v, oy, ox, y, x);
    else
        redraw_two_grids_for_level(wpos, oy, ox, y, x);
}

void refresh_all_monster_visibility(int full)
{
    shimmer_seen = 0;
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++)
        if (monster_list[i].r_idx)
            refresh_monster_visibility(i, full != 0);
}


void narrow_level_monster_refreshes(bool narrow)
{
    narrowing = narrow;
    forget_monster_sides();
}

void forget_monster_sides()
{
    std::memset(kept_viewer, 0, sizeof kept_viewer);
    std::memset(kept_monster, 0, sizeof kept_monster);
    forget_markers();
}

void monster_marks_changed(int m_idx)
{
    if (m_idx > 0 && m_idx < MAX_M_IDX) {
        kept_monster[m_idx].kept = 0;
        markers_made_at[m_idx] = 0;
    }
}

namespace {

// What a mover's own refresh knows of him while it passes over the monsters
// his visit cannot change: his panel and dungeon-master flag as his side
// holds them (or as he has them after a blast), his grid, his level.
struct far_monster_test {
    int r0, r1, c0, c1, py, px;
    int wx, wy, wz;
    level_cave cave;
    int only;
    const player_type *one;
    bool full;
};

// From place k of the level's list ids (count n) on, the place of the first
// monster on the level that player t.only's visit may change (n: none).
// Those before it that are out of his reach where they stand and where they
// were kept are passed over, as a visit would leave them but for the
// distance it measures, which is written when it measures one; a slot no
// longer on a grid of the level has its side dropped. Its own loop, so
// that what it compares stays in registers: a distance is a byte written
// through a pointer, after which anything reached through one would be read
// again. A grid is in the panel when its row and column lie within the
// panel's spans from its first row and column, compared without sign.
[[gnu::noinline]] size_t next_monster_to_visit(const int16_t *ids, size_t k, size_t n,
                                               const far_monster_test &t)
{
    const level_cave cave = t.cave;
    if (!cave) {
        for (; k < n; k++)
            kept_monster[ids[k]].kept = 0;
        return n;
    }
    // An empty panel shows no grid: its span from a first row far off.
    bool empty = t.r1 < t.r0 || t.c1 < t.c0;
    const int r0 = empty ? -1024 : t.r0, c0 = empty ? -1024 : t.c0;
    const unsigned rows = empty ? 0 : (unsigned)(t.r1 - t.r0);
    const unsigned cols = empty ? 0 : (unsigned)(t.c1 - t.c0);
    auto shown = [=](int y, int x) {
        return (unsigned)(y - r0) <= rows && (unsigned)(x - c0) <= cols;
    };
    const int py = t.py, px = t.px;
    const int16_t wx = (int16_t)t.wx, wy = (int16_t)t.wy, wz = (int16_t)t.wz;
    const int only = t.only;
    const uint8_t *vis = t.one->mon_vis, *los = t.one->mon_los;
    const bool full = t.full;
    for (; k < n; k++) {
        int m_idx = ids[k];
        monster_type *m = &monster_list[m_idx];
        if (!m->r_idx || m->wpos.wx != wx || m->wpos.wy != wy || m->wpos.wz != wz ||
            m->my >= MAX_HGT || m->mx >= MAX_WID) {
            kept_monster[m_idx].kept = 0;
            continue;
        }
        int y = m->my, x = m->mx;
        if (shown(y, x))
            return k;
        const monster_side_type &was = kept_monster[m_idx];
        if (was.kept && (was.cave != cave || was.wx != wx || was.wy != wy || was.wz != wz ||
                         shown(was.my, was.mx)))
            return k;
        if ((vis[m_idx] | los[m_idx]) && may_hold_mark(only, m_idx))
            return k;
        if (full) {
            int d = approx_distance(py, px, y, x);
            m->target_distance = (uint8_t)(d > 255 ? 255 : d);
        }
    }
    return n;
}

}  // namespace

// Player only's marks of the monsters on the level (only not 0), as a move
// of his asks for while the level's refresh is held.
static void refresh_one_viewer_on_level(const worldpos &wpos, int only, bool full)
{
    player_type *one = player_at_index(only);
    if (!one || one->conn == -1 || !(one->wpos == wpos))
        return;
    // His pairs come to agree with his side as it is now, and with each
    // monster's side as it is now: a monster whose kept side differs is
    // visited for everyone at the next level refresh.
    uint32_t blasts = blasts_begun;
    viewer_side_type v = viewer_side_of(one);
    level_cave cave = find_level_cave(&wpos);
    // His panel and dungeon-master flag as his side holds them, or as he
    // has them after a blast, and his grid: only a visit can change them, so
    // they are read again after each.
    far_monster_test t = {v.panel[0], v.panel[1], v.panel[2], v.panel[3], one->py, one->px,
                          wpos.wx, wpos.wy, wpos.wz, cave, only, one, full};
    bool dm = v.admin_dm != 0;
    const bool narrow = narrowing;
    const std::vector<int16_t> &list = monsters_on_level(wpos);
    const int16_t *ids = list.data();
    size_t n = list.size();
    for (size_t k = 0; k < n; k++) {
        // Out of his reach where it stands and where it was kept, his visit
        // changes nothing and comes out as it would have at its kept side:
        // only the distance measured is written.
        if (narrow && !dm) {
            k = next_monster_to_visit(ids, k, n, t);
            if (k >= n)
                break;
        }
        int16_t m_idx = ids[k];
        seen_monster s;
        if (!monster_on_level(m_idx, wpos, cave, &s)) {
            kept_monster[m_idx].kept = 0;
            continue;
        }
        monster_side_type &was = kept_monster[m_idx];
        int y = s.m->my, x = s.m->mx;
        bool shown = y >= t.r0 && y <= t.r1 && x >= t.c0 && x <= t.c1;
        monster_side_type side = monster_side_of(s, full);
        if (was.kept && !same_side(side, was)) {
            // A side that differs in the distance it is seen at alone stays
            // kept where his visit comes out the same at either distance:
            // out of his panel (no marks), or where the distance cannot
            // matter to him.
            if (!differ_in_distance_alone(side, was) ||
                ((dm || shown) && distance_can_matter(v, was.distance, side.distance, y, x)))
                was.kept = 0;
        }
        refresh_one_mark(only, one, s, full);
        if (blasts != blasts_begun) {
            t.r0 = one->panel_row_min;
            t.r1 = one->panel_row_max;
            t.c0 = one->panel_col_min;
            t.c1 = one->panel_col_max;
            dm = one->admin_dm != 0;
        }
        t.py = one->py;
        t.px = one->px;
    }
    if (only < MAX_PLAYERS) {
        kept_viewer[only] = v;
        // A blast may have changed his sight on the way.
        if (blasts != blasts_begun)
            kept_viewer[only].kept = 0;
    }
}

// Every player's marks of the monsters on the level, monster by monster and
// within each in the order of the level's players: the pairs whose two
// sides are as the last such refresh left them are passed over (their marks
// stand as it left them); the others are visited in the same order as a
// visit of every pair would take. A blast in the middle of it may change
// its victim's sight: from then on every pair is visited, and no side is
// kept.
static void refresh_marks_on_level(const worldpos &wpos, bool full)
{
    int n;
    const int16_t *on_level = players_on_level(&wpos, &n);
    if (!narrowing || refresh_depth > 0) {
        // Every pair, as the plain rule visits them; no side is kept.
        for (int16_t m_idx : monsters_on_level(wpos)) {
            seen_monster s;
            kept_monster[m_idx].kept = 0;
            if (!monster_to_refresh(m_idx, &s) || !(s.m->wpos == wpos))
                continue;
            for (int k = 0; k < n; k++) {
                int i = on_level[k];
                player_type *q = player_at_index(i);
                if (i < MAX_PLAYERS)
                    kept_viewer[i].kept = 0;
                if (q && q->conn != -1 && q->wpos == wpos)
                    refresh_one_mark(i, q, s, full);
            }
        }
        return;
    }
    bool narrow = true;
    refresh_depth++;
    uint32_t blasts = blasts_begun;
    check_marker_slots();
    // The level's players in its order, each one's place in it, and word
    // masks over the player indices: the level's players, those whose side
    // has changed, those changed or sensing minds, the dungeon masters,
    // those whose marks the slots' bits do not follow, and for each block of
    // the level those whose panel reaches into it.
    constexpr int WORDS = (MAX_PLAYERS + 63) / 64;
    static int16_t viewers[MAX_PLAYERS], place_of[MAX_PLAYERS];
    static uint64_t level_mask[WORDS], changed_mask[WORDS], sensing_mask[WORDS], dm_mask[WORDS],
        untracked_mask[WORDS], block_mask[PANEL_BLOCKS][WORDS];
    int count = 0;
    bool sensers_as_kept = false;   // sensing_mask holds more than changed_mask
    int words = std::min(NumPlayers, MAX_PLAYERS - 1) / 64 + 1;
    auto clear = [&](uint64_t *mask) { std::fill(mask, mask + words, 0); };
    clear(level_mask);
    clear(changed_mask);
    clear(sensing_mask);
    clear(dm_mask);
    clear(untracked_mask);
    for (auto &mask : block_mask)
        clear(mask);
    for (int k = 0; k < n; k++) {
        int i = on_level[k];
        if (i <= 0 || i >= MAX_PLAYERS)
            continue;
        player_type *q = player_at_index(i);
        if (!q || q->conn == -1 || !(q->wpos == wpos)) {
            kept_viewer[i].kept = 0;
            continue;
        }
        viewer_side_type v = viewer_side_of(q);
        bool changed = !same_side(v, kept_viewer[i]);
        uint64_t bit = 1ull << (i % 64);
        int w = i / 64;
        level_mask[w] |= bit;
        if (changed)
            changed_mask[w] |= bit;
        if (changed || senses_minds(q))
            sensing_mask[w] |= bit;
        // A weird mind's roll widens a monster's visits only to those.
        sensers_as_kept |= !changed && senses_minds(q);
        if (v.admin_dm)
            dm_mask[w] |= bit;
        if (i >= MARKED_PLAYERS)
            untracked_mask[w] |= bit;
        for_each_panel_block(v.panel[0], v.panel[1], v.panel[2], v.panel[3],
                             [&](int b) { block_mask[b][w] |= bit; });
        kept_viewer[i] = v;
        place_of[i] = (int16_t)count;
        viewers[count++] = (int16_t)i;
    }
    auto visit = [&](int i, seen_monster &s) {
        player_type *q = player_at_index(i);
        if (q && q->conn != -1 && q->wpos == wpos)
            refresh_one_mark(i, q, s, full);
    };
    // The players of among in index order whose visit of a monster at (fy,
    // fx) may change something: those whose panel may hold it, the dungeon
    // masters, and those who may hold a mark of it (all of them when the
    // slot's bits are not to be trusted).
    auto for_each_candidate = [&](const uint64_t *among, int m_idx, bool bits_valid, int fy, int fx,
                                  auto &&each) {
        const uint64_t *block = block_mask[panel_block_of(fy, fx)];
        const uint64_t *marked = markers[m_idx];
        for (int w = 0; w < words; w++) {
            uint64_t may_mark = !bits_valid ? ~0ull : w < MARKER_WORDS ? marked[w] : 0;
            uint64_t bits = among[w] & (block[w] | dm_mask[w] | untracked_mask[w] | may_mark);
            for (; bits; bits &= bits - 1)
                if (!each(w * 64 + __builtin_ctzll(bits)))
                    return;
        }
    };
    level_cave cave = find_level_cave(&wpos);
    for (int16_t m_idx : monsters_on_level(wpos)) {
        seen_monster s;
        if (!monster_on_level(m_idx, wpos, cave, &s)) {
            kept_monster[m_idx].kept = 0;
            continue;
        }
        if (blasts != blasts_begun)
            narrow = false;
        monster_side_type side = monster_side_of(s, full);
        const monster_side_type was = kept_monster[m_idx];
        bool changed = !narrow || always_visited(s) || !same_side(side, was);
        kept_monster[m_idx] = side;
        bool last_visited = true;
        bool bits_valid = markers_made_at[m_idx] == markers_stamp;
        int fy = s.m->my, fx = s.m->mx;
        // After a blast, the rest of this monster's pairs from place k on as
        // the plain rule visits them.
        auto visit_rest = [&](int k) {
            while (++k < count)
                visit(viewers[k], s);
        };
        if (changed && !narrow) {
            for (int k = 0; k < count; k++)
                visit(viewers[k], s);
        } else if (changed) {
            // Only the players whose visit can change something: those whose
            // panel holds its grid, dungeon masters, and those who hold a
            // mark of it. A player whose side is as kept holds none when the
            // monster stands where it was kept outside his panel (the visit
            // then cleared his marks); the others' marks are looked at.
            // When the distance it is seen at is all that has changed, a
            // player as kept is visited only where that distance can
            // matter, or where a weird mind is rolled for.
            bool marks_follow = was.kept && was.cave == side.cave && was.wx == side.wx &&
                                was.wy == side.wy && was.wz == side.wz && was.my == side.my &&
                                was.mx == side.mx;
            bool distance_alone = was.kept && differ_in_distance_alone(side, was);
            // The race (an ego monster's merge is made anew) only for a
            // player who senses minds.
            int rolled = -1;
            auto rolls = [&] {
                if (rolled < 0)
                    rolled = rolls_to_be_sensed(s);
                return rolled != 0;
            };
            for_each_candidate(level_mask, m_idx, bits_valid, fy, fx, [&](int i) {
                const viewer_side_type &v = kept_viewer[i];
                bool viewer_changed = (changed_mask[i / 64] >> (i % 64)) & 1;
                if (!v.admin_dm && !in_side_panel(v, fy, fx)) {
                    if (marks_follow && !viewer_changed)
                        return true;
                    const player_type *q = player_at_index(i);
                    if (!q->mon_vis[m_idx] && !q->mon_los[m_idx])
                        return true;
                } else if (distance_alone && !viewer_changed && !(senses_minds(v) && rolls()) &&
                           !distance_can_matter(v, was.distance, side.distance, fy, fx)) {
                    return true;
                }
                visit(i, s);
                if (blasts != blasts_begun) {
                    // His sight may have changed.
                    visit_rest(place_of[i]);
                    return false;
                }
                return true;
            });
            last_visited = false;   // the distance is measured again below
        } else {
            // The players whose side has changed (and those who sense minds,
            // for a weird mind's roll), where the visit can change
            // something: a player off whose panel it stands, who holds no
            // mark of it and is no dungeon master, would neither see it nor
            // roll for it, and only measure the distance.
            const uint64_t *among =
                sensers_as_kept && rolls_to_be_sensed(s) ? sensing_mask : changed_mask;
            last_visited = false;
            for_each_candidate(among, m_idx, bits_valid, fy, fx, [&](int i) {
                last_visited = place_of[i] == count - 1;
                visit(i, s);
                if (blasts != blasts_begun) {
                    visit_rest(place_of[i]);
                    last_visited = true;
                    return false;
                }
                return true;
            });
        }
        // The distance measured last is that of the level's last player,
        // as when every pair is visited.
        if (full && count && !last_visited) {
            const player_type *q = player_at_index(viewers[count - 1]);
            int d = approx_distance(q->py, q->px, s.m->my, s.m->mx);
            s.m->target_distance = (uint8_t)(d > 255 ? 255 : d);
        }
        // Its bits are made once, so that the next refreshes can trust them.
        if (!bits_valid && blasts == blasts_begun)
            make_markers(m_idx);
    }
    refresh_depth--;
    if (blasts != blasts_begun) {
        for (int k = 0; k < count; k++)
            kept_viewer[viewers[k]].kept = 0;
        for (int16_t m_idx : monsters_on_level(wpos))
            kept_monster[m_idx].kept = 0;
    }
}

namespace {

struct held_level_refresh {
    worldpos wpos;
    bool full;
};
bool level_refreshes_held = false;
std::vector<held_level_refresh> held_refreshes;   // one a level, in the order asked

}  // namespace

void hold_level_monster_refreshes(bool hold)
{
    if (hold) {
        level_refreshes_held = true;
        return;
    }
    level_refreshes_held = false;
    std::vector<held_level_refresh> due;
    due.swap(held_refreshes);
    for (const held_level_refresh &h : due)
        refresh_marks_on_level(h.wpos, h.full);
    // The vector's room is kept for the next tick.
    due.clear();
    if (held_refreshes.empty())
        held_refreshes.swap(due);
}

void refresh_level_monster_visibility(int Ind, int full)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // His marks of monsters elsewhere are cleared once, when he has changed
    // level (or his slot has another player) since his last refresh: marks
    // are set only for monsters on his level, and a monster that leaves it
    // or is made anew has its marks dropped for the players it left.
    if (Ind < MAX_PLAYERS && (marks_id[Ind] != p->id || !(marks_wpos[Ind] == p->wpos))) {
        // Handed back rather than written: only the pages of monsters he
        // comes to see take memory again.
        mem_zero(p->mon_vis, sizeof p->mon_vis);
        mem_zero(p->mon_los, sizeof p->mon_los);
        kept_viewer[Ind].kept = 0;
        marks_id[Ind] = p->id;
        marks_wpos[Ind] = p->wpos;
    }
    worldpos wpos = p->wpos;
    if (!level_refreshes_held) {
        refresh_marks_on_level(wpos, full != 0);
        return;
    }
    refresh_one_viewer_on_level(wpos, Ind, full != 0);
    for (held_level_refresh &h : held_refreshes)
        if (h.wpos == wpos) {
            h.full |= full != 0;
            return;
        }
    held_refreshes.push_back({wpos, full != 0});
}

// The outer garment that keeps its invisible wearer hidden even from eyes
// that see the invisible.
static bool wears_unseeing_cloak(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_OUTER];
    return o->tval == TV_CLOAK && o->sval == SV_CLOAK_UNSEEING;
}

namespace {

// What the pass needs of the player being seen, read once per pass.
struct seen_player_type {
    int Ind;
    player_type *p;
    level_cave cave;
    worldpos wpos;
    int py, px;
    int32_t party;
    int lev;
    bool on_grid;
    bool lit;             // his grid is lit
    bool unseeing_cloak;
    bool ghost, invis, admin_dm;
};

// cave: find_level_cave of his level.
seen_player_type seen_player(int Ind, player_type *p, level_cave cave)
{
    seen_player_type s{};
    s.Ind = Ind;
    s.p = p;
    s.cave = cave;
    s.wpos = p->wpos;
    s.py = p->py;
    s.px = p->px;
    s.party = p->party;
    s.lev = p->lev;
    s.ghost = p->ghost;
    s.invis = p->invis;
    s.admin_dm = p->admin_dm;
    s.on_grid = s.py >= 0 && s.py < MAX_HGT && s.px >= 0 && s.px < MAX_WID;
    s.lit = s.cave && s.on_grid && (s.cave[s.py][s.px].info & (CELL_LIT | CELL_GLOW)) != 0;
    // The cloak matters only to an invisible wearer: the pack is not read
    // for the others.
    s.unseeing_cloak = s.invis && wears_unseeing_cloak(p);
    return s;
}

// Whether the player s is on q's screen: on his level's grids, the level in
// memory, within q's panel.
bool shown_to(const seen_player_type &s, const player_type *q)
{
    return s.cave && s.on_grid && in_panel(q, s.py, s.px);
}

// Whether q perceives the player s, and sees him directly: the marks, and
// the redraws and interruptions of a change. shown: whether s stands on his
// level's grids, the level in memory, within q's panel (see shown_to).
void refresh_pair(const seen_player_type &s, int q_idx, player_type *q, bool shown)
{
    const int Ind = s.Ind;
    if (!(q->wpos == s.wpos)) {
        // Marks for a player elsewhere would name whoever takes his grid
        // next; they are dropped.
        q->play_vis[Ind] = 0;
        q->play_los[Ind] = 0;
        return;
    }
    int py = s.py, px = s.px;
    bool same_party = s.party && q->party == s.party;
    bool seen = false, direct = false;
    if (shown) {
        int d = approx_distance(py, px, q->py, q->px);
        if (!q->blind) {
            if (same_party)
                direct = true;
            else if ((q->cave_flag[py][px] & GRID_IN_VIEW) &&
                     (q->see_infra >= d || (s.lit && (!s.ghost || q->see_inv))))
                direct = true;
        }
        bool esp = (q->telepathy & ESP_ALL) ||
                   (q->prace == RACE_DRIDER && q->lev > DRIDER_SENSE_LEVEL && d <= q->lev / 2 + 5);
        if (esp && (!(q->mode & MODE_HARD) || d < HARD_ESP_RANGE))
            seen = true;
        if (direct)
            seen = true;
        if ((!q->see_inv || s.unseeing_cloak) && s.invis && !same_party) {
            bool glimpsed = s.lev <= q->lev && 1 + rand_int(q->lev) <= s.lev / 2;
            if (!glimpsed)
                seen = direct = false;
        }
        if (s.admin_dm)
            seen = direct = false;
    }

    // Asked only when a mark changes: most passes change nothing.
    auto hostile_moves = [&] { return q->disturb_move && is_hostile_to(q_idx, Ind); };
    auto hostile_near = [&] { return q->disturb_near && is_hostile_to(q_idx, Ind); };
    if (q->admin_dm || seen) {
        if (!q->play_vis[Ind]) {
            q->play_vis[Ind] = 1;
            if (s.on_grid)
                redraw_grid(q_idx, py, px);
            if (hostile_moves())
                interrupt_player(q_idx, true, false);
        }
    } else if (q->play_vis[Ind]) {
        q->play_vis[Ind] = 0;
        if (s.on_grid)
            redraw_grid(q_idx, py, px);
        if (hostile_moves())
            interrupt_player(q_idx, true, false);
    }
    if (direct != (q->play_los[Ind] != 0)) {
        q->play_los[Ind] = direct ? 1 : 0;
        if (hostile_near())
            interrupt_player(q_idx, true, false);
    }
}

}  // namespace

void refresh_player_visibility(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    seen_player_type s = seen_player(Ind, p, find_level_cave(&p->wpos));
    for (int q_idx = 1; q_idx <= NumPlayers; q_idx++) {
        player_type *q = player_at_index(q_idx);
        if (q_idx != Ind && q && q->conn != -1)
            refresh_pair(s, q_idx, q, shown_to(s, q));
    }
}

static bool player_visibility_requested = false;
static void refresh_player_pairs(bool only_changed);

void request_player_visibility_refresh()
{
    player_visibility_requested = true;
}

void refresh_requested_player_visibility()
{
    if (!player_visibility_requested)
        return;
    player_visibility_requested = false;
    refresh_player_pairs(true);
}

// Who stood in each player slot at the last pass, and where.
static int32_t pass_id[MAX_PLAYERS];
static worldpos pass_wpos[MAX_PLAYERS];

// Drops every mark between player Ind and the players not on his level.
static void drop_marks_elsewhere(int Ind, player_type *p)
{
    for (int q_idx = 1; q_idx <= NumPlayers; q_idx++) {
        player_type *q = player_at_index(q_idx);
        if (q_idx == Ind || !q || q->wpos == p->wpos)
            continue;
        q->play_vis[Ind] = q->play_los[Ind] = 0;
        p->play_vis[q_idx] = p->play_los[q_idx] = 0;
    }
}

namespace {

// Everything refresh_pair reads of the player seen and of the viewer, so
// that a pair neither of whose sides has changed since the last pass is
// known to come out as it did then. The viewer's marks of the grids in view
// are stood for by his count of view changes. Each field is packed at its
// full width, so that two sides are equal only when every field is.
struct pair_side_type {
    uint64_t v[5];
    bool operator==(const pair_side_type &o) const
    {
        return ((v[0] ^ o.v[0]) | (v[1] ^ o.v[1]) | (v[2] ^ o.v[2]) | (v[3] ^ o.v[3]) |
                (v[4] ^ o.v[4])) == 0;
    }
};

static_assert(sizeof(player_type::id) == 4 && sizeof(player_type::party) == 2 &&
              sizeof(player_type::lev) == 2 && sizeof(player_type::py) == 2 &&
              sizeof(player_type::px) == 2 && sizeof(player_type::panel_row_min) == 2 &&
              sizeof(player_type::panel_col_max) == 2 && sizeof(player_type::view_changes) == 4 &&
              sizeof(player_type::prace) == 1 && sizeof(player_type::see_infra) == 2 &&
              sizeof(player_type::telepathy) == 4 && sizeof(worldpos::wx) == 2,
              "the pass's sides pack each field at its full width");

// The fields both sides hold: the player, his party and level, his grid.
inline uint64_t side_who(const player_type *p)
{
    return (uint64_t)(uint32_t)p->id | (uint64_t)p->party << 32 | (uint64_t)(uint16_t)p->lev << 48;
}
inline uint64_t side_where(const worldpos &w, int py)
{
    return worldpos_key(w) | (uint64_t)(uint16_t)py << 48;
}

pair_side_type seen_side(const seen_player_type &s)
{
    return {{side_who(s.p), side_where(s.wpos, s.py),
             (uint64_t)(uint16_t)s.px | (uint64_t)s.on_grid << 16 | (uint64_t)s.lit << 17 |
                 (uint64_t)s.unseeing_cloak << 18 | (uint64_t)s.ghost << 19 |
                 (uint64_t)s.invis << 20 | (uint64_t)s.admin_dm << 21,
             (uint64_t)(uintptr_t)s.cave, 0}};
}

pair_side_type viewer_side(const player_type *q)
{
    return {{side_who(q), side_where(q->wpos, q->py),
             (uint64_t)(uint16_t)q->px | (uint64_t)(uint16_t)q->panel_row_min << 16 |
                 (uint64_t)(uint16_t)q->panel_row_max << 32 |
                 (uint64_t)(uint16_t)q->panel_col_min << 48,
             (uint64_t)(uint16_t)q->panel_col_max | (uint64_t)q->view_changes << 16 |
                 (uint64_t)q->prace << 48 | (uint64_t)(q->blind != 0) << 56 |
                 (uint64_t)(q->see_inv != 0) << 57 | (uint64_t)((q->mode & MODE_HARD) != 0) << 58 |
                 (uint64_t)(q->admin_dm != 0) << 59,
             (uint64_t)(uint16_t)q->see_infra | (uint64_t)(uint32_t)(q->telepathy & ESP_ALL) << 16}};
}

// The passes' masks over the players' indices.
constexpr int PAIR_WORDS = (MAX_PLAYERS + 63) / 64;

// What a pass over the pairs finds once for all viewers of one level and
// panel: the seen players of the level who stand in the panel with their
// level in memory and their grid on it.
struct pair_masks_type {
    uint64_t shown[PAIR_WORDS];
};
struct pair_kind_type {
    uint32_t pass;   // the pass that last used the entry
    uint64_t level, panel;
    int masks;       // its index in pair_masks
};
// Twice as many entries as there can be viewers: a probe always ends.
constexpr uint32_t PAIR_KIND_SLOTS = 2 * MAX_PLAYERS;
pair_kind_type pair_kinds[PAIR_KIND_SLOTS];
pair_masks_type pair_masks[MAX_PLAYERS];

// The players of word w of the mask `among` of whom q holds a mark (as
// seen or in sight): eight of his marks are read at a time.
uint64_t marks_among(const player_type *q, int w, uint64_t among)
{
    uint64_t out = 0;
    if (!among)
        return 0;
    for (int g = 0; g < 8; g++) {
        if (!(among >> (8 * g) & 0xff))
            continue;
        int base = w * 64 + g * 8;
        if (base + 8 > MAX_PLAYERS) {
            // The table's last few marks, one by one.
            for (int i = base; i < MAX_PLAYERS; i++)
                if (q->play_vis[i] || q->play_los[i])
                    out |= 1ull << (i % 64);
            break;
        }
        uint64_t vis, los;
        std::memcpy(&vis, &q->play_vis[base], 8);
        std::memcpy(&los, &q->play_los[base], 8);
        // Bit 0 of each byte set where the byte is not 0, then the eight
        // gathered into one byte.
        uint64_t x = vis | los;
        x |= x >> 4;
        x |= x >> 2;
        x |= x >> 1;
        x &= 0x0101010101010101ull;
        out |= ((x * 0x0102040810204080ull) >> 56) << (8 * g);
    }
    return out & among;
}

// Each slot's sides at the last pass of the tick; pass_sides_valid is
// cleared by any other pass over every pair, and by a slot left empty.
pair_side_type pass_seen_side[MAX_PLAYERS], pass_viewer_side[MAX_PLAYERS];
bool pass_side_valid[MAX_PLAYERS];
bool pass_sides_valid = false;

}  // namespace

void forget_player_pair_sides()
{
    pass_sides_valid = false;
    std::memset(kept_viewer, 0, sizeof kept_viewer);
    forget_markers();
}

// A pass over every pair of players would visit 40,000 pairs at 200 players,
// nearly all of them on different levels, where the marks stay cleared once
// they are: those are dropped when one of the two has changed level (or his
// slot has another player) since the last pass, and otherwise only the pairs
// on one level are visited. Viewer by viewer: each viewer's record is read
// once and stays in the cache for his pass over the others on his level (the
// other way round, every pair reads a different large record); each viewer
// still hears of the others in the order of their indices. With
// only_changed, a pair whose two sides are as they were at the last such
// pass is not visited (its marks stand as that pass left them), save that of
// an invisible player, whose glimpse is a roll.
static void refresh_player_pairs(bool only_changed)
{
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        player_type *p = player_at_index(i);
        if (!p || (p->id == pass_id[i] && p->wpos == pass_wpos[i]))
            continue;
        drop_marks_elsewhere(i, p);
        pass_id[i] = p->id;
        pass_wpos[i] = p->wpos;
    }
    static seen_player_type seen[MAX_PLAYERS];
    static bool is_seen[MAX_PLAYERS];
    // changed[i]: slot i as a seen player or as a viewer differs from the
    // last pass.
    static bool seen_changed[MAX_PLAYERS], viewer_changed[MAX_PLAYERS];
    static int sides_kept = 0;   // slots whose sides the last pass kept
    bool use_sides = only_changed && pass_sides_valid;
    // Each slot's level and its grids as last found: find_level_cave gives
    // the same while level_cave_changes stands.
    static worldpos cave_wpos[MAX_PLAYERS];
    static level_cave cave_found[MAX_PLAYERS];
    static grid_cell_type *cave_first_row[MAX_PLAYERS];
    static uint64_t cave_found_at[MAX_PLAYERS];   // level_cave_changes + 1; 0: none
    // The grids the players stand on are fetched all at once, before their
    // light is read one player after another.
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        player_type *p = player_at_index(i);
        is_seen[i] = p && p->conn != -1;
        if (!is_seen[i])
            continue;
        if (cave_found_at[i] != level_cave_changes + 1 || !(cave_wpos[i] == p->wpos)) {
            cave_found[i] = find_level_cave(&p->wpos);
            cave_first_row[i] = cave_found[i] ? cave_found[i][0] : nullptr;
            cave_wpos[i] = p->wpos;
            cave_found_at[i] = level_cave_changes + 1;
        }
        // The rows of a level's grids follow each other (see
        // alloc_level_cave): the grid's address is had without its row
        // pointer, which is fetched alongside. (A prefetch of an address
        // that is not the grid's costs a little time and nothing else.)
        if (cave_found[i] && p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID) {
            __builtin_prefetch(&cave_found[i][p->py]);
            uintptr_t at = (uintptr_t)cave_first_row[i] +
                           ((uintptr_t)p->py * MAX_WID + (uintptr_t)p->px) * sizeof(grid_cell_type);
            __builtin_prefetch((const void *)at);
        }
    }
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        player_type *p = player_at_index(i);
        if (!is_seen[i]) {
            pass_side_valid[i] = false;
            continue;
        }
        seen[i] = seen_player(i, p, cave_found[i]);
        pair_side_type as_seen = seen_side(seen[i]), as_viewer = viewer_side(p);
        seen_changed[i] = !use_sides || !pass_side_valid[i] || !(as_seen == pass_seen_side[i]);
        viewer_changed[i] =
            !use_sides || !pass_side_valid[i] || !(as_viewer == pass_viewer_side[i]);
        pass_seen_side[i] = as_seen;
        pass_viewer_side[i] = as_viewer;
        pass_side_valid[i] = true;
    }
    for (int i = NumPlayers + 1; i <= sides_kept && i < MAX_PLAYERS; i++)
        pass_side_valid[i] = false;
    // The players every viewer sees anew, in the order of their indices (an
    // invisible one's glimpse is a roll, made at every pass).
    static int16_t visit[MAX_PLAYERS];
    int visits = 0;
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++)
        if (is_seen[i] && (seen_changed[i] || seen[i].invis))
            visit[visits++] = (int16_t)i;
    sides_kept = NumPlayers;
    // A pass over every pair leaves every mark as its sides give it; one
    // that skips pairs may rely on that only after such a pass.
    pass_sides_valid = only_changed;
    // A player off the viewer's panel is neither seen nor sensed by him
    // (and no glimpse is rolled for): unless the viewer is a dungeon master
    // or holds a mark of him, the visit would change nothing. Which players
    // of the viewer's level stand in his panel is the same for every viewer
    // of that level and panel (a crowded town has a few dozen among hundreds
    // of viewers): it is worked out once for each, as a mask over the
    // players' indices, from the seen players' spots read into columns.
    int last = NumPlayers < MAX_PLAYERS - 1 ? NumPlayers : MAX_PLAYERS - 1;
    int words = last / 64 + 1;
    static uint64_t spot_level[MAX_PLAYERS];   // ~0: not seen
    static int16_t spot_y[MAX_PLAYERS], spot_x[MAX_PLAYERS];
    static uint8_t spot_drawn[MAX_PLAYERS];    // his level is in memory, his grid on it
    static uint64_t visit_bits[PAIR_WORDS];
    for (int i = 1; i <= last; i++) {
        const seen_player_type &s = seen[i];
        spot_level[i] = is_seen[i] ? worldpos_key(s.wpos) : ~0ull;
        spot_y[i] = (int16_t)s.py;
        spot_x[i] = (int16_t)s.px;
        spot_drawn[i] = is_seen[i] && s.cave && s.on_grid;
    }
    std::fill(visit_bits, visit_bits + words, 0);
    for (int k = 0; k < visits; k++)
        visit_bits[visit[k] / 64] |= 1ull << (visit[k] % 64);
    static uint32_t pass = 0;
    // The seen players of each level, found in one sweep, so that a level
    // and panel's masks look only at the players of that level: with many
    // levels of a few players each, a sweep over every player for each
    // panel would cost more than the pairs themselves. Those of them on the
    // level's list of players are found at the first viewer who needs them.
    struct level_seen_type {
        uint32_t pass;
        uint64_t level;
        bool listed_made;
        uint64_t seen[PAIR_WORDS], listed[PAIR_WORDS];
    };
    static level_seen_type level_seen[PAIR_KIND_SLOTS];
    if (++pass == 0) {
        for (pair_kind_type &e : pair_kinds)
            e.pass = 0;
        for (level_seen_type &e : level_seen)
            e.pass = 0;
        pass = 1;
    }
    // At most one entry a player: a probe always ends.
    auto level_seen_of = [&](uint64_t level) -> level_seen_type & {
        uint32_t at = (uint32_t)((level * 0x9e3779b97f4a7c15ull) >> 40) % PAIR_KIND_SLOTS;
        while (level_seen[at].pass == pass && level_seen[at].level != level)
            at = at + 1 == PAIR_KIND_SLOTS ? 0 : at + 1;
        level_seen_type &e = level_seen[at];
        if (e.pass != pass) {
            e.pass = pass;
            e.level = level;
            e.listed_made = false;
            std::fill(e.seen, e.seen + words, 0);
        }
        return e;
    };
    // Each seen player's level entry, which is also his own as a viewer.
    static level_seen_type *level_of[MAX_PLAYERS];
    for (int i = 1; i <= last; i++)
        if (is_seen[i]) {
            level_of[i] = &level_seen_of(spot_level[i]);
            level_of[i]->seen[i / 64] |= 1ull << (i % 64);
        }
    int kinds_made = 0;
    // The kind of the viewer's level and panel, made at its first viewer
    // with anyone due: here is his level's entry.
    auto kind_of = [&](const player_type *q, const level_seen_type &here) -> const pair_masks_type & {
        uint64_t level = here.level;
        uint64_t panel = (uint64_t)(uint16_t)q->panel_row_min |
                         (uint64_t)(uint16_t)q->panel_row_max << 16 |
                         (uint64_t)(uint16_t)q->panel_col_min << 32 |
                         (uint64_t)(uint16_t)q->panel_col_max << 48;
        uint64_t h = (level * 0x9e3779b97f4a7c15ull) ^ (panel * 0xc2b2ae3d27d4eb4full);
        uint32_t at = (uint32_t)(h >> 40) % PAIR_KIND_SLOTS;
        while (pair_kinds[at].pass == pass &&
               (pair_kinds[at].level != level || pair_kinds[at].panel != panel))
            at = at + 1 == PAIR_KIND_SLOTS ? 0 : at + 1;
        pair_kind_type &e = pair_kinds[at];
        if (e.pass == pass)
            return pair_masks[e.masks];
        e.pass = pass;
        e.level = level;
        e.panel = panel;
        e.masks = kinds_made++;
        pair_masks_type &m = pair_masks[e.masks];
        int r0 = q->panel_row_min, r1 = q->panel_row_max;
        int c0 = q->panel_col_min, c1 = q->panel_col_max;
        for (int w = 0; w < words; w++) {
            m.shown[w] = 0;
            for (uint64_t bits = here.seen[w]; bits; bits &= bits - 1) {
                int i = w * 64 + __builtin_ctzll(bits);
                m.shown[w] |= (uint64_t)(spot_drawn[i] & (r0 <= spot_y[i]) & (spot_y[i] <= r1) &
                                         (c0 <= spot_x[i]) & (spot_x[i] <= c1))
                              << (i % 64);
            }
        }
        return m;
    };
    // The seen players of the viewer's level who are on its list.
    auto listed_of = [&](const player_type *q, level_seen_type &here) -> const uint64_t * {
        if (here.listed_made)
            return here.listed;
        here.listed_made = true;
        std::fill(here.listed, here.listed + words, 0);
        int n;
        const int16_t *on_level = players_on_level(&q->wpos, &n);
        for (int k = 0; k < n; k++)
            if (on_level[k] > 0 && on_level[k] <= last)
                here.listed[on_level[k] / 64] |= 1ull << (on_level[k] % 64);
        for (int w = 0; w < words; w++)
            here.listed[w] &= here.seen[w];
        return here.listed;
    };
    for (int q_idx = 1; q_idx <= last; q_idx++) {
        player_type *q = player_at_index(q_idx);
        if (!q || q->conn == -1)
            continue;
        // A viewer as he was sees anew only the players who changed; one
        // who changed, everyone listed on his level. A viewer with nobody
        // due is passed over.
        level_seen_type &here =
            is_seen[q_idx] ? *level_of[q_idx] : level_seen_of(worldpos_key(q->wpos));
        const uint64_t *among = viewer_changed[q_idx] ? listed_of(q, here) : visit_bits;
        uint64_t cands[PAIR_WORDS], any = 0;
        for (int w = 0; w < words; w++)
            cands[w] = among[w] & here.seen[w];
        cands[q_idx / 64] &= ~(1ull << (q_idx % 64));
        for (int w = 0; w < words; w++)
            any |= cands[w];
        if (!any)
            continue;
        const pair_masks_type &m = kind_of(q, here);
        bool every = q->admin_dm;
        static int16_t due[MAX_PLAYERS];
        int due_count = 0;
        for (int w = 0; w < words; w++) {
            uint64_t cand = cands[w];
            uint64_t shown = cand & m.shown[w];
            uint64_t bits = every ? cand : shown | marks_among(q, w, cand & ~shown);
            for (; bits; bits &= bits - 1) {
                int i = w * 64 + __builtin_ctzll(bits);
                // The viewer's marks of the grids the others stand on are
                // fetched all at once rather than one miss after another.
                bool on_screen = shown >> (i % 64) & 1;
                if (on_screen)
                    __builtin_prefetch(&q->cave_flag[spot_y[i]][spot_x[i]]);
                due[due_count++] = (int16_t)(on_screen ? i : -i);
            }
        }
        // The masks' shown is shown_to: nothing of the pass moves a panel.
        for (int k = 0; k < due_count; k++)
            refresh_pair(seen[due[k] < 0 ? -due[k] : due[k]], q_idx, q, due[k] > 0);
    }
}

void refresh_all_player_visibility()
{
    refresh_player_pairs(false);
}
