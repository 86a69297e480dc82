#include "monster/monster_spells.h"

#include "cmd/use_item.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/init.h"
#include "magic/area.h"
#include "magic/directed.h"
#include "magic/effects.h"
#include "magic/pets.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "magic/view_spells.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_move.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "monster/step_tests.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace {

// The three spell words of a race (its flag words 4, 5 and 6), or a group of
// spells in the same shape.
struct spell_sets {
    uint32_t w[3] = {0, 0, 0};

    constexpr spell_sets operator|(const spell_sets &o) const
    {
        spell_sets s;
        for (int i = 0; i < 3; i++)
            s.w[i] = w[i] | o.w[i];
        return s;
    }
    constexpr spell_sets operator&(const spell_sets &o) const
    {
        spell_sets s;
        for (int i = 0; i < 3; i++)
            s.w[i] = w[i] & o.w[i];
        return s;
    }
    constexpr spell_sets operator~() const
    {
        spell_sets s;
        for (int i = 0; i < 3; i++)
            s.w[i] = ~w[i];
        return s;
    }
    constexpr bool any() const { return w[0] || w[1] || w[2]; }
    constexpr bool has(int n) const
    {
        return w[(n - MONSTER_SPELL_FIRST) / 32] & (1u << ((n - MONSTER_SPELL_FIRST) % 32));
    }
    void keep(const spell_sets &o) { *this = *this & o; }
    void drop(const spell_sets &o) { *this = *this & ~o; }
};

constexpr spell_sets spells(std::initializer_list<int> list)
{
    spell_sets s;
    for (int n : list)
        s.w[(n - MONSTER_SPELL_FIRST) / 32] |= 1u << ((n - MONSTER_SPELL_FIRST) % 32);
    return s;
}

constexpr spell_sets spell_range(int first, int last)
{
    spell_sets s;
    for (int n = first; n <= last; n++)
        s = s | spells({n});
    return s;
}

constexpr spell_sets ALL_SPELLS = spell_range(MONSTER_SPELL_FIRST, MONSTER_SPELL_LAST);
constexpr spell_sets SET4 = spell_range(MS_SHRIEK, MS_BOULDER);
constexpr spell_sets SET5 = spell_range(MS_BA_ACID, MS_HOLD);
constexpr spell_sets SET6 = spell_range(MS_HASTE, MS_S_UNIQUE);

// The summons that need room around their target ("the summons").
constexpr spell_sets SUMMONS =
    spells({MS_S_BUG, MS_S_RNG}) | spell_range(MS_S_DRAGONRIDER, MS_S_UNIQUE);
// The set-4 spells that neither look for a corner nor go with one.
constexpr spell_sets NO_CORNER = spells({MS_SHRIEK, MS_UNMAGIC, MS_S_ANIMAL, MS_ARROW_1,
                                         MS_ARROW_2, MS_ARROW_3, MS_ARROW_4, MS_BR_DISI,
                                         MS_MOAN});
constexpr spell_sets BALLS =
    spell_range(MS_BA_ACID, MS_BA_DARK) | spells({MS_BA_NUKE, MS_BA_CHAO});
// What a monster far away may still do.
constexpr spell_sets FAR_SPELLS =
    spells({MS_MOAN, MS_HASTE, MS_HEAL, MS_BLINK, MS_TPORT}) | SUMMONS;
// What needs the player in the open.
constexpr spell_sets OPEN_ONLY =
    spells({MS_SHRIEK, MS_UNMAGIC, MS_DRAIN_MANA, MS_MIND_BLAST, MS_BRAIN_SMASH, MS_CURSE,
            MS_SCARE, MS_BLIND, MS_CONF, MS_SLOW, MS_HOLD, MS_TELE_TO, MS_TELE_AWAY,
            MS_TELE_LEVEL, MS_DARKNESS, MS_TRAPS, MS_FORGET});
constexpr spell_sets DESPERATE =
    spells({MS_UNMAGIC, MS_S_ANIMAL, MS_SCARE, MS_BLIND, MS_CONF, MS_SLOW, MS_HOLD}) |
    (SET6 & ~spells({MS_HAND_DOOM, MS_ANIM_DEAD, MS_TELE_TO, MS_DARKNESS, MS_FORGET}));
constexpr spell_sets BOLTS = spells({MS_ARROW_1, MS_ARROW_2, MS_BOULDER, MS_MISSILE}) |
                             spell_range(MS_BO_ACID, MS_BO_ICEE);
constexpr spell_sets ESCAPE = spells({MS_BLINK, MS_TPORT, MS_TELE_AWAY, MS_TELE_LEVEL});
constexpr spell_sets ATTACK =
    (SET4 & ~spells({MS_SHRIEK, MS_UNMAGIC, MS_S_ANIMAL, MS_ARROW_3, MS_ARROW_4, MS_MOAN})) |
    (SET5 & ~spells({MS_DRAIN_MANA, MS_XXX, MS_SCARE, MS_BLIND, MS_CONF, MS_SLOW, MS_HOLD})) |
    spells({MS_HAND_DOOM});
constexpr spell_sets ANNOY =
    spells({MS_SHRIEK, MS_UNMAGIC, MS_MOAN, MS_DRAIN_MANA, MS_MIND_BLAST, MS_BRAIN_SMASH,
            MS_SCARE, MS_BLIND, MS_CONF, MS_SLOW, MS_HOLD, MS_TELE_TO, MS_DARKNESS, MS_TRAPS,
            MS_FORGET});
constexpr spell_sets TACTIC = spells({MS_SLOW, MS_HOLD, MS_HASTE});

// Beyond this a monster only helps itself or summons around itself.
constexpr int FAR_DISTANCE = 18;
// A corner grid that is no good.
constexpr int NO_RING = 99;
// The name the spells that call forth a lord of cyberdemons test.
constexpr const char *CYBERDEMON_LORD = "Quelzar, the Cyberdemon Lord";
constexpr const char *BORDER_GUARD = "Zu-Aon, The Cosmic Border Guard";
// The twelve worn slots a curse may fall on.
constexpr int CURSE_SLOTS = 12;

