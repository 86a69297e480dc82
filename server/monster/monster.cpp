#include "monster/monster.h"

#include "core/log.h"
#include "core/memory.h"
#include "core/format.h"
#include "core/message.h"
#include "core/rand.h"
#include "monster/visibility.h"
#include "object/drop.h"
#include "object/object.h"
#include "player/id_table.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <cstdio>
#include <cstring>

monster_type monster_list[MAX_M_IDX];
int32_t m_max = 1;
int32_t monster_slot_cursor = 1;
int16_t live_monster_list[MAX_M_IDX];
int32_t live_monster_count;
uint16_t breeder_count;

// The terrain type of a town sector.

static bool slot_in_range(int m_idx)
{
    return m_idx > 0 && m_idx < MAX_M_IDX;
}

// The grid a monster stands on when its level is in memory, else null.
static grid_cell_type *monster_grid(const monster_type *m)
{
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || m->my >= MAX_HGT || m->mx >= MAX_WID)
        return nullptr;
    return &cave[m->my][m->mx];
}

// Walks a carried chain with a bound, so a damaged chain cannot loop.
template <typename F> static void for_each_carried(uint16_t first, F fn)
{
    int o_idx = first;
    for (int steps = 0; o_idx > 0 && o_idx < MAX_O_IDX && steps < MAX_O_IDX; steps++) {
        int next = o_list[o_idx].next_object;
        fn(o_idx);
        o_idx = next;
    }
}

int16_t alloc_monster_slot()
{
    if (m_max < MAX_M_IDX && live_monster_count < MAX_M_IDX) {
        int16_t i = (int16_t)m_max++;
        live_monster_list[live_monster_count++] = i;
        return i;
    }

    // The list has reached its end once: reuse a freed slot, but never one
    // still listed for the monster loop (it would act twice a pass). One
    // sweep over the live list answers that for every candidate.
    static uint8_t listed[MAX_M_IDX];
    std::memset(listed, 0, sizeof listed);
    int count = live_monster_count < MAX_M_IDX ? live_monster_count : MAX_M_IDX;
    for (int k = 0; k < count; k++) {
        int idx = live_monster_list[k];
        if (idx >= 0 && idx < MAX_M_IDX)
            listed[idx] = 1;
    }
    if (monster_slot_cursor < 1 || monster_slot_cursor >= MAX_M_IDX)
        monster_slot_cursor = 1;
    for (int tries = 0; tries < MAX_M_IDX - 1; tries++) {
        int i = monster_slot_cursor;
        monster_slot_cursor = monster_slot_cursor >= MAX_M_IDX - 1 ? 1 : monster_slot_cursor + 1;
        if (monster_list[i].r_idx || live_monster_count >= MAX_M_IDX || listed[i])
            continue;
        live_monster_list[live_monster_count++] = (int16_t)i;
        return (int16_t)i;
    }
    if (generation_idle)
        server_log("Too many monsters!");
    return 0;
}

void erase_monster(int m_idx, bool release_artifacts)
{
    if (!slot_in_range(m_idx))
        return;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return;

    // An ego monster's counts land in its merge and leave the table alone,
    // exactly as its creation did.
    monster_race_type *r = monster_race_of(m);
    if (r->cur_num > 0)
        r->cur_num--;
    if ((r->flags7 & RF7_MULTIPLY) && breeder_count > 0)
        breeder_count--;

    monster_marks_changed(m_idx);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!p)
            continue;
        if (p->conn != -1 && m->pet && m->owner && p->id == m->owner) {
            msg_print(i, "\xffRYour pet has died! You feel sad.");
            p->has_pet = 0;
        }
        p->mon_vis[m_idx] = 0;
        p->mon_los[m_idx] = 0;
        if (p->target_who == m_idx)
            p->target_who = 0;
        if (p->health_who == m_idx)
            track_monster_health(i, 0);
    }

    grid_cell_type *g = monster_grid(m);
    if (g) {
        // Only this monster's own mark: whatever else stands there stays.
        if (g->occupant == m_idx)
            g->occupant = 0;
        redraw_grid_for_level(&m->wpos, m->my, m->mx);
    }

    for_each_carried(m->first_object, [&](int o_idx) {
        o_list[o_idx].held_by_monster = 0;
        delete_object_index(o_idx, release_artifacts);
    });

    if (m->race_record)
        mem_release(m->race_record, (int32_t)sizeof(monster_race_type));
    std::memset((void *)m, 0, sizeof *m);
}

