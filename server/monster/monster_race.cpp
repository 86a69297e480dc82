// The rules on the race and ego records: which record governs a monster, how
// an ego changes a race, how a new monster's ego is chosen, and lookups.
#include "core/log.h"
#include "core/rand.h"
#include "data/init.h"
#include "monster/monster.h"

#include <cstring>

// The record handed out when the tables are missing or an index is out of
// range: a race that can do nothing.
static monster_race_type empty_race;

// One merge per slot of the monster list: a merge for one monster never
// overwrites the record another caller still holds for a different one.
static monster_race_type merged_race_cache[MAX_M_IDX];
// For records outside the list (scratch copies being built).
static monster_race_type merged_race_scratch;
// The held monster's merge: one record, written again by every turn, stays
// in the nearest cache where a slot's own record of the list above would be
// fetched from memory to be overwritten.
static monster_race_type held_race_merge_record;

int race_rows()
{
    return r_info && r_head ? (int)r_head->max_records : 0;
}

static monster_race_type *race_entry(int r_idx)
{
    if (!r_info || r_idx < 0 || r_idx >= MAX_R_IDX)
        return &empty_race;
    return &r_info[r_idx];
}

static const monster_ego_type *ego_entry(int e_idx)
{
    if (!re_info || e_idx <= 0 || e_idx >= MAX_RE_IDX)
        return nullptr;
    return &re_info[e_idx];
}

// A packed modifier is value * 4 + mode; the shift keeps the value's sign.
static int64_t apply_modifier(int64_t base, int32_t packed)
{
    int64_t value = packed >> 2;
    switch (packed & 3) {
    case EGO_MOD_ADD:
        return base + value;
    case EGO_MOD_SUBTRACT:
        return base - value;
    case EGO_MOD_SET:
        return value;
    default:
        return base * value / 100;
    }
}