// One cast of monster m at player p.
struct cast {
    int Ind = 0;
    player_type *p = nullptr;
    int m_idx = 0;
    monster_type *m = nullptr;
    const monster_race_type *r = nullptr;
    monster_race_type *lore = nullptr;
    int rlev = 1;       // the race level, at least 1
    int race_level = 0; // the race level itself
    int ty = 0, tx = 0; // the target grid
    bool direct = true;
    int rad = 2;
    int ring = 0;
    uint16_t generation = 0;
    int clone = 0;
    char name[MONSTER_DESC_SIZE] = "";
    char possessive[MONSTER_DESC_SIZE] = "";
    char killer[MONSTER_DESC_SIZE] = "";

    bool blind() const { return p->blind != 0; }
    bool visible() const { return p->mon_vis[m_idx] != 0; }
    bool seen() const { return visible() && !blind(); }
    bool stupid() const { return r->flags2 & RF2_STUPID; }
};

void say(const cast &c, const char *fmt) { msg_print_formatted(c.Ind, fmt, c.name); }

void interrupt(const cast &c) { interrupt_player(c.Ind, true); }

bool disrupted(const cast &c) { return antimagic_stops_monster(c.Ind, c.m_idx); }

// The saving throw; a saved spell tells so.
bool saves(const cast &c)
{
    if (rand_int(100) < c.p->skill_sav) {
        msg_print(c.Ind, "You resist the effects!");
        return true;
    }
    return false;
}

// The attacker text: the caster's name and the suffix, cut to the buffer.
void set_attacker(const cast &c, const char *suffix)
{
    std::snprintf(c.p->attacker, sizeof c.p->attacker, "%s%s", c.name, suffix);
}

void ball_at_target(const cast &c, int rad, int dam, int typ)
{
    project(c.m_idx, rad, &c.p->wpos, c.ty, c.tx, dam, typ,
            PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL, c.p->attacker);
}

void bolt_at_player(const cast &c, int dam, int typ)
{
    project(c.m_idx, 0, &c.p->wpos, c.p->py, c.p->px, dam, typ, PROJECT_STOP | PROJECT_KILL,
            c.p->attacker);
}

// The breaths, in spell order from BR_ACID.
struct breath_row {
    int divisor, cap, typ;
    const char *suffix;
};
const breath_row breath_table[] = {
    {3, 1200, GF_ACID, " breathes acid for"},
    {3, 1200, GF_ELEC, " breathes lightning for"},
    {3, 1200, GF_FIRE, " breathes fire for"},
    {3, 1200, GF_COLD, " breathes frost for"},
    {3, 800, GF_POIS, " breathes gas for"},
    {6, 550, GF_NETHER, " breathes nether for"},
    {6, 400, GF_LITE, " breathes light for"},
    {6, 400, GF_DARK, " breathes darkness for"},
    {6, 400, GF_CONFUSION, " breathes confusion for"},
    {6, 400, GF_SOUND, " breathes sound for"},
    {6, 600, GF_CHAOS, " breathes chaos for"},
    {6, 500, GF_DISENCHANT, " breathes disenchantment for"},
    {3, 250, GF_NEXUS, " breathes nexus for"},
    {3, 150, GF_TIME, " breathes time for"},
    {6, 200, GF_INERTIA, " breathes inertia for"},
    {3, 150, GF_GRAVITY, " breathes gravity for"},
    {6, 400, GF_SHARDS, " breathes shards for"},
    {6, 150, GF_PLASMA, " breathes plasma for"},
    {6, 200, GF_FORCE, " breathes force for"},
    {3, 250, GF_MANA, " breathes magical energy"},
    {3, 300, GF_DISINTEGRATE, " breathes disintegration for"},
    {3, 800, GF_NUKE, " breathes toxic waste for"},
};
static_assert(sizeof breath_table / sizeof breath_table[0] == MS_BR_NUKE - MS_BR_ACID + 1);

// The balls at the target grid and the bolts at the player. A radius of 0
// for a ball is the caster's own (R).
struct missile_row {
    int spell;
    bool guarded;
    bool ball;
    int rad;
    int typ;
    int (*damage)(const cast &c);
    const char *blind_text;
    const char *suffix;   // after the caster's name; null: the text stands alone
    const char *alone;
};