// Moves the monster of slot `from` into the free slot `to`, with everything
// that names it by index: its grid, its carried objects and every player's
// marks, target and health bar.
static void move_monster_slot(int from, int to)
{
    monster_type *m = &monster_list[from];
    grid_cell_type *g = monster_grid(m);
    if (g && g->occupant == from)
        g->occupant = (int16_t)to;
    for_each_carried(m->first_object, [&](int o_idx) { o_list[o_idx].held_by_monster = (uint16_t)to; });
    std::memcpy((void *)&monster_list[to], (const void *)m, sizeof *m);
    monster_marks_changed(from);
    monster_marks_changed(to);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!p)
            continue;
        p->mon_vis[to] = p->mon_vis[from];
        p->mon_los[to] = p->mon_los[from];
        p->mon_vis[from] = 0;
        p->mon_los[from] = 0;
        if (p->target_who == from)
            p->target_who = (int16_t)to;
        if (p->health_who == from)
            track_monster_health(i, to);
    }
    std::memset((void *)m, 0, sizeof *m);
}

// Passes before the questors lose their protection.
constexpr int QUESTOR_PASSES = 999;
// A bound far past the point where every monster is a candidate.
constexpr int MAX_COMPACT_PASSES = 10000;

static void delete_by_compaction_rules(int size)
{
    server_log("Compacting monsters...\n");
    int deleted = 0;
    for (int pass = 1; deleted < size; pass++) {
        if (pass > MAX_COMPACT_PASSES) {
            server_log("Compacting monsters stopped after %d passes with %d of %d deleted\n",
                       MAX_COMPACT_PASSES, deleted, size);
            return;
        }
        int level_limit = 5 * pass;
        int distance_limit = 100 - 5 * pass;
        int seen = 0;
        for (int i = 1; i < m_max; i++) {
            monster_type *m = &monster_list[i];
            if (!m->r_idx)
                continue;
            seen++;
            const monster_race_type *r = monster_race_of(m);
            if (r->level > level_limit)
                continue;
            if (distance_limit > 0 && m->target_distance < distance_limit)
                continue;
            int chance = 90;
            if ((r->flags1 & RF1_QUESTOR) && pass <= QUESTOR_PASSES)
                chance = 100;
            if (r->flags1 & RF1_UNIQUE)
                chance = 99;
            if (town_sector_surface(&m->wpos))
                chance = 70;
            if (rand_int(100) < chance)
                continue;
            erase_monster(i, true);
            deleted++;
        }
        // With the list empty no further pass can reach the size.
        if (!seen)
            return;
    }
}

static void pack_monster_list(bool purge_unloaded)
{
    for (int i = m_max - 1; i >= 1; i--) {
        monster_type *m = &monster_list[i];
        if (m->r_idx) {
            bool keep = (m->wpos.wz == 0 && !purge_unloaded) || find_level_cave(&m->wpos);
            if (keep)
                continue;
            erase_monster(i, true);
        }
        m_max--;
        if (i != m_max)
            move_monster_slot(m_max, i);
    }
    monster_slot_cursor = m_max;
    live_monster_count = 0;
    for (int i = 0; i < m_max; i++)
        live_monster_list[live_monster_count++] = (int16_t)i;
}

void compress_monster_list(int size, bool purge_unloaded)
{
    if (size > 0)
        delete_by_compaction_rules(size);
    pack_monster_list(purge_unloaded);
}

void thin_level_monsters(const worldpos *wpos, int chance)
{
    for (int i = m_max - 1; i >= 1; i--) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx || !(m->wpos == *wpos) || m->r_idx == THIN_SPARED_RACE)
            continue;
        if (rand_int(100) < chance)
            erase_monster(i, true);
    }
    pack_monster_list(false);
}

void clear_level_monsters(const worldpos *wpos)
{
    for (int i = m_max - 1; i >= 1; i--) {
        monster_type *m = &monster_list[i];
        if (m->r_idx && m->wpos == *wpos)
            erase_monster(i, true);
    }
    pack_monster_list(false);
}