static int64_t clamp64(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

static uint8_t apply_blow_mode(int base, int value, int mode)
{
    int64_t v;
    switch (mode) {
    case EGO_MOD_ADD:
        v = base + value;
        break;
    case EGO_MOD_SUBTRACT:
        v = base - value;
        break;
    case EGO_MOD_SET:
        v = value;
        break;
    case EGO_MOD_PERCENT:
        v = (int64_t)base * value / 100;
        break;
    default:
        server_log("WARNING, unmatching MEGO(%d).", mode);
        return 0;
    }
    return (uint8_t)clamp64(v, 0, 255);
}

monster_race_type *race_with_ego(int r_idx, int e_idx, uint32_t value, monster_race_type *buf)
{
    (void)value;
    monster_race_type *race = race_entry(r_idx);
    const monster_ego_type *e = ego_entry(e_idx);
    if (!e || !buf)
        return race;

    std::memcpy((void *)buf, (const void *)race, sizeof *buf);
    monster_race_type *r = buf;

    for (int i = 0; i < MONSTER_BLOWS; i++) {
        monster_blow_type *b = &r->blow[i];
        const monster_blow_type *eb = &e->blow[i];
        b->d_dice = apply_blow_mode(b->d_dice, eb->d_dice, e->blow_mode[i][0]);
        b->d_side = apply_blow_mode(b->d_side, eb->d_side, e->blow_mode[i][1]);
        if (eb->method)
            b->method = eb->method;
        if (eb->effect)
            b->effect = eb->effect;
    }

    int64_t v = clamp64(apply_modifier(r->hdice, e->hdice_mod), 0, UINT16_MAX);
    r->hdice = (uint16_t)(v ? v : 1);
    v = clamp64(apply_modifier(r->hside, e->hside_mod), 0, UINT16_MAX);
    r->hside = (uint16_t)(v ? v : 1);
    r->ac = (int16_t)clamp64(apply_modifier(r->ac, e->ac_mod), 0, INT16_MAX);
    r->sleep = (int16_t)clamp64(apply_modifier(r->sleep, e->sleep_mod), 0, INT16_MAX);
    // The vision range is a byte: the result is taken as one.
    uint8_t vision = (uint8_t)apply_modifier(r->vision, e->vision_mod);
    r->vision = vision ? vision : 1;
    r->speed = (uint8_t)clamp64(apply_modifier(r->speed, e->speed_mod), 50, 255);
    r->mexp = (int32_t)clamp64(apply_modifier(r->mexp, e->mexp_mod), 0, INT32_MAX);
    r->freq_innate = e->freq_innate;
    r->freq_spell = e->freq_spell;
    r->level = (int16_t)clamp64(apply_modifier(r->level, e->level_mod), 1, INT16_MAX);

    uint32_t *words[9] = {&r->flags1, &r->flags2, &r->flags3, &r->flags4, &r->flags5,
                          &r->flags6, &r->flags7, &r->flags8, &r->flags9};
    for (int w = 0; w < 9; w++) {
        *words[w] &= ~e->remove_flags[w];
        *words[w] |= e->add_flags[w];
    }

    if (e->symbol != 127) {
        r->d_char = e->symbol;
        r->x_char = e->symbol;
    }
    if (e->attr != 127) {
        r->d_attr = e->attr;
        r->x_attr = e->attr;
    }
    return r;
}

// The slot whose merge is held (0: none) and, once it is made, what it was
// made of.
static struct {
    int m_idx;
    bool made;
    int16_t r_idx;
    uint16_t ego;
    uint32_t value;
} held_merge;

monster_race_type *monster_race_of(const monster_type *m)
{
    if (m->own_race)
        return m->race_record ? m->race_record : &empty_race;
    if (!m->ego)
        return race_entry(m->r_idx);
    if (m < monster_list || m >= monster_list + MAX_M_IDX)
        return race_with_ego(m->r_idx, m->ego, m->reserved_value, &merged_race_scratch);
    int m_idx = (int)(m - monster_list);
    if (held_merge.m_idx != m_idx)
        return race_with_ego(m->r_idx, m->ego, m->reserved_value, &merged_race_cache[m_idx]);
    monster_race_type *buf = &held_race_merge_record;
    if (held_merge.made && held_merge.r_idx == m->r_idx && held_merge.ego == m->ego &&
        held_merge.value == m->reserved_value)
        return buf;
    monster_race_type *r = race_with_ego(m->r_idx, m->ego, m->reserved_value, buf);
    // Only a merge made in the buffer is kept (an ego out of range gives
    // the race's own entry).
    held_merge.made = r == buf;
    held_merge.r_idx = m->r_idx;
    held_merge.ego = m->ego;
    held_merge.value = m->reserved_value;
    return r;
}

void hold_race_merge(int m_idx)
{
    held_merge.m_idx = m_idx > 0 && m_idx < MAX_M_IDX ? m_idx : 0;
    held_merge.made = false;
}

monster_race_type *monster_lore_of(const monster_type *m)
{
    if (!r_info || m->r_idx <= 0 || m->r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[m->r_idx];
}

bool monster_never_acts(const monster_type *m)
{
    const monster_race_type *r;
    if (m->own_race)
        r = m->race_record ? m->race_record : &empty_race;
    else
        r = race_entry(m->r_idx);
    uint32_t flags7 = r->flags7;
    // The ego's flag words change the race's as race_with_ego changes them.
    if (!m->own_race && m->ego)
        if (const monster_ego_type *e = ego_entry(m->ego))
            flags7 = (flags7 & ~e->remove_flags[6]) | e->add_flags[6];
    return (flags7 & RF7_NEVER_ACT) != 0;
}

int monster_vision(const monster_type *m)
{
    if (m->own_race)
        return (m->race_record ? m->race_record : &empty_race)->vision;
    const monster_race_type *r = race_entry(m->r_idx);
    const monster_ego_type *e = m->ego ? ego_entry(m->ego) : nullptr;
    if (!e)
        return r->vision;
    // As race_with_ego takes it: a byte, and never 0.
    uint8_t vision = (uint8_t)apply_modifier(r->vision, e->vision_mod);
    return vision ? vision : 1;
}

// Whether the race's symbol passes the ego's lists of wanted and refused
// symbols (a list is in force when its first entry is set).
static bool symbol_fits(const monster_ego_type *e, uint8_t symbol)
{
    if (e->need_symbols[0]) {
        bool found = false;
        for (int i = 0; i < EGO_SYMBOLS && e->need_symbols[i]; i++)
            if (e->need_symbols[i] == symbol)
                found = true;
        if (!found)
            return false;
    }
    if (e->forbid_symbols[0]) {
        for (int i = 0; i < EGO_SYMBOLS && e->forbid_symbols[i]; i++)
            if (e->forbid_symbols[i] == symbol)
                return false;
    }
    return true;
}

static bool ego_fits_race(const monster_ego_type *e, const monster_race_type *r)
{
    const uint32_t words[6] = {r->flags1, r->flags2, r->flags3, r->flags7, r->flags8, r->flags9};
    for (int w = 0; w < 6; w++) {
        if (e->need_flags[w] && (words[w] & e->need_flags[w]) != e->need_flags[w])
            return false;
        if (words[w] & e->forbid_flags[w])
            return false;
    }
    return symbol_fits(e, r->d_char);
}

// What ego_fits_race reads of an ego: whether it is defined, its wanted and
// refused race words and symbols.
struct ego_fit_terms_type {
    bool defined;
    uint32_t need_flags[6], forbid_flags[6];
    uint8_t need_symbols[EGO_SYMBOLS], forbid_symbols[EGO_SYMBOLS];
    bool operator==(const ego_fit_terms_type &) const = default;
};

// The ego table's terms as the egos that fit each race were last worked out
// from them, and their number: a race's answer holds while the number and
// the race words it read stand. Checked once in each scope, so the answers
// outlast a level's making while neither table changes.
static ego_fit_terms_type ego_terms[MAX_RE_IDX];
static const monster_ego_type *ego_terms_table;
static uint32_t ego_terms_number, ego_terms_serial;

// The egos that fit each race, with the race words they were found from.
struct ego_fit_type {
    uint32_t terms_number;   // 0: none worked out
    uint32_t words[6];
    uint8_t symbol;
    uint64_t fits[2];   // bit e for ego e
};
static ego_fit_type ego_fits[MAX_R_IDX];

// The egos' terms now; a change (or another table) numbers them anew.
static void check_ego_terms(uint32_t serial)
{
    if (ego_terms_serial == serial)
        return;
    ego_terms_serial = serial;
    bool same = ego_terms_number && ego_terms_table == re_info;
    for (int e = 1; e < MAX_RE_IDX; e++) {
        const monster_ego_type *x = &re_info[e];
        ego_fit_terms_type t;
        t.defined = x->name != 0;
        std::memcpy(t.need_flags, x->need_flags, sizeof t.need_flags);
        std::memcpy(t.forbid_flags, x->forbid_flags, sizeof t.forbid_flags);
        std::memcpy(t.need_symbols, x->need_symbols, sizeof t.need_symbols);
        std::memcpy(t.forbid_symbols, x->forbid_symbols, sizeof t.forbid_symbols);
        if (!(t == ego_terms[e])) {
            same = false;
            ego_terms[e] = t;
        }
    }
    if (!same) {
        ego_terms_table = re_info;
        if (++ego_terms_number == 0)
            ego_terms_number = 1;
    }
}

static const ego_fit_type *egos_fitting(int r_idx, const monster_race_type *r)
{
    uint32_t serial = game_data_fixed_serial();
    if (!serial)
        return nullptr;
    check_ego_terms(serial);
    ego_fit_type *f = &ego_fits[r_idx];
    const uint32_t words[6] = {r->flags1, r->flags2, r->flags3, r->flags7, r->flags8, r->flags9};
    if (f->terms_number != ego_terms_number || f->symbol != r->d_char ||
        std::memcmp(f->words, words, sizeof words) != 0) {
        f->terms_number = ego_terms_number;
        std::memcpy(f->words, words, sizeof words);
        f->symbol = r->d_char;
        f->fits[0] = f->fits[1] = 0;
        for (int e = 1; e < MAX_RE_IDX; e++)
            if (re_info[e].name && ego_fits_race(&re_info[e], r))
                f->fits[e / 64] |= (uint64_t)1 << (e % 64);
    }
    return f;
}

// Tries at choosing an ego before a new monster goes without one.
constexpr int EGO_TRIES = 138;

// The egos of the tries are the digits, base EGO_CHOICES, of draws of
// EGO_CHOICES^EGO_DIGITS outcomes (shared_draws(EGO_CHOICES) makes the same
// draws), each digit as likely as a draw of its own.
constexpr uint32_t EGO_CHOICES = MAX_RE_IDX - 1;
constexpr int EGO_DIGITS = 4;
constexpr uint32_t EGO_DRAW_SPAN = EGO_CHOICES * EGO_CHOICES * EGO_CHOICES * EGO_CHOICES;
static_assert(EGO_DRAW_SPAN <= 268435456u && (uint64_t)EGO_DRAW_SPAN * EGO_CHOICES > 268435456u,
              "the ego digits fill one draw");
// v / EGO_CHOICES for v below 2^28 through one multiply: with the reciprocal
// R = 2^40 / EGO_CHOICES rounded up, v * R / 2^40 exceeds v / EGO_CHOICES by
// v * (R * EGO_CHOICES - 2^40) / (EGO_CHOICES * 2^40), below 1 / EGO_CHOICES
// while v * (R * EGO_CHOICES - 2^40) stays below 2^40, so the whole part is
// the quotient.
constexpr uint64_t EGO_RECIPROCAL = ((uint64_t)1 << 40) / EGO_CHOICES + 1;
static_assert((EGO_RECIPROCAL * EGO_CHOICES - ((uint64_t)1 << 40)) << 28 < (uint64_t)1 << 40,
              "the reciprocal is exact for every draw");
inline uint32_t ego_quotient(uint32_t v)
{
    return (uint32_t)(v * EGO_RECIPROCAL >> 40);
}

// The draws of the ego tries: straight from the generator, or through a run
// of its table.
struct ego_draws_plain {
    shared_draws &choices;
    uint32_t ego() { return choices.next(); }
    uint32_t full() { return choices.full.draw(); }
    int32_t below(int32_t n) { return rand_int(n); }
};
struct ego_draws_run {
    shared_draws &choices;
    rand_table_run &run;
    uint32_t ego() { return choices.next(run); }
    uint32_t full() { return choices.full.draw(run); }
    int32_t below(int32_t n) { return run.below(n); }
};

// Whether the try of an ego that fits the race passes its level and rarity
// rolls.
template <class Draws>
static bool ego_try_passes(const monster_race_type *r, int dlev, const monster_ego_type *e, Draws &d)
{
    int64_t level = apply_modifier(r->level, e->level_mod);
    if (level < 0)
        level = 0;
    int h = dlev / 2;
    int64_t w = level - (h + d.below(h));
    if (w < 1)
        w = 1;
    if (d.below((int32_t)clamp64(w, 1, INT32_MAX)) != 0)
        return false;
    if (w > 1 && (e->add_flags[0] & RF1_FORCE_DEPTH))
        return false;
    return d.below(e->rarity) == 0;
}

// The ego of the first try that passes, or 0 after the tries.
template <class Draws>
static int try_monster_egos(const monster_race_type *r, int dlev, Draws &d)
{
    for (int tries = 0; tries < EGO_TRIES; tries++) {
        int e_idx = 1 + (int)d.ego();
        const monster_ego_type *e = &re_info[e_idx];
        if (!e->name || !ego_fits_race(e, r))
            continue;
        if (ego_try_passes(r, dlev, e, d))
            return e_idx;
    }
    return 0;
}

// The same tries with the egos that fit the race at hand: most tries draw an
// ego that does not fit, so a try's digit is taken here (base a constant)
// and only a fitting one goes on to its rolls. A new draw comes when a try
// finds the digits used up, after the previous try's rolls, as the shared
// draws take it.
template <class Draws>
static int try_kept_monster_egos(const monster_race_type *r, int dlev, const ego_fit_type *kept,
                                 Draws &d)
{
    const uint64_t fits_low = kept->fits[0], fits_high = kept->fits[1];
    uint32_t digits = 0;
    int left = 0;
    for (int tries = 0; tries < EGO_TRIES; tries++) {
        if (!left) {
            digits = d.full();
            left = EGO_DIGITS;
        }
        left--;
        uint32_t q = ego_quotient(digits);
        uint32_t e_idx = 1 + digits - q * EGO_CHOICES;
        digits = q;
        if (!((e_idx < 64 ? fits_low : fits_high) >> (e_idx % 64) & 1))
            continue;
        if (ego_try_passes(r, dlev, &re_info[e_idx], d))
            return (int)e_idx;
    }
    return 0;
}

int roll_monster_ego(int r_idx, int dlev)
{
    if (!r_info || !re_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return 0;
    const monster_race_type *r = &r_info[r_idx];
    if (!r->level || rand_int(100) > 17 || (r->flags1 & RF1_UNIQUE))
        return 0;
    // With no ego that fits, every try fails: the tries are spared.
    const ego_fit_type *kept = egos_fitting(r_idx, r);
    if (kept && !kept->fits[0] && !kept->fits[1])
        return 0;
    // The tries' egos share draws (four to one), each as likely as a draw
    // of its own. In the table mode the tries' many small draws go through
    // one run of the generator: the same steps in the same order.
    shared_draws choices(EGO_CHOICES);
    if (Rand_quick) {
        ego_draws_plain d{choices};
        return kept ? try_kept_monster_egos(r, dlev, kept, d) : try_monster_egos(r, dlev, d);
    }
    rand_table_run run;
    ego_draws_run d{choices, run};
    return kept ? try_kept_monster_egos(r, dlev, kept, d) : try_monster_egos(r, dlev, d);
}

int find_race_by_name(const char *name)
{
    if (!name || !r_info || !r_name)
        return 0;
    for (int i = 1; i <= GHOST_RACE; i++)
        if (std::strcmp(r_name + r_info[i].name, name) == 0)
            return i;
    return 0;
}

void reveal_race_flags(int m_idx)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    // Into the race's own entry: an ego monster's merged record is built
    // anew at every use, so what was learnt there would be lost.
    monster_race_type *r = monster_lore_of(&monster_list[m_idx]);
    if (!r)
        return;
    r->known_flags1 = r->flags1;
    r->known_flags2 = r->flags2;
    r->known_flags3 = r->flags3;
}

void note_monster_drops(int m_idx, int items, int gold)
{
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    monster_race_type *r = monster_lore_of(&monster_list[m_idx]);
    if (!r)
        return;
    if (items > r->item_drops)
        r->item_drops = (uint8_t)clamp64(items, 0, 255);
    if (gold > r->gold_drops)
        r->gold_drops = (uint8_t)clamp64(gold, 0, 255);
    r->known_flags1 |= r->flags1 & (RF1_DROP_GOOD | RF1_DROP_GREAT);
}