const missile_row missile_table[] = {
    {MS_ROCKET, false, true, 2, GF_ROCKET,
     [](const cast &c) { return std::min<int>(c.m->hp / 4, 800); },
     "You hear a dull, heavy sound.", " fires a rocket for", nullptr},
    {MS_BA_ACID, true, true, 0, GF_ACID, [](const cast &c) { return rand_int(c.rlev * 3) + 16; },
     "Something mumbles.", " casts an acid ball of", nullptr},
    {MS_BA_ELEC, true, true, 0, GF_ELEC,
     [](const cast &c) { return rand_int(c.rlev * 3 / 2) + 9; }, "Something mumbles.",
     " casts a lightning ball of", nullptr},
    {MS_BA_FIRE, true, true, 0, GF_FIRE,
     [](const cast &c) { return rand_int(c.rlev * 7 / 2) + 11; }, "Something mumbles.",
     " casts a fire ball of", nullptr},
    {MS_BA_COLD, true, true, 0, GF_COLD, [](const cast &c) { return rand_int(c.rlev * 2) + 11; },
     "Something mumbles.", " casts a frost ball of", nullptr},
    {MS_BA_POIS, true, true, 0, GF_POIS, [](const cast &) { return damroll(12, 2); },
     "Something mumbles.", " casts a stinking cloud for", nullptr},
    {MS_BA_NETH, true, true, 0, GF_NETHER,
     [](const cast &c) { return 50 + damroll(10, 10) + c.rlev * 4; }, "Something mumbles.",
     " casts an nether ball of", nullptr},
    {MS_BA_WATE, true, true, 0, GF_WATER,
     [](const cast &c) { return rand_int(c.rlev * 5 / 2) + 51; }, "Something mumbles.", nullptr,
     "You are engulfed in a whirlpool for"},
    {MS_BA_MANA, true, true, 0, GF_MANA,
     [](const cast &c) { return c.rlev * 5 + damroll(10, 10); }, "Something mumbles powerfully.",
     " invokes a mana storm for", nullptr},
    {MS_BA_DARK, true, true, 0, GF_DARK,
     [](const cast &c) { return c.rlev * 5 + damroll(10, 10); }, "Something mumbles powerfully.",
     " invokes a darkness storm for", nullptr},
    {MS_BA_NUKE, true, true, 2, GF_NUKE,
     [](const cast &c) { return c.rlev * 3 + damroll(10, 6); }, "Something mumbles.",
     " casts a ball of radiation of", nullptr},
    {MS_BA_CHAO, true, true, 4, GF_CHAOS,
     [](const cast &c) { return c.rlev * 4 + damroll(10, 10); },
     "Something mumbles frighteningly.", " invokes a raw chaos for", nullptr},
    {MS_ARROW_1, false, false, 0, GF_ARROW,
     [](const cast &c) { return damroll(c.rlev / 8 + 1, 6); }, "You hear a whizzing noise.",
     " fires an arrow for", nullptr},
    {MS_ARROW_2, false, false, 0, GF_ARROW,
     [](const cast &c) { return damroll(c.rlev / 5 + 3, 6); }, "You hear a strange noise.",
     " fires a shot for", nullptr},
    {MS_ARROW_3, false, false, 0, GF_ARROW,
     [](const cast &c) { return damroll(c.rlev / 5 + 3, 6); }, "You hear a strange noise.",
     " fires a bolt for", nullptr},
    {MS_ARROW_4, false, false, 0, GF_ARROW,
     [](const cast &c) { return damroll(c.rlev / 5 + 3, 6); }, "You hear a strange noise.",
     " fires a missile for", nullptr},
    {MS_BOULDER, false, false, 0, GF_ARROW,
     [](const cast &c) { return damroll(c.race_level / 7 + 1, 12); },
     "You hear something grunt with exertion.", " hurls a boulder at you for", nullptr},
    {MS_BO_ACID, true, false, 0, GF_ACID,
     [](const cast &c) { return damroll(7, 8) + c.rlev / 3; }, "Something mumbles.",
     " casts an acid bolt of", nullptr},
    {MS_BO_ELEC, true, false, 0, GF_ELEC,
     [](const cast &c) { return damroll(4, 8) + c.rlev / 3; }, "Something mumbles.",
     " casts a lightning bolt of", nullptr},
    {MS_BO_FIRE, true, false, 0, GF_FIRE,
     [](const cast &c) { return damroll(9, 8) + c.rlev / 3; }, "Something mumbles.",
     " casts a fire bolt of", nullptr},
    {MS_BO_COLD, true, false, 0, GF_COLD,
     [](const cast &c) { return damroll(6, 8) + c.rlev / 3; }, "Something mumbles.",
     " casts a frost bolt of", nullptr},
    {MS_BO_NETH, true, false, 0, GF_NETHER,
     [](const cast &c) { return 30 + damroll(5, 5) + c.rlev * 3 / 2; }, "Something mumbles.",
     " casts a nether bolt of", nullptr},
    {MS_BO_WATE, true, false, 0, GF_WATER,
     [](const cast &c) { return damroll(10, 10) + c.rlev; }, "Something mumbles.",
     " casts a water bolt of", nullptr},
    {MS_BO_MANA, true, false, 0, GF_MANA,
     [](const cast &c) { return rand_int(c.rlev * 7 / 2) + 51; }, "Something mumbles.",
     " casts a mana bolt of", nullptr},
    {MS_BO_PLAS, true, false, 0, GF_PLASMA,
     [](const cast &c) { return 10 + damroll(8, 7) + c.rlev; }, "Something mumbles.",
     " casts a plasma bolt of", nullptr},
    {MS_BO_ICEE, true, false, 0, GF_ICE, [](const cast &c) { return damroll(6, 6) + c.rlev; },
     "Something mumbles.", " casts an ice bolt of", nullptr},
    {MS_MISSILE, true, false, 0, GF_MISSILE,
     [](const cast &c) { return damroll(2, 6) + c.rlev / 3; }, "Something mumbles.",
     " casts a magic missile of", nullptr},
};

const missile_row *find_missile(int spell)
{
    for (const missile_row &row : missile_table)
        if (row.spell == spell)
            return &row;
    return nullptr;
}

// One shot of a missile row: the blind text, the attacker text, the damage.
void fire_missile(const cast &c, const missile_row &row)
{
    if (c.blind())
        msg_print(c.Ind, row.blind_text);
    if (row.spell == MS_BA_WATE)
        say(c, "%^s gestures fluidly.");
    if (row.suffix)
        set_attacker(c, row.suffix);
    else
        std::snprintf(c.p->attacker, sizeof c.p->attacker, "%s", row.alone);
    int dam = row.damage(c);
    if (row.ball)
        ball_at_target(c, row.rad ? row.rad : c.rad, dam, row.typ);
    else
        bolt_at_player(c, dam, row.typ);
}

void cast_missile(const cast &c, const missile_row &row)
{
    if (row.guarded && disrupted(c))
        return;
    interrupt(c);
    if (row.spell != MS_ARROW_1) {
        fire_missile(c, row);
        return;
    }
    if (try_intercept_monster(c.m_idx, 100, "fire"))
        return;
    int shots = c.rlev / 20 + 1;
    for (int k = 0; k < shots; k++) {
        if (player_at_index(c.Ind) != c.p || c.p->death || !c.m->r_idx)
            break;
        fire_missile(c, row);
    }
}