void erase_monster_at(const worldpos *wpos, int y, int x, bool release_artifacts)
{
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    level_cave cave = find_level_cave(wpos);
    if (cave) {
        int occupant = cave[y][x].occupant;
        if (occupant > 0)
            erase_monster(occupant, release_artifacts);
        return;
    }
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        if (m->r_idx && m->wpos == *wpos && m->my == y && m->mx == x)
            erase_monster(i, release_artifacts);
    }
}

void relink_monster_grids()
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx)
            continue;
        grid_cell_type *g = monster_grid(m);
        if (g)
            g->occupant = (int16_t)i;
    }
}

void drop_monster_objects(monster_type *m)
{
    for_each_carried(m->first_object, [&](int o_idx) {
        object_type copy;
        o_list[o_idx].held_by_monster = 0;
        copy_object(&copy, &o_list[o_idx]);
        copy.next_object = 0;
        delete_object_index(o_idx, false);
        // Not placed: the artifact may be found again.
        if (drop_object_near(&copy, 0, &m->wpos, m->my, m->mx) == 0 && copy.name1 >= 1 &&
            copy.name1 <= 254)
            release_artifact(copy.name1);
    });
    m->first_object = 0;
}

bool monster_hold_object(monster_type *m, int m_idx, const object_type *o_ptr)
{
    int16_t o_idx = pop_object_slot();
    if (!o_idx) {
        // The copy is lost; its artifact may be found again.
        if (o_ptr->name1 >= 1 && o_ptr->name1 <= 254)
            release_artifact(o_ptr->name1);
        return false;
    }
    object_type *o = &o_list[o_idx];
    copy_object(o, o_ptr);
    o->held_by_monster = (uint16_t)m_idx;
    o->iy = 0;
    o->ix = 0;
    o->next_object = m->first_object;
    m->first_object = (uint16_t)o_idx;
    return true;
}

void reset_monster_list()
{
    for (int i = 1; i < MAX_M_IDX; i++)
        if (monster_list[i].race_record)
            mem_release(monster_list[i].race_record, (int32_t)sizeof(monster_race_type));
    std::memset((void *)monster_list, 0, sizeof monster_list);
    m_max = 1;
    monster_slot_cursor = 1;
    live_monster_count = 0;
    breeder_count = 0;
}


// ---------------------------------------------------------------------------
// Names and descriptions

// Player-built golems by material (the golem's r_idx).
static const char *const golem_names[] = {
    "%s's Wood Golem",     "%s's Copper Golem", "%s's Iron Golem",    "%s's Aluminium Golem",
    "%s's Silver Golem",   "%s's Gold Golem",   "%s's Mithril Golem", "%s's Adamantite Golem",
};
static_assert(sizeof golem_names / sizeof golem_names[0] == GOLEM_MATERIALS);
// The size of the shared name buffer; descriptions cut to their own buffer.
constexpr int FULL_NAME_SIZE = 100;
// Draws of a random race name for a hallucinating viewer before the true
// name is kept.
constexpr int HALLUCINATION_DRAWS = 1000;

const char *monster_full_name(const monster_type *m)
{
    static char buf[FULL_NAME_SIZE];
    if (m->own_race) {
        if (m->r_idx < 1 || m->r_idx > GOLEM_MATERIALS)
            return "golem";
        const char *owner = m->owner ? player_id_name(m->owner) : nullptr;
        format_to_buffer(buf, sizeof buf, golem_names[m->r_idx - 1], owner ? owner : "**INTERNAL BUG**");
        return buf;
    }
    if (!r_info || !r_name || m->r_idx <= 0 || m->r_idx >= MAX_R_IDX)
        return "";
    const char *race = r_name + r_info[m->r_idx].name;
    if (!m->ego || !re_info || !re_name || m->ego >= MAX_RE_IDX)
        return race;
    const monster_ego_type *e = &re_info[m->ego];
    const char *ego = re_name + e->name;
    if (e->before)
        format_to_buffer(buf, sizeof buf, "%s %s", ego, race);
    else
        format_to_buffer(buf, sizeof buf, "%s %s", race, ego);
    return buf;
}