// The summons: up to two batches of calls of a kind.
struct summon_row {
    int spell;
    const char *text;
    int kind1, count1;
    int kind2, count2;   // a second batch, count 0 for none
    const char *blind_text;
};
constexpr const char *SOMETHING = "You hear something appear nearby.";
constexpr const char *MANY = "You hear many things appear nearby.";
const summon_row summon_table[] = {
    {MS_S_ANIMAL, "%^s magically summons an animal!", SUMMON_ANIMAL, 1, 0, 0, SOMETHING},
    {MS_S_ANIMALS, "%^s magically summons some animals!", SUMMON_ANIMAL, 4, 0, 0, SOMETHING},
    {MS_S_BUG, "%^s magically codes some software bugs.", SUMMON_BUG, 6, 0, 0, MANY},
    {MS_S_RNG, "%^s magically codes some RNGs.", SUMMON_RNG, 6, 0, 0, MANY},
    {MS_S_DRAGONRIDER, "%^s magically summons a DragonRider!", SUMMON_DRAGONRIDER, 1, 0, 0,
     SOMETHING},
    {MS_S_KIN, nullptr, SUMMON_KIN, 6, 0, 0, MANY},
    {MS_S_HI_DEMON, "%^s magically summons greater demons!", SUMMON_HI_DEMON, 8, 0, 0,
     "You feel hellish auras appear nearby."},
    {MS_S_MONSTER, "%^s magically summons help!", SUMMON_ANY, 1, 0, 0, SOMETHING},
    {MS_S_MONSTERS, "%^s magically summons monsters!", SUMMON_ANY, 8, 0, 0, MANY},
    {MS_S_ANT, "%^s magically summons ants.", SUMMON_ANT, 6, 0, 0, MANY},
    {MS_S_SPIDER, "%^s magically summons spiders.", SUMMON_SPIDER, 6, 0, 0, MANY},
    {MS_S_HOUND, "%^s magically summons hounds.", SUMMON_HOUND, 6, 0, 0, MANY},
    {MS_S_HYDRA, "%^s magically summons hydras.", SUMMON_HYDRA, 6, 0, 0, MANY},
    {MS_S_ANGEL, "%^s magically summons an angel!", SUMMON_ANGEL, 1, 0, 0, SOMETHING},
    {MS_S_DEMON, "%^s magically summons a hellish adversary!", SUMMON_DEMON, 1, 0, 0,
     SOMETHING},
    {MS_S_UNDEAD, "%^s magically summons an undead adversary!", SUMMON_UNDEAD, 1, 0, 0,
     SOMETHING},
    {MS_S_DRAGON, "%^s magically summons a dragon!", SUMMON_DRAGON, 1, 0, 0, SOMETHING},
    {MS_S_HI_UNDEAD, "%^s magically summons greater undead!", SUMMON_HI_UNDEAD, 8, 0, 0,
     "You hear many creepy things appear nearby."},
    {MS_S_HI_DRAGON, "%^s magically summons ancient dragons!", SUMMON_HI_DRAGON, 8, 0, 0,
     "You hear many powerful things appear nearby."},
    {MS_S_WRAITH, "%^s magically summons mighty undead opponents!", SUMMON_UNIQUE_WRAITH, 8,
     SUMMON_HI_UNDEAD, 8, "You hear many creepy things appear nearby."},
    {MS_S_UNIQUE, "%^s magically summons special opponents!", SUMMON_UNIQUE, 8,
     SUMMON_HI_UNDEAD, 8, "You hear many powerful things appear nearby."},
};

const summon_row *find_summons(int spell)
{
    for (const summon_row &row : summon_table)
        if (row.spell == spell)
            return &row;
    return nullptr;
}

// One batch of calls; the monster's summon generation follows it.
int summon_batch(const cast &c, int kind, int count)
{
    int placed = 0;
    for (int k = 0; k < count; k++)
        placed += summon_monster_kind(&c.m->wpos, c.ty, c.tx, c.rlev, c.clone, kind, 1,
                                      c.generation);
    c.m->clone_summon = c.generation;
    return placed;
}

void cast_summons(const cast &c, const summon_row &row)
{
    bool guarded = row.spell != MS_S_BUG && row.spell != MS_S_RNG;
    if (row.spell == MS_S_ANIMALS)
        interrupt(c);
    if (guarded && disrupted(c))
        return;
    interrupt(c);
    if (c.blind())
        say(c, "%^s mumbles.");
    else if (row.spell == MS_S_KIN)
        msg_print_formatted(c.Ind, "%^s magically summons %s %s.", c.name, c.possessive,
                            (c.r->flags1 & RF1_UNIQUE) ? "minions" : "kin");
    else
        say(c, row.text);
    if (row.spell == MS_S_KIN)
        summon_kin_symbol = c.r->d_char;
    if (row.spell == MS_S_HI_DEMON && strings_equal(c.name, CYBERDEMON_LORD)) {
        summon_cyber(c.Ind, c.clone, c.generation);
        return;
    }
    int placed = summon_batch(c, row.kind1, row.count1);
    if (row.count2)
        placed += summon_batch(c, row.kind2, row.count2);
    if (c.blind() && placed)
        msg_print(c.Ind, row.blind_text);
}

void cast_curse(const cast &c)
{
    int power = c.rlev / 2 + 1 + rand_int(c.rlev);
    if (disrupted(c) && rand_int(4) == 0)
        return;
    interrupt(c);
    struct grade {
        int below;
        const char *blind_text, *text;
    };
    static const grade grades[] = {
        {15, "%^s mumbles.", "%^s points at you and curses."},
        {35, "%^s mumbles.", "%^s points at you and curses horribly."},
        {50, "%^s mumbles loudly.", "%^s points at you, incanting terribly!"},
        {INT32_MAX, "%^s screams the word 'DIE!'", "%^s points at you, screaming the word DIE!"},
    };
    int g = 0;
    while (power >= grades[g].below)
        g++;
    say(c, c.blind() ? grades[g].blind_text : grades[g].text);
    if (saves(c))
        return;
    static const int dice[][2] = {{3, 8}, {8, 8}, {10, 15}};
    int dam = g < 3 ? damroll(dice[g][0], dice[g][1]) : damroll(power / 4, 15);
    take_hit(c.Ind, dam, c.killer, 0);
    if (g == 3 && player_at_index(c.Ind) == c.p)
        set_cut(c.Ind, c.p->cut + damroll(10, 10));
}

void cast_drain_mana(const cast &c)
{
    player_type *p = c.p;
    if (disrupted(c) || !p->csp)
        return;
    interrupt(c);
    say(c, "%^s draws psychic energy from you!");
    int r = (rand_int(c.rlev) + 1) / 2 + 1;
    if (r < p->csp) {
        p->csp = (int16_t)(p->csp - r);
    } else {
        r = p->csp;
        p->csp = 0;
        p->csp_frac = 0;
    }
    p->redraw |= PR_MANA;
    p->window |= PW_PLAYER;
    monster_type *m = c.m;
    if (m->hp < m->max_hp) {
        m->hp = (int32_t)std::min<int64_t>(m->max_hp, (int64_t)m->hp + 6 * (int64_t)r);
        refresh_monster_health(c.m_idx);
        if (c.seen())
            say(c, "%^s appears healthier.");
    }
}

// A caster working on itself: heard by a blind player, else seen (the text
// takes the name and the possessive).
void concentrates(const cast &c, const char *fmt)
{
    if (c.blind())
        say(c, "%^s mumbles.");
    else
        msg_print_formatted(c.Ind, fmt, c.name, c.possessive);
}

void cast_haste(const cast &c)
{
    if (disrupted(c))
        return;
    monster_type *m = c.m;
    if (c.visible())
        concentrates(c, "%^s concentrates on %s body.");
    int raise = 0;
    if (m->speed < m->base_speed + 10)
        raise = 10;
    else if (m->speed < m->base_speed + 20)
        raise = 2;
    if (!raise)
        return;
    m->speed = (uint8_t)std::min(m->speed + raise, 255);
    if (c.visible())
        say(c, "%^s starts moving faster.");
}

void cast_heal(const cast &c)
{
    if (disrupted(c))
        return;
    monster_type *m = c.m;
    if (c.visible()) {
        interrupt(c);
        concentrates(c, "%^s concentrates on %s wounds.");
    }
    int64_t hp = (int64_t)m->hp + c.rlev * 6;
    if (m->stun) {
        int left = m->stun - c.rlev * 2;
        if (left <= 0) {
            m->stun = 0;
            say(c, c.seen() ? "%^s no longer looks stunned!" : "%^s no longer sounds stunned!");
        } else {
            m->stun = (uint8_t)left;
        }
    }
    if (hp >= m->max_hp) {
        m->hp = m->max_hp;
        say(c, c.seen() ? "%^s looks REALLY healthy!" : "%^s sounds REALLY healthy!");
    } else {
        m->hp = (int32_t)hp;
        say(c, c.seen() ? "%^s looks healthier." : "%^s sounds healthier.");
    }
    refresh_monster_health(c.m_idx);
    if (m->fear) {
        m->fear = 0;
        msg_print_formatted(c.Ind, "%^s recovers %s courage.", c.name, c.possessive);
    }
}

void cast_blink(const cast &c, int dis, const char *text)
{
    if (disrupted(c))
        return;
    level_cave cave = find_level_cave(&c.m->wpos);
    if (!cave || (cave[c.m->my][c.m->mx].info & CELL_JAIL))
        return;
    bool visible = c.visible();
    if (try_intercept_monster(c.m_idx, 50, "teleport") || !teleport_away(c.m_idx, dis))
        return;
    if (visible)
        say(c, text);
}

// The teleports of the player need the level, and neither the caster nor
// the target grid in a jail.
bool teleport_grids_free(const cast &c, const char *refusal)
{
    level_cave cave = find_level_cave(&c.m->wpos);
    if (!cave)
        return false;
    if ((cave[c.m->my][c.m->mx].info & CELL_JAIL) || (cave[c.ty][c.tx].info & CELL_JAIL)) {
        say(c, refusal);
        return false;
    }
    return true;
}

bool player_anchored(const cast &c)
{
    return c.p->no_tele || check_st_anchor(&c.m->wpos, c.p->py, c.p->px);
}

void cast_tele_to(const cast &c)
{
    if (disrupted(c) || !teleport_grids_free(c, "%^s fails to command you to return."))
        return;
    interrupt(c);
    player_type *p = c.p;
    if (!strings_equal(c.name, BORDER_GUARD) &&
        (player_anchored(c) || (p->res_tele && rand_int(100) < 67) ||
         rand_int(150) < p->skill_sav)) {
        say(c, "%^s commands you to return, but you don't care.");
        return;
    }
    say(c, "%^s commands you to return.");
    teleport_player_to(c.Ind, c.m->my, c.m->mx);
}

void cast_tele_away(const cast &c)
{
    if (disrupted(c) || !teleport_grids_free(c, "%^s fails to teleport you away."))
        return;
    interrupt(c);
    if (!player_anchored(c) && (!c.p->res_tele || rand_int(100) > 66)) {
        say(c, "%^s teleports you away.");
        teleport_player(c.Ind, 100);
    } else {
        say(c, "%^s tries to teleport you away in vain.");
    }
}

void cast_tele_level(const cast &c)
{
    if (disrupted(c) || !teleport_grids_free(c, "%^s fails to teleport you away."))
        return;
    interrupt(c);
    say(c, c.blind() ? "%^s mumbles strangely." : "%^s gestures at your feet.");
    if (c.p->resist_nexus)
        msg_print(c.Ind, "You are unaffected!");
    else if (!saves(c))
        teleport_player_level(c.Ind);
}

void cast_mind(const cast &c, bool smash)
{
    interrupt(c);
    if (c.seen())
        say(c, smash ? "%^s looks deep into your eyes." : "%^s gazes deep into your eyes.");
    else
        msg_print(c.Ind, "You feel something focussing on your mind.");
    if (saves(c))
        return;
    msg_print(c.Ind, "Your mind is blasted by psionic energy.");
    player_type *p = c.p;
    if (!smash) {
        if (!p->resist_conf)
            set_confused(c.Ind, p->confused + 4 + rand_int(4));
        if (!p->resist_chaos && rand_int(3) == 0)
            set_image(c.Ind, p->image + 150 + rand_int(250));
        take_sanity_hit(c.Ind, damroll(6, 6), c.killer);
        return;
    }
    take_sanity_hit(c.Ind, damroll(9, 9), c.killer);
    if (player_at_index(c.Ind) != p)
        return;
    if (!p->resist_blind)
        set_blind(c.Ind, p->blind + 8 + rand_int(8));
    if (!p->resist_conf)
        set_confused(c.Ind, p->confused + 4 + rand_int(4));
    if (!p->free_act)
        set_paralyzed(c.Ind, p->paralyzed + 4 + rand_int(4));
    set_slow(c.Ind, p->slow + 4 + rand_int(4));
}