// Whether name is "first second" as monster_full_name writes it into its
// buffer, cut at the buffer's size, without writing it.
static bool joined_name_is(const char *first, const char *second, const char *name)
{
    const char *parts[3] = {first, " ", second};
    int n = 0;
    for (const char *part : parts)
        for (; *part; part++, n++) {
            if (n == FULL_NAME_SIZE - 1)
                return name[n] == '\0';
            if (name[n] != *part)
                return false;
        }
    return name[n] == '\0';
}

bool monster_full_name_is(const monster_type *m, const char *name)
{
    if (!m->own_race && m->r_idx > 0 && m->r_idx < MAX_R_IDX && r_info && r_name) {
        const char *race = r_name + r_info[m->r_idx].name;
        if (!m->ego || !re_info || !re_name || m->ego >= MAX_RE_IDX)
            return std::strcmp(race, name) == 0;
        // An ego monster's name is the ego's and the race's, in the ego's
        // order: compared piece by piece, as every monster of a new floor is.
        const monster_ego_type *e = &re_info[m->ego];
        const char *ego = re_name + e->name;
        return e->before ? joined_name_is(ego, race, name) : joined_name_is(race, ego, name);
    }
    return std::strcmp(monster_full_name(m), name) == 0;
}

enum { GENDER_NEUTER, GENDER_MALE, GENDER_FEMALE };

// By gender and the low three mode bits.
static const char *const pronouns[3][8] = {
    {"it", "it", "its", "itself", "something", "something", "something's", "itself"},
    {"he", "him", "his", "himself", "someone", "someone", "someone's", "himself"},
    {"she", "her", "her", "herself", "someone", "someone", "someone's", "herself"},
};

static int race_gender(const monster_race_type *r)
{
    if (r->flags1 & RF1_FEMALE)
        return GENDER_FEMALE;
    if (r->flags1 & RF1_MALE)
        return GENDER_MALE;
    return GENDER_NEUTER;
}

// A random named race for a hallucinating viewer, or the true name when the
// draws find none.
static const char *hallucinated_name(const char *true_name)
{
    if (!r_info || !r_name)
        return true_name;
    for (int draws = 0; draws < HALLUCINATION_DRAWS; draws++) {
        int i = rand_int(MAX_R_IDX);
        if (r_info[i].name)
            return r_name + r_info[i].name;
    }
    return true_name;
}

// What every description shares once the name, the seen answer, the gender
// and the article rules are known.
struct description_type {
    const char *name;
    bool seen;
    int gender;
    bool unique;       // the name stands alone
    bool articles;     // "the", "a" and "an" may be used
};

static void write_description(char *buf, const description_type &d, int mode)
{
    bool pronoun = d.seen ? (mode & DESC_PRONOUN_SEEN) : (mode & DESC_PRONOUN_UNSEEN);
    if (!d.seen || pronoun) {
        int gender = pronoun ? d.gender : GENDER_NEUTER;
        format_to_buffer(buf, MONSTER_DESC_SIZE, "%s", pronouns[gender][mode & 7]);
        return;
    }
    if ((mode & DESC_POSSESSIVE) && (mode & DESC_OBJECTIVE)) {
        format_to_buffer(buf, MONSTER_DESC_SIZE, "%s", pronouns[d.gender][3]);
        return;
    }
    const char *article = "";
    if (d.articles && !d.unique) {
        if (mode & DESC_ARTICLE_A)
            article = std::strchr("aeiouAEIOU", d.name[0]) && d.name[0] ? "an " : "a ";
        else
            article = "the ";
    }
    format_to_buffer(buf, MONSTER_DESC_SIZE, "%s%s%s", article, d.name,
                     (mode & DESC_POSSESSIVE) ? "'s" : "");
}

// Seen without a viewer unless the caller assumes otherwise.
static bool seen_without_viewer(int mode)
{
    return !(mode & DESC_ASSUME_UNSEEN) || (mode & DESC_ASSUME_SEEN);
}

// The description for the viewer Ind (none for 0 or less): `marked` is the
// viewer's seen mark for the thing, and a viewer always sees what is
// `always_seen` (a race).
static void describe_for(int Ind, char *buf, description_type d, bool marked, bool always_seen, int mode)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        d.seen = seen_without_viewer(mode);
    else
        d.seen = always_seen || (mode & DESC_ASSUME_SEEN) || (!(mode & DESC_ASSUME_UNSEEN) && marked);
    if (p && p->image && !(mode & DESC_TRUE_NAME))
        d.name = hallucinated_name(d.name);
    write_description(buf, d, mode);
}