void cast_hand_of_doom(const cast &c)
{
    interrupt(c);
    say(c, "%^s invokes the Hand of Doom!");
    if (saves(c))
        return;
    int chp = c.p->chp;
    int dam = (int)((int64_t)(rand_int(25) + 66) * chp / 100);
    if (dam >= chp)
        dam = chp - 1;
    msg_print(c.Ind, "You feel your life fade away!");
    bypass_invuln = 1;
    take_hit(c.Ind, dam, c.name, 0);
    bypass_invuln = 0;
    curse_random_equipment(c.Ind, 100);
}

// The spells on the player's mind and body that give way to a resistance or
// the plain save.
void cast_hex(const cast &c, int spell)
{
    player_type *p = c.p;
    if (disrupted(c))
        return;
    interrupt(c);
    switch (spell) {
    case MS_SCARE:
        if (c.blind())
            msg_print(c.Ind, "You hear scary noises.");
        else
            say(c, "%^s casts a fearful illusion.");
        if (!p->resist_fear && rand_int(100) >= p->skill_sav)
            set_afraid(c.Ind, p->afraid + 4 + rand_int(4));
        else
            msg_print(c.Ind, "You refuse to be frightened.");
        break;
    case MS_BLIND:
        if (c.blind())
            msg_print(c.Ind, "Something mumbles.");
        else
            say(c, "%^s casts a spell, burning your eyes!");
        if (p->resist_blind)
            msg_print(c.Ind, "You are unaffected!");
        else if (!saves(c))
            set_blind(c.Ind, 12 + rand_int(4));
        break;
    case MS_CONF:
        say(c, c.blind() ? "%^s mumbles, and you hear puzzling noises."
                         : "%^s creates a mesmerising illusion.");
        if (!p->resist_conf && rand_int(100) >= p->skill_sav)
            set_confused(c.Ind, p->confused + 4 + rand_int(4));
        else
            msg_print(c.Ind, "You disbelieve the feeble spell.");
        break;
    case MS_SLOW:
        say(c, "%^s drains power from your muscles!");
        if (p->free_act)
            msg_print(c.Ind, "You are unaffected!");
        else if (!saves(c))
            set_slow(c.Ind, p->slow + 4 + rand_int(4));
        break;
    case MS_HOLD:
        say(c, c.blind() ? "%^s mumbles." : "%^s stares deep into your eyes!");
        if (p->free_act)
            msg_print(c.Ind, "You are unaffected!");
        else if (!saves(c))
            set_paralyzed(c.Ind, p->paralyzed + 4 + rand_int(4));
        break;
    case MS_DARKNESS:
        say(c, c.blind() ? "%^s mumbles." : "%^s gestures in shadow.");
        unlite_area(c.Ind, 0, 3);
        break;
    case MS_TRAPS: {
        say(c, c.blind() ? "%^s mumbles, and then cackles evilly."
                         : "%^s casts a spell and cackles evilly.");
        int k = 1;
        if (rand_int(100) < c.rlev)
            k = rand_int(100) < 30 ? 3 : 2;
        trap_creation(c.Ind, 3, k);
        break;
    }
    default:
        break;
    }
}

// Carries the chosen spell out; false for a number that is no spell.
bool carry_out(const cast &c, int spell)
{
    if (spell >= MS_BR_ACID && spell <= MS_BR_NUKE) {
        const breath_row &b = breath_table[spell - MS_BR_ACID];
        interrupt(c);
        if (c.blind())
            msg_print(c.Ind, "Something breathes.");
        set_attacker(c, b.suffix);
        ball_at_target(c, c.rad, std::min<int>(c.m->hp / b.divisor, b.cap), b.typ);
        return true;
    }
    if (const missile_row *row = find_missile(spell)) {
        cast_missile(c, *row);
        return true;
    }
    if (const summon_row *row = find_summons(spell)) {
        cast_summons(c, *row);
        return true;
    }
    player_type *p = c.p;
    switch (spell) {
    case MS_SHRIEK:
        interrupt(c);
        say(c, "%^s makes a high pitched shriek.");
        msg_print_formatted_near(c.Ind, "%^s makes a high pitched shriek.", c.name);
        aggravate_monsters(c.Ind, c.m_idx);
        return true;
    case MS_UNMAGIC:
        interrupt(c);
        say(c, "%^s mumbles coldly.");
        if (rand_int(120) < p->skill_sav)
            msg_print(c.Ind, "You resist the effects!");
        else if (!dispel_timed_effects(c.Ind))
            msg_print(c.Ind, "You are unaffected!");
        return true;
    case MS_MOAN:
    case MS_XXX:
    case MS_BO_POIS:
    case MS_ANIM_DEAD:
        return true;
    case MS_DRAIN_MANA:
        cast_drain_mana(c);
        return true;
    case MS_MIND_BLAST:
    case MS_BRAIN_SMASH:
        cast_mind(c, spell == MS_BRAIN_SMASH);
        return true;
    case MS_CURSE:
        cast_curse(c);
        return true;
    case MS_SCARE:
    case MS_BLIND:
    case MS_CONF:
    case MS_SLOW:
    case MS_HOLD:
    case MS_DARKNESS:
    case MS_TRAPS:
        cast_hex(c, spell);
        return true;
    case MS_HASTE:
        cast_haste(c);
        return true;
    case MS_HAND_DOOM:
        cast_hand_of_doom(c);
        return true;
    case MS_HEAL:
        cast_heal(c);
        return true;
    case MS_BLINK:
        cast_blink(c, 10, "%^s blinks away.");
        return true;
    case MS_TPORT:
        cast_blink(c, 45, "%^s teleports away.");
        return true;
    case MS_TELE_TO:
        cast_tele_to(c);
        return true;
    case MS_TELE_AWAY:
        cast_tele_away(c);
        return true;
    case MS_TELE_LEVEL:
        cast_tele_level(c);
        return true;
    case MS_FORGET:
        interrupt(c);
        say(c, "%^s tries to blank your mind.");
        if (!saves(c) && lose_all_info(c.Ind))
            msg_print(c.Ind, "Your memories fade away.");
        return true;
    default:
        return false;
    }
}

// The first floor grid of the rings 1 to R around the player to which a
// projection from the monster travels and from which one reaches the
// player; its ring, or NO_RING.
int find_corner(cast &c, level_cave cave)
{
    const worldpos *w = &c.m->wpos;
    for (int ring = 1; ring <= c.rad && ring <= DIST_MAX; ring++)
        for (int i = dist_count[ring - 1]; i < dist_count[ring]; i++) {
            int y = c.p->py + dist_offset_y[i], x = c.p->px + dist_offset_x[i];
            if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
                continue;
            if (!feature_has_flag(cave[y][x].feature, FF_FLOOR))
                continue;
            if (path_is_clear(w, c.m->my, c.m->mx, y, x) &&
                path_reaches(w, y, x, c.p->py, c.p->px)) {
                c.ty = y;
                c.tx = x;
                return ring;
            }
        }
    return NO_RING;
}

// Whether the rings 1 and 2 around the target grid hold room for a summons.
bool room_to_summon(const cast &c, level_cave cave)
{
    const worldpos *w = &c.m->wpos;
    for (int i = dist_count[0]; i < dist_count[std::min(2, DIST_MAX)]; i++) {
        int y = c.ty + dist_offset_y[i], x = c.tx + dist_offset_x[i];
        if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
            continue;
        const grid_cell_type &g = cave[y][x];
        if (feature_has_flag(g.feature, FF_FLOOR) && !g.occupant && g.feature != FEAT_GLYPH &&
            has_line_of_sight(w, c.ty, c.tx, y, x))
            return true;
    }
    return false;
}

// The choice by situation of a race that thinks; false when nothing is left.
bool choose_by_situation(const cast &c, spell_sets *s)
{
    const monster_type *m = c.m;
    bool has_escape = (*s & ESCAPE).any();
    bool has_attack = (*s & ATTACK).any();
    bool has_summons = (*s & SUMMONS).any();
    bool hurt = m->hp < m->max_hp / 4;
    spell_sets only;
    if (has_escape && (((hurt || m->fear) && c.direct) || m->target_distance > FAR_DISTANCE ||
                       (m->terrain_alarm & ALARM_EFFECT)))
        only = ESCAPE;
    else if (s->has(MS_HEAL) && (hurt || m->stun))
        only = spells({MS_HEAL});
    else if (s->has(MS_BLINK) && m->target_distance <= 3 && (has_attack || has_summons) &&
             rand_int(100) < 75)
        only = spells({MS_BLINK});
    else if (s->has(MS_HEAL) && m->hp < m->max_hp * 3 / 4 && rand_int(100) < 60)
        only = spells({MS_HEAL});
    else if (has_summons && rand_int(100) < 50)
        only = SUMMONS;
    else if (has_attack && rand_int(100) < 85)
        only = ATTACK;
    else if (s->has(MS_BLINK) && rand_int(100) < 50)
        only = spells({MS_BLINK});
    else if ((*s & TACTIC).any() && rand_int(100) < c.r->speed - m->speed + 20)
        only = TACTIC;
    else if ((*s & ANNOY).any() && rand_int(100) < 85)
        only = ANNOY;
    else
        return false;
    s->keep(only);
    return s->any();
}

// The spell drawn from what is left, or 0 for none.
int draw_spell(const spell_sets &s)
{
    int list[MONSTER_SPELL_LAST - MONSTER_SPELL_FIRST + 1];
    int n = 0;
    for (int spell = MONSTER_SPELL_FIRST; spell <= MONSTER_SPELL_LAST; spell++)
        if (s.has(spell))
            list[n++] = spell;
    return n ? list[rand_int(n)] : 0;
}

void note_in_lore(const cast &c, int spell)
{
    monster_race_type *lore = c.lore;
    if (!lore || player_at_index(c.Ind) != c.p)
        return;
    if (c.p->mon_vis[c.m_idx] && !c.p->blind) {
        uint32_t bit = 1u << ((spell - MONSTER_SPELL_FIRST) % 32);
        uint32_t *known[] = {&lore->known_flags4, &lore->known_flags5, &lore->known_flags6};
        *known[(spell - MONSTER_SPELL_FIRST) / 32] |= bit;
        uint8_t &count = spell < MS_BA_ACID ? lore->innate_casts : lore->spell_casts;
        if (count < 255)
            count++;
    }
    if (c.p->death && lore->kills < 32767)
        lore->kills++;
}

} // namespace

bool monster_cast_spell(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX)
        return false;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx || m->my >= MAX_HGT || m->mx >= MAX_WID || !(m->wpos == p->wpos))
        return false;
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave)
        return false;
    const monster_race_type *r = monster_race_of(m);
    if (!r)
        return false;
    return monster_cast_spell_in_turn(Ind, p, m_idx, m, r, cave);
}