void describe_monster(int Ind, char *buf, int m_idx, int mode)
{
    if (!buf)
        return;
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx) {
        format_to_buffer(buf, MONSTER_DESC_SIZE, "it");
        return;
    }
    const monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    player_type *p = player_at_index(Ind);
    description_type d = {monster_full_name(m), false, race_gender(r), (r->flags1 & RF1_UNIQUE) != 0, true};
    describe_for(Ind, buf, d, p && p->mon_vis[m_idx], false, mode);
}

void describe_race(int Ind, char *buf, int r_idx, int mode)
{
    if (!buf)
        return;
    if (!r_info || !r_name || r_idx <= 0 || r_idx >= MAX_R_IDX) {
        format_to_buffer(buf, MONSTER_DESC_SIZE, "it");
        return;
    }
    const monster_race_type *r = &r_info[r_idx];
    description_type d = {r_name + r->name, false, race_gender(r), (r->flags1 & RF1_UNIQUE) != 0, true};
    describe_for(Ind, buf, d, true, true, mode);
}

void describe_player_for(int Ind, char *buf, int other, int mode)
{
    if (!buf)
        return;
    player_type *q = player_at_index(other);
    if (!q) {
        format_to_buffer(buf, MONSTER_DESC_SIZE, "it");
        return;
    }
    player_type *p = player_at_index(Ind);
    description_type d = {q->name, false, q->male ? GENDER_MALE : GENDER_FEMALE, true, false};
    describe_for(Ind, buf, d, p && p->play_vis[other], false, mode);
}

// Pain texts by the race's symbol and by the share of hit points left.
struct pain_row_type {
    const char *symbols;   // null: every other symbol
    const char *verbs[7];
};
static const pain_row_type pain_rows[] = {
    {"jmvQ",
     {"barely notices the", "flinches from", "squelches from", "quivers in pain from",
      "writhes about from", "writhes in agony from", "jerks limply from"}},
    {"CZ",
     {"shrugs off the attack of", "snarls with pain from", "yelps in pain from", "howls in pain from",
      "howls in agony from", "writhes in agony from", "yelps feebly from"}},
    {"FIKMRSXabclqrst",
     {"ignores the attack of", "grunts with pain from", "squeals in pain from", "shrieks in pain from",
      "shrieks in agony from", "writhes in agony from", "cries out feebly from"}},
    {nullptr,
     {"shrugs off the attack of", "grunts with pain from", "cries out in pain from",
      "screams in pain from", "screams in agony from", "writhes in agony from",
      "cries out feebly from"}},
};
// The lowest share of hit points (in percent, exclusive) of each column.
static const int pain_thresholds[6] = {95, 75, 50, 35, 20, 10};

void message_pain(int Ind, int m_idx, int dam)
{
    if (!player_at_index(Ind) || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    const monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    char name[MONSTER_DESC_SIZE];
    describe_monster(Ind, name, m_idx, 0);
    if (dam == 0) {
        msg_print_formatted(Ind, "%^s is unharmed.", name);
        return;
    }

    // A monster left with nothing (or with a healing "damage") takes the
    // last column rather than a division by zero or a negative share.
    int column = 6;
    int64_t before = (int64_t)m->hp + dam;
    if (before > 0) {
        int64_t share = 100 * (int64_t)m->hp / before;
        column = 0;
        while (column < 6 && share <= pain_thresholds[column])
            column++;
    }
    const pain_row_type *row = &pain_rows[3];
    for (const pain_row_type &pr : pain_rows)
        if (pr.symbols && r->d_char && std::strchr(pr.symbols, (char)r->d_char)) {
            row = &pr;
            break;
        }
    char colour = (r->flags1 & RF1_UNIQUE) ? 'e' : 'g';
    msg_print_formatted(Ind, "%^s %s \xff%c%d \xffwdamage.", name, row->verbs[column], colour, dam);
}

void release_pet_of(int32_t owner_id)
{
    for (int i = live_monster_count - 1; i >= 0; i--) {
        monster_type *m = &monster_list[live_monster_list[i]];
        if (m->r_idx && m->pet && m->owner == owner_id) {
            m->pet = 0;
            m->owner = 0;
            return;
        }
    }
}