namespace {

// The spell try once the monster has chosen to cast, on the records
// monster_cast_spell_in_turn was given. Kept out of line: most turns end
// their try at the roll, and need not pay for this one's frame.
[[gnu::noinline]] bool cast_after_roll(int Ind, player_type *p, int m_idx, monster_type *m,
                                     const monster_race_type *r, level_cave cave)
{
    cast c;
    c.Ind = Ind;
    c.p = p;
    c.m_idx = m_idx;
    c.m = m;
    c.r = r;
    c.lore = monster_lore_of(m);
    c.race_level = r->level;
    c.rlev = std::max<int>(r->level, 1);
    c.ty = p->py;
    c.tx = p->px;
    c.rad = (r->flags2 & RF2_POWERFUL) ? 3 : 2;
    c.generation = cfg.clone_summoning == CLONE_SUMMONING_OFF ? m->clone_summon
                                              : (uint16_t)(m->clone_summon + 1);
    c.clone = (r->flags7 & RF7_S_NOEXP) ? 100 : (r->flags7 & RF7_S_LOWEXP) ? 75 : 0;

    spell_sets s;
    s.w[0] = r->flags4;
    s.w[1] = r->flags5;
    s.w[2] = r->flags6;
    bool summoner = (s & SUMMONS).any();

    if (m->target_distance > FAR_DISTANCE) {
        if (!has_line_of_sight(&m->wpos, p->py, p->px, m->my, m->mx))
            return false;
        s.keep(FAR_SPELLS);
        if (!s.any())
            return false;
        c.direct = false;
        c.ty = m->my;
        c.tx = m->mx;
    } else if (!path_reaches(&m->wpos, m->my, m->mx, p->py, p->px)) {
        if (r->d_char == 'Q')
            summoner = false;
        if (rand_int(100) >= 50)
            return false;
        c.direct = false;
        c.ring = NO_RING;
        if (summoner || (s & SET4 & ~NO_CORNER).any() || (s & BALLS).any())
            c.ring = find_corner(c, cave);
        if (c.ring > c.rad) {
            s.keep(~SET4 | NO_CORNER);
            s.drop(BALLS);
        }
        s.drop(OPEN_ONLY);
        if (!s.any())
            return false;
    }

    if ((r->flags2 & RF2_SMART) && m->hp < m->max_hp / 10 && rand_int(100) < 50) {
        s.keep(DESPERATE);
        if (!s.any())
            return false;
    }

    if ((s & BOLTS).any()) {
        if (!c.direct)
            s.drop(BOLTS);
        else if (!c.stupid() && !monster_walks_straight_to(cave, m, p->py, p->px))
            s.drop(BOLTS);
    }

    if ((s & SUMMONS).any()) {
        bool keep = c.ring <= 2 && rand_int(100) >= 50;
        if (keep && summoner && !c.stupid())
            keep = room_to_summon(c, cave);
        if (!keep)
            s.drop(SUMMONS);
    }

    if (!s.any() || !p->alive || p->death || p->new_level_flag)
        return false;
    describe_monster(Ind, c.name, m_idx, 0);

    if (!c.stupid() && !choose_by_situation(c, &s))
        return false;

    int spell = draw_spell(s);
    if (!spell)
        return false;

    if (!c.stupid() && spell >= MS_BA_ACID) {
        int stun_penalty = m->stun > 50 ? 40 : m->stun ? 15 : 0;
        if (rand_int(100) < 25 - (c.rlev + 3) / 4 || rand_int(100) < stun_penalty) {
            if (c.direct)
                say(c, "%^s tries to cast a spell, but fails.");
            return true;
        }
        if (try_intercept_monster(m_idx, 75, "cast"))
            return true;
    }

    describe_monster(Ind, c.possessive, m_idx, DESC_POSSESSIVE | DESC_PRONOUN_SEEN);
    describe_monster(Ind, c.killer, m_idx, DESC_ARTICLE_A | DESC_ASSUME_SEEN | DESC_TRUE_NAME);
    if (!carry_out(c, spell)) {
        server_log("Monster spell %d of race %d refused: no such spell.\n", spell, m->r_idx);
        return false;
    }
    note_in_lore(c, spell);
    return true;
}

} // namespace

bool monster_cast_spell_in_turn(int Ind, player_type *p, int m_idx, monster_type *m, const monster_race_type *r,
                                level_cave cave)
{
    if ((m->owner && m->owner == p->id) || m->confusion)
        return false;
    if (rand_int(100) >= (r->freq_innate + r->freq_spell) / 2)
        return false;
    return cast_after_roll(Ind, p, m_idx, m, r, cave);
}

bool antimagic_stops_monster(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    const monster_type *m = &monster_list[m_idx];
    int n;
    const int16_t *on_level = players_on_level(&m->wpos, &n);
    int best = 0, winner = 0;
    for (int k = 0; k < n; k++) {
        int i = on_level[k];
        player_type *q = player_at_index(i);
        if (!q || q->conn == -1 || !(q->wpos == m->wpos))
            continue;
        if (approx_distance(q->py, q->px, m->my, m->mx) > q->antimagic_dis)
            continue;
        int v = std::min<int>(q->antimagic, 75);
        if (i != Ind)
            v /= 2;
        if (v > best) {
            best = v;
            winner = i;
        }
    }
    if (!winner || rand_int(100) >= best)
        return false;
    player_type *w = player_at_index(winner);
    char name[MONSTER_DESC_SIZE];
    if (w->mon_vis[m_idx]) {
        describe_monster(winner, name, m_idx, 0);
        msg_print_formatted(winner, "\xffoYour anti-magic field disrupts %s's attempts.", name);
    }
    describe_monster(Ind, name, m_idx, 0);
    msg_print_formatted_near(winner, "%s's anti-magic field disrupts %s's attempts.", w->name,
                             name);
    return true;
}

void curse_random_equipment(int Ind, int chance)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    object_type *o = &p->inventory[INVEN_WIELD + rand_int(CURSE_SLOTS)];
    if (rand_int(100) + 1 > chance || !o->k_idx)
        return;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    if ((f3 & TR3_BLESSED) && rand_int(888) + 1 > chance) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, o, 0, 0);
        msg_print_formatted(Ind, "Your %s resist%s cursing!", name, o->number == 1 ? "s" : "");
        return;
    }
    bool was_cursed = o->ident & IDENT_CURSED;
    o->ident |= IDENT_CURSED;
    if (was_cursed)
        return;
    msg_print(Ind, "There is a malignant black aura surrounding you...");
    if (o->note && strings_equal(interned_string(o->note), "uncursed"))
        o->note = 0;
    p->window |= PW_EQUIPMENT;
}
